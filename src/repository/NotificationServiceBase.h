#pragma once

// The signed-in user's notifications: listing them and marking one or all as read. Only
// server mode has them (the application context offers no service locally). Every call
// starts with a clear error text, so GetLastError speaks of this call only. Nothing throws;
// a failure gives the empty result and its reason in GetLastError.

#include "IsmsDomain.h"

#include <QString>
#include <QVector>

class TNotificationServiceBase
{
  public:
    virtual ~TNotificationServiceBase() = default;

    // Kind and link path as the server sent them; Unread while ReadAt is 0.
    virtual QVector<TNotification> List() = 0;
    // An id of 0 or less sends nothing and fails.
    [[nodiscard]] virtual bool MarkRead(int ANotificationId) = 0;
    [[nodiscard]] virtual bool MarkAllRead() = 0;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    virtual QString GetLastError() const = 0;
};
