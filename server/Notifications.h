#pragma once

// Notifications about the review workflow. A submission tells the assigned reviewer,
// or, with nobody assigned, every reviewer and owner of the project; a return or an
// acceptance tells the member who submitted. Nobody is told about their own action.
// Users see and mark only their own notifications.

#include "IsmsDomain.h"

#include <QSqlDatabase>

struct TReviewNotice
{
    TProject Project;
    int TargetObjectId = 0;
    int BausteinId = 0;
    // "submit", "return" or "accept".
    QString Action;
    QString Note;
    TServerUser Actor;
    int AssignedReviewerId = 0;
    int SubmittedBy = 0;
};

void NotifyReviewAction(const QSqlDatabase &AConnection, const TReviewNotice &ANotice);
// Newest first.
QVector<TNotification> LoadNotifications(const QSqlDatabase &AConnection, int AUserId);
// The notification after marking; Id 0 when the user has no notification with that id.
TNotification MarkNotificationRead(const QSqlDatabase &AConnection, int AUserId, int ANotificationId);
int MarkAllNotificationsRead(const QSqlDatabase &AConnection, int AUserId);
