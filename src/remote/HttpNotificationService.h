#pragma once

// The notifications over the REST interface, on the shared client, which it does not own.

#include "NotificationServiceBase.h"

class TApiClient;

class THttpNotificationService : public TNotificationServiceBase
{
  public:
    explicit THttpNotificationService(TApiClient *AClient);

    QVector<TNotification> List() override;
    [[nodiscard]] bool MarkRead(int ANotificationId) override;
    [[nodiscard]] bool MarkAllRead() override;
    QString GetLastError() const override;

  private:
    bool PostEmptyObject(const QString &APath);

    TApiClient *FClient;
    QString FLastError;
};
