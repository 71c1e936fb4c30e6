#include "HttpTargetObjectRepository.h"

#include "BulkRoute.h"
#include "ReviewRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString TargetObjectPath(int ATargetObjectId)
{
    return u"/api/v1/target-objects/%1"_s.arg(ATargetObjectId);
}

QString TargetPath(int AProjectId, int ATargetObjectId)
{
    return u"/api/v1/projects/%1/target-objects/%2"_s.arg(AProjectId).arg(ATargetObjectId);
}

QString BausteinPath(int AProjectId, int ATargetObjectId, int ABausteinId)
{
    return TargetPath(AProjectId, ATargetObjectId) + u"/bausteine/%1"_s.arg(ABausteinId);
}

// The review code of a refused action; empty when the answer carries none.
QString ReviewErrorCode(const TRemoteCall &ACall)
{
    const std::optional<QJsonObject> body = ACall.Object();
    return body ? JsonErrorCode(*body) : QString();
}

TReviewSaveStatus ApplyReviewFailureStatus(int AStatus, const QString &ACode)
{
    if (AStatus == 403)
        return rssForbidden;
    if (ACode == u"review_note_required")
        return rssNoteRequired;
    if (ACode == u"invalid_review_transition" || ACode == u"baustein_not_applicable" ||
        ACode == u"workflow_disabled" || ACode == u"invalid_returned_requirements")
        return rssInvalid;
    return rssFailed;
}

TReviewSaveStatus AssignReviewerFailureStatus(int AStatus, const QString &ACode)
{
    if (AStatus == 403)
        return rssForbidden;
    if (ACode == u"invalid_reviewer" || ACode == u"baustein_not_applicable")
        return rssInvalid;
    return rssFailed;
}

} // namespace

THttpTargetObjectRepository::THttpTargetObjectRepository(TApiClient *AClient) : FClient(AClient) {}

QVector<TTargetObject> THttpTargetObjectRepository::LoadTargetObjects(int AProjectId)
{
    FLastError.clear();
    const std::optional<QJsonArray> targets =
        FetchArray(*FClient, u"/api/v1/projects/%1/target-objects"_s.arg(AProjectId), FLastError);
    return targets ? TargetObjectsFromJson(*targets) : QVector<TTargetObject>();
}

TTargetObject THttpTargetObjectRepository::CreateTargetObject(const TTargetObject &ATargetObject)
{
    FLastError.clear();
    const TRemoteCall call =
        TRemoteCall::Post(*FClient, u"/api/v1/projects/%1/target-objects"_s.arg(ATargetObject.ProjectId),
                          TargetObjectToJson(ATargetObject, false));
    if (const std::optional<QJsonObject> created = call.ObjectOn(201))
        return TargetObjectFromJson(*created);
    FLastError = WriteFailureText(call, rlrModelLockOnly);
    return {};
}

bool THttpTargetObjectRepository::UpdateTargetObject(const TTargetObject &ATargetObject)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Patch(*FClient, TargetObjectPath(ATargetObject.Id),
                                                TargetObjectToJson(ATargetObject, true));
    if (call.HasStatus(200))
        return true;
    FLastError = WriteFailureText(call, rlrModelAndReviewLock);
    return false;
}

bool THttpTargetObjectRepository::DeleteTargetObject(int ATargetObjectId)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Delete(*FClient, TargetObjectPath(ATargetObjectId));
    if (call.HasStatus(204))
        return true;
    FLastError = DeleteFailureText(call, rlrModelLockOnly);
    return false;
}

TTargetObject THttpTargetObjectRepository::CreateDefaultScope(int AProjectId, const QString &AProjectName)
{
    for (const TTargetObject &target : LoadTargetObjects(AProjectId))
        if (target.ObjType == totScope)
            return target;
    // The local defaults, so that a project looks the same whichever mode created it.
    return CreateTargetObject(NewInformationDomain(AProjectId, AProjectName));
}

QHash<int, TApplicabilityStatus> THttpTargetObjectRepository::LoadApplicabilityMap(int AProjectId,
                                                                                   int ATargetObjectId)
{
    FLastError.clear();
    return FetchApplicabilityMap(AProjectId, ATargetObjectId).value_or(QHash<int, TApplicabilityStatus>());
}

std::optional<TProjectApplicability> THttpTargetObjectRepository::LoadProjectApplicability(int AProjectId)
{
    FLastError.clear();
    return FProjectApplicabilityRoute.Load(
        *FClient, u"/api/v1/projects/%1/applicability"_s.arg(AProjectId), FLastError,
        [](const TRemoteCall &ACall) -> std::optional<TProjectApplicability> {
            const std::optional<QJsonObject> applicability = ACall.ObjectOn(200);
            if (!applicability)
                return std::nullopt;
            return ProjectApplicabilityFromJson(*applicability);
        },
        [&] {
            return LoadPerTarget<QHash<int, TApplicabilityStatus>>(
                *FClient, AProjectId, FLastError,
                [&](int ATargetObjectId) { return FetchApplicabilityMap(AProjectId, ATargetObjectId); });
        });
}

TApplicabilityStatus THttpTargetObjectRepository::Applicability(int AProjectId, int ATargetObjectId,
                                                                int ABausteinDbId)
{
    return LoadApplicabilityMap(AProjectId, ATargetObjectId).value(ABausteinDbId, apUndefined);
}

bool THttpTargetObjectRepository::SaveApplicability(const TBausteinApplicability &AApplicability)
{
    FLastError.clear();
    const QString path =
        BausteinPath(AApplicability.ProjectId, AApplicability.TargetObjectId, AApplicability.BausteinDbId) +
        u"/applicability"_s;
    if (AApplicability.Status == apUndefined) {
        const TRemoteCall call = TRemoteCall::Delete(*FClient, path);
        if (call.HasStatus(204))
            return true;
        FLastError = DeleteFailureText(call, rlrModelAndReviewLock);
        return false;
    }
    TJsonObjectWriter body;
    body.AddText(u"status", ApplicabilityStatusToText(AApplicability.Status));
    const TRemoteCall call = TRemoteCall::Put(*FClient, path, body);
    if (call.HasStatus(200))
        return true;
    FLastError = WriteFailureText(call, rlrModelAndReviewLock);
    return false;
}

QString THttpTargetObjectRepository::LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId)
{
    FLastError.clear();
    const std::optional<QJsonObject> deviation = FetchObject(
        *FClient, BausteinPath(AProjectId, ATargetObjectId, ABausteinDbId) + u"/deviation"_s, FLastError);
    return deviation ? DeviationFromJson(*deviation) : QString();
}

bool THttpTargetObjectRepository::SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                                const QString &ANote)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"note", ANote);
    const TRemoteCall call = TRemoteCall::Put(
        *FClient, BausteinPath(AProjectId, ATargetObjectId, ABausteinDbId) + u"/deviation"_s, body);
    if (call.HasStatus(200))
        return true;
    FLastError = WriteFailureText(call, rlrModelAndReviewLock);
    return false;
}

std::optional<TProjectDeviations>
THttpTargetObjectRepository::LoadProjectDeviations(int AProjectId,
                                                   const QHash<int, QVector<int>> &ABausteinIdsByTarget)
{
    FLastError.clear();
    return FProjectDeviationsRoute.Load(
        *FClient, u"/api/v1/projects/%1/deviations"_s.arg(AProjectId), FLastError,
        [](const TRemoteCall &ACall) -> std::optional<TProjectDeviations> {
            const std::optional<QJsonObject> deviations = ACall.ObjectOn(200);
            if (!deviations)
                return std::nullopt;
            return ProjectDeviationsFromJson(*deviations);
        },
        [&]() -> std::optional<TProjectDeviations> {
            TProjectDeviations deviations;
            for (auto target = ABausteinIdsByTarget.cbegin(); target != ABausteinIdsByTarget.cend();
                 ++target) {
                for (const int bausteinId : target.value()) {
                    const std::optional<QJsonObject> deviation = FetchObject(
                        *FClient, BausteinPath(AProjectId, target.key(), bausteinId) + u"/deviation"_s,
                        FLastError);
                    if (!deviation)
                        return std::nullopt;
                    const QString note = DeviationFromJson(*deviation);
                    if (!note.isEmpty())
                        deviations[target.key()].insert(bausteinId, note);
                }
            }
            return deviations;
        },
        // Only answers about the same pairs show that the route is missing.
        !ABausteinIdsByTarget.isEmpty());
}

QHash<int, TBausteinReview> THttpTargetObjectRepository::LoadReviews(int AProjectId, int ATargetObjectId)
{
    FLastError.clear();
    QHash<int, TBausteinReview> reviews;
    for (const TBausteinReview &review :
         FetchReviews(TargetPath(AProjectId, ATargetObjectId) + u"/reviews"_s))
        reviews.insert(review.BausteinId, review);
    return reviews;
}

QVector<TBausteinReview> THttpTargetObjectRepository::LoadProjectReviews(int AProjectId)
{
    FLastError.clear();
    return FetchReviews(u"/api/v1/projects/%1/reviews"_s.arg(AProjectId));
}

TReviewSaveResult THttpTargetObjectRepository::ApplyReview(int AProjectId, int ATargetObjectId,
                                                           int ABausteinId, const QString &AAction,
                                                           const QString &ANote,
                                                           const QVector<int> &ARequirementIds)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"action", AAction).AddText(u"note", ANote);
    if (!ARequirementIds.isEmpty())
        body.AddIntegerArray(u"requirementIds", ARequirementIds);
    const TRemoteCall call = TRemoteCall::Post(
        *FClient, BausteinPath(AProjectId, ATargetObjectId, ABausteinId) + u"/review"_s, body);
    if (const std::optional<QJsonObject> review = call.ObjectOn(200))
        return MakeReviewSaveResult(rssOk, BausteinReviewFromJson(*review));
    const QString code = ReviewErrorCode(call);
    FLastError = code.isEmpty() ? call.FailureText() : ReviewErrorMessage(code);
    return MakeReviewSaveResult(ApplyReviewFailureStatus(call.Status(), code));
}

TReviewSaveResult THttpTargetObjectRepository::AssignReviewer(int AProjectId, int ATargetObjectId,
                                                              int ABausteinId, int AAssignedReviewerId)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddInteger(u"assignedReviewerId", AAssignedReviewerId);
    const TRemoteCall call = TRemoteCall::Put(
        *FClient, BausteinPath(AProjectId, ATargetObjectId, ABausteinId) + u"/reviewer"_s, body);
    if (const std::optional<QJsonObject> review = call.ObjectOn(200))
        return MakeReviewSaveResult(rssOk, BausteinReviewFromJson(*review));
    const QString code = ReviewErrorCode(call);
    FLastError = code.isEmpty() ? call.FailureText() : ReviewErrorMessage(code);
    return MakeReviewSaveResult(AssignReviewerFailureStatus(call.Status(), code));
}

QVector<TBausteinReviewEvent>
THttpTargetObjectRepository::LoadReviewHistory(int AProjectId, int ATargetObjectId, int ABausteinId)
{
    FLastError.clear();
    const std::optional<QJsonArray> events = FetchArray(
        *FClient, BausteinPath(AProjectId, ATargetObjectId, ABausteinId) + u"/review/history"_s, FLastError);
    if (!events)
        return {};
    QStringList problems;
    const QVector<TBausteinReviewEvent> history = ReviewEventsFromJson(*events, &problems);
    KeepReadProblems(problems, FLastError);
    return history;
}

QString THttpTargetObjectRepository::GetLastError() const
{
    return FLastError;
}

// A refused write names the lock in its 409 body. Creating an object cannot hit a review
// lock, so a "review_locked" there is shown as the server's own text.
QString THttpTargetObjectRepository::WriteFailureText(const TRemoteCall &ACall, TReviewLockRule ARule)
{
    if (const std::optional<QJsonObject> conflict = ACall.ConflictObject()) {
        if (IsModelLockedError(*conflict))
            return ModelLockedMessage();
        if (ARule == rlrModelAndReviewLock && IsReviewLockedError(*conflict))
            return ReviewLockMessage({});
    }
    return ACall.FailureText();
}

// The client keeps no body of a DELETE, but its error text is the answer's "error" code.
QString THttpTargetObjectRepository::DeleteFailureText(const TRemoteCall &ACall, TReviewLockRule ARule)
{
    const QString text = ACall.FailureText();
    if (text == u"model_locked")
        return ModelLockedMessage();
    if (ARule == rlrModelAndReviewLock && text == u"review_locked")
        return ReviewLockMessage({});
    return text;
}

std::optional<QHash<int, TApplicabilityStatus>>
THttpTargetObjectRepository::FetchApplicabilityMap(int AProjectId, int ATargetObjectId)
{
    const TRemoteCall call =
        TRemoteCall::Get(*FClient, TargetPath(AProjectId, ATargetObjectId) + u"/applicability"_s);
    if (!call.HasStatus(200)) {
        FLastError = call.FailureText();
        return std::nullopt;
    }
    // A target object without assignments may come back as no body or null.
    if (call.IsEmptyAnswer())
        return QHash<int, TApplicabilityStatus>();
    const std::optional<QJsonObject> map = call.Object();
    if (!map) {
        FLastError = u"Ungültige Applicability-Antwort vom Server."_s;
        return std::nullopt;
    }
    return ApplicabilityMapFromJson(*map);
}

QVector<TBausteinReview> THttpTargetObjectRepository::FetchReviews(const QString &APath)
{
    const std::optional<QJsonArray> reviews = FetchArray(*FClient, APath, FLastError);
    return reviews ? BausteinReviewsFromJson(*reviews) : QVector<TBausteinReview>();
}
