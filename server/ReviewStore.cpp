#include "ReviewStore.h"

#include "ProjectAccess.h"
#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ReviewSelect = u"SELECT r.project_id, r.target_object_id, r.baustein_id, r.state, "
                             u"r.review_note, r.returned_requirement_ids, "
                             "r.assigned_reviewer_id, r.submitted_by, u.display_name AS reviewer_name FROM "
                             "baustein_reviews r LEFT JOIN users "
                             "u ON u.id = r.assigned_reviewer_id "_s;

QString IdsToText(const QVector<int> &AIds)
{
    QStringList Parts;
    for (const int Id : AIds)
        Parts << QString::number(Id);
    return Parts.join(u',');
}

QVector<int> TextToIds(const QString &AText)
{
    QVector<int> Ids;
    for (const QString &Part : AText.split(u',', Qt::SkipEmptyParts))
        Ids.append(Part.toInt());
    return Ids;
}

TStoredReview ReadReview(const QSqlQuery &AQuery)
{
    TStoredReview Stored;
    TBausteinReview &Review = Stored.Review;
    Review.ProjectId = AQuery.value(u"project_id"_s).toInt();
    Review.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
    Review.BausteinId = AQuery.value(u"baustein_id"_s).toInt();
    Review.State = NormalizeReviewState(AQuery.value(u"state"_s).toString());
    Review.ReviewNote = AQuery.value(u"review_note"_s).toString();
    Review.ReturnedRequirementIds = TextToIds(AQuery.value(u"returned_requirement_ids"_s).toString());
    Review.AssignedReviewerId = AQuery.value(u"assigned_reviewer_id"_s).toInt();
    Review.AssignedReviewerName = AQuery.value(u"reviewer_name"_s).toString();
    Stored.SubmittedBy = AQuery.value(u"submitted_by"_s).toInt();
    return Stored;
}

QVector<TBausteinReview> ReadReviews(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TBausteinReview> Reviews;
    while (AQuery.next())
        Reviews.append(ReadReview(AQuery).Review);
    return Reviews;
}

TApiAnswer ReviewLockedAnswer(const QString &AState)
{
    return ErrorAnswer(409, u"review_locked"_s, ReviewLockMessage(AState));
}

} // namespace

TStoredReview LoadReview(const QSqlDatabase &AConnection, int AProjectId, int ATargetObjectId,
                         int ABausteinId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid AND r.target_object_id = :tid AND r.baustein_id = :bid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":bid"_s, ABausteinId);
    ExecPrepared(Query);
    if (Query.next())
        return ReadReview(Query);
    return {DefaultBausteinReview(AProjectId, ATargetObjectId, ABausteinId), 0};
}

QVector<TBausteinReview> LoadTargetReviews(const QSqlDatabase &AConnection, int AProjectId,
                                           int ATargetObjectId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid AND r.target_object_id = :tid ORDER BY r.baustein_id"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    return ReadReviews(Query);
}

QVector<TBausteinReview> LoadProjectReviews(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid ORDER BY r.target_object_id, r.baustein_id"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    return ReadReviews(Query);
}

void SaveReview(const QSqlDatabase &AConnection, const TStoredReview &AReview)
{
    const TBausteinReview &Review = AReview.Review;
    QSqlQuery Query = PrepareStatement(
        AConnection,
        u"INSERT INTO baustein_reviews (project_id, target_object_id, baustein_id, state, review_note, "
        "returned_requirement_ids, assigned_reviewer_id, submitted_by, updated_at) VALUES (:pid, :tid, :bid, "
        ":state, "
        ":note, :ids, :reviewer, :submitter, :now) ON CONFLICT (project_id, target_object_id, baustein_id) "
        "DO UPDATE "
        "SET state = excluded.state, review_note = excluded.review_note, returned_requirement_ids = "
        "excluded.returned_requirement_ids, assigned_reviewer_id = excluded.assigned_reviewer_id, "
        "submitted_by = "
        "excluded.submitted_by, updated_at = excluded.updated_at"_s);
    Query.bindValue(u":pid"_s, Review.ProjectId);
    Query.bindValue(u":tid"_s, Review.TargetObjectId);
    Query.bindValue(u":bid"_s, Review.BausteinId);
    Query.bindValue(u":state"_s, NormalizeReviewState(Review.State));
    Query.bindValue(u":note"_s, TextParam(Review.ReviewNote));
    Query.bindValue(u":ids"_s, TextParam(IdsToText(Review.ReturnedRequirementIds)));
    Query.bindValue(u":reviewer"_s, Review.AssignedReviewerId);
    Query.bindValue(u":submitter"_s, AReview.SubmittedBy);
    Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(Query);
}

void AddReviewEvent(const QSqlDatabase &AConnection, const TBausteinReviewEvent &AEvent)
{
    QSqlQuery Query =
        PrepareStatement(AConnection, u"INSERT INTO review_events (project_id, target_object_id, "
                                      u"baustein_id, action, from_state, to_state, note, "
                                      "returned_requirement_ids, actor_id, created_at) VALUES (:pid, :tid, "
                                      ":bid, :action, :from, :to, :note, :ids, "
                                      ":actor, :now)"_s);
    Query.bindValue(u":pid"_s, AEvent.ProjectId);
    Query.bindValue(u":tid"_s, AEvent.TargetObjectId);
    Query.bindValue(u":bid"_s, AEvent.BausteinId);
    Query.bindValue(u":action"_s, AEvent.Action);
    Query.bindValue(u":from"_s, AEvent.FromState);
    Query.bindValue(u":to"_s, AEvent.ToState);
    Query.bindValue(u":note"_s, TextParam(AEvent.Note));
    Query.bindValue(u":ids"_s, TextParam(IdsToText(AEvent.ReturnedRequirementIds)));
    Query.bindValue(u":actor"_s, AEvent.ActorId);
    Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(Query);
}

QVector<TBausteinReviewEvent> LoadReviewEvents(const QSqlDatabase &AConnection, int AProjectId,
                                               int ATargetObjectId, int ABausteinId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection,
        u"SELECT e.id, e.action, e.from_state, e.to_state, e.note, e.returned_requirement_ids, e.actor_id, "
        "e.created_at, u.display_name FROM review_events e LEFT JOIN users u ON u.id = e.actor_id WHERE "
        "e.project_id "
        "= :pid AND e.target_object_id = :tid AND e.baustein_id = :bid ORDER BY e.id"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":bid"_s, ABausteinId);
    ExecPrepared(Query);
    QVector<TBausteinReviewEvent> Events;
    while (Query.next()) {
        TBausteinReviewEvent Event;
        Event.Id = Query.value(u"id"_s).toInt();
        Event.ProjectId = AProjectId;
        Event.TargetObjectId = ATargetObjectId;
        Event.BausteinId = ABausteinId;
        Event.Action = Query.value(u"action"_s).toString();
        Event.FromState = Query.value(u"from_state"_s).toString();
        Event.ToState = Query.value(u"to_state"_s).toString();
        Event.Note = Query.value(u"note"_s).toString();
        Event.ReturnedRequirementIds = TextToIds(Query.value(u"returned_requirement_ids"_s).toString());
        Event.ActorId = Query.value(u"actor_id"_s).toInt();
        Event.ActorName = Query.value(u"display_name"_s).toString();
        Event.CreatedAt = IsoUtcToDateTime(Query.value(u"created_at"_s).toString());
        Events.append(Event);
    }
    return Events;
}

TRefusal RequireBausteinEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                 int ATargetObjectId, int ABausteinId)
{
    if (!AProject.WorkflowEnabled)
        return std::nullopt;
    const TBausteinReview Review = LoadReview(AConnection, AProject.Id, ATargetObjectId, ABausteinId).Review;
    if (CanEditBausteinInReview(true, Review.State, Review.ReturnedRequirementIds))
        return std::nullopt;
    return ReviewLockedAnswer(Review.State);
}

TRefusal RequireRequirementEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                    int ATargetObjectId, int ARequirementId)
{
    if (!AProject.WorkflowEnabled)
        return std::nullopt;
    const int BausteinId = BausteinOfRequirement(AConnection, ARequirementId);
    const TBausteinReview Review = LoadReview(AConnection, AProject.Id, ATargetObjectId, BausteinId).Review;
    if (CanEditRequirementInReview(true, Review.State, Review.ReturnedRequirementIds, ARequirementId))
        return std::nullopt;
    return ReviewLockedAnswer(Review.State);
}
