#pragma once

// The signed-in user's notifications: listing them and marking one or all as read.
// Created for one refresh over the shared client, which it does not own. Every call
// starts with a clear error text, so GetLastError speaks of this call only. Nothing
// throws; a failure gives the empty result and its reason in GetLastError.

#include "DomainTypes.h"

#include <QString>
#include <QVector>

class TApiClient;

class THttpNotificationService
{
  public:
    explicit THttpNotificationService(TApiClient *AClient);

    // Kind and link path as the server sent them; Unread while ReadAt is 0.
    QVector<TNotification> List();
    // An id of 0 or less sends nothing and fails.
    [[nodiscard]] bool MarkRead(int ANotificationId);
    [[nodiscard]] bool MarkAllRead();
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const;

  private:
    bool PostEmptyObject(const QString &APath);

    TApiClient *FClient;
    QString FLastError;
};
