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
    QStringList parts;
    for (const int id : AIds)
        parts << QString::number(id);
    return parts.join(u',');
}

QVector<int> TextToIds(const QString &AText)
{
    QVector<int> ids;
    for (const QString &part : AText.split(u',', Qt::SkipEmptyParts))
        ids.append(part.toInt());
    return ids;
}

TStoredReview ReadReview(const QSqlQuery &AQuery)
{
    TStoredReview stored;
    TBausteinReview &review = stored.Review;
    review.ProjectId = AQuery.value(u"project_id"_s).toInt();
    review.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
    review.BausteinId = AQuery.value(u"baustein_id"_s).toInt();
    review.State = NormalizeReviewState(AQuery.value(u"state"_s).toString());
    review.ReviewNote = AQuery.value(u"review_note"_s).toString();
    review.ReturnedRequirementIds = TextToIds(AQuery.value(u"returned_requirement_ids"_s).toString());
    review.AssignedReviewerId = AQuery.value(u"assigned_reviewer_id"_s).toInt();
    review.AssignedReviewerName = AQuery.value(u"reviewer_name"_s).toString();
    stored.SubmittedBy = AQuery.value(u"submitted_by"_s).toInt();
    return stored;
}

QVector<TBausteinReview> ReadReviews(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TBausteinReview> reviews;
    while (AQuery.next())
        reviews.append(ReadReview(AQuery).Review);
    return reviews;
}

TApiAnswer ReviewLockedAnswer(const QString &AState)
{
    return ErrorAnswer(409, u"review_locked"_s, ReviewLockMessage(AState));
}

} // namespace

TStoredReview LoadReview(const QSqlDatabase &AConnection, int AProjectId, int ATargetObjectId,
                         int ABausteinId)
{
    QSqlQuery query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid AND r.target_object_id = :tid AND r.baustein_id = :bid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":bid"_s, ABausteinId);
    ExecPrepared(query);
    if (query.next())
        return ReadReview(query);
    return {DefaultBausteinReview(AProjectId, ATargetObjectId, ABausteinId), 0};
}

QVector<TBausteinReview> LoadTargetReviews(const QSqlDatabase &AConnection, int AProjectId,
                                           int ATargetObjectId)
{
    QSqlQuery query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid AND r.target_object_id = :tid ORDER BY r.baustein_id"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    return ReadReviews(query);
}

QVector<TBausteinReview> LoadProjectReviews(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery query = PrepareStatement(
        AConnection,
        ReviewSelect + u"WHERE r.project_id = :pid ORDER BY r.target_object_id, r.baustein_id"_s);
    query.bindValue(u":pid"_s, AProjectId);
    return ReadReviews(query);
}

void SaveReview(const QSqlDatabase &AConnection, const TStoredReview &AReview)
{
    const TBausteinReview &review = AReview.Review;
    QSqlQuery query = PrepareStatement(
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
    query.bindValue(u":pid"_s, review.ProjectId);
    query.bindValue(u":tid"_s, review.TargetObjectId);
    query.bindValue(u":bid"_s, review.BausteinId);
    query.bindValue(u":state"_s, NormalizeReviewState(review.State));
    query.bindValue(u":note"_s, TextParam(review.ReviewNote));
    query.bindValue(u":ids"_s, TextParam(IdsToText(review.ReturnedRequirementIds)));
    query.bindValue(u":reviewer"_s, review.AssignedReviewerId);
    query.bindValue(u":submitter"_s, AReview.SubmittedBy);
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(query);
}

void AddReviewEvent(const QSqlDatabase &AConnection, const TBausteinReviewEvent &AEvent)
{
    QSqlQuery query =
        PrepareStatement(AConnection, u"INSERT INTO review_events (project_id, target_object_id, "
                                      u"baustein_id, action, from_state, to_state, note, "
                                      "returned_requirement_ids, actor_id, created_at) VALUES (:pid, :tid, "
                                      ":bid, :action, :from, :to, :note, :ids, "
                                      ":actor, :now)"_s);
    query.bindValue(u":pid"_s, AEvent.ProjectId);
    query.bindValue(u":tid"_s, AEvent.TargetObjectId);
    query.bindValue(u":bid"_s, AEvent.BausteinId);
    query.bindValue(u":action"_s, AEvent.Action);
    query.bindValue(u":from"_s, AEvent.FromState);
    query.bindValue(u":to"_s, AEvent.ToState);
    query.bindValue(u":note"_s, TextParam(AEvent.Note));
    query.bindValue(u":ids"_s, TextParam(IdsToText(AEvent.ReturnedRequirementIds)));
    query.bindValue(u":actor"_s, AEvent.ActorId);
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(query);
}

QVector<TBausteinReviewEvent> LoadReviewEvents(const QSqlDatabase &AConnection, int AProjectId,
                                               int ATargetObjectId, int ABausteinId)
{
    QSqlQuery query = PrepareStatement(
        AConnection,
        u"SELECT e.id, e.action, e.from_state, e.to_state, e.note, e.returned_requirement_ids, e.actor_id, "
        "e.created_at, u.display_name FROM review_events e LEFT JOIN users u ON u.id = e.actor_id WHERE "
        "e.project_id "
        "= :pid AND e.target_object_id = :tid AND e.baustein_id = :bid ORDER BY e.id"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":bid"_s, ABausteinId);
    ExecPrepared(query);
    QVector<TBausteinReviewEvent> events;
    while (query.next()) {
        TBausteinReviewEvent event;
        event.Id = query.value(u"id"_s).toInt();
        event.ProjectId = AProjectId;
        event.TargetObjectId = ATargetObjectId;
        event.BausteinId = ABausteinId;
        event.Action = query.value(u"action"_s).toString();
        event.FromState = query.value(u"from_state"_s).toString();
        event.ToState = query.value(u"to_state"_s).toString();
        event.Note = query.value(u"note"_s).toString();
        event.ReturnedRequirementIds = TextToIds(query.value(u"returned_requirement_ids"_s).toString());
        event.ActorId = query.value(u"actor_id"_s).toInt();
        event.ActorName = query.value(u"display_name"_s).toString();
        event.CreatedAt = IsoUtcToDateTime(query.value(u"created_at"_s).toString());
        events.append(event);
    }
    return events;
}

TRefusal RequireBausteinEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                 int ATargetObjectId, int ABausteinId)
{
    if (!AProject.WorkflowEnabled)
        return std::nullopt;
    const TBausteinReview review = LoadReview(AConnection, AProject.Id, ATargetObjectId, ABausteinId).Review;
    if (CanEditBausteinInReview(true, review.State, review.ReturnedRequirementIds))
        return std::nullopt;
    return ReviewLockedAnswer(review.State);
}

TRefusal RequireRequirementEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                    int ATargetObjectId, int ARequirementId)
{
    if (!AProject.WorkflowEnabled)
        return std::nullopt;
    const int bausteinId = BausteinOfRequirement(AConnection, ARequirementId);
    const TBausteinReview review = LoadReview(AConnection, AProject.Id, ATargetObjectId, bausteinId).Review;
    if (CanEditRequirementInReview(true, review.State, review.ReturnedRequirementIds, ARequirementId))
        return std::nullopt;
    return ReviewLockedAnswer(review.State);
}
