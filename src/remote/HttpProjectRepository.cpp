#include "HttpProjectRepository.h"

#include "HttpJson.h"
#include "RemoteCall.h"
#include "ReviewRules.h"

using namespace Qt::StringLiterals;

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
    const TRemoteCall call = TRemoteCall::Delete(*FClient, ProjectPath(AProjectId));
    if (call.HasStatus(204))
        return true;
    FLastError = call.FailureText();
    return false;
}

TRequirementAssessment THttpProjectRepository::LoadAssessment(int AProjectId, int ATargetObjectId,
                                                              int ARequirementDbId)
{
    const std::optional<QJsonObject> stored =
        FetchObject(*FClient, AssessmentPath(AProjectId, ATargetObjectId, ARequirementDbId), FLastError);
    if (stored)
        return ReadAssessment(*stored);
    TRequirementAssessment unassessed;
    unassessed.ProjectId = AProjectId;
    unassessed.TargetObjectId = ATargetObjectId;
    unassessed.RequirementDbId = ARequirementDbId;
    return unassessed;
}

TAssessmentSaveResult THttpProjectRepository::SaveAssessment(const TRequirementAssessment &AAssessment)
{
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

QHash<int, TRequirementAssessment> THttpProjectRepository::LoadAssessments(int AProjectId,
                                                                           int ATargetObjectId)
{
    const std::optional<QJsonArray> stored = FetchArray(
        *FClient, u"/api/v1/projects/%1/target-objects/%2/assessments"_s.arg(AProjectId).arg(ATargetObjectId),
        FLastError);
    QHash<int, TRequirementAssessment> assessments;
    if (!stored)
        return assessments;
    for (const QJsonValue &element : *stored) {
        const TRequirementAssessment assessment = ReadAssessment(element.toObject());
        if (assessment.RequirementDbId > 0)
            assessments.insert(assessment.RequirementDbId, assessment);
    }
    return assessments;
}

QString THttpProjectRepository::GetLastError() const
{
    return OwnOrClientError(FLastError, FClient);
}

TRequirementAssessment THttpProjectRepository::ReadAssessment(const QJsonObject &AObject)
{
    QStringList problems;
    const TRequirementAssessment assessment = AssessmentFromJson(AObject, &problems);
    KeepReadProblems(problems, FLastError);
    return assessment;
}
