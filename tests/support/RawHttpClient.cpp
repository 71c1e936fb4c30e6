#include "RawHttpClient.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

THttpResult ToResult(const httplib::Result &AResult)
{
    THttpResult result;
    if (!AResult)
        return result;
    result.Status = AResult->status;
    result.Body = QByteArray::fromStdString(AResult->body);
    const QJsonDocument document = QJsonDocument::fromJson(result.Body);
    result.Json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return result;
}

} // namespace

QString THttpResult::ErrorCode() const
{
    return Object().value(u"error"_s).toString();
}

int THttpResult::Id() const
{
    return Object().value(u"id"_s).toInt();
}

TRawHttpClient::TRawHttpClient(const TIsmsdProcess &AServer)
    : FHost(AServer.Host().toStdString()), FPort(AServer.Port()), FPrefix(AServer.Prefix().toStdString())
{
}

std::unique_ptr<httplib::Client> TRawHttpClient::NewClient() const
{
    auto client = std::make_unique<httplib::Client>(FHost, FPort);
    client->set_read_timeout(60, 0);
    client->set_keep_alive(false);
    return client;
}

std::string TRawHttpClient::FullPath(const QString &APath) const
{
    return FPrefix + APath.toStdString();
}

THttpResult TRawHttpClient::Send(const QString &AMethod, const QString &APath, const QString &AToken,
                                 const QByteArray &ABody) const
{
    httplib::Headers headers;
    if (!AToken.isEmpty())
        headers.emplace("Authorization", "Bearer " + AToken.toStdString());
    const auto client = NewClient();
    const std::string path = FullPath(APath);
    const std::string body = ABody.toStdString();
    const char *type = "application/json";
    if (AMethod == u"GET"_s)
        return ToResult(client->Get(path, headers));
    if (AMethod == u"POST"_s)
        return ToResult(client->Post(path, headers, body, type));
    if (AMethod == u"PUT"_s)
        return ToResult(client->Put(path, headers, body, type));
    if (AMethod == u"PATCH"_s)
        return ToResult(client->Patch(path, headers, body, type));
    return ToResult(client->Delete(path, headers));
}

THttpResult TRawHttpClient::SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                                     const QJsonObject &ABody) const
{
    return Send(AMethod, APath, AToken, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

THttpResult TRawHttpClient::Upload(const QString &APath, const QString &AToken,
                                   const QByteArray &AContent) const
{
    httplib::Headers headers{{"Authorization", "Bearer " + AToken.toStdString()}};
    const httplib::MultipartFormDataItems items = {
        {"file", AContent.toStdString(), "XML_Kompendium_2023.xml", "application/xml"}};
    return ToResult(NewClient()->Post(FullPath(APath), headers, items));
}

QString TRawHttpClient::Login(const QString &AEmail, const QString &APassword) const
{
    const THttpResult result = SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                        QJsonObject{{u"email"_s, AEmail}, {u"password"_s, APassword}});
    return result.Object().value(u"accessToken"_s).toString();
}
