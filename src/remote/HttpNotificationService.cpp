#include "HttpNotificationService.h"

#include "HttpJson.h"
#include "RemoteCall.h"

using namespace Qt::Literals::StringLiterals;

THttpNotificationService::THttpNotificationService(TApiClient *AClient) : FClient(AClient) {}

QVector<TNotification> THttpNotificationService::List()
{
    FLastError.clear();
    const std::optional<QJsonArray> notifications =
        FetchServiceArray(*FClient, u"/api/v1/notifications"_s, FLastError);
    if (!notifications)
        return {};
    QStringList problems;
    const QVector<TNotification> result = NotificationsFromJson(*notifications, &problems);
    KeepReadProblems(problems, FLastError);
    return result;
}

bool THttpNotificationService::MarkRead(int ANotificationId)
{
    if (ANotificationId <= 0) {
        FLastError = u"Ungültige Benachrichtigungs-ID: %1"_s.arg(ANotificationId);
        return false;
    }
    return PostEmptyObject(u"/api/v1/notifications/%1/read"_s.arg(ANotificationId));
}

bool THttpNotificationService::MarkAllRead()
{
    return PostEmptyObject(u"/api/v1/notifications/read-all"_s);
}

QString THttpNotificationService::GetLastError() const
{
    return FLastError;
}

// Any success status counts here: marking as read has nothing to return.
bool THttpNotificationService::PostEmptyObject(const QString &APath)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Post(*FClient, APath, TJsonObjectWriter());
    if (call.Status() >= 200 && call.Status() <= 299)
        return true;
    FLastError = call.ServerErrorText();
    return false;
}
