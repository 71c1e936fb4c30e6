#include "ServerTestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// When the request failed (no connection or a time-out), the result keeps Status 0, an empty Body
// and a null Json.
THttpResult ToResult(const httplib::Result &AResult)
{
    THttpResult Result;
    if (!AResult)
        return Result;
    Result.Status = AResult->status;
    Result.Body = QByteArray::fromStdString(AResult->body);
    const QJsonDocument Document = QJsonDocument::fromJson(Result.Body);
    // A body that is not a JSON object becomes Document.array(), which is empty unless the body
    // really was an array. So an answer that arrived never leaves Json null.
    Result.Json = Document.isObject() ? QJsonValue(Document.object()) : QJsonValue(Document.array());
    return Result;
}

} // namespace

TServerProcess::~TServerProcess()
{
    Stop();
}

bool TServerProcess::Start(const QString &AFolder, const QStringList &AExtraArguments, QString &AError)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"ISMS_ADMIN_EMAIL"_s, AdminEmail());
    Environment.insert(u"ISMS_ADMIN_PASSWORD"_s, AdminPassword());
    // Overrides are applied after the two admin variables, so they can replace or drop those as
    // well.
    for (auto Entry = FEnvironment.cbegin(); Entry != FEnvironment.cend(); ++Entry) {
        if (Entry.value().isEmpty())
            Environment.remove(Entry.key());
        else
            Environment.insert(Entry.key(), Entry.value());
    }
    FProcess.setProcessEnvironment(Environment);
    // Standard error is appended to ismsd.log, so repeated starts in one folder keep the earlier
    // output. Standard output stays a pipe for the first line read below.
    FProcess.setStandardErrorFile(QDir(AFolder).filePath(u"ismsd.log"_s), QIODevice::Append);
    // Port 0 lets the system pick a free port; the port actually used is read from the first line.
    FProcess.start(QStringLiteral(ISMSD_PATH), QStringList{u"--listen"_s, u"127.0.0.1:0"_s, u"--db"_s,
                                                           QDir(AFolder).filePath(u"ismsd.db"_s)} +
                                                   AExtraArguments);
    if (!FProcess.waitForStarted(10000)) {
        AError = FProcess.errorString();
        return false;
    }
    // Waits up to two minutes for each chunk until a whole line is buffered.
    while (!FProcess.canReadLine()) {
        if (!FProcess.waitForReadyRead(120000)) {
            AError = u"ismsd meldete sich nicht: "_s + FProcess.errorString();
            return false;
        }
    }
    const QString Line = QString::fromUtf8(FProcess.readLine()).trimmed();
    if (!Line.startsWith(u"listening on "_s)) {
        AError = u"Unerwartete erste Zeile: "_s + Line;
        return false;
    }
    FBaseUrl = Line.mid(13);
    const QUrl Url(FBaseUrl);
    FHost = Url.host();
    FPort = Url.port();
    FPrefix = Url.path();
    // QUrl::port is -1 when the line names no port, and Start then returns false.
    return FPort > 0;
}

void TServerProcess::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // terminate comes first so the server can shut down in order; kill follows only after ten
    // seconds without an exit.
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

TApiClient::TApiClient(const TServerProcess &AServer)
    : FHost(AServer.Host().toStdString()), FPort(AServer.Port()), FPrefix(AServer.Prefix().toStdString())
{
}

std::unique_ptr<httplib::Client> TApiClient::NewClient() const
{
    auto Client = std::make_unique<httplib::Client>(FHost, FPort);
    Client->set_read_timeout(60, 0);
    // A fresh client per call with keep-alive off means each request uses its own connection, and
    // concurrent callers share no client object.
    Client->set_keep_alive(false);
    return Client;
}

std::string TApiClient::FullPath(const QString &APath) const
{
    return FPrefix + APath.toStdString();
}

THttpResult TApiClient::Send(const QString &AMethod, const QString &APath, const QString &AToken,
                             const QByteArray &ABody) const
{
    httplib::Headers Headers;
    // Without a token, no Authorization header is sent at all.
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
    // Any method other than the four above is sent as DELETE.
    return ToResult(Client->Delete(Path, Headers));
}

THttpResult TApiClient::SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                                 const QJsonObject &ABody) const
{
    return Send(AMethod, APath, AToken, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

THttpResult TApiClient::Upload(const QString &APath, const QString &AToken, const QByteArray &AContent) const
{
    // Unlike in Send, this header is always present, even when the token is empty.
    httplib::Headers Headers{{"Authorization", "Bearer " + AToken.toStdString()}};
    const httplib::MultipartFormDataItems Items = {
        {"file", AContent.toStdString(), "XML_Kompendium_2023.xml", "application/xml"}};
    return ToResult(NewClient()->Post(FullPath(APath), Headers, Items));
}

QString TApiClient::Login(const QString &AEmail, const QString &APassword) const
{
    const THttpResult Result = SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                        QJsonObject{{u"email"_s, AEmail}, {u"password"_s, APassword}});
    // If the answer has no accessToken, this yields an empty string.
    return Result.Object().value(u"accessToken"_s).toString();
}
