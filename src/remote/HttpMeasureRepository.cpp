#include "HttpMeasureRepository.h"

#include "BulkRoute.h"
#include "ReviewRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString MeasurePath(int AMeasureId)
{
    return u"/api/v1/measures/%1"_s.arg(AMeasureId);
}

QString RequirementMeasuresPath(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    return u"/api/v1/projects/%1/target-objects/%2/requirements/%3/measures"_s.arg(AProjectId)
        .arg(ATargetObjectId)
        .arg(ARequirementDbId);
}

TMeasureSaveStatus MeasureSaveStatus(TVersionedSaveOutcome AOutcome)
{
    switch (AOutcome) {
    case vsoOk: return mssOk;
    case vsoVersionConflict: return mssVersionConflict;
    case vsoForbidden: return mssForbidden;
    case vsoReviewLocked: return mssReviewLocked;
    case vsoFailed: break;
    }
    return mssFailed;
}

} // namespace

THttpMeasureRepository::THttpMeasureRepository(TApiClient *AClient) : FClient(AClient) {}

QVector<TMeasure> THttpMeasureRepository::LoadMeasures(int AProjectId, int ATargetObjectId,
                                                       int ARequirementDbId)
{
    FLastError.clear();
    return FetchMeasures(RequirementMeasuresPath(AProjectId, ATargetObjectId, ARequirementDbId));
}

QVector<TMeasure> THttpMeasureRepository::LoadProjectMeasures(int AProjectId)
{
    FLastError.clear();
    return FetchMeasures(u"/api/v1/projects/%1/measures"_s.arg(AProjectId));
}

QHash<int, int> THttpMeasureRepository::MeasureCounts(int AProjectId, int ATargetObjectId)
{
    FLastError.clear();
    return FetchMeasureCounts(AProjectId, ATargetObjectId).value_or(QHash<int, int>());
}

std::optional<TProjectMeasureCounts> THttpMeasureRepository::ProjectMeasureCounts(int AProjectId)
{
    FLastError.clear();
    return FProjectCountsRoute.Load(
        *FClient, u"/api/v1/projects/%1/measure-counts"_s.arg(AProjectId), FLastError,
        [](const TRemoteCall &ACall) -> std::optional<TProjectMeasureCounts> {
            const std::optional<QJsonObject> counts = ACall.ObjectOn(200);
            if (!counts)
                return std::nullopt;
            return ProjectMeasureCountsFromJson(*counts);
        },
        [&] {
            return LoadPerTarget<QHash<int, int>>(*FClient, AProjectId, FLastError, [&](int ATargetObjectId) {
                return FetchMeasureCounts(AProjectId, ATargetObjectId);
            });
        });
}

std::optional<QHash<int, int>> THttpMeasureRepository::FetchMeasureCounts(int AProjectId, int ATargetObjectId)
{
    const std::optional<QJsonObject> counts = FetchObject(
        *FClient,
        u"/api/v1/projects/%1/target-objects/%2/measure-counts"_s.arg(AProjectId).arg(ATargetObjectId),
        FLastError);
    if (!counts)
        return std::nullopt;
    return MeasureCountsFromJson(*counts);
}

TMeasure THttpMeasureRepository::CreateMeasure(const TMeasure &AMeasure)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Post(
        *FClient,
        RequirementMeasuresPath(AMeasure.ProjectId, AMeasure.TargetObjectId, AMeasure.RequirementDbId),
        MeasureToJson(AMeasure, false));
    if (const std::optional<QJsonObject> created = call.ObjectOn(201))
        return ReadMeasure(*created);
    const std::optional<QJsonObject> conflict = call.ConflictObject();
    FLastError = conflict && IsReviewLockedError(*conflict) ? ReviewLockMessage({}) : call.FailureText();
    return {};
}

TMeasureSaveResult THttpMeasureRepository::UpdateMeasure(const TMeasure &AMeasure)
{
    FLastError.clear();
    const TRemoteCall call =
        TRemoteCall::Patch(*FClient, MeasurePath(AMeasure.Id), MeasureToJson(AMeasure, true));
    const TVersionedSaveAnswer answer = ReadVersionedSave(call);
    if (!answer.Error.isEmpty())
        FLastError = answer.Error;
    TMeasureSaveResult result{MeasureSaveStatus(answer.Outcome), {}};
    if (answer.Outcome == vsoOk || answer.Outcome == vsoVersionConflict)
        result.Measure = ReadMeasure(answer.Record);
    return result;
}

bool THttpMeasureRepository::DeleteMeasure(int AMeasureId)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Delete(*FClient, MeasurePath(AMeasureId));
    if (call.HasStatus(204))
        return true;
    // The client keeps no body of a DELETE, but its error text is the answer's "error" code.
    const QString text = call.FailureText();
    FLastError = text == u"review_locked" ? ReviewLockMessage({}) : text;
    return false;
}

QString THttpMeasureRepository::GetLastError() const
{
    return FLastError;
}

QVector<TMeasure> THttpMeasureRepository::FetchMeasures(const QString &APath)
{
    const std::optional<QJsonArray> measures = FetchArray(*FClient, APath, FLastError);
    if (!measures)
        return {};
    QStringList problems;
    const QVector<TMeasure> result = MeasuresFromJson(*measures, &problems);
    KeepReadProblems(problems, FLastError);
    return result;
}

TMeasure THttpMeasureRepository::ReadMeasure(const QJsonObject &AObject)
{
    QStringList problems;
    const TMeasure measure = MeasureFromJson(AObject, &problems);
    KeepReadProblems(problems, FLastError);
    return measure;
}
