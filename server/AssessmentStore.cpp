/*
 * Reads and writes the requirement_assessments table through prepared statements on the connection
 * it is given. Each read filters by project, and the narrower reads also filter by target object
 * and requirement. A key that has no row reads as the unassessed record. SaveAssessment writes
 * with a version check and then reads the row again, so the caller always gets the stored state,
 * whether its write won or lost.
 */
#include "AssessmentStore.h"

#include "AssessmentRows.h"
#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The trailing space lets callers append "AND ..." conditions to this shared prefix.
const QString AssessmentSelect =
    u"SELECT "_s + VersionedAssessmentColumns() + u" FROM requirement_assessments WHERE project_id = :pid "_s;

// Binds the three key placeholders. LoadTargetAssessments binds its own two instead, because its
// statement has no :rid.
void BindKeys(QSqlQuery &AQuery, int AProjectId, int ATargetObjectId, int ARequirementId)
{
    AQuery.bindValue(u":pid"_s, AProjectId);
    AQuery.bindValue(u":tid"_s, ATargetObjectId);
    AQuery.bindValue(u":rid"_s, ARequirementId);
}

} // namespace

TAssessmentStore::TAssessmentStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

TRequirementAssessment TAssessmentStore::CurrentAssessment(int AProjectId, int ATargetObjectId,
                                                           int ARequirementId)
{
    TPreparedStatement statement(FConnection, AssessmentSelect +
                                                  u"AND target_object_id = :tid AND requirement_id = :rid"_s);
    QSqlQuery &query = statement.Query();
    BindKeys(query, AProjectId, ATargetObjectId, ARequirementId);
    ExecPrepared(query);
    // The three keys select at most one row. With no row, the version-0 unassessed record is
    // returned.
    if (query.next())
        return ReadAssessmentRow(query.record(), AProjectId, ATargetObjectId);
    return UnassessedRecord(AProjectId, ATargetObjectId, ARequirementId);
}

QVector<TRequirementAssessment> TAssessmentStore::LoadTargetAssessments(int AProjectId, int ATargetObjectId)
{
    TPreparedStatement statement(FConnection, AssessmentSelect + u"AND target_object_id = :tid"_s);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(query);
    QVector<TRequirementAssessment> assessments;
    while (query.next())
        assessments.append(ReadAssessmentRow(query.record(), AProjectId, ATargetObjectId));
    return assessments;
}

QVector<TRequirementAssessment> TAssessmentStore::LoadProjectAssessments(int AProjectId)
{
    // target_object_id is selected as well, because the rows span every target object of the
    // project and each record needs its own.
    TPreparedStatement statement(FConnection, u"SELECT target_object_id, "_s + VersionedAssessmentColumns() +
                                                  u" FROM requirement_assessments WHERE project_id = :pid"_s);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    QVector<TRequirementAssessment> assessments;
    while (query.next()) {
        const QSqlRecord row = query.record();
        assessments.append(ReadAssessmentRow(row, AProjectId, row.value(u"target_object_id"_s).toInt()));
    }
    return assessments;
}

TVersionedWrite<TRequirementAssessment>
TAssessmentStore::SaveAssessment(const TRequirementAssessment &AAssessment)
{
    // The row is read again in both cases. After a write it carries the new version, and after a
    // refused write it is the record the 409 answer returns.
    const bool written = WriteVersioned(AAssessment);
    return {written, CurrentAssessment(AAssessment.ProjectId, AAssessment.TargetObjectId,
                                       AAssessment.RequirementDbId)};
}

// Both statements stay prepared on the worker's connection: a save is the busiest write.
bool TAssessmentStore::WriteVersioned(const TRequirementAssessment &AAssessment)
{
    // Version 0 inserts the row with version 1. If another request inserted the same keys first,
    // ON CONFLICT DO NOTHING affects no row, and the save counts as a conflict. Otherwise the
    // update raises the version only where the stored version still matches: a save based on
    // version 3 writes version 4, or affects no row when the stored version is no longer 3.
    const bool insert = AAssessment.Version == 0;
    TPreparedStatement statement(
        FConnection,
        insert
            ? u"INSERT INTO requirement_assessments (project_id, target_object_id, requirement_id, status, "
              "note, responsible, due_date, version) VALUES (:pid, :tid, :rid, :status, :note, :resp, :due, "
              "1) ON CONFLICT (project_id, target_object_id, requirement_id) DO NOTHING"_s
            : u"UPDATE requirement_assessments SET status = :status, note = :note, responsible = :resp, "
              "due_date = :due, version = version + 1 WHERE project_id = :pid AND target_object_id = :tid "
              "AND requirement_id = :rid AND version = :version"_s);
    QSqlQuery &query = statement.Query();
    BindKeys(query, AAssessment.ProjectId, AAssessment.TargetObjectId, AAssessment.RequirementDbId);
    // Only the update statement has a :version placeholder.
    if (!insert)
        query.bindValue(u":version"_s, AAssessment.Version);
    BindAssessmentValues(query, AAssessment);
    ExecPrepared(query);
    // A single affected row is the only case counted as written. Zero rows means the insert or the
    // version check lost.
    return query.numRowsAffected() == 1;
}
