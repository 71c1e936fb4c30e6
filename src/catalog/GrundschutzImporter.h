#pragma once

// Reads the IT-Grundschutz-Kompendium in its published XML edition (root element
// "book") into two flat lists in document order: the Bausteine and their
// requirements. Requirements refer to their Baustein by its identifier only;
// database ids are left 0. Stores nothing; holds no state.

#include "ImportBudget.h"
#include "IsmsDomain.h"

class QIODevice;

class TGrundschutzImporter
{
  public:
    TGrundschutzImporter() = delete;

    // Never throws. On failure Success is false, ErrorMessage says why in German
    // and both lists are empty. CatalogVersion is "2023" in every case.
    // Entities declared in a DTD are refused; external entities are never read. The
    // bounds of TImportBudget apply; ACancelCheck may stop the import.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromFile(const QString &AFilePath, const TImportBudget::TCancelCheck &ACancelCheck = {});
    // The same from an open device, which is read to its end.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromDevice(QIODevice &ADevice, const TImportBudget::TCancelCheck &ACancelCheck = {});
};
