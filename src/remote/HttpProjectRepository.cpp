#include "HttpProjectRepository.h"

#include "BulkRoute.h"
#include "ReviewRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString ProjectPath(int AProjectId)
{
    return u"/api/v1/projects/%1"_s.arg(AProjectId);
}

QString AssessmentPath(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    return u"/api/v1/projects/%1/target-objects/%2/requirements/%3/assessment"_s.arg(AProjectId)
        .arg(ATargetObjectId)
        .arg(ARequirementDbId);
}

QString TargetAssessmentsPath(int AProjectId, int ATargetObjectId)
{
    return u"/api/v1/projects/%1/target-objects/%2/assessments"_s.arg(AProjectId).arg(ATargetObjectId);
}

TAssessmentSaveStatus AssessmentSaveStatus(TVersionedSaveOutcome AOutcome)
{
    switch (AOutcome) {
    case vsoOk: return assOk;
    case vsoVersionConflict: return assVersionConflict;
    case vsoForbidden: return assForbidden;
    case vsoReviewLocked: return assReviewLocked;
    case vsoFailed: break;
    }
    return assFailed;
}

} // namespace

THttpProjectRepository::THttpProjectRepository(TApiClient *AClient) : FClient(AClient) {}

QVector<TProject> THttpProjectRepository::LoadProjects()
{
    FLastError.clear();
    const std::optional<QJsonArray> projects = FetchArray(*FClient, u"/api/v1/projects"_s, FLastError);
    if (!projects)
        return {};
    QStringList problems;
    const QVector<TProject> result = ProjectsFromJson(*projects, &problems);
    KeepReadProblems(problems, FLastError);
    return result;
}

TProject THttpProjectRepository::CreateProject(const QString &AName, const QString &ADescription,
                                               const QString &ACatalogVersion, const QString &AVisibility)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"name", AName)
        .AddText(u"description", ADescription)
        .AddText(u"catalogVersion", ACatalogVersion)
        .AddText(u"visibility", NormalizeVisibility(AVisibility));
    const TRemoteCall call = TRemoteCall::Post(*FClient, u"/api/v1/projects"_s, body);
    const std::optional<QJsonObject> created = call.ObjectOn(201);
    if (!created) {
        FLastError = call.FailureText();
        return {};
    }
    QStringList problems;
    const TProject project = ProjectFromJson(*created, &problems);
    KeepReadProblems(problems, FLastError);
    return project;
}

bool THttpProjectRepository::UpdateProject(const TProject &AProject)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"name", AProject.Name)
        .AddText(u"description", AProject.Description)
        .AddText(u"visibility", NormalizeVisibility(AProject.Visibility))
        .AddBoolean(u"workflowEnabled", AProject.WorkflowEnabled);
    const TRemoteCall call = TRemoteCall::Patch(*FClient, ProjectPath(AProject.Id), body);
    if (call.HasStatus(200))
        return true;
    FLastError = call.FailureText();
    return false;
}

bool THttpProjectRepository::DeleteProject(int AProjectId)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Delete(*FClient, ProjectPath(AProjectId));
    if (call.HasStatus(204))
        return true;
    FLastError = call.FailureText();
    return false;
}

TRequirementAssessment THttpProjectRepository::LoadAssessment(int AProjectId, int ATargetObjectId,
                                                              int ARequirementDbId)
{
    FLastError.clear();
    if (const std::optional<TRequirementAssessment> stored =
            FetchAssessment(AProjectId, ATargetObjectId, ARequirementDbId))
        return *stored;
    return UnassessedRecord(AProjectId, ATargetObjectId, ARequirementDbId);
}

TAssessmentSaveResult THttpProjectRepository::SaveAssessment(const TRequirementAssessment &AAssessment)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Put(
        *FClient,
        AssessmentPath(AAssessment.ProjectId, AAssessment.TargetObjectId, AAssessment.RequirementDbId),
        AssessmentToJson(AAssessment));
    const TVersionedSaveAnswer answer = ReadVersionedSave(call);
    if (!answer.Error.isEmpty())
        FLastError = answer.Error;
    TAssessmentSaveResult result{AssessmentSaveStatus(answer.Outcome), {}};
    if (answer.Outcome == vsoOk || answer.Outcome == vsoVersionConflict)
        result.Assessment = ReadAssessment(answer.Record);
    return result;
}

std::optional<QHash<int, TRequirementAssessment>>
THttpProjectRepository::LoadAssessments(int AProjectId, int ATargetObjectId,
                                        const QVector<int> &ARequirementDbIds)
{
    FLastError.clear();
    return FTargetAssessmentsRoute.Load(
        *FClient, TargetAssessmentsPath(AProjectId, ATargetObjectId), FLastError,
        [this](const TRemoteCall &ACall) -> std::optional<QHash<int, TRequirementAssessment>> {
            const std::optional<QJsonArray> stored = ACall.ArrayOn(200);
            if (!stored)
                return std::nullopt;
            return ReadAssessmentsByRequirement(*stored);
        },
        [&] { return FetchAssessmentsOneByOne(AProjectId, ATargetObjectId, ARequirementDbIds); },
        // Only single answers about the same target object show that the route is missing.
        !ARequirementDbIds.isEmpty());
}

std::optional<TProjectAssessments>
THttpProjectRepository::LoadProjectAssessments(int AProjectId,
                                               const QHash<int, QVector<int>> &ARequirementDbIdsByTarget)
{
    FLastError.clear();
    return FProjectAssessmentsRoute.Load(
        *FClient, ProjectPath(AProjectId) + u"/assessments"_s, FLastError,
        [this](const TRemoteCall &ACall) -> std::optional<TProjectAssessments> {
            const std::optional<QJsonArray> stored = ACall.ArrayOn(200);
            if (!stored)
                return std::nullopt;
            QStringList problems;
            TProjectAssessments assessments = ProjectAssessmentsFromJson(*stored, &problems);
            KeepReadProblems(problems, FLastError);
            return assessments;
        },
        [&]() -> std::optional<TProjectAssessments> {
            TProjectAssessments assessments;
            for (auto target = ARequirementDbIdsByTarget.cbegin(); target != ARequirementDbIdsByTarget.cend();
                 ++target) {
                const std::optional<QHash<int, TRequirementAssessment>> ofTarget =
                    LoadAssessments(AProjectId, target.key(), target.value());
                if (!ofTarget)
                    return std::nullopt;
                if (!ofTarget->isEmpty())
                    assessments.insert(target.key(), *ofTarget);
            }
            return assessments;
        },
        !ARequirementDbIdsByTarget.isEmpty());
}

QString THttpProjectRepository::GetLastError() const
{
    return FLastError;
}

// The single route answers a requirement never assessed with an open default record.
std::optional<TRequirementAssessment>
THttpProjectRepository::FetchAssessment(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    const std::optional<QJsonObject> stored =
        FetchObject(*FClient, AssessmentPath(AProjectId, ATargetObjectId, ARequirementDbId), FLastError);
    if (!stored)
        return std::nullopt;
    return ReadAssessment(*stored);
}

std::optional<QHash<int, TRequirementAssessment>>
THttpProjectRepository::FetchAssessmentsOneByOne(int AProjectId, int ATargetObjectId,
                                                 const QVector<int> &ARequirementDbIds)
{
    QHash<int, TRequirementAssessment> assessments;
    for (const int requirementDbId : ARequirementDbIds) {
        const std::optional<TRequirementAssessment> assessment =
            FetchAssessment(AProjectId, ATargetObjectId, requirementDbId);
        if (!assessment)
            return std::nullopt;
        assessments.insert(requirementDbId, *assessment);
    }
    return assessments;
}

QHash<int, TRequirementAssessment>
THttpProjectRepository::ReadAssessmentsByRequirement(const QJsonArray &AArray)
{
    QHash<int, TRequirementAssessment> assessments;
    for (const QJsonValue &element : AArray) {
        const TRequirementAssessment assessment = ReadAssessment(element.toObject());
        if (assessment.RequirementDbId > 0)
            assessments.insert(assessment.RequirementDbId, assessment);
    }
    return assessments;
}

TRequirementAssessment THttpProjectRepository::ReadAssessment(const QJsonObject &AObject)
{
    QStringList problems;
    const TRequirementAssessment assessment = AssessmentFromJson(AObject, &problems);
    KeepReadProblems(problems, FLastError);
    return assessment;
}
