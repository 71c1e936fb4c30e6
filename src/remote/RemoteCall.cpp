#include "RemoteCall.h"

#include "HttpJson.h"
#include "ReviewRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The server's text as it came; numbers and Booleans as their JSON text.
QString UnrepairedText(const QJsonValue &AValue)
{
    return AValue.isString() ? AValue.toString() : JsonValueToText(AValue);
}

} // namespace

TRemoteCall::TRemoteCall(const TApiClient &AClient, TJsonAnswer AValue, int AStatus)
    : FValue(std::move(AValue)), FStatus(AStatus), FExchangeError(AClient.GetExchangeError())
{
}

TRemoteCall TRemoteCall::Get(TApiClient &AClient, const QString &APath)
{
    int status = 0;
    TJsonAnswer value = AClient.Get(APath, status);
    return {AClient, std::move(value), status};
}

TRemoteCall TRemoteCall::Post(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody)
{
    int status = 0;
    TJsonAnswer value = AClient.PostJson(APath, ABody, status);
    return {AClient, std::move(value), status};
}

TRemoteCall TRemoteCall::Put(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody)
{
    int status = 0;
    TJsonAnswer value = AClient.PutJson(APath, ABody, status);
    return {AClient, std::move(value), status};
}

TRemoteCall TRemoteCall::Patch(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody)
{
    int status = 0;
    TJsonAnswer value = AClient.PatchJson(APath, ABody, status);
    return {AClient, std::move(value), status};
}

TRemoteCall TRemoteCall::Delete(TApiClient &AClient, const QString &APath)
{
    int status = 0;
    // Success is judged by the exact status below, not by the client's 2xx rule.
    (void)AClient.Delete(APath, status);
    return {AClient, std::nullopt, status};
}

TRemoteCall TRemoteCall::Upload(TApiClient &AClient, const QString &APath, const QString &AFieldName,
                                const QString &AFilePath)
{
    int status = 0;
    TJsonAnswer value = AClient.UploadFile(APath, AFieldName, AFilePath, status);
    return {AClient, std::move(value), status};
}

std::optional<QJsonObject> TRemoteCall::ObjectOn(int ASuccessStatus) const
{
    if (FStatus != ASuccessStatus)
        return std::nullopt;
    return Object();
}

std::optional<QJsonArray> TRemoteCall::ArrayOn(int ASuccessStatus) const
{
    if (FStatus != ASuccessStatus || !FValue || !FValue->isArray())
        return std::nullopt;
    return FValue->toArray();
}

std::optional<QJsonObject> TRemoteCall::Object() const
{
    if (!FValue || !FValue->isObject())
        return std::nullopt;
    return FValue->toObject();
}

std::optional<QJsonObject> TRemoteCall::ConflictObject() const
{
    return FStatus == 409 ? Object() : std::nullopt;
}

QString TRemoteCall::FailureText() const
{
    if (!FExchangeError.isEmpty())
        return FExchangeError;
    if (FStatus >= 400)
        return u"HTTP %1"_s.arg(FStatus);
    return u"Unerwartete Antwort vom Server (HTTP %1)."_s.arg(FStatus);
}

QString TRemoteCall::ServerErrorText() const
{
    const std::optional<QJsonObject> body = Object();
    QString text;
    if (body && body->contains(u"error"))
        text = UnrepairedText(body->value(u"error"));
    else if (body && body->contains(u"message"))
        text = UnrepairedText(body->value(u"message"));
    return text.isEmpty() ? FailureText() : text;
}

TVersionedSaveAnswer ReadVersionedSave(const TRemoteCall &ACall)
{
    if (ACall.HasStatus(403))
        return {vsoForbidden, {}, u"Keine Berechtigung zum Speichern."_s};
    if (const std::optional<QJsonObject> conflict = ACall.ConflictObject()) {
        const QJsonValue current = conflict->value(u"current");
        if (current.isObject())
            return {vsoVersionConflict, current.toObject(), {}};
        if (IsReviewLockedError(*conflict))
            return {vsoReviewLocked, {}, ReviewLockMessage({})};
        return {vsoFailed, {}, u"Datensatz wurde zwischenzeitlich geändert. Bitte neu laden."_s};
    }
    if (const std::optional<QJsonObject> stored = ACall.ObjectOn(200))
        return {vsoOk, *stored, {}};
    return {vsoFailed, {}, ACall.FailureText()};
}

std::optional<QJsonArray> FetchArray(TApiClient &AClient, const QString &APath, QString &AError)
{
    const TRemoteCall call = TRemoteCall::Get(AClient, APath);
    std::optional<QJsonArray> array = call.ArrayOn(200);
    if (!array)
        AError = call.FailureText();
    return array;
}

std::optional<QJsonObject> FetchObject(TApiClient &AClient, const QString &APath, QString &AError)
{
    const TRemoteCall call = TRemoteCall::Get(AClient, APath);
    std::optional<QJsonObject> object = call.ObjectOn(200);
    if (!object)
        AError = call.FailureText();
    return object;
}

std::optional<QJsonArray> FetchServiceArray(TApiClient &AClient, const QString &APath, QString &AError)
{
    const TRemoteCall call = TRemoteCall::Get(AClient, APath);
    std::optional<QJsonArray> array = call.ArrayOn(200);
    if (!array)
        AError = call.ServerErrorText();
    return array;
}

void KeepReadProblems(const QStringList &AProblems, QString &ALastError)
{
    if (!AProblems.isEmpty())
        ALastError = AProblems.join(u'\n');
}
