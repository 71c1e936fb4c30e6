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
    QSqlQuery Query = PrepareStatement(AConnection, ASql);
    Query.bindValue(u":id"_s, AId);
    ExecPrepared(Query);
    return Query.next() ? Query.value(0).toString() : QString();
}

TNoticeText NoticeText(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    const QString Baustein =
        SingleText(AConnection, u"SELECT external_id || ' ' || title FROM bausteine WHERE id = :id"_s,
                   ANotice.BausteinId);
    const QString Target =
        SingleText(AConnection, u"SELECT name FROM target_objects WHERE id = :id"_s, ANotice.TargetObjectId);
    const QString Place =
        u"„%1“ am Zielobjekt „%2“ im Projekt „%3“"_s.arg(Baustein, Target, ANotice.Project.Name);
    const QString Actor = ANotice.Actor.DisplayName;
    if (ANotice.Action == u"submit"_s)
        return {u"review_submitted"_s, u"Baustein zur Prüfung eingereicht"_s,
                u"%1 hat den Baustein %2 zur Prüfung eingereicht."_s.arg(Actor, Place)};
    if (ANotice.Action == u"return"_s)
        return {u"review_returned"_s, u"Baustein zurückgegeben"_s,
                u"%1 hat den Baustein %2 zurückgegeben. Begründung: %3"_s.arg(Actor, Place, ANotice.Note)};
    return {u"review_accepted"_s, u"Baustein abgenommen"_s,
            u"%1 hat den Baustein %2 abgenommen."_s.arg(Actor, Place)};
}

QVector<int> ReviewersAndOwners(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection,
        u"SELECT user_id FROM project_members WHERE project_id = :id AND role IN ('reviewer', 'owner') ORDER BY user_id"_s);
    Query.bindValue(u":id"_s, AProjectId);
    ExecPrepared(Query);
    QVector<int> Users;
    while (Query.next())
        Users.append(Query.value(0).toInt());
    return Users;
}

QVector<int> Recipients(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    QVector<int> Users;
    if (ANotice.Action != u"submit"_s) {
        Users = {ANotice.SubmittedBy};
    } else {
        // An assigned reviewer who has left the project or lost the role is passed over.
        Users = ReviewersAndOwners(AConnection, ANotice.Project.Id);
        if (Users.contains(ANotice.AssignedReviewerId))
            Users = {ANotice.AssignedReviewerId};
    }
    Users.removeAll(ANotice.Actor.Id);
    Users.removeAll(0);
    return Users;
}

TNotification ReadNotification(const QSqlQuery &AQuery)
{
    TNotification Notification;
    Notification.Id = AQuery.value(u"id"_s).toInt();
    Notification.UserId = AQuery.value(u"user_id"_s).toInt();
    Notification.ProjectId = AQuery.value(u"project_id"_s).toInt();
    Notification.ProjectName = AQuery.value(u"project_name"_s).toString();
    Notification.TargetObjectId = AQuery.value(u"target_object_id"_s).toInt();
    Notification.BausteinId = AQuery.value(u"baustein_id"_s).toInt();
    Notification.Kind = AQuery.value(u"kind"_s).toString();
    Notification.Title = AQuery.value(u"title"_s).toString();
    Notification.Body = AQuery.value(u"body"_s).toString();
    Notification.LinkPath = AQuery.value(u"link_path"_s).toString();
    Notification.ReadAt = IsoUtcToDateTime(AQuery.value(u"read_at"_s).toString());
    Notification.CreatedAt = IsoUtcToDateTime(AQuery.value(u"created_at"_s).toString());
    Notification.Unread = Notification.ReadAt == 0;
    return Notification;
}

const QString NotificationSelect =
    u"SELECT n.id, n.user_id, n.project_id, p.name AS project_name, n.target_object_id, n.baustein_id, "
    u"n.kind, "
    "n.title, n.body, n.link_path, n.read_at, n.created_at FROM notifications n JOIN projects p ON p.id = "
    "n.project_id WHERE n.user_id = :uid "_s;

} // namespace

void NotifyReviewAction(const QSqlDatabase &AConnection, const TReviewNotice &ANotice)
{
    const TNoticeText Text = NoticeText(AConnection, ANotice);
    QSqlQuery Query = PrepareStatement(
        AConnection,
        u"INSERT INTO notifications (user_id, project_id, target_object_id, baustein_id, kind, title, "
        "body, link_path, created_at) VALUES (:uid, :pid, :tid, :bid, :kind, :title, :body, :link, :now)"_s);
    for (const int UserId : Recipients(AConnection, ANotice)) {
        Query.bindValue(u":uid"_s, UserId);
        Query.bindValue(u":pid"_s, ANotice.Project.Id);
        Query.bindValue(u":tid"_s, ANotice.TargetObjectId);
        Query.bindValue(u":bid"_s, ANotice.BausteinId);
        Query.bindValue(u":kind"_s, Text.Kind);
        Query.bindValue(u":title"_s, Text.Title);
        Query.bindValue(u":body"_s, Text.Body);
        Query.bindValue(u":link"_s, u"/projects/%1/target-objects/%2/bausteine/%3"_s.arg(ANotice.Project.Id)
                                        .arg(ANotice.TargetObjectId)
                                        .arg(ANotice.BausteinId));
        Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
        ExecPrepared(Query);
    }
}

QVector<TNotification> LoadNotifications(const QSqlDatabase &AConnection, int AUserId)
{
    QSqlQuery Query = PrepareStatement(AConnection, NotificationSelect + u"ORDER BY n.id DESC LIMIT 500"_s);
    Query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(Query);
    QVector<TNotification> Notifications;
    while (Query.next())
        Notifications.append(ReadNotification(Query));
    return Notifications;
}

TNotification MarkNotificationRead(const QSqlDatabase &AConnection, int AUserId, int ANotificationId)
{
    QSqlQuery Update = PrepareStatement(
        AConnection,
        u"UPDATE notifications SET read_at = COALESCE(read_at, :now) WHERE id = :id AND user_id = :uid"_s);
    Update.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    Update.bindValue(u":id"_s, ANotificationId);
    Update.bindValue(u":uid"_s, AUserId);
    ExecPrepared(Update);
    QSqlQuery Query = PrepareStatement(AConnection, NotificationSelect + u"AND n.id = :id"_s);
    Query.bindValue(u":uid"_s, AUserId);
    Query.bindValue(u":id"_s, ANotificationId);
    ExecPrepared(Query);
    return Query.next() ? ReadNotification(Query) : TNotification{};
}

int MarkAllNotificationsRead(const QSqlDatabase &AConnection, int AUserId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection, u"UPDATE notifications SET read_at = :now WHERE user_id = :uid AND read_at IS NULL"_s);
    Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    Query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(Query);
    return Query.numRowsAffected();
}
