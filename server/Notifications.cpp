#include "Notifications.h"

#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct TNoticeText
{
    QString Kind;
    QString Title;
    QString Body;
};

QString SingleText(const QSqlDatabase &AConnection, const QString &ASql, int AId)
{
    QSqlQuery query = PrepareStatement(AConnection, ASql);
    query.bindValue(u":id"_s, AId);
    ExecPrepared(query);
    return query.next() ? query.value(0).toString() : QString();
}

TNoticeText NoticeText(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    const QString baustein =
        SingleText(AConnection, u"SELECT external_id || ' ' || title FROM bausteine WHERE id = :id"_s,
                   ANotice.BausteinId);
    const QString target =
        SingleText(AConnection, u"SELECT name FROM target_objects WHERE id = :id"_s, ANotice.TargetObjectId);
    const QString place =
        u"„%1“ am Zielobjekt „%2“ im Projekt „%3“"_s.arg(baustein, target, ANotice.Project.Name);
    const QString actor = ANotice.Actor.DisplayName;
    if (ANotice.Action == u"submit"_s)
        return {u"review_submitted"_s, u"Baustein zur Prüfung eingereicht"_s,
                u"%1 hat den Baustein %2 zur Prüfung eingereicht."_s.arg(actor, place)};
    if (ANotice.Action == u"return"_s)
        return {u"review_returned"_s, u"Baustein zurückgegeben"_s,
                u"%1 hat den Baustein %2 zurückgegeben. Begründung: %3"_s.arg(actor, place, ANotice.Note)};
    return {u"review_accepted"_s, u"Baustein abgenommen"_s,
            u"%1 hat den Baustein %2 abgenommen."_s.arg(actor, place)};
}

// Chosen by the domain's role rule, not by the role's spelling in the store.
QVector<int> ReviewersAndOwners(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery query = PrepareStatement(
        AConnection, u"SELECT user_id, role FROM project_members WHERE project_id = :id ORDER BY user_id"_s);
    query.bindValue(u":id"_s, AProjectId);
    ExecPrepared(query);
    QVector<int> users;
    while (query.next()) {
        if (CanReviewRole(query.value(1).toString()))
            users.append(query.value(0).toInt());
    }
    return users;
}

QVector<int> Recipients(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    QVector<int> users;
    if (ANotice.Action != u"submit"_s) {
        users = {ANotice.SubmittedBy};
    } else {
        // An assigned reviewer who has left the project or lost the role is passed over.
        users = ReviewersAndOwners(AConnection, ANotice.Project.Id);
        if (users.contains(ANotice.AssignedReviewerId))
            users = {ANotice.AssignedReviewerId};
    }
    users.removeAll(ANotice.Actor.Id);
    users.removeAll(0);
    return users;
}

TNotification ReadNotification(const QSqlQuery &AQuery)
{
    TNotification notification;
    notification.Id = AQuery.value(u"id"_s).toInt();
    notification.UserId = AQuery.value(u"user_id"_s).toInt();
    notification.ProjectId = AQuery.value(u"project_id"_s).toInt();
    notification.ProjectName = AQuery.value(u"project_name"_s).toString();
    notification.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
    notification.BausteinId = AQuery.value(u"baustein_id"_s).toInt();
    notification.Kind = AQuery.value(u"kind"_s).toString();
    notification.Title = AQuery.value(u"title"_s).toString();
    notification.Body = AQuery.value(u"body"_s).toString();
    notification.LinkPath = AQuery.value(u"link_path"_s).toString();
    notification.ReadAt = IsoUtcToDateTime(AQuery.value(u"read_at"_s).toString());
    notification.CreatedAt = IsoUtcToDateTime(AQuery.value(u"created_at"_s).toString());
    notification.Unread = notification.ReadAt == 0;
    return notification;
}

const QString NotificationSelect =
    u"SELECT n.id, n.user_id, n.project_id, p.name AS project_name, n.target_object_id, n.baustein_id, "
    u"n.kind, "
    "n.title, n.body, n.link_path, n.read_at, n.created_at FROM notifications n JOIN projects p ON p.id = "
    "n.project_id WHERE n.user_id = :uid "_s;

} // namespace

void NotifyReviewAction(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    const TNoticeText text = NoticeText(AConnection, ANotice);
    QSqlQuery query = PrepareStatement(
        AConnection,
        u"INSERT INTO notifications (user_id, project_id, target_object_id, baustein_id, kind, title, "
        "body, link_path, created_at) VALUES (:uid, :pid, :tid, :bid, :kind, :title, :body, :link, :now)"_s);
    for (const int userId : Recipients(AConnection, ANotice)) {
        query.bindValue(u":uid"_s, userId);
        query.bindValue(u":pid"_s, ANotice.Project.Id);
        query.bindValue(u":tid"_s, ANotice.TargetObjectId);
        query.bindValue(u":bid"_s, ANotice.BausteinId);
        query.bindValue(u":kind"_s, text.Kind);
        query.bindValue(u":title"_s, text.Title);
        query.bindValue(u":body"_s, text.Body);
        query.bindValue(u":link"_s, u"/projects/%1/target-objects/%2/bausteine/%3"_s.arg(ANotice.Project.Id)
                                        .arg(ANotice.TargetObjectId)
                                        .arg(ANotice.BausteinId));
        query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
        ExecPrepared(query);
    }
}

QVector<TNotification> LoadNotifications(const QSqlDatabase &AConnection, int AUserId)
{
    QSqlQuery query = PrepareStatement(AConnection, NotificationSelect + u"ORDER BY n.id DESC LIMIT 500"_s);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
    QVector<TNotification> notifications;
    while (query.next())
        notifications.append(ReadNotification(query));
    return notifications;
}

TNotification MarkNotificationRead(const QSqlDatabase &AConnection, int AUserId, int ANotificationId)
{
    QSqlQuery update = PrepareStatement(
        AConnection,
        u"UPDATE notifications SET read_at = COALESCE(read_at, :now) WHERE id = :id AND user_id = :uid"_s);
    update.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    update.bindValue(u":id"_s, ANotificationId);
    update.bindValue(u":uid"_s, AUserId);
    ExecPrepared(update);
    QSqlQuery query = PrepareStatement(AConnection, NotificationSelect + u"AND n.id = :id"_s);
    query.bindValue(u":uid"_s, AUserId);
    query.bindValue(u":id"_s, ANotificationId);
    ExecPrepared(query);
    return query.next() ? ReadNotification(query) : TNotification{};
}

int MarkAllNotificationsRead(const QSqlDatabase &AConnection, int AUserId)
{
    QSqlQuery query = PrepareStatement(
        AConnection, u"UPDATE notifications SET read_at = :now WHERE user_id = :uid AND read_at IS NULL"_s);
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
    return query.numRowsAffected();
}
