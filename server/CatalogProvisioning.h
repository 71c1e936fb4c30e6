#pragma once

// Brings the Kompendium into the server's store with the client's importer and the
// local catalog replacement, which updates Bausteine and requirements in place by
// their identifiers and so keeps every assignment, assessment, measure and review.

#include "IsmsDomain.h"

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

    // Imports AXmlPath only when the store holds no catalog; true when nothing had to be done.
    [[nodiscard]] static bool ImportIfEmpty(const QSqlDatabase &AConnection, const QString &AXmlPath,
                                            QString &AError);
    // Parses and stores; false with the importer's or the database's German message.
    [[nodiscard]] static bool ImportFile(const QSqlDatabase &AConnection, const QString &AXmlPath,
                                         TCatalogImportSummary &ASummary, QString &AError);
    // The two steps of ImportFile, so that a server parses without holding the write lock.
    [[nodiscard]] static bool ParseFile(const QString &AXmlPath, TGrundschutzImportResult &AResult,
                                        QString &AError);
    [[nodiscard]] static bool Store(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AResult,
                                    const QString &AXmlPath, TCatalogImportSummary &ASummary,
                                    QString &AError);
};
