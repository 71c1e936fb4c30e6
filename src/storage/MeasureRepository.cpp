#include "MeasureRepository.h"

#include "StorageSql.h"

#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace {

TMeasure ReadMeasure(const QSqlQuery &AQuery, const TMeasure &AKeys, bool ARowHasKeys)
{
    TMeasure Measure = AKeys;
    if (ARowHasKeys) {
        Measure.ProjectId = AQuery.value(u"project_id"_s).toInt();
        Measure.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
        Measure.RequirementDbId = AQuery.value(u"requirement_id"_s).toInt();
    }
    Measure.Id = AQuery.value(u"id"_s).toInt();
    Measure.Title = AQuery.value(u"title"_s).toString();
    Measure.Description = AQuery.value(u"description"_s).toString();
    Measure.Responsible = AQuery.value(u"responsible"_s).toString();
    Measure.DueDate = DateColumn(AQuery.value(u"due_date"_s));
    Measure.Status = TextToMeasureStatus(AQuery.value(u"status"_s).toString());
    Measure.Version = 0;
    return Measure;
}

// The keys come from the row when the statement selects them, else from the caller.
QVector<TMeasure> ReadMeasures(QSqlQuery &AQuery, const TMeasure &AKeys)
{
    ExecPrepared(AQuery);
    const bool RowHasKeys = AQuery.record().contains(u"project_id"_s);
    QVector<TMeasure> Measures;
    while (AQuery.next())
        Measures.append(ReadMeasure(AQuery, AKeys, RowHasKeys));
    return Measures;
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
    QSqlQuery Query = PrepareStatement(
        FConnection, u"SELECT id, title, description, responsible, due_date, status FROM measures WHERE "
                     "project_id = :pid AND target_object_id = :tid AND requirement_id = :rid ORDER BY "
                     "due_date IS NULL, due_date, title"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":rid"_s, ARequirementDbId);
    TMeasure Keys;
    Keys.ProjectId = AProjectId;
    Keys.TargetObjectId = ATargetObjectId;
    Keys.RequirementDbId = ARequirementDbId;
    return ReadMeasures(Query, Keys);
}

QVector<TMeasure> TMeasureRepository::LoadProjectMeasures(int AProjectId)
{
    QSqlQuery Query = PrepareStatement(
        FConnection,
        u"SELECT id, project_id, target_object_id, requirement_id, title, description, responsible, "
        "due_date, status FROM measures WHERE project_id = :pid ORDER BY due_date IS NULL, due_date, "
        "title"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    return ReadMeasures(Query, TMeasure{});
}

QHash<int, int> TMeasureRepository::MeasureCounts(int AProjectId, int ATargetObjectId)
{
    QSqlQuery Query = PrepareStatement(FConnection, u"SELECT requirement_id, COUNT(*) AS cnt FROM measures "
                                                    "WHERE project_id = :pid AND target_object_id = :tid "
                                                    "GROUP BY requirement_id"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(Query);
    QHash<int, int> Counts;
    while (Query.next())
        Counts.insert(Query.value(u"requirement_id"_s).toInt(), Query.value(u"cnt"_s).toInt());
    return Counts;
}

TMeasure TMeasureRepository::CreateMeasure(const TMeasure &AMeasure)
{
    TMeasure Measure = AMeasure;
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(
            FConnection,
            u"INSERT INTO measures (project_id, target_object_id, requirement_id, title, description, "
            "responsible, due_date, status) VALUES (:pid, :tid, :rid, :title, :desc, :resp, :due, "
            ":status)"_s);
        Query.bindValue(u":pid"_s, Measure.ProjectId);
        Query.bindValue(u":tid"_s, Measure.TargetObjectId);
        Query.bindValue(u":rid"_s, Measure.RequirementDbId);
        BindMeasureFields(Query, Measure);
        ExecPrepared(Query);
        Measure.Id = LastInsertRowId(FConnection);
    });
    return Ok ? Measure : TMeasure{};
}

TMeasureSaveResult TMeasureRepository::UpdateMeasure(const TMeasure &AMeasure)
{
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(
            FConnection, u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, "
                         "due_date = :due, status = :status WHERE id = :id"_s);
        BindMeasureFields(Query, AMeasure);
        Query.bindValue(u":id"_s, AMeasure.Id);
        ExecPrepared(Query);
    });
    return MakeMeasureSaveResult(Ok ? mssOk : mssFailed, AMeasure);
}

bool TMeasureRepository::DeleteMeasure(int AMeasureId)
{
    int Deleted = 0;
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(FConnection, u"DELETE FROM measures WHERE id = :id"_s);
        Query.bindValue(u":id"_s, AMeasureId);
        ExecPrepared(Query);
        Deleted = Query.numRowsAffected();
    });
    return Ok && Deleted > 0;
}

QString TMeasureRepository::GetLastError() const
{
    return FLastError;
}
