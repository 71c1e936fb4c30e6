#pragma once

// Writes an import result over the stored catalog without losing project data.
// Runs inside the caller's transaction and throws EDatabaseError on the first
// failing statement, leaving the rollback to the caller.
//
// Stored rows are matched by identifier and updated in place, so that their row
// ids, and with them assignments, deviations, assessments and measures, survive:
// a Baustein by standard and identifier within the imported catalog version (other
// versions are never touched), a requirement by its Baustein's row and
// its own standard and identifier. A duplicate identifier within the import
// updates the row its first occurrence wrote, so the later one wins. Stored rows
// the import no longer has are deleted unless project data refers to them; those
// are kept as they are and reported.
//
// Example: stored SYS.1.1 (id 7) with SYS.1.1.A1 (id 70, assessed) and SYS.1.1.A2
// (id 71, unused); the import has SYS.1.1 with SYS.1.1.A1 and SYS.1.1.A3. Then 7 and
// 70 are updated, SYS.1.1.A3 is inserted, 71 is deleted.

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "IsmsDomain.h"

class TCatalogMerge
{
  public:
    explicit TCatalogMerge(const QSqlDatabase &AConnection);

    void Run(const TGrundschutzImportResult &AImportResult);
    // Identifiers of obsolete rows kept because project data refers to them, sorted.
    QStringList KeptObsoleteIds() const;

  private:
    struct TStoredRow
    {
        int Id = 0;
        int BausteinId = 0;
        QString ExternalId;
    };

    void LoadStoredBausteine(const QString &ACatalogVersion);
    void LoadStoredRequirements(const QString &ACatalogVersion);
    void WriteBaustein(const TBaustein &ABaustein, const QString &ACatalogVersion);
    void WriteRequirement(const TRequirement &ARequirement);
    void RemoveObsoleteRows();
    void WriteCatalogVersion(const QString &ACatalogVersion);
    QSet<int> ReferencedIds(const QString &ASql);

    QSqlDatabase FConnection;
    QSqlQuery FInsertBaustein;
    QSqlQuery FUpdateBaustein;
    QSqlQuery FInsertRequirement;
    QSqlQuery FUpdateRequirement;
    // Match key -> row id, for the stored rows and for those this run wrote.
    QHash<QString, int> FBausteinIdByKey;
    QHash<QString, int> FRequirementIdByKey;
    // Baustein identifier -> row id written by this run; the requirements look their Baustein up here.
    QHash<QString, int> FImportedBausteinIds;
    QSet<int> FCurrentBausteinIds;
    QSet<int> FCurrentRequirementIds;
    QVector<TStoredRow> FStoredBausteine;
    QVector<TStoredRow> FStoredRequirements;
    QStringList FKeptObsoleteIds;
};
