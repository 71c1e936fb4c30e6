#include "ProjectRepository.h"

#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

TProjectRepository::TProjectRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QVector<TProject> TProjectRepository::LoadProjects()
{
    QSqlQuery Query =
        ExecStatement(FConnection, u"SELECT id, name, description, catalog_version, created_at, updated_at "
                                   "FROM projects ORDER BY updated_at DESC"_s);
    QVector<TProject> Projects;
    while (Query.next()) {
        TProject Project;
        Project.Id = Query.value(u"id"_s).toInt();
        Project.Name = Query.value(u"name"_s).toString();
        Project.Description = Query.value(u"description"_s).toString();
        Project.CatalogVersion = Query.value(u"catalog_version"_s).toString();
        Project.CreatedAt = IsoUtcToDateTime(Query.value(u"created_at"_s).toString());
        Project.UpdatedAt = IsoUtcToDateTime(Query.value(u"updated_at"_s).toString());
        Projects.append(Project);
    }
    return Projects;
}

TProject TProjectRepository::CreateProject(const QString &AName, const QString &ADescription,
                                           const QString &ACatalogVersion, const QString &AVisibility)
{
    TProject Project;
    const bool Ok = RunReported(FLastError, [&] {
        const TDateTime Created = Now();
        const QString CreatedText = DateTimeToIsoUtc(Created);
        QSqlQuery Query = PrepareStatement(
            FConnection, u"INSERT INTO projects (name, description, catalog_version, created_at, updated_at) "
                         "VALUES (:name, :desc, :ver, :created, :updated)"_s);
        Query.bindValue(u":name"_s, TextParam(AName));
        Query.bindValue(u":desc"_s, TextParam(ADescription));
        Query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
        Query.bindValue(u":created"_s, CreatedText);
        Query.bindValue(u":updated"_s, CreatedText);
        ExecPrepared(Query);
        Project.Id = LastInsertRowId(FConnection);
        Project.Name = AName;
        Project.Description = ADescription;
        Project.CatalogVersion = ACatalogVersion;
        Project.Visibility = NormalizeVisibility(AVisibility);
        Project.CreatedAt = Created;
        Project.UpdatedAt = Created;
    });
    return Ok ? Project : TProject{};
}

bool TProjectRepository::UpdateProject(const TProject &AProject)
{
    return RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(
            FConnection,
            u"UPDATE projects SET name = :name, description = :desc, updated_at = :upd WHERE id = :id"_s);
        Query.bindValue(u":name"_s, TextParam(AProject.Name));
        Query.bindValue(u":desc"_s, TextParam(AProject.Description));
        Query.bindValue(u":upd"_s, DateTimeToIsoUtc(Now()));
        Query.bindValue(u":id"_s, AProject.Id);
        ExecPrepared(Query);
    });
}

bool TProjectRepository::DeleteProject(int AProjectId)
{
    int Deleted = 0;
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(FConnection, u"DELETE FROM projects WHERE id = :id"_s);
        Query.bindValue(u":id"_s, AProjectId);
        ExecPrepared(Query);
        Deleted = Query.numRowsAffected();
    });
    return Ok && Deleted > 0;
}

TRequirementAssessment TProjectRepository::LoadAssessment(int AProjectId, int ATargetObjectId,
                                                          int ARequirementDbId)
{
    TRequirementAssessment Assessment;
    Assessment.ProjectId = AProjectId;
    Assessment.TargetObjectId = ATargetObjectId;
    Assessment.RequirementDbId = ARequirementDbId;
    Assessment.Status = asOpen;
    QSqlQuery Query = PrepareStatement(
        FConnection, u"SELECT id, status, note, responsible, due_date FROM requirement_assessments WHERE "
                     "project_id = :pid AND target_object_id = :tid AND requirement_id = :rid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":rid"_s, ARequirementDbId);
    ExecPrepared(Query);
    if (Query.next())
        ReadAssessmentColumns(Query, Assessment);
    return Assessment;
}

std::optional<QHash<int, TRequirementAssessment>>
TProjectRepository::LoadAssessments(int AProjectId, int ATargetObjectId, const QVector<int> &)
{
    QSqlQuery Query = PrepareStatement(
        FConnection, u"SELECT id, requirement_id, status, note, responsible, due_date FROM "
                     "requirement_assessments WHERE project_id = :pid AND target_object_id = :tid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(Query);
    QHash<int, TRequirementAssessment> Assessments;
    while (Query.next()) {
        TRequirementAssessment Assessment;
        Assessment.ProjectId = AProjectId;
        Assessment.TargetObjectId = ATargetObjectId;
        Assessment.RequirementDbId = Query.value(u"requirement_id"_s).toInt();
        ReadAssessmentColumns(Query, Assessment);
        Assessments.insert(Assessment.RequirementDbId, Assessment);
    }
    return Assessments;
}

void TProjectRepository::ReadAssessmentColumns(const QSqlQuery &AQuery, TRequirementAssessment &AAssessment)
{
    AAssessment.Id = AQuery.value(u"id"_s).toInt();
    AAssessment.Status = TextToAssessmentStatus(AQuery.value(u"status"_s).toString());
    AAssessment.Note = AQuery.value(u"note"_s).toString();
    AAssessment.Responsible = AQuery.value(u"responsible"_s).toString();
    AAssessment.DueDate = DateColumn(AQuery.value(u"due_date"_s));
}

TAssessmentSaveResult TProjectRepository::SaveAssessment(const TRequirementAssessment &AAssessment)
{
    TRequirementAssessment Stored;
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(
            FConnection,
            u"INSERT INTO requirement_assessments (project_id, target_object_id, requirement_id, status, "
            "note, responsible, due_date) VALUES (:pid, :tid, :rid, :status, :note, :resp, :due) ON "
            "CONFLICT(project_id, target_object_id, requirement_id) DO UPDATE SET status = excluded.status, "
            "note = excluded.note, responsible = excluded.responsible, due_date = excluded.due_date"_s);
        Query.bindValue(u":pid"_s, AAssessment.ProjectId);
        Query.bindValue(u":tid"_s, AAssessment.TargetObjectId);
        Query.bindValue(u":rid"_s, AAssessment.RequirementDbId);
        Query.bindValue(u":status"_s, AssessmentStatusToText(AAssessment.Status));
        Query.bindValue(u":note"_s, TextParam(AAssessment.Note));
        Query.bindValue(u":resp"_s, TextParam(AAssessment.Responsible));
        Query.bindValue(u":due"_s, DateParam(AAssessment.DueDate));
        ExecPrepared(Query);
        TouchProject(AAssessment.ProjectId);
        Stored =
            LoadAssessment(AAssessment.ProjectId, AAssessment.TargetObjectId, AAssessment.RequirementDbId);
    });
    return MakeAssessmentSaveResult(Ok ? assOk : assFailed, Stored);
}

QString TProjectRepository::GetLastError() const
{
    return FLastError;
}

void TProjectRepository::TouchProject(int AProjectId)
{
    QSqlQuery Query =
        PrepareStatement(FConnection, u"UPDATE projects SET updated_at = :upd WHERE id = :id"_s);
    Query.bindValue(u":upd"_s, DateTimeToIsoUtc(Now()));
    Query.bindValue(u":id"_s, AProjectId);
    ExecPrepared(Query);
}
