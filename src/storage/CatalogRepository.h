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
//
// A replacement never deletes Bausteine unconfirmed: PreviewReplacement tells how many
// it would delete, and ReplaceGrundschutzCatalog deletes no more than the caller says the
// user confirmed. An import that holds no catalog (no Bausteine or no requirements) is
// refused. The order for a caller that asks first: parse the file (no store involved),
// PreviewReplacement, ask, ReplaceGrundschutzCatalog with the confirmed count.

#include "RepositoryBase.h"

#include <QSqlDatabase>
#include <QStringList>

// What replacing the stored catalog by an import would delete.
struct TCatalogReplacementPreview
{
    int StoredBausteine = 0;
    // Stored Bausteine missing from the import that no project data refers to.
    QStringList RemovedBausteinIds;
};

class TCatalogRepository : public TCatalogRepositoryBase
{
  public:
    explicit TCatalogRepository(const QSqlDatabase &AConnection);

    // One transaction; on any failure everything is rolled back and GetLastError
    // tells the database's message. ASourceXmlPath is not used locally. Deletes no
    // Baustein: an import that would is refused (see the overload).
    [[nodiscard]] bool ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                 const QString &ASourceXmlPath) override;
    // Same, deleting up to AConfirmedRemovals Bausteine; refused with the numbers in
    // GetLastError when the import would delete more.
    [[nodiscard]] bool ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                 const QString &ASourceXmlPath, int AConfirmedRemovals);
    // Reads only. Throws EDatabaseError when a query fails, as the loads do.
    TCatalogReplacementPreview PreviewReplacement(const TGrundschutzImportResult &AImportResult);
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
