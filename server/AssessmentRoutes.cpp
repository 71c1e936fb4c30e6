#include "ApiRouter.h"
#include "AssessmentStore.h"
#include "HttpJson.h"
#include "MeasureRepository.h"
#include "ProjectAccess.h"
#include "ProjectStore.h"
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
    return OpenProjectPath(ARequest, ARequest.PathId(1), ARequest.PathId(2), ARequest.PathId(3), AProject);
}

// --- assessments ---

TApiAnswer ConflictAnswer(const QJsonObject &ACurrent)
{
    QJsonObject body = ErrorToAnswerJson(u"version_conflict"_s,
                                         u"Datensatz wurde zwischenzeitlich geändert. Bitte neu laden."_s);
    body.insert(u"current"_s, ACurrent);
    return JsonAnswer(body, 409);
}

// Every stored assessment of one target object, so that a whole-project report needs one
// request per target object; requirements never assessed are simply absent.
TApiAnswer ListTargetAssessments(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenTargetPath(ARequest, project))
        return *refusal;
    return JsonAnswer(RecordsToAnswerJson(
        TAssessmentStore(ARequest.Db).LoadTargetAssessments(project.Id, ARequest.PathId(2)),
        &AssessmentToAnswerJson));
}

// Every stored assessment of the project, for the whole-project report in one request.
TApiAnswer ListProjectAssessments(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    return JsonAnswer(RecordsToAnswerJson(TAssessmentStore(ARequest.Db).LoadProjectAssessments(project.Id),
                                          &AssessmentToAnswerJson));
}

TApiAnswer LoadAssessment(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenRequirementPath(ARequest, project))
        return *refusal;
    const TPathIds ids{project.Id, ARequest.PathId(2), ARequest.PathId(3)};
    if (const TPathAccess *known = KnownPathAccess(ARequest, ids))
        return JsonAnswer(AssessmentToAnswerJson(known->Assessment.value_or(
            UnassessedRecord(ids.ProjectId, ids.TargetObjectId, ids.RequirementId))));
    return JsonAnswer(
        AssessmentToAnswerJson(TAssessmentStore(ARequest.Db)
                                   .CurrentAssessment(ids.ProjectId, ids.TargetObjectId, ids.RequirementId)));
}

TApiAnswer SaveAssessment(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenRequirementPath(ARequest, project))
        return *refusal;
    if (auto refusal = RequireEditor(project))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body,
                                     {{u"status", mkText, true},
                                      {u"note", mkText},
                                      {u"responsible", mkText},
                                      {u"dueDate", mkDate},
                                      {u"version", mkInteger}},
                                     body))
        return *refusal;
    TRequirementAssessment assessment = AssessmentFromJson(body);
    if (AssessmentStatusToText(assessment.Status) != body.value(u"status"_s).toString())
        return InvalidStatusAnswer();
    if (auto refusal =
            RequireRequirementEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3)))
        return *refusal;
    assessment.ProjectId = project.Id;
    assessment.TargetObjectId = ARequest.PathId(2);
    assessment.RequirementDbId = ARequest.PathId(3);
    const TVersionedWrite<TRequirementAssessment> saved =
        TAssessmentStore(ARequest.Db).SaveAssessment(assessment);
    if (!saved.Written)
        return ConflictAnswer(AssessmentToAnswerJson(saved.Current));
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(AssessmentToAnswerJson(saved.Current));
}

// --- measures ---

const QString MeasureSelect = u"SELECT id, project_id, target_object_id, requirement_id, title, description, "
                              "responsible, due_date, status, version FROM measures "_s;
const QString MeasureOrder = u" ORDER BY due_date IS NULL, due_date, title, id"_s;

QVector<TMeasure> ReadMeasures(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TMeasure> measures;
    while (AQuery.next()) {
        TMeasure measure;
        measure.Id = AQuery.value(u"id"_s).toInt();
        measure.ProjectId = AQuery.value(u"project_id"_s).toInt();
        measure.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
        measure.RequirementDbId = AQuery.value(u"requirement_id"_s).toInt();
        measure.Title = AQuery.value(u"title"_s).toString();
        measure.Description = AQuery.value(u"description"_s).toString();
        measure.Responsible = AQuery.value(u"responsible"_s).toString();
        measure.DueDate = DateColumn(AQuery.value(u"due_date"_s));
        measure.Status = TextToMeasureStatus(AQuery.value(u"status"_s).toString());
        measure.Version = AQuery.value(u"version"_s).toInt();
        measures.append(measure);
    }
    return measures;
}

TMeasure FindMeasure(const QSqlDatabase &AConnection, int AMeasureId)
{
    QSqlQuery query = PrepareStatement(AConnection, MeasureSelect + u"WHERE id = :id"_s);
    query.bindValue(u":id"_s, AMeasureId);
    return ReadMeasures(query).value(0);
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
    TProject project;
    if (auto refusal = OpenRequirementPath(ARequest, project))
        return *refusal;
    QSqlQuery query = PrepareStatement(
        ARequest.Db, MeasureSelect +
                         u"WHERE project_id = :pid AND target_object_id = :tid AND requirement_id = :rid"_s +
                         MeasureOrder);
    query.bindValue(u":pid"_s, project.Id);
    query.bindValue(u":tid"_s, ARequest.PathId(2));
    query.bindValue(u":rid"_s, ARequest.PathId(3));
    return JsonAnswer(RecordsToAnswerJson(ReadMeasures(query), &MeasureToAnswerJson));
}

TApiAnswer ListProjectMeasures(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    QSqlQuery query =
        PrepareStatement(ARequest.Db, MeasureSelect + u"WHERE project_id = :pid"_s + MeasureOrder);
    query.bindValue(u":pid"_s, project.Id);
    return JsonAnswer(RecordsToAnswerJson(ReadMeasures(query), &MeasureToAnswerJson));
}

TApiAnswer MeasureCounts(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenTargetPath(ARequest, project))
        return *refusal;
    return JsonAnswer(MeasureCountsToAnswerJson(
        TMeasureRepository(ARequest.Db).MeasureCounts(project.Id, ARequest.PathId(2))));
}

TApiAnswer ProjectMeasureCounts(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    return JsonAnswer(ProjectMeasureCountsToAnswerJson(
        TMeasureRepository(ARequest.Db).ProjectMeasureCounts(project.Id).value_or(TProjectMeasureCounts())));
}

TApiAnswer CreateMeasure(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenRequirementPath(ARequest, project))
        return *refusal;
    if (auto refusal = RequireEditor(project))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, MeasureRules, body))
        return *refusal;
    TMeasure measure = MeasureFromJson(body);
    if (auto refusal = ValidateMeasure(body, measure))
        return *refusal;
    if (auto refusal =
            RequireRequirementEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3)))
        return *refusal;
    measure.Id = 0;
    measure.ProjectId = project.Id;
    measure.TargetObjectId = ARequest.PathId(2);
    measure.RequirementDbId = ARequest.PathId(3);
    TMeasureRepository repository(ARequest.Db);
    const TMeasure created = repository.CreateMeasure(measure);
    if (created.Id <= 0)
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, created.Id)), 201);
}

// The measure addressed by id alone, in a project the caller can see, and the check
// that its requirement is not locked by the review workflow.
TRefusal OpenMeasureForChange(const TApiRequest &ARequest, TProject &AProject, TMeasure &AMeasure)
{
    if (auto refusal = OpenProject(ARequest, ProjectOfMeasure(ARequest.Db, ARequest.PathId(1)), AProject))
        return refusal;
    AMeasure = FindMeasure(ARequest.Db, ARequest.PathId(1));
    if (AMeasure.Id <= 0)
        return NotFoundAnswer();
    if (auto refusal = RequireEditor(AProject))
        return refusal;
    return RequireRequirementEditable(ARequest.Db, AProject, AMeasure.TargetObjectId,
                                      AMeasure.RequirementDbId);
}

TApiAnswer UpdateMeasure(const TApiRequest &ARequest)
{
    TProject project;
    TMeasure stored;
    if (auto refusal = OpenMeasureForChange(ARequest, project, stored))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, MeasureRules, body))
        return *refusal;
    const TMeasure measure = MeasureFromJson(body);
    if (auto refusal = ValidateMeasure(body, measure))
        return *refusal;
    QSqlQuery query = PrepareStatement(
        ARequest.Db,
        u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, due_date = :due, "
        "status = :status, version = version + 1 WHERE id = :id AND version = :version"_s);
    query.bindValue(u":title"_s, measure.Title);
    query.bindValue(u":desc"_s, TextParam(measure.Description));
    query.bindValue(u":resp"_s, TextParam(measure.Responsible));
    query.bindValue(u":due"_s, DateParam(measure.DueDate));
    query.bindValue(u":status"_s, MeasureStatusToText(measure.Status));
    query.bindValue(u":id"_s, stored.Id);
    query.bindValue(u":version"_s, measure.Version);
    ExecPrepared(query);
    if (query.numRowsAffected() != 1)
        return ConflictAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, stored.Id)));
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(MeasureToAnswerJson(FindMeasure(ARequest.Db, stored.Id)));
}

TApiAnswer DeleteMeasure(const TApiRequest &ARequest)
{
    TProject project;
    TMeasure stored;
    if (auto refusal = OpenMeasureForChange(ARequest, project, stored))
        return *refusal;
    TMeasureRepository repository(ARequest.Db);
    if (!repository.DeleteMeasure(stored.Id))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return NoContentAnswer();
}

} // namespace

void RegisterAssessmentRoutes(TApiRouter &ARouter)
{
    const char *assessmentPath =
        R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/assessment)";
    ARouter.Get(assessmentPath, &LoadAssessment);
    ARouter.Put(assessmentPath, &SaveAssessment);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/assessments)", &ListTargetAssessments);
    ARouter.Get(R"(/api/v1/projects/(\d+)/assessments)", &ListProjectAssessments);
    const char *measuresPath = R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/measures)";
    ARouter.Get(measuresPath, &ListMeasures);
    ARouter.Post(measuresPath, &CreateMeasure);
    ARouter.Get(R"(/api/v1/projects/(\d+)/measures)", &ListProjectMeasures);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/measure-counts)", &MeasureCounts);
    ARouter.Get(R"(/api/v1/projects/(\d+)/measure-counts)", &ProjectMeasureCounts);
    ARouter.Patch(R"(/api/v1/measures/(\d+))", &UpdateMeasure);
    ARouter.Delete(R"(/api/v1/measures/(\d+))", &DeleteMeasure);
}
