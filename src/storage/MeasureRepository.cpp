#include "MeasureRepository.h"

#include "StorageSql.h"

#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace {

TMeasure ReadMeasure(const QSqlQuery &AQuery, const TMeasure &AKeys, bool ARowHasKeys)
{
    TMeasure measure = AKeys;
    if (ARowHasKeys) {
        measure.ProjectId = AQuery.value(u"project_id"_s).toInt();
        measure.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
        measure.RequirementDbId = AQuery.value(u"requirement_id"_s).toInt();
    }
    measure.Id = AQuery.value(u"id"_s).toInt();
    measure.Title = AQuery.value(u"title"_s).toString();
    measure.Description = AQuery.value(u"description"_s).toString();
    measure.Responsible = AQuery.value(u"responsible"_s).toString();
    measure.DueDate = DateColumn(AQuery.value(u"due_date"_s));
    measure.Status = TextToMeasureStatus(AQuery.value(u"status"_s).toString());
    measure.Version = 0;
    return measure;
}

// The keys come from the row when the statement selects them, else from the caller.
QVector<TMeasure> ReadMeasures(QSqlQuery &AQuery, const TMeasure &AKeys)
{
    ExecPrepared(AQuery);
    const bool rowHasKeys = AQuery.record().contains(u"project_id"_s);
    QVector<TMeasure> measures;
    while (AQuery.next())
        measures.append(ReadMeasure(AQuery, AKeys, rowHasKeys));
    return measures;
}

void BindMeasureFields(QSqlQuery &AQuery, const TMeasure &AMeasure)
{
    AQuery.bindValue(u":title"_s, TextParam(AMeasure.Title));
    AQuery.bindValue(u":desc"_s, TextParam(AMeasure.Description));
    AQuery.bindValue(u":resp"_s, TextParam(AMeasure.Responsible));
    AQuery.bindValue(u":due"_s, DateParam(AMeasure.DueDate));
    AQuery.bindValue(u":status"_s, MeasureStatusToText(AMeasure.Status));
}

} // namespace

TMeasureRepository::TMeasureRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QVector<TMeasure> TMeasureRepository::LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT id, title, description, responsible, due_date, status FROM measures WHERE "
                     "project_id = :pid AND target_object_id = :tid AND requirement_id = :rid ORDER BY "
                     "due_date IS NULL, due_date, title"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":rid"_s, ARequirementDbId);
    TMeasure keys;
    keys.ProjectId = AProjectId;
    keys.TargetObjectId = ATargetObjectId;
    keys.RequirementDbId = ARequirementDbId;
    return ReadMeasures(query, keys);
}

QVector<TMeasure> TMeasureRepository::LoadProjectMeasures(int AProjectId)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT id, project_id, target_object_id, requirement_id, title, description, responsible, "
        "due_date, status FROM measures WHERE project_id = :pid ORDER BY due_date IS NULL, due_date, "
        "title"_s);
    query.bindValue(u":pid"_s, AProjectId);
    return ReadMeasures(query, TMeasure{});
}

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

TMeasure TMeasureRepository::CreateMeasure(const TMeasure &AMeasure)
{
    TMeasure measure = AMeasure;
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"INSERT INTO measures (project_id, target_object_id, requirement_id, title, description, "
            "responsible, due_date, status) VALUES (:pid, :tid, :rid, :title, :desc, :resp, :due, "
            ":status) RETURNING id"_s);
        query.bindValue(u":pid"_s, measure.ProjectId);
        query.bindValue(u":tid"_s, measure.TargetObjectId);
        query.bindValue(u":rid"_s, measure.RequirementDbId);
        BindMeasureFields(query, measure);
        measure.Id = ExecInsert(query);
    });
    return ok ? measure : TMeasure{};
}

TMeasureSaveResult TMeasureRepository::UpdateMeasure(const TMeasure &AMeasure)
{
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(
            FConnection, u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, "
                         "due_date = :due, status = :status WHERE id = :id"_s);
        BindMeasureFields(query, AMeasure);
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
        deleted = query.numRowsAffected();
    });
    return ok && deleted > 0;
}

QString TMeasureRepository::GetLastError() const
{
    return FLastError;
}
