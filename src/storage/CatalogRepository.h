#pragma once

// The IT-Grundschutz catalog in the local database: Bausteine, their requirements
// and the version of the last import. Uses the connection of TIsmsDatabase without
// owning it. Load operations throw EDatabaseError when a query fails.
//
// Replacing the catalog keeps the project data that refers to it. Stored rows are
// matched to the import by their identifiers (a Baustein by standard and identifier,
// a requirement by its Baustein and its own identifier) and updated in place, so
// their row ids and everything attached to them stay. New identifiers are inserted.
// Stored rows the import no longer has are deleted only when no assignment,
// deviation, assessment or measure refers to them; the others are kept and listed
// by KeptObsoleteIds.

#include "RepositoryBase.h"

#include <QSqlDatabase>
#include <QStringList>

class TCatalogRepository : public TCatalogRepositoryBase
{
  public:
    explicit TCatalogRepository(const QSqlDatabase &AConnection);

    // One transaction; on any failure everything is rolled back and GetLastError
    // tells the database's message. ASourceXmlPath is not used locally.
    [[nodiscard]] bool ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                 const QString &ASourceXmlPath) override;
    bool HasGrundschutzCatalog(const QString &ACatalogVersion) override;
    QStringList LoadCatalogVersions() override;
    // Ordered by group name, then identifier (plain text order).
    QVector<TBaustein> LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion) override;
    QVector<TRequirement> LoadRequirements(int ABausteinDbId) override;
    QVector<TRequirement> LoadAllRequirements(TStandardType AStandard,
                                              const QString &ACatalogVersion) override;
    QString GetLastError() const override;

    // Identifiers of the Bausteine and requirements that the last successful replace
    // found obsolete but kept because project data refers to them, in text order.
    QStringList KeptObsoleteIds() const;

  private:
    QSqlDatabase FConnection;
    QString FLastError;
    QStringList FKeptObsoleteIds;
};
