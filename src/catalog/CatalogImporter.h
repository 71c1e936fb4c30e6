#pragma once

// One entry for every catalog file the program reads: the BSI's OSCAL documents
// (JSON: catalogs and the Grundschutz++ profile) and the Kompendium XML. The kind is
// told by the content, not by the file name, so that an upload stored under any name
// is read the same way.

#include "OscalImporter.h"

class TCatalogImporter
{
  public:
    TCatalogImporter() = delete;

    // Never throws; failures as the two importers report them. A profile's references are
    // read beside it, with the published stand-ins for files the BSI does not publish.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromFile(const QString &AFilePath, const TImportBudget::TCancelCheck &ACancelCheck = {});
    // An uploaded file: a profile's references are read only from ASentFiles (referenced
    // file name -> absolute path of the file sent for it), never from this machine's folders;
    // the published stand-ins count among the sent names.
    [[nodiscard]] static TGrundschutzImportResult
    ImportUpload(const QString &AFilePath, const QHash<QString, QString> &ASentFiles,
                 const TImportBudget::TCancelCheck &ACancelCheck);
    // The files a profile imports, found beside it as ImportFromFile finds them.
    [[nodiscard]] static QList<TOscalImporter::TReference> ProfileReferences(const QString &AFilePath);
    // Where ImportFromFile finds a profile's files.
    [[nodiscard]] static TOscalReferenceFiles ReferencesBesideProfile();
    // The Grundschutz++ profile names the Kernel catalog's "G0" variant, which the BSI
    // does not publish beside it; the published Kernel catalog in the same folder holds
    // the same practices and controls and is read when the variant is missing.
    [[nodiscard]] static QHash<QString, QString> PublishedStandIns();
    // The file's first character after blanks and a byte-order mark opens a JSON object or array.
    [[nodiscard]] static bool IsOscalFile(const QString &AFilePath);
    // The same for the first bytes of a file.
    [[nodiscard]] static bool IsOscalContent(const QByteArray &AHead);
};
