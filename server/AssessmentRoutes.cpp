#include "ApiRouter.h"
#include "HttpJson.h"
#include "MeasureRepository.h"
#include "ProjectAccess.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

// Assessments and measures carry a version that every change raises. A write names
// the version it was based on; the check and the change are one UPDATE ... WHERE
// version = :v, so of two writers with the same version exactly one wins and the
// other gets 409 with the record as it is now stored.

namespace {

TApiAnswer InvalidStatusAnswer()
{
    return ErrorAnswer(400, u"invalid_status"_s, u"Unbekannter Status."_s);
}

// The project, target object and requirement of a path /projects/%d/target-objects/%d/requirements/%d/...
TRefusal OpenRequirementPath(const TApiRequest &ARequest, TProject &AProject)
{
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), AProject))
        return Refusal;
    if (auto Refusal = RequireTargetInProject(ARequest.Db, AProject.Id, ARequest.PathId(2)))
        return Refusal;
    return BausteinOfRequirement(ARequest.Db, ARequest.PathId(3)) > 0 ? TRefusal{} : NotFoundAnswer();
}

// --- assessments ---

TRequirementAssessment ReadAssessmentRow(const QSqlQuery &AQuery, int AProjectId, int ATargetObjectId)
{
    TRequirementAssessment Assessment;
    Assessment.Id = AQuery.value(u"id"_s).toInt();
    Assessment.ProjectId = AProjectId;
    Assessment.TargetObjectId = ATargetObjectId;
    Assessment.RequirementDbId = AQuery.value(u"requirement_id"_s).toInt();
    Assessment.Status = TextToAssessmentStatus(AQuery.value(u"status"_s).toString());
    Assessment.Note = AQuery.value(u"note"_s).toString();
    Assessment.Responsible = AQuery.value(u"responsible"_s).toString();
    Assessment.DueDate = DateColumn(AQuery.value(u"due_date"_s));
    Assessment.Version = AQuery.value(u"version"_s).toInt();
    return Assessment;
}

std::optional<TRequirementAssessment> FindAssessment(const QSqlDatabase &AConnection, int AProjectId,
                                                     int ATargetObjectId, int ARequirementId)
{
    TPreparedStatement Statement(
        AConnection,
        u"SELECT id, requirement_id, status, note, responsible, due_date, version FROM "
        "requirement_assessments WHERE project_id = :pid AND target_object_id = :tid AND requirement_id = :rid"_s);
    QSqlQuery &Query = Statement.Query();
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":rid"_s, ARequirementId);
    ExecPrepared(Query);
    if (!Query.next())
        return std::nullopt;
    return ReadAssessmentRow(Query, AProjectId, ATargetObjectId);
}

// The stored assessment, or the never-stored one: status open, version 0.
TRequirementAssessment CurrentAssessment(const QSqlDatabase &AConnection, int AProjectId, int ATargetObjectId,
                                         int ARequirementId)
{
    if (auto Stored = FindAssessment(AConnection, AProjectId, ATargetObjectId, ARequirementId))
        return *Stored;
    TRequirementAssessment Assessment;
    Assessment.ProjectId = AProjectId;
    Assessment.TargetObjectId = ATargetObjectId;
    Assessment.RequirementDbId = ARequirementId;
    return Assessment;
}

TApiAnswer ConflictAnswer(const QJsonObject &ACurrent)
{
    QJsonObject Body = ErrorToAnswerJson(u"version_conflict"_s,
                                         u"Datensatz wurde zwischenzeitlich geändert. Bitte neu laden."_s);
    Body.insert(u"current"_s, ACurrent);
    return JsonAnswer(Body, 409);
}

// Every stored assessment of one target object, so that a whole-project report needs one
// request per target object; requirements never assessed are simply absent.
TApiAnswer ListTargetAssessments(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireTargetInProject(ARequest.Db, Project.Id, ARequest.PathId(2)))
        return *Refusal;
    TPreparedStatement Statement(
        ARequest.Db, u"SELECT id, requirement_id, status, note, responsible, due_date, version FROM "
                     "requirement_assessments WHERE project_id = :pid AND target_object_id = :tid"_s);
    QSqlQuery &Query = Statement.Query();
    Query.bindValue(u":pid"_s, Project.Id);
    Query.bindValue(u":tid"_s, ARequest.PathId(2));
    ExecPrepared(Query);
    QVector<TRequirementAssessment> Assessments;
    while (Query.next())
        Assessments.append(ReadAssessmentRow(Query, Project.Id, ARequest.PathId(2)));
    return JsonAnswer(RecordsToAnswerJson(Assessments, &AssessmentToAnswerJson));
}

TApiAnswer LoadAssessment(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenRequirementPath(ARequest, Project))
        return *Refusal;
    return JsonAnswer(AssessmentToAnswerJson(
        CurrentAssessment(ARequest.Db, Project.Id, ARequest.PathId(2), ARequest.PathId(3))));
}

void BindAssessmentValues(QSqlQuery &AQuery, const TRequirementAssessment &AAssessment)
{
    AQuery.bindValue(u":status"_s, AssessmentStatusToText(AAssessment.Status));
    AQuery.bindValue(u":note"_s, TextParam(AAssessment.Note));
    AQuery.bindValue(u":resp"_s, TextParam(AAssessment.Responsible));
    AQuery.bindValue(u":due"_s, DateParam(AAssessment.DueDate));
}

// True when the row based on AAssessment.Version was written.
bool WriteAssessment(const QSqlDatabase &AConnection, const TRequirementAssessment &AAssessment)
{
    QSqlQuery Query(AConnection);
    if (AAssessment.Version == 0) {
        Query = PrepareStatement(
            AConnection,
            u"INSERT INTO requirement_assessments (project_id, target_object_id, requirement_id, status, "
            "note, responsible, due_date, version) VALUES (:pid, :tid, :rid, :status, :note, :resp, :due, "
            "1) ON CONFLICT (project_id, target_object_id, requirement_id) DO NOTHING"_s);
        Query.bindValue(u":pid"_s, AAssessment.ProjectId);
        Query.bindValue(u":tid"_s, AAssessment.TargetObjectId);
        Query.bindValue(u":rid"_s, AAssessment.RequirementDbId);
    } else {
        Query = PrepareStatement(
            AConnection,
            u"UPDATE requirement_assessments SET status = :status, note = :note, responsible = :resp, "
            "due_date = :due, version = version + 1 WHERE project_id = :pid AND target_object_id = :tid "
            "AND requirement_id = :rid AND version = :version"_s);
        Query.bindValue(u":pid"_s, AAssessment.ProjectId);
        Query.bindValue(u":tid"_s, AAssessment.TargetObjectId);
        Query.bindValue(u":rid"_s, AAssessment.RequirementDbId);
        Query.bindValue(u":version"_s, AAssessment.Version);
    }
    BindAssessmentValues(Query, AAssessment);
    ExecPrepared(Query);
    return Query.numRowsAffected() == 1;
}

TApiAnswer SaveAssessment(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenRequirementPath(ARequest, Project))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body,
                                     {{u"status", mkText, true},
                                      {u"note", mkText},
                                      {u"responsible", mkText},
                                      {u"dueDate", mkDate},
                                      {u"version", mkInteger}},
                                     Body))
        return *Refusal;
    TRequirementAssessment Assessment = AssessmentFromJson(Body);
    if (AssessmentStatusToText(Assessment.Status) != Body.value(u"status"_s).toString())
        return InvalidStatusAnswer();
    if (auto Refusal =
            RequireRequirementEditable(ARequest.Db, Project, ARequest.PathId(2), ARequest.PathId(3)))
        return *Refusal;
    Assessment.ProjectId = Project.Id;
    Assessment.TargetObjectId = ARequest.PathId(2);
    Assessment.RequirementDbId = ARequest.PathId(3);
    if (!WriteAssessment(ARequest.Db, Assessment))
        return ConflictAnswer(AssessmentToAnswerJson(CurrentAssessment(
            ARequest.Db, Project.Id, Assessment.TargetObjectId, Assessment.RequirementDbId)));
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(AssessmentToAnswerJson(
        CurrentAssessment(ARequest.Db, Project.Id, Assessment.TargetObjectId, Assessment.RequirementDbId)));
}

// --- measures ---

const QString MeasureSelect = u"SELECT id, project_id, target_object_id, requirement_id, title, description, "
                              "responsible, due_date, status, version FROM measures "_s;
const QString MeasureOrder = u" ORDER BY due_date IS NULL, due_date, title, id"_s;

QVector<TMeasure> ReadMeasures(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TMeasure> Measures;
    while (AQuery.next()) {
        TMeasure Measure;
        Measure.Id = AQuery.value(u"id"_s).toInt();
        Measure.ProjectId = AQuery.value(u"project_id"_s).toInt();
        Measure.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
        Measure.RequirementDbId = AQuery.value(u"requirement_id"_s).toInt();
        Measure.Title = AQuery.value(u"title"_s).toString();
        Measure.Description = AQuery.value(u"description"_s).toString();
        Measure.Responsible = AQuery.value(u"responsible"_s).toString();
        Measure.DueDate = DateColumn(AQuery.value(u"due_date"_s));
        Measure.Status = TextToMeasureStatus(AQuery.value(u"status"_s).toString());
        Measure.Version = AQuery.value(u"version"_s).toInt();
        Measures.append(Measure);
    }
    return Measures;
}

TMeasure FindMeasure(const QSqlDatabase &AConnection, int AMeasureId)
{
    QSqlQuery Query = PrepareStatement(AConnection, MeasureSelect + u"WHERE id = :id"_s);
    Query.bindValue(u":id"_s, AMeasureId);
    return ReadMeasures(Query).value(0);
}

const std::initializer_list<TMemberRule> MeasureRules = {{u"title", mkText},       {u"description", mkText},
                                                         {u"responsible", mkText}, {u"dueDate", mkDate},
                                                         {u"status", mkText},      {u"version", mkInteger}};

TRefusal ValidateMeasure(const QJsonObject &ABody, const TMeasure &AMeasure)
{
    if (AMeasure.Title.trimmed().isEmpty())
        return ErrorAnswer(400, u"invalid_title"_s, u"Bitte einen Titel eingeben."_s);
    if (ABody.contains(u"status"_s) &&
        MeasureStatusToText(AMeasure.Status) != ABody.value(u"status"_s).toString())
        return InvalidStatusAnswer();
    return std::nullopt;
}

TApiAnswer ListMeasures(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenRequirementPath(ARequest, Project))
        return *Refusal;
    QSqlQuery Query = PrepareStatement(
        ARequest.Db, MeasureSelect +
                         u"WHERE project_id = :pid AND target_object_id = :tid AND requirement_id = :rid"_s +
                         MeasureOrder);
    Query.bindValue(u":pid"_s, Project.Id);
    Query.bindValue(u":tid"_s, ARequest.PathId(2));
    Query.bindValue(u":rid"_s, ARequest.PathId(3));
    return JsonAnswer(RecordsToAnswerJson(ReadMeasures(Query), &MeasureToAnswerJson));
}

TApiAnswer ListProjectMeasures(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    QSqlQuery Query =
        PrepareStatement(ARequest.Db, MeasureSelect + u"WHERE project_id = :pid"_s + MeasureOrder);
    Query.bindValue(u":pid"_s, Project.Id);
    return JsonAnswer(RecordsToAnswerJson(ReadMeasures(Query), &MeasureToAnswerJson));
}

TApiAnswer MeasureCounts(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireTargetInProject(ARequest.Db, Project.Id, ARequest.PathId(2)))
        return *Refusal;
    return JsonAnswer(MeasureCountsToAnswerJson(
        TMeasureRepository(ARequest.Db).MeasureCounts(Project.Id, ARequest.PathId(2))));
}

TApiAnswer CreateMeasure(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenRequirementPath(ARequest, Project))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, MeasureRules, Body))
        return *Refusal;
    TMeasure Measure = MeasureFromJson(Body);
    if (auto Refusal = ValidateMeasure(Body, Measure))
        return *Refusal;
    if (auto Refusal =
            RequireRequirementEditable(ARequest.Db, Project, ARequest.PathId(2), ARequest.PathId(3)))
        return *Refusal;
    Measure.Id = 0;
    Measure.ProjectId = Project.Id;
    Measure.TargetObjectId = ARequest.PathId(2);
    Measure.RequirementDbId = ARequest.PathId(3);
    TMeasureRepository Repository(ARequest.Db);
    const TMeasure Created = Repository.CreateMeasure(Measure);
    if (Created.Id <= 0)
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, Created.Id)), 201);
}

// The measure addressed by id alone, in a project the caller can see, and the check
// that its requirement is not locked by the review workflow.
TRefusal OpenMeasureForChange(const TApiRequest &ARequest, TProject &AProject, TMeasure &AMeasure)
{
    if (auto Refusal = OpenProject(ARequest, ProjectOfMeasure(ARequest.Db, ARequest.PathId(1)), AProject))
        return Refusal;
    AMeasure = FindMeasure(ARequest.Db, ARequest.PathId(1));
    if (AMeasure.Id <= 0)
        return NotFoundAnswer();
    if (auto Refusal = RequireEditor(AProject))
        return Refusal;
    return RequireRequirementEditable(ARequest.Db, AProject, AMeasure.TargetObjectId,
                                      AMeasure.RequirementDbId);
}

TApiAnswer UpdateMeasure(const TApiRequest &ARequest)
{
    TProject Project;
    TMeasure Stored;
    if (auto Refusal = OpenMeasureForChange(ARequest, Project, Stored))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, MeasureRules, Body))
        return *Refusal;
    const TMeasure Measure = MeasureFromJson(Body);
    if (auto Refusal = ValidateMeasure(Body, Measure))
        return *Refusal;
    QSqlQuery Query = PrepareStatement(
        ARequest.Db,
        u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, due_date = :due, "
        "status = :status, version = version + 1 WHERE id = :id AND version = :version"_s);
    Query.bindValue(u":title"_s, Measure.Title);
    Query.bindValue(u":desc"_s, TextParam(Measure.Description));
    Query.bindValue(u":resp"_s, TextParam(Measure.Responsible));
    Query.bindValue(u":due"_s, DateParam(Measure.DueDate));
    Query.bindValue(u":status"_s, MeasureStatusToText(Measure.Status));
    Query.bindValue(u":id"_s, Stored.Id);
    Query.bindValue(u":version"_s, Measure.Version);
    ExecPrepared(Query);
    if (Query.numRowsAffected() != 1)
        return ConflictAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, Stored.Id)));
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, Stored.Id)));
}

TApiAnswer DeleteMeasure(const TApiRequest &ARequest)
{
    TProject Project;
    TMeasure Stored;
    if (auto Refusal = OpenMeasureForChange(ARequest, Project, Stored))
        return *Refusal;
    TMeasureRepository Repository(ARequest.Db);
    if (!Repository.DeleteMeasure(Stored.Id))
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return NoContentAnswer();
}

} // namespace

void RegisterAssessmentRoutes(TApiRouter &ARouter)
{
    const char *AssessmentPath =
        R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/assessment)";
    ARouter.Get(AssessmentPath, &LoadAssessment);
    ARouter.Put(AssessmentPath, &SaveAssessment);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/assessments)", &ListTargetAssessments);
    const char *MeasuresPath = R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/measures)";
    ARouter.Get(MeasuresPath, &ListMeasures);
    ARouter.Post(MeasuresPath, &CreateMeasure);
    ARouter.Get(R"(/api/v1/projects/(\d+)/measures)", &ListProjectMeasures);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/measure-counts)", &MeasureCounts);
    ARouter.Patch(R"(/api/v1/measures/(\d+))", &UpdateMeasure);
    ARouter.Delete(R"(/api/v1/measures/(\d+))", &DeleteMeasure);
}
