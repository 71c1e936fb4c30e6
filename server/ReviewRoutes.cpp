#include "ApiRouter.h"
#include "HttpJson.h"
#include "Notifications.h"
#include "ProjectAccess.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"
#include "SqlTransaction.h"
#include "StorageSql.h"
#include "TargetObjectRepository.h"

using namespace Qt::Literals::StringLiterals;

// The server decides every review transition with the domain's rules (ReviewRules.h);
// the client only sends the action.

namespace {

const QString SubmitAction = u"submit"_s;
const QString ReturnAction = u"return"_s;
const QString AcceptAction = u"accept"_s;

TApiAnswer ReviewError(int AStatus, const QString &ACode)
{
    return ErrorAnswer(AStatus, ACode, ReviewErrorMessage(ACode));
}

// The project, target object and Baustein of a path .../target-objects/%d/bausteine/%d/...
TRefusal OpenBausteinPath(const TApiRequest &ARequest, TProject &AProject)
{
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), AProject))
        return Refusal;
    if (auto Refusal = RequireTargetInProject(ARequest.Db, AProject.Id, ARequest.PathId(2)))
        return Refusal;
    return RequireBaustein(ARequest.Db, ARequest.PathId(3));
}

// Only a Baustein assigned to this target object itself as required or possible runs
// through the workflow; inherited ones are reviewed where they are assigned.
TRefusal RequireOwnApplicableBaustein(const TApiRequest &ARequest, int AProjectId)
{
    const TApplicabilityStatus Status =
        TTargetObjectRepository(ARequest.Db)
            .Applicability(AProjectId, ARequest.PathId(2), ARequest.PathId(3));
    if (Status == apRequired || Status == apPossible)
        return std::nullopt;
    return ReviewError(409, u"baustein_not_applicable"_s);
}

bool BelongsToBaustein(const QSqlDatabase &AConnection, const QVector<int> &ARequirementIds, int ABausteinId)
{
    return std::all_of(ARequirementIds.begin(), ARequirementIds.end(),
                       [&](int AId) { return BausteinOfRequirement(AConnection, AId) == ABausteinId; });
}

// Who may act: 403. In which state: 409. What was sent with a return: 400.
TRefusal CheckTransition(const TApiRequest &ARequest, const TProject &AProject,
                         const TBausteinReview &AReview, const QString &AAction, const QString &ANote,
                         const QVector<int> &ARequirementIds)
{
    const QString &Role = AProject.Role;
    const int UserId = ARequest.User.Id;
    const bool MayReview = AProject.IsMember && CanReviewRole(Role) &&
                           IsAssignedReviewerOrOwner(AReview.AssignedReviewerId, UserId, Role);
    if (AAction == SubmitAction) {
        if (!AProject.IsMember || !CanEditRole(Role))
            return ReviewError(403, u"forbidden"_s);
        if (!CanSubmitReview(true, false, AReview.State, Role))
            return ReviewError(409, u"invalid_review_transition"_s);
        return std::nullopt;
    }
    if (AAction == ReturnAction) {
        if (!MayReview)
            return ReviewError(403, u"forbidden"_s);
        if (!CanReturnReview(true, false, AReview.State, Role, AReview.AssignedReviewerId, UserId))
            return ReviewError(409, u"invalid_review_transition"_s);
        if (ANote.trimmed().isEmpty())
            return ReviewError(400, u"review_note_required"_s);
        if (!BelongsToBaustein(ARequest.Db, ARequirementIds, AReview.BausteinId))
            return ReviewError(400, u"invalid_returned_requirements"_s);
        return std::nullopt;
    }
    if (AAction == AcceptAction) {
        if (!MayReview)
            return ReviewError(403, u"forbidden"_s);
        if (!CanAcceptReview(true, false, AReview.State, Role, AReview.AssignedReviewerId, UserId))
            return ReviewError(409, u"invalid_review_transition"_s);
        return std::nullopt;
    }
    return ReviewError(400, u"invalid_review_transition"_s);
}

// Each action leads to the state named after it; only a return keeps a note and a list.
TStoredReview ApplyTransition(const TStoredReview &AStored, const QString &AAction, const QString &ANote,
                              const QVector<int> &ARequirementIds, int AActorId)
{
    TStoredReview Next = AStored;
    Next.Review.ReviewNote.clear();
    Next.Review.ReturnedRequirementIds.clear();
    if (AAction == SubmitAction) {
        Next.Review.State = u"submitted"_s;
        Next.SubmittedBy = AActorId;
    } else if (AAction == ReturnAction) {
        Next.Review.State = u"returned"_s;
        Next.Review.ReviewNote = ANote.trimmed();
        Next.Review.ReturnedRequirementIds = ARequirementIds;
    } else {
        Next.Review.State = u"accepted"_s;
    }
    return Next;
}

TApiAnswer ReviewAnswer(const TApiRequest &ARequest, int AProjectId)
{
    return JsonAnswer(BausteinReviewToAnswerJson(
        LoadReview(ARequest.Db, AProjectId, ARequest.PathId(2), ARequest.PathId(3)).Review));
}

TApiAnswer ApplyReview(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenBausteinPath(ARequest, Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(
            ARequest.Http.body,
            {{u"action", mkText, true}, {u"note", mkText}, {u"requirementIds", mkIntegerArray}}, Body))
        return *Refusal;
    if (!Project.WorkflowEnabled)
        return ReviewError(409, u"workflow_disabled"_s);
    if (auto Refusal = RequireOwnApplicableBaustein(ARequest, Project.Id))
        return *Refusal;
    const QString Action = Body.value(u"action"_s).toString();
    const QString Note = Body.value(u"note"_s).toString();
    const QVector<int> RequirementIds = ReadJsonIntegerArray(Body, u"requirementIds");
    const TStoredReview Stored = LoadReview(ARequest.Db, Project.Id, ARequest.PathId(2), ARequest.PathId(3));
    if (auto Refusal = CheckTransition(ARequest, Project, Stored.Review, Action, Note, RequirementIds))
        return *Refusal;

    const TStoredReview Next = ApplyTransition(Stored, Action, Note, RequirementIds, ARequest.User.Id);
    TSqlTransaction Transaction(ARequest.Db);
    SaveReview(ARequest.Db, Next);
    TBausteinReviewEvent Event;
    Event.ProjectId = Project.Id;
    Event.TargetObjectId = ARequest.PathId(2);
    Event.BausteinId = ARequest.PathId(3);
    Event.Action = Action;
    Event.FromState = Stored.Review.State;
    Event.ToState = Next.Review.State;
    Event.Note = Next.Review.ReviewNote;
    Event.ReturnedRequirementIds = Next.Review.ReturnedRequirementIds;
    Event.ActorId = ARequest.User.Id;
    AddReviewEvent(ARequest.Db, Event);
    NotifyReviewAction(ARequest.Db, {Project, Event.TargetObjectId, Event.BausteinId, Action, Event.Note,
                                     ARequest.User, Next.Review.AssignedReviewerId, Stored.SubmittedBy});
    TouchProject(ARequest.Db, Project.Id);
    Transaction.Commit();
    return ReviewAnswer(ARequest, Project.Id);
}

QString MemberRole(const QSqlDatabase &AConnection, int AProjectId, int AUserId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection, u"SELECT role FROM project_members WHERE project_id = :pid AND user_id = :uid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(Query);
    return Query.next() ? Query.value(0).toString() : QString();
}

TApiAnswer AssignReviewer(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenBausteinPath(ARequest, Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, {{u"assignedReviewerId", mkInteger, true}}, Body))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    if (auto Refusal = RequireOwnApplicableBaustein(ARequest, Project.Id))
        return *Refusal;
    const int ReviewerId = ReadJsonInteger(Body, u"assignedReviewerId");
    if (ReviewerId != 0 && !CanReviewRole(MemberRole(ARequest.Db, Project.Id, ReviewerId)))
        return ReviewError(400, u"invalid_reviewer"_s);
    TStoredReview Stored = LoadReview(ARequest.Db, Project.Id, ARequest.PathId(2), ARequest.PathId(3));
    Stored.Review.AssignedReviewerId = ReviewerId;
    SaveReview(ARequest.Db, Stored);
    TouchProject(ARequest.Db, Project.Id);
    return ReviewAnswer(ARequest, Project.Id);
}

TApiAnswer ReviewHistory(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenBausteinPath(ARequest, Project))
        return *Refusal;
    return JsonAnswer(
        RecordsToAnswerJson(LoadReviewEvents(ARequest.Db, Project.Id, ARequest.PathId(2), ARequest.PathId(3)),
                            &ReviewEventToAnswerJson));
}

TApiAnswer TargetReviews(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireTargetInProject(ARequest.Db, Project.Id, ARequest.PathId(2)))
        return *Refusal;
    return JsonAnswer(RecordsToAnswerJson(LoadTargetReviews(ARequest.Db, Project.Id, ARequest.PathId(2)),
                                          &BausteinReviewToAnswerJson));
}

TApiAnswer ProjectReviews(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    return JsonAnswer(
        RecordsToAnswerJson(LoadProjectReviews(ARequest.Db, Project.Id), &BausteinReviewToAnswerJson));
}

// --- notifications ---

TApiAnswer ListNotifications(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadNotifications(ARequest.Db, ARequest.User.Id), &NotificationToAnswerJson));
}

TApiAnswer MarkRead(const TApiRequest &ARequest)
{
    const TNotification Notification =
        MarkNotificationRead(ARequest.Db, ARequest.User.Id, ARequest.PathId(1));
    return Notification.Id > 0 ? JsonAnswer(NotificationToAnswerJson(Notification)) : NotFoundAnswer();
}

TApiAnswer MarkAllRead(const TApiRequest &ARequest)
{
    return JsonAnswer(QJsonObject{{u"marked"_s, MarkAllNotificationsRead(ARequest.Db, ARequest.User.Id)}});
}

} // namespace

void RegisterReviewRoutes(TApiRouter &ARouter)
{
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/reviews)", &TargetReviews);
    ARouter.Get(R"(/api/v1/projects/(\d+)/reviews)", &ProjectReviews);
    ARouter.Post(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/review)", &ApplyReview);
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/reviewer)", &AssignReviewer);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/review/history)",
                &ReviewHistory);
    ARouter.Get("/api/v1/notifications", &ListNotifications);
    ARouter.Post(R"(/api/v1/notifications/(\d+)/read)", &MarkRead);
    ARouter.Post("/api/v1/notifications/read-all", &MarkAllRead);
}
