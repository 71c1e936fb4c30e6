#pragma once

// Brings catalogs into the server's store with the client's importers and the local
// catalog replacement, which updates Bausteine and requirements in place by their
// identifiers and so keeps every assignment, assessment, measure and review. Catalog
// versions live side by side: the Kompendium (XML) and the BSI's OSCAL documents
// (Grundschutz++ profile, catalogs) each under their own version.

#include "ImportBudget.h"

#include "IsmsDomain.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

struct TCatalogImportSummary
{
    QString CatalogVersion;
    int BausteinCount = 0;
    int RequirementCount = 0;
    // Identifiers no longer in the file but kept because project data refers to them.
    QStringList KeptObsoleteIds;
};

class TCatalogProvisioning
{
  public:
    TCatalogProvisioning() = delete;

    // Imports APath only when the store does not hold its catalog version yet; true when
    // nothing had to be done. An empty path asks for nothing.
    [[nodiscard]] static bool ImportIfMissing(const QSqlDatabase &AConnection, const QString &APath,
                                              QString &AError);
    // A Kompendium XML or an OSCAL document, told apart by content; a profile's references are
    // read beside it. False with the importer's or the database's German message.
    [[nodiscard]] static bool ImportFile(const QSqlDatabase &AConnection, const QString &APath,
                                         TCatalogImportSummary &ASummary, QString &AError);
    // The parsing step of ImportFile.
    [[nodiscard]] static bool ParseFile(const QString &APath, TGrundschutzImportResult &AResult,
                                        QString &AError);
    // An uploaded file: a profile's references are read only from ASentFiles (referenced
    // file name -> absolute path of the file sent for it), never from the server's folders.
    // AStopping stops the parse when the server shuts down.
    [[nodiscard]] static bool ParseUpload(const QString &APath, const QHash<QString, QString> &ASentFiles,
                                          const TImportBudget::TCancelCheck &AStopping,
                                          TGrundschutzImportResult &AResult, QString &AError);
    // AConfirmedRemovals: how many Bausteine the replacement may delete (none unless confirmed).
    [[nodiscard]] static bool Store(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AResult,
                                    const QString &APath, TCatalogImportSummary &ASummary, QString &AError,
                                    int AConfirmedRemovals = 0);
};
