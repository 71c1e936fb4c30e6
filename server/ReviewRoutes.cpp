/*
 * Serves the review workflow of one Baustein on one target object, and the caller's notifications.
 * In ApplyReview a request runs through ParseJsonBody, the workflow and applicability checks,
 * CheckTransition, which decides who may take which action in which state, and ApplyTransition,
 * which builds the next review. The save, the review event, the notification and the project's
 * change mark then run in one transaction. AssignReviewer only changes the assigned reviewer and
 * records no event. In the nested paths, PathId(2) is the target object and PathId(3) the
 * Baustein.
 */
#include "ApiRouter.h"
#include "HttpJson.h"
#include "Notifications.h"
#include "ProjectAccess.h"
#include "ProjectStore.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"
#include "SqlTransaction.h"
#include "TargetObjectRepository.h"

using namespace Qt::Literals::StringLiterals;

// The server decides every review transition with the domain's rules (ReviewRules.h);
// the client only sends the action.

namespace {

// ApplyTransition treats any action other than submit and return as accept, so it runs only after
// CheckTransition has refused an unknown action.
const QString SubmitAction = u"submit"_s;
const QString ReturnAction = u"return"_s;
const QString AcceptAction = u"accept"_s;

TApiAnswer ReviewError(int AStatus, const QString &ACode)
{
    // The text comes from ReviewErrorMessage for the code, so the client gets the domain's
    // wording.
    return ErrorAnswer(AStatus, ACode, ReviewErrorMessage(ACode));
}

// Only a Baustein assigned to this target object itself as required or possible runs
// through the workflow; inherited ones are reviewed where they are assigned.
TRefusal RequireOwnApplicableBaustein(const TApiRequest &ARequest, int AProjectId)
{
    const TApplicabilityStatus status =
        TTargetObjectRepository(ARequest.Db)
            .Applicability(AProjectId, ARequest.PathId(2), ARequest.PathId(3));
    // Checked before the review is loaded, so a request for such a Baustein writes nothing.
    if (status == apRequired || status == apPossible)
        return std::nullopt;
    return ReviewError(409, u"baustein_not_applicable"_s);
}

bool BelongsToBaustein(const QSqlDatabase &AConnection, const QVector<int> &ARequirementIds, int ABausteinId)
{
    // One BausteinOfRequirement lookup per id; an empty list passes, since all_of is true for no
    // elements, so a return need not name any requirement.
    return std::all_of(ARequirementIds.begin(), ARequirementIds.end(),
                       [&](int AId) { return BausteinOfRequirement(AConnection, AId) == ABausteinId; });
}

// Who may act: 403. In which state: 409. What was sent with a return: 400.
TRefusal CheckTransition(const TApiRequest &ARequest, const TProject &AProject,
                         const TBausteinReview &AReview, const QString &AAction, const QString &ANote,
                         const QVector<int> &ARequirementIds)
{
    // The caller's role in the project; a public project's non-member has the role viewer, so
    // membership is checked on its own as well.
    const QString &role = AProject.Role;
    const int userId = ARequest.User.Id;
    // Returning and accepting need all three: membership, a role that may review, and
    // IsAssignedReviewerOrOwner for the assigned reviewer id.
    const bool mayReview = AProject.IsMember && CanReviewRole(role) &&
                           IsAssignedReviewerOrOwner(AReview.AssignedReviewerId, userId, role);
    if (AAction == SubmitAction) {
        // Within each action the checks run in the order 403, then 409, then 400, so a caller
        // without the right gets 403 whatever the review's state.
        if (!AProject.IsMember || !CanEditRole(role))
            return ReviewError(403, u"forbidden"_s);
        if (!CanSubmitReview(true, false, AReview.State, role))
            return ReviewError(409, u"invalid_review_transition"_s);
        return std::nullopt;
    }
    if (AAction == ReturnAction) {
        if (!mayReview)
            return ReviewError(403, u"forbidden"_s);
        if (!CanReturnReview(true, false, AReview.State, role, AReview.AssignedReviewerId, userId))
            return ReviewError(409, u"invalid_review_transition"_s);
        // A note of only spaces counts as missing.
        if (ANote.trimmed().isEmpty())
            return ReviewError(400, u"review_note_required"_s);
        if (!BelongsToBaustein(ARequest.Db, ARequirementIds, AReview.BausteinId))
            return ReviewError(400, u"invalid_returned_requirements"_s);
        return std::nullopt;
    }
    if (AAction == AcceptAction) {
        if (!mayReview)
            return ReviewError(403, u"forbidden"_s);
        if (!CanAcceptReview(true, false, AReview.State, role, AReview.AssignedReviewerId, userId))
            return ReviewError(409, u"invalid_review_transition"_s);
        return std::nullopt;
    }
    return ReviewError(400, u"invalid_review_transition"_s);
}

// Each action leads to the state named after it; only a return keeps a note and a list.
TStoredReview ApplyTransition(const TStoredReview &AStored, const QString &AAction, const QString &ANote,
                              const QVector<int> &ARequirementIds, int AActorId)
{
    TStoredReview next = AStored;
    // Note and returned list are cleared first, so a submit or accept after a return drops them;
    // for example, a returned review with a note that is submitted again carries no note.
    next.Review.ReviewNote.clear();
    next.Review.ReturnedRequirementIds.clear();
    if (AAction == SubmitAction) {
        next.Review.State = u"submitted"_s;
        // SubmittedBy changes only on submit and otherwise keeps the earlier submitter; the
        // assigned reviewer is carried over unchanged.
        next.SubmittedBy = AActorId;
    } else if (AAction == ReturnAction) {
        next.Review.State = u"returned"_s;
        next.Review.ReviewNote = ANote.trimmed();
        next.Review.ReturnedRequirementIds = ARequirementIds;
    } else {
        next.Review.State = u"accepted"_s;
    }
    return next;
}

TApiAnswer ReviewAnswer(const TApiRequest &ARequest, int AProjectId)
{
    return JsonAnswer(BausteinReviewToAnswerJson(
        LoadReview(ARequest.Db, AProjectId, ARequest.PathId(2), ARequest.PathId(3)).Review));
}

TApiAnswer ApplyReview(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(
            ARequest.Http.Body,
            {{u"action", mkText, true}, {u"note", mkText}, {u"requirementIds", mkIntegerArray}}, body))
        return *refusal;
    // The path admits any reader, so the project's workflow switch and the Baustein's
    // applicability are checked here before CheckTransition looks at the caller.
    if (!project.WorkflowEnabled)
        return ReviewError(409, u"workflow_disabled"_s);
    if (auto refusal = RequireOwnApplicableBaustein(ARequest, project.Id))
        return *refusal;
    const QString action = body.value(u"action"_s).toString();
    const QString note = body.value(u"note"_s).toString();
    const QVector<int> requirementIds = ReadJsonIntegerArray(body, u"requirementIds");
    const TStoredReview stored = LoadReview(ARequest.Db, project.Id, ARequest.PathId(2), ARequest.PathId(3));
    if (auto refusal = CheckTransition(ARequest, project, stored.Review, action, note, requirementIds))
        return *refusal;

    const TStoredReview next = ApplyTransition(stored, action, note, requirementIds, ARequest.User.Id);
    // All refusals come before this point, so a refused request writes nothing; the review, its
    // event, the notification and the change mark are committed together.
    TSqlTransaction transaction(ARequest.Db);
    SaveReview(ARequest.Db, next);
    TBausteinReviewEvent event;
    event.ProjectId = project.Id;
    event.TargetObjectId = ARequest.PathId(2);
    event.BausteinId = ARequest.PathId(3);
    event.Action = action;
    // Taken from the review as loaded, before the transition.
    event.FromState = stored.Review.State;
    event.ToState = next.Review.State;
    event.Note = next.Review.ReviewNote;
    event.ReturnedRequirementIds = next.Review.ReturnedRequirementIds;
    event.ActorId = ARequest.User.Id;
    AddReviewEvent(ARequest.Db, event);
    // Given both the assigned reviewer and the earlier submitter, read from the review before this
    // action.
    NotifyReviewAction(ARequest.Db, {project, event.TargetObjectId, event.BausteinId, action, event.Note,
                                     ARequest.User, next.Review.AssignedReviewerId, stored.SubmittedBy});
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    transaction.Commit();
    // Read again after the commit, so the answer shows the stored state.
    return ReviewAnswer(ARequest, project.Id);
}

// A reviewer must be a member whose role may review.
bool IsReviewingMember(const QSqlDatabase &AConnection, int AProjectId, int AUserId)
{
    const std::optional<TProjectMember> member = TProjectStore(AConnection).FindMember(AProjectId, AUserId);
    // A user who is not a member of this project gives no member and is refused.
    return member && CanReviewRole(member->Role);
}

TApiAnswer AssignReviewer(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"assignedReviewerId", mkInteger, true}}, body))
        return *refusal;
    if (auto refusal = RequireOwnApplicableBaustein(ARequest, project.Id))
        return *refusal;
    const int reviewerId = ReadJsonInteger(body, u"assignedReviewerId");
    // 0 is stored as sent without the membership check; any other id must name a member whose role
    // may review.
    if (reviewerId != 0 && !IsReviewingMember(ARequest.Db, project.Id, reviewerId))
        return ReviewError(400, u"invalid_reviewer"_s);
    // The state, note and submitter stay as loaded; no event is recorded and no notification is
    // sent.
    TStoredReview stored = LoadReview(ARequest.Db, project.Id, ARequest.PathId(2), ARequest.PathId(3));
    stored.Review.AssignedReviewerId = reviewerId;
    SaveReview(ARequest.Db, stored);
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return ReviewAnswer(ARequest, project.Id);
}

TApiAnswer ReviewHistory(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(
        LoadReviewEvents(ARequest.Db, ARequest.Project.Id, ARequest.PathId(2), ARequest.PathId(3)),
        &ReviewEventToAnswerJson));
}

TApiAnswer TargetReviews(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadTargetReviews(ARequest.Db, ARequest.Project.Id, ARequest.PathId(2)),
                            &BausteinReviewToAnswerJson));
}

TApiAnswer ProjectReviews(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(LoadProjectReviews(ARequest.Db, ARequest.Project.Id),
                                          &BausteinReviewToAnswerJson));
}

// --- notifications ---

TApiAnswer ListNotifications(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadNotifications(ARequest.Db, ARequest.User.Id), &NotificationToAnswerJson));
}

TApiAnswer MarkRead(const TApiRequest &ARequest)
{
    // PathId(1) is the notification id; the caller's id goes along, and a result with Id 0 or less
    // answers 404.
    const TNotification notification =
        MarkNotificationRead(ARequest.Db, ARequest.User.Id, ARequest.PathId(1));
    return notification.Id > 0 ? JsonAnswer(NotificationToAnswerJson(notification)) : NotFoundAnswer();
}

TApiAnswer MarkAllRead(const TApiRequest &ARequest)
{
    // Answers with the count MarkAllNotificationsRead returns, under marked.
    return JsonAnswer(QJsonObject{{u"marked"_s, MarkAllNotificationsRead(ARequest.Db, ARequest.User.Id)}});
}

} // namespace

void RegisterReviewRoutes(TApiRouter &ARouter)
{
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/reviews)", &TargetReviews, rrReader);
    ARouter.Get(R"(/api/v1/projects/(\d+)/reviews)", &ProjectReviews, rrReader);
    // Who may act depends on the action and the slip; CheckTransition decides.
    ARouter.Post(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/review)", &ApplyReview,
                 rrReader);
    // Assigning a reviewer needs an editor; the reviewer chosen must still pass IsReviewingMember.
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/reviewer)", &AssignReviewer,
                rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/review/history)",
                &ReviewHistory, rrReader);
    ARouter.Get("/api/v1/notifications", &ListNotifications, rrAnyone);
    // Notification paths name no project, so only a signed-in user is needed.
    ARouter.Post(R"(/api/v1/notifications/(\d+)/read)", &MarkRead, rrAnyone);
    ARouter.Post("/api/v1/notifications/read-all", &MarkAllRead, rrAnyone);
}
