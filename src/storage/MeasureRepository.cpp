/*
 * Reads and writes rows of the measures table through the connection it was given, using the
 * MeasureRows mapping for columns, order, row reading and binding. Loads prepare, bind and run a
 * query and let any EDatabaseError pass to the caller. Writes run inside RunReported, which turns
 * a thrown failure into a false or empty result and keeps the message for GetLastError. No write
 * here touches any table but measures.
 */
#include "MeasureRepository.h"

#include "MeasureRows.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

TMeasureRepository::TMeasureRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

// Selects only the unversioned columns, so every measure returned here has Version 0; rows come in
// MeasureOrder.
QVector<TMeasure> TMeasureRepository::LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT "_s + MeasureColumns() +
                                          u" FROM measures WHERE project_id = :pid AND "
                                          "target_object_id = :tid AND requirement_id = :rid"_s +
                                          MeasureOrder());
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":rid"_s, ARequirementDbId);
    return ReadMeasureRows(query);
}

QVector<TMeasure> TMeasureRepository::LoadProjectMeasures(int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT "_s + MeasureColumns() +
                                          u" FROM measures WHERE project_id = :pid"_s + MeasureOrder());
    query.bindValue(u":pid"_s, AProjectId);
    return ReadMeasureRows(query);
}

// Counts per requirement of one target object; a requirement without measures has no key at all.
// Example: two measures on requirement 7 and one on 9 give {7: 2, 9: 1}.
QHash<int, int> TMeasureRepository::MeasureCounts(int AProjectId, int ATargetObjectId)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT requirement_id, COUNT(*) AS cnt FROM measures "
                                                    "WHERE project_id = :pid AND target_object_id = :tid "
                                                    "GROUP BY requirement_id"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(query);
    QHash<int, int> counts;
    while (query.next())
        counts.insert(query.value(u"requirement_id"_s).toInt(), query.value(u"cnt"_s).toInt());
    return counts;
}

// Same grouping as MeasureCounts, widened to every target object of the project: the outer key is
// the target object id, the inner one the requirement id.
std::optional<TProjectMeasureCounts> TMeasureRepository::ProjectMeasureCounts(int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT target_object_id, requirement_id, COUNT(*) AS cnt "
                                      "FROM measures WHERE project_id = :pid "
                                      "GROUP BY target_object_id, requirement_id"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    TProjectMeasureCounts counts;
    while (query.next())
        counts[query.value(u"target_object_id"_s).toInt()].insert(query.value(u"requirement_id"_s).toInt(),
                                                                  query.value(u"cnt"_s).toInt());
    return counts;
}

// Works on a copy so the id from RETURNING can be set; on failure the empty TMeasure{} is returned
// and the reason sits in FLastError.
TMeasure TMeasureRepository::CreateMeasure(const TMeasure &AMeasure)
{
    TMeasure measure = AMeasure;
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"INSERT INTO measures (project_id, target_object_id, requirement_id, title, description, "
            "responsible, due_date, status) VALUES (:pid, :tid, :rid, :title, :desc, :resp, :due, "
            ":status) RETURNING id"_s);
        // The three keys are bound here because BindMeasureValues binds only the editable fields
        // it shares with UpdateMeasure.
        query.bindValue(u":pid"_s, measure.ProjectId);
        query.bindValue(u":tid"_s, measure.TargetObjectId);
        query.bindValue(u":rid"_s, measure.RequirementDbId);
        BindMeasureValues(query, measure);
        measure.Id = ExecInsert(query);
    });
    return ok ? measure : TMeasure{};
}

TMeasureSaveResult TMeasureRepository::UpdateMeasure(const TMeasure &AMeasure)
{
    const bool ok = RunReported(FLastError, [&] {
        // Only the editable fields change; project, target object and requirement of an existing
        // measure stay as stored.
        QSqlQuery query = PrepareStatement(
            FConnection, u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, "
                         "due_date = :due, status = :status WHERE id = :id"_s);
        BindMeasureValues(query, AMeasure);
        query.bindValue(u":id"_s, AMeasure.Id);
        ExecPrepared(query);
    });
    return MakeMeasureSaveResult(ok ? mssOk : mssFailed, AMeasure);
}

bool TMeasureRepository::DeleteMeasure(int AMeasureId)
{
    int deleted = 0;
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM measures WHERE id = :id"_s);
        query.bindValue(u":id"_s, AMeasureId);
        ExecPrepared(query);
        // Read while the query still exists; an id with no row leaves 0, so the method returns
        // false without setting FLastError.
        deleted = query.numRowsAffected();
    });
    return ok && deleted > 0;
}

QString TMeasureRepository::GetLastError() const
{
    return FLastError;
}
