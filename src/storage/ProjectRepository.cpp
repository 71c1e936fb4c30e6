/*
 * Stores projects and the per-requirement assessments of their target objects on the connection
 * handed in. Loads run a prepared query and let EDatabaseError or EConvertError pass; writes go
 * through RunReported, so a thrown failure becomes false or an empty record with the message in
 * FLastError. UpdateProject and SaveAssessment both set the project's updated_at to the current
 * time, the column LoadProjects sorts on; SaveAssessment does so through TouchProject inside its
 * own transaction.
 */
#include "ProjectRepository.h"

#include "AssessmentRows.h"
#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

TProjectRepository::TProjectRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

// Sorted on the stored updated_at text, newest first; visibility is not selected, so each loaded
// project keeps the Visibility that TProject starts with.
QVector<TProject> TProjectRepository::LoadProjects()
{
    QSqlQuery query =
        ExecStatement(FConnection, u"SELECT id, name, description, catalog_version, created_at, updated_at "
                                   "FROM projects ORDER BY updated_at DESC"_s);
    QVector<TProject> projects;
    while (query.next()) {
        TProject project;
        project.Id = query.value(u"id"_s).toInt();
        project.Name = query.value(u"name"_s).toString();
        project.Description = query.value(u"description"_s).toString();
        project.CatalogVersion = query.value(u"catalog_version"_s).toString();
        project.CreatedAt = IsoUtcToDateTime(query.value(u"created_at"_s).toString());
        project.UpdatedAt = IsoUtcToDateTime(query.value(u"updated_at"_s).toString());
        projects.append(project);
    }
    return projects;
}

TProject TProjectRepository::CreateProject(const QString &AName, const QString &ADescription,
                                           const QString &ACatalogVersion, const QString &AVisibility)
{
    TProject project;
    const bool ok = RunReported(FLastError, [&] {
        // One time stamp serves both columns, so created_at and updated_at of a new project start
        // equal.
        const TDateTime created = Now();
        const QString createdText = DateTimeToIsoUtc(created);
        QSqlQuery query = PrepareStatement(
            FConnection, u"INSERT INTO projects (name, description, catalog_version, created_at, updated_at) "
                         "VALUES (:name, :desc, :ver, :created, :updated) RETURNING id"_s);
        query.bindValue(u":name"_s, TextParam(AName));
        query.bindValue(u":desc"_s, TextParam(ADescription));
        query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
        query.bindValue(u":created"_s, createdText);
        query.bindValue(u":updated"_s, createdText);
        // The record is filled only after the insert has returned an id; on failure the empty
        // TProject{} goes back instead.
        project.Id = ExecInsert(query);
        project.Name = AName;
        project.Description = ADescription;
        project.CatalogVersion = ACatalogVersion;
        project.Visibility = NormalizeVisibility(AVisibility);
        project.CreatedAt = created;
        project.UpdatedAt = created;
    });
    return ok ? project : TProject{};
}

bool TProjectRepository::UpdateProject(const TProject &AProject)
{
    // Catalog version and created_at stay untouched; updated_at is set to now, which moves the
    // project to the top of LoadProjects.
    return RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"UPDATE projects SET name = :name, description = :desc, updated_at = :upd WHERE id = :id"_s);
        query.bindValue(u":name"_s, TextParam(AProject.Name));
        query.bindValue(u":desc"_s, TextParam(AProject.Description));
        query.bindValue(u":upd"_s, DateTimeToIsoUtc(Now()));
        query.bindValue(u":id"_s, AProject.Id);
        ExecPrepared(query);
    });
}

bool TProjectRepository::DeleteProject(int AProjectId)
{
    int deleted = 0;
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM projects WHERE id = :id"_s);
        query.bindValue(u":id"_s, AProjectId);
        ExecPrepared(query);
        // Counted while the query still exists; a missing id yields 0 and false, with FLastError
        // left unchanged.
        deleted = query.numRowsAffected();
    });
    return ok && deleted > 0;
}

// Reads the one row of this key; ReadAssessmentRow gets the project and target object ids passed
// in alongside the selected columns.
TRequirementAssessment TProjectRepository::LoadAssessment(int AProjectId, int ATargetObjectId,
                                                          int ARequirementDbId)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT "_s + AssessmentColumns() +
                                                        u" FROM requirement_assessments WHERE project_id = "
                                                        ":pid AND target_object_id = :tid AND requirement_id "
                                                        "= :rid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":rid"_s, ARequirementDbId);
    ExecPrepared(query);
    if (query.next())
        return ReadAssessmentRow(query.record(), AProjectId, ATargetObjectId);
    // No row means the requirement was never assessed; the record UnassessedRecord builds for this
    // key is returned instead of an error.
    return UnassessedRecord(AProjectId, ATargetObjectId, ARequirementDbId);
}

// Keyed by requirement id; requirements without a stored row are simply absent from the hash.
std::optional<QHash<int, TRequirementAssessment>>
TProjectRepository::LoadAssessments(int AProjectId, int ATargetObjectId, const QVector<int> &)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT "_s + AssessmentColumns() +
                                                        u" FROM requirement_assessments WHERE project_id = "
                                                        ":pid AND target_object_id = :tid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(query);
    QHash<int, TRequirementAssessment> assessments;
    while (query.next()) {
        const TRequirementAssessment assessment =
            ReadAssessmentRow(query.record(), AProjectId, ATargetObjectId);
        assessments.insert(assessment.RequirementDbId, assessment);
    }
    return assessments;
}

std::optional<TProjectAssessments>
TProjectRepository::LoadProjectAssessments(int AProjectId, const QHash<int, QVector<int>> &)
{
    // target_object_id is selected on top of AssessmentColumns because one query spans all target
    // objects and each row must be filed under its own.
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT target_object_id, "_s + AssessmentColumns() +
                                                        u" FROM requirement_assessments WHERE project_id = "
                                                        ":pid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    TProjectAssessments assessments;
    while (query.next()) {
        const QSqlRecord row = query.record();
        const TRequirementAssessment assessment =
            ReadAssessmentRow(row, AProjectId, row.value(u"target_object_id"_s).toInt());
        assessments[assessment.TargetObjectId].insert(assessment.RequirementDbId, assessment);
    }
    return assessments;
}

// Upsert on the key project, target object and requirement: the first save inserts, later saves
// overwrite status, note, responsible and due date.
TAssessmentSaveResult TProjectRepository::SaveAssessment(const TRequirementAssessment &AAssessment)
{
    TRequirementAssessment stored;
    const bool ok = RunReported(FLastError, [&] {
        // One transaction: the assessment and the project's change time reach the disk together,
        // with one sync instead of one per statement.
        TSqlTransaction transaction(FConnection);
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"INSERT INTO requirement_assessments (project_id, target_object_id, requirement_id, status, "
            "note, responsible, due_date) VALUES (:pid, :tid, :rid, :status, :note, :resp, :due) ON "
            "CONFLICT(project_id, target_object_id, requirement_id) DO UPDATE SET status = excluded.status, "
            "note = excluded.note, responsible = excluded.responsible, due_date = excluded.due_date"_s);
        query.bindValue(u":pid"_s, AAssessment.ProjectId);
        query.bindValue(u":tid"_s, AAssessment.TargetObjectId);
        query.bindValue(u":rid"_s, AAssessment.RequirementDbId);
        BindAssessmentValues(query, AAssessment);
        ExecPrepared(query);
        // Runs inside the transaction, so a failed time stamp rolls the upsert back as well.
        TouchProject(AAssessment.ProjectId);
        transaction.Commit();
        // Read back only after Commit; if anything above threw, stored stays a default record and
        // the result is assFailed.
        stored =
            LoadAssessment(AAssessment.ProjectId, AAssessment.TargetObjectId, AAssessment.RequirementDbId);
    });
    return MakeAssessmentSaveResult(ok ? assOk : assFailed, stored);
}

QString TProjectRepository::GetLastError() const
{
    return FLastError;
}

// Throws instead of reporting; its only caller, SaveAssessment, invokes it inside a RunReported
// action, where the exception is caught.
void TProjectRepository::TouchProject(int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"UPDATE projects SET updated_at = :upd WHERE id = :id"_s);
    query.bindValue(u":upd"_s, DateTimeToIsoUtc(Now()));
    query.bindValue(u":id"_s, AProjectId);
    ExecPrepared(query);
}
