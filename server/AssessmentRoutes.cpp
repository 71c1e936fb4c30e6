/*
 * Serves the REST routes for requirement assessments and measures. For a path under
 * /projects/<id>, pattern group 1 is the project, group 2 the target object and group 3 the
 * requirement; for /measures/<id>, group 1 is the measure. The router checks the declared role
 * before each handler runs and fills ARequest.Project. Every write runs the same steps: parse the
 * body against its member rules, check the status text, refuse when the requirement is not
 * editable, write, and only after a successful write touch the project.
 */
#include "ApiRouter.h"
#include "AssessmentStore.h"
#include "HttpJson.h"
#include "MeasureRepository.h"
#include "MeasureStore.h"
#include "ProjectAccess.h"
#include "ProjectStore.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"

using namespace Qt::Literals::StringLiterals;

// Assessments and measures carry a version that every change raises (see VersionedWrite.h):
// a write based on an older version gets 409 with the record as it is now stored.

namespace {

TApiAnswer InvalidStatusAnswer()
{
    // The assessment and measure writes both use this answer when a status text names no known
    // status.
    return ErrorAnswer(400, u"invalid_status"_s, u"Unbekannter Status."_s);
}

// --- assessments ---

TApiAnswer ConflictAnswer(const QJsonObject &ACurrent)
{
    // The answer carries the stored record under "current", so a client can show the newer state
    // or base its next write on it without loading again.
    QJsonObject body = ErrorToAnswerJson(u"version_conflict"_s,
                                         u"Datensatz wurde zwischenzeitlich geändert. Bitte neu laden."_s);
    body.insert(u"current"_s, ACurrent);
    return JsonAnswer(body, 409);
}

// Every stored assessment of one target object, so that a whole-project report needs one
// request per target object; requirements never assessed are simply absent.
TApiAnswer ListTargetAssessments(const TApiRequest &ARequest)
{
    // The project id comes from the router's opened project, not from the path text. The target
    // object comes from group 2 of the path.
    return JsonAnswer(RecordsToAnswerJson(
        TAssessmentStore(ARequest.Db).LoadTargetAssessments(ARequest.Project.Id, ARequest.PathId(2)),
        &AssessmentToAnswerJson));
}

// Every stored assessment of the project, for the whole-project report in one request.
TApiAnswer ListProjectAssessments(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(
        TAssessmentStore(ARequest.Db).LoadProjectAssessments(ARequest.Project.Id), &AssessmentToAnswerJson));
}

// When the token was checked together with the path's access, that read already holds the
// assessment. A missing one becomes the unassessed record, so no second query is needed. Otherwise
// the store is asked.
TApiAnswer LoadAssessment(const TApiRequest &ARequest)
{
    const TPathIds ids{ARequest.Project.Id, ARequest.PathId(2), ARequest.PathId(3)};
    if (const TPathAccess *known = KnownPathAccess(ARequest, ids))
        return JsonAnswer(AssessmentToAnswerJson(known->Assessment.value_or(
            UnassessedRecord(ids.ProjectId, ids.TargetObjectId, ids.RequirementId))));
    return JsonAnswer(
        AssessmentToAnswerJson(TAssessmentStore(ARequest.Db)
                                   .CurrentAssessment(ids.ProjectId, ids.TargetObjectId, ids.RequirementId)));
}

TApiAnswer SaveAssessment(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    // Only "status" is required. A missing "version" is expected to reach the store as 0, which
    // inserts the first assessment of these keys.
    if (auto refusal = ParseJsonBody(ARequest.Http.Body,
                                     {{u"status", mkText, true},
                                      {u"note", mkText},
                                      {u"responsible", mkText},
                                      {u"dueDate", mkDate},
                                      {u"version", mkInteger}},
                                     body))
        return *refusal;
    TRequirementAssessment assessment = AssessmentFromJson(body);
    // The parsed status is turned back into text and compared with what was sent. A mismatch means
    // the text named no known status, and the request is refused before anything is written.
    if (AssessmentStatusToText(assessment.Status) != body.value(u"status"_s).toString())
        return InvalidStatusAnswer();
    // Runs after parsing and before any write, so a locked requirement refuses even a well-formed
    // body.
    if (auto refusal =
            RequireRequirementEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3)))
        return *refusal;
    // The keys come from the path and replace whatever the body held, so a body cannot aim the
    // write at another row.
    assessment.ProjectId = project.Id;
    assessment.TargetObjectId = ARequest.PathId(2);
    assessment.RequirementDbId = ARequest.PathId(3);
    const TVersionedWrite<TRequirementAssessment> saved =
        TAssessmentStore(ARequest.Db).SaveAssessment(assessment);
    // Written is false when the stored version differed from the sent one. The answer is then 409
    // with saved.Current.
    if (!saved.Written)
        return ConflictAnswer(AssessmentToAnswerJson(saved.Current));
    // The project is touched only after a successful write. A conflict leaves it as it was.
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(AssessmentToAnswerJson(saved.Current));
}

// --- measures ---

const std::initializer_list<TMemberRule> MeasureRules = {{u"title", mkText},       {u"description", mkText},
                                                         {u"responsible", mkText}, {u"dueDate", mkDate},
                                                         {u"status", mkText},      {u"version", mkInteger}};

// Runs after ParseJsonBody on both create and update. MeasureRules marks no member as required, so
// the title is checked here instead.
TRefusal ValidateMeasure(const QJsonObject &ABody, const TMeasure &AMeasure)
{
    if (AMeasure.Title.trimmed().isEmpty())
        return ErrorAnswer(400, u"invalid_title"_s, u"Bitte einen Titel eingeben."_s);
    // A status is optional for a measure, so its text is checked only when the body sends one.
    if (ABody.contains(u"status"_s) &&
        MeasureStatusToText(AMeasure.Status) != ABody.value(u"status"_s).toString())
        return InvalidStatusAnswer();
    return std::nullopt;
}

TApiAnswer ListMeasures(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(
        TMeasureStore(ARequest.Db).LoadMeasures(ARequest.Project.Id, ARequest.PathId(2), ARequest.PathId(3)),
        &MeasureToAnswerJson));
}

TApiAnswer ListProjectMeasures(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(TMeasureStore(ARequest.Db).LoadProjectMeasures(ARequest.Project.Id),
                                          &MeasureToAnswerJson));
}

TApiAnswer MeasureCounts(const TApiRequest &ARequest)
{
    return JsonAnswer(MeasureCountsToAnswerJson(
        TMeasureRepository(ARequest.Db).MeasureCounts(ARequest.Project.Id, ARequest.PathId(2))));
}

TApiAnswer ProjectMeasureCounts(const TApiRequest &ARequest)
{
    // When the repository yields no counts, the answer holds a default TProjectMeasureCounts.
    return JsonAnswer(ProjectMeasureCountsToAnswerJson(TMeasureRepository(ARequest.Db)
                                                           .ProjectMeasureCounts(ARequest.Project.Id)
                                                           .value_or(TProjectMeasureCounts())));
}

TApiAnswer CreateMeasure(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, MeasureRules, body))
        return *refusal;
    TMeasure measure = MeasureFromJson(body);
    if (auto refusal = ValidateMeasure(body, measure))
        return *refusal;
    if (auto refusal =
            RequireRequirementEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3)))
        return *refusal;
    // The id is reset so that an id sent in the body cannot choose the row. The repository assigns
    // the new id.
    measure.Id = 0;
    measure.ProjectId = project.Id;
    measure.TargetObjectId = ARequest.PathId(2);
    measure.RequirementDbId = ARequest.PathId(3);
    TMeasureRepository repository(ARequest.Db);
    const TMeasure created = repository.CreateMeasure(measure);
    // An id of zero or below means the insert failed. The repository's last error becomes the 500
    // message.
    if (created.Id <= 0)
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    // The new measure is read back through the store, so the answer shows it as stored. The status
    // is 201.
    return JsonAnswer(MeasureToAnswerJson(TMeasureStore(ARequest.Db).FindMeasure(created.Id)), 201);
}

// The measure addressed by id alone, unless the review workflow locks its requirement.
TRefusal OpenMeasureForChange(const TApiRequest &ARequest, TMeasure &AMeasure)
{
    // Group 1 is the measure id. The lock check uses the stored measure's own target object and
    // requirement, because this path names neither of them.
    AMeasure = TMeasureStore(ARequest.Db).FindMeasure(ARequest.PathId(1));
    return RequireRequirementEditable(ARequest.Db, ARequest.Project, AMeasure.TargetObjectId,
                                      AMeasure.RequirementDbId);
}

TApiAnswer UpdateMeasure(const TApiRequest &ARequest)
{
    TMeasure stored;
    // The stored measure is opened before the body is parsed, so a locked requirement refuses
    // before any body checks.
    if (auto refusal = OpenMeasureForChange(ARequest, stored))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, MeasureRules, body))
        return *refusal;
    TMeasure measure = MeasureFromJson(body);
    if (auto refusal = ValidateMeasure(body, measure))
        return *refusal;
    // Only the id is taken from the stored measure. The version sent in the body decides whether
    // UpdateMeasure writes or answers with a conflict.
    measure.Id = stored.Id;
    const TVersionedWrite<TMeasure> updated = TMeasureStore(ARequest.Db).UpdateMeasure(measure);
    if (!updated.Written)
        return ConflictAnswer(MeasureToAnswerJson(updated.Current));
    TProjectStore(ARequest.Db).TouchProject(ARequest.Project.Id);
    return JsonAnswer(MeasureToAnswerJson(updated.Current));
}

TApiAnswer DeleteMeasure(const TApiRequest &ARequest)
{
    TMeasure stored;
    if (auto refusal = OpenMeasureForChange(ARequest, stored))
        return *refusal;
    TMeasureRepository repository(ARequest.Db);
    // Deleting sends no version, so a delete succeeds whatever version is stored.
    if (!repository.DeleteMeasure(stored.Id))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(ARequest.Project.Id);
    return NoContentAnswer();
}

} // namespace

// The routes below /api/v1/measures/<id> name no project. With rrEditor, the router opens the
// project of the measure before the handler runs.
void RegisterAssessmentRoutes(TApiRouter &ARouter)
{
    const char *assessmentPath =
        R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/assessment)";
    ARouter.Get(assessmentPath, &LoadAssessment, rrReader);
    ARouter.Put(assessmentPath, &SaveAssessment, rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/assessments)", &ListTargetAssessments,
                rrReader);
    ARouter.Get(R"(/api/v1/projects/(\d+)/assessments)", &ListProjectAssessments, rrReader);
    const char *measuresPath = R"(/api/v1/projects/(\d+)/target-objects/(\d+)/requirements/(\d+)/measures)";
    ARouter.Get(measuresPath, &ListMeasures, rrReader);
    ARouter.Post(measuresPath, &CreateMeasure, rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/measures)", &ListProjectMeasures, rrReader);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/measure-counts)", &MeasureCounts, rrReader);
    ARouter.Get(R"(/api/v1/projects/(\d+)/measure-counts)", &ProjectMeasureCounts, rrReader);
    ARouter.Patch(R"(/api/v1/measures/(\d+))", &UpdateMeasure, rrEditor);
    ARouter.Delete(R"(/api/v1/measures/(\d+))", &DeleteMeasure, rrEditor);
}
