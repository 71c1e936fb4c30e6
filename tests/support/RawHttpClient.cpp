#include "RawHttpClient.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

THttpResult ToResult(const httplib::Result &AResult)
{
    THttpResult Result;
    if (!AResult)
        return Result;
    Result.Status = AResult->status;
    Result.Body = QByteArray::fromStdString(AResult->body);
    const QJsonDocument Document = QJsonDocument::fromJson(Result.Body);
    Result.Json = Document.isObject() ? QJsonValue(Document.object()) : QJsonValue(Document.array());
    return Result;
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
    auto Client = std::make_unique<httplib::Client>(FHost, FPort);
    Client->set_read_timeout(60, 0);
    Client->set_keep_alive(false);
    return Client;
}

std::string TRawHttpClient::FullPath(const QString &APath) const
{
    return FPrefix + APath.toStdString();
}

THttpResult TRawHttpClient::Send(const QString &AMethod, const QString &APath, const QString &AToken,
                             const QByteArray &ABody) const
{
    httplib::Headers Headers;
    if (!AToken.isEmpty())
        Headers.emplace("Authorization", "Bearer " + AToken.toStdString());
    const auto Client = NewClient();
    const std::string Path = FullPath(APath);
    const std::string Body = ABody.toStdString();
    const char *Type = "application/json";
    if (AMethod == u"GET"_s)
        return ToResult(Client->Get(Path, Headers));
    if (AMethod == u"POST"_s)
        return ToResult(Client->Post(Path, Headers, Body, Type));
    if (AMethod == u"PUT"_s)
        return ToResult(Client->Put(Path, Headers, Body, Type));
    if (AMethod == u"PATCH"_s)
        return ToResult(Client->Patch(Path, Headers, Body, Type));
    return ToResult(Client->Delete(Path, Headers));
}

THttpResult TRawHttpClient::SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                                 const QJsonObject &ABody) const
{
    return Send(AMethod, APath, AToken, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

THttpResult TRawHttpClient::Upload(const QString &APath, const QString &AToken, const QByteArray &AContent) const
{
    httplib::Headers Headers{{"Authorization", "Bearer " + AToken.toStdString()}};
    const httplib::MultipartFormDataItems Items = {
        {"file", AContent.toStdString(), "XML_Kompendium_2023.xml", "application/xml"}};
    return ToResult(NewClient()->Post(FullPath(APath), Headers, Items));
}

QString TRawHttpClient::Login(const QString &AEmail, const QString &APassword) const
{
    const THttpResult Result = SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                        QJsonObject{{u"email"_s, AEmail}, {u"password"_s, APassword}});
    return Result.Object().value(u"accessToken"_s).toString();
}
