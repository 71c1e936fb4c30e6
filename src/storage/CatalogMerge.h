#pragma once

// Writes an import result over the stored catalog without losing project data.
// Runs inside the caller's transaction and throws on the first failing statement,
// leaving the rollback to the caller.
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
//
// The plan (what is matched, deleted and kept) is made from the stored rows before
// anything is written, so that a caller can learn how many Bausteine an import would
// delete and have the user confirm it before Run.

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "IsmsDomain.h"

class TCatalogMerge
{
  public:
    // Reads the stored catalog and plans the merge; writes nothing. The import result
    // must outlive this object.
    TCatalogMerge(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AImportResult);

    int StoredBausteinCount() const;
    // Identifiers of the stored Bausteine that Run deletes, in stored order.
    QStringList RemovedBausteinIds() const;
    // Writes the import as planned.
    void Run();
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
    void MatchImport();
    void PlanObsoleteRows();
    void PrepareWrites();
    void WriteBaustein(const TBaustein &ABaustein);
    void WriteRequirement(const TRequirement &ARequirement);
    void DeleteObsoleteRows();
    void WriteCatalogVersion();
    QSet<int> ReferencedIds(const QString &ASql);

    QSqlDatabase FConnection;
    const TGrundschutzImportResult &FImport;
    QSqlQuery FInsertBaustein;
    QSqlQuery FUpdateBaustein;
    QSqlQuery FInsertRequirement;
    QSqlQuery FUpdateRequirement;
    // Match key -> row id, for the stored rows and for those this run wrote.
    QHash<QString, int> FBausteinIdByKey;
    QHash<QString, int> FRequirementIdByKey;
    // Baustein identifier -> row id written by this run; the requirements look their Baustein up here.
    QHash<QString, int> FImportedBausteinIds;
    QVector<TStoredRow> FStoredBausteine;
    QVector<TStoredRow> FStoredRequirements;
    // Stored rows the import updates.
    QSet<int> FMatchedBausteinIds;
    QSet<int> FMatchedRequirementIds;
    // The plan for the stored rows the import no longer has.
    QVector<TStoredRow> FDeletedBausteine;
    QVector<int> FDeletedRequirementIds;
    QStringList FKeptObsoleteIds;
};
