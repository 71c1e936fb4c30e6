#include "ApiClient.h"
#include "AppSettings.h"
#include "BaseUrlDiscovery.h"
#include "DomainTexts.h"
#include "ScriptedPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

using TAnswers = std::vector<TCannedAnswer>;
Q_DECLARE_METATYPE(TCannedAnswer)
Q_DECLARE_METATYPE(TAnswers)
Q_DECLARE_METATYPE(TScriptedPeer::TRoutes)

namespace {

const std::string ProjectsRoute = "GET /api/v1/projects";
const QString ProjectsPath = u"/api/v1/projects"_s;
const QString InvalidJsonText = u"Ungültige JSON-Antwort vom Server."_s;

TCannedAnswer Json(int AStatus, const std::string &ABody)
{
    return {AStatus, ABody};
}

TCannedAnswer Html(int AStatus)
{
    return {AStatus, "<html><body><h1>Internal Server Error</h1></body></html>", "text/html"};
}

TCannedAnswer Empty(int AStatus)
{
    return {AStatus, {}};
}

TCannedAnswer Redirect(const std::string &ALocation)
{
    TCannedAnswer answer{302, {}};
    answer.Location = ALocation;
    return answer;
}

// The expected answer as JSON text; the empty text stands for "no value".
QString AnswerText(const TJsonAnswer &AValue)
{
    if (!AValue)
        return {};
    const QByteArray wrapped = QJsonDocument(QJsonArray{*AValue}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QStringList ToQStringList(const std::vector<std::string> &ATexts)
{
    QStringList list;
    for (const std::string &text : ATexts)
        list.append(QString::fromStdString(text));
    return list;
}

QStringList AuthorizationsOn(const TScriptedPeer &APeer, const std::string &ARoute)
{
    QStringList headers;
    for (const TPeerRequest &request : APeer.RequestsTo(ARoute))
        headers.append(QString::fromStdString(request.Header("Authorization")));
    return headers;
}

// A short read time-out keeps the failure tests fast; the peers answer at once.
TApiTimeouts QuickTimeouts()
{
    return {2000, 3000, 3000};
}

// Leaves a failure behind that a later request must not clear: LastAuthFailure set and
// LastError "token_expired", without anything going over the wire.
void LeaveExpiredTokenFailure(TApiClient &AClient)
{
    AClient.SetAccessToken(u"stale"_s);
    AClient.SetTokenExpiresAt(Now() + 10.0 / 86400);
    int status = 0;
    QVERIFY(!AClient.Get(ProjectsPath, status));
    QCOMPARE(status, 401);
    QVERIFY(AClient.GetLastAuthFailure());
    AClient.SetTokenExpiresAt(0);
}

// Discovery probes the "[::1]" alternative of the peer's 127.0.0.1 first and records
// that refusal in LastError. Done beforehand, it leaves the scenario's own requests as
// the only ones that touch LastError, which then starts out as after an expired token.
void PrepareClient(TApiClient &AClient)
{
    AClient.SetTimeouts(QuickTimeouts());
    int status = 0;
    QVERIFY(AClient.Get(u"/health"_s, status));
    LeaveExpiredTokenFailure(AClient);
}

int ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Answers every request with the same bytes, or never, on the test's own thread. A real
// HTTP library cannot be made to send a broken answer.
class TRawPeer
{
  public:
    // ACloseAfterReply: the peer hangs up after writing, which ends a truncated body.
    TRawPeer(QByteArray AReply, bool ACloseAfterReply)
        : FReply(std::move(AReply)), FCloseAfterReply(ACloseAfterReply)
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] { Accept(); });
    }

    QString Url() const { return u"http://127.0.0.1:%1"_s.arg(FServer.serverPort()); }

  private:
    void Accept()
    {
        while (QTcpSocket *socket = FServer.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                received->append(socket->readAll());
                if (FReply.isEmpty() || !received->contains("\r\n\r\n"))
                    return;
                socket->write(FReply);
                if (FCloseAfterReply)
                    socket->disconnectFromHost();
            });
        }
    }

    QTcpServer FServer;
    const QByteArray FReply;
    const bool FCloseAfterReply;
};

// A listening socket whose accept queue is full: the kernel drops further connection
// attempts, so connecting never completes and only the connect time-out ends it.
class TStalledListener
{
  public:
    TStalledListener()
    {
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(FListener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            listen(FListener, 0) != 0 ||
            getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        // Backlog 0 holds one connection; the second attempt shows that the queue is full.
        for (int attempt = 0; attempt < 4 && !FFull; ++attempt) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, FPort);
            FFull = !filler->waitForConnected(300);
            FFillers.push_back(std::move(filler));
        }
    }

    ~TStalledListener()
    {
        FFillers.clear();
        if (FListener >= 0)
            close(FListener);
    }

    bool IsStalled() const { return FFull; }
    QString Url() const { return u"http://127.0.0.1:%1"_s.arg(FPort); }

  private:
    int FListener = -1;
    int FPort = 0;
    bool FFull = false;
    std::vector<std::unique_ptr<QTcpSocket>> FFillers;
};

} // namespace

class TApiClientTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void normalizeBaseUrl_data();
    void normalizeBaseUrl();
    void loopbackAlternatives_data();
    void loopbackAlternatives();
    void discovery_data();
    void discovery();
    void discoveryOnLoopback_data();
    void discoveryOnLoopback();

    void answers_data();
    void answers();
    void deleteResult_data();
    void deleteResult();
    void transportFailures_data();
    void transportFailures();
    void requestFormat_data();
    void requestFormat();
    void redirects_data();
    void redirects();
    void connectionsAreNotReused();
    void emptyBaseUrl();

    void relogin_data();
    void relogin();
    void login_data();
    void login();
    void loginWithoutServer();
    void validateSession_data();
    void validateSession();
    void applyFromSettings();
    void logoutForgetsTheTokenWithoutWaiting();

    void upload_data();
    void upload();
    void uploadMissingFile();
    void uploadUsesLongReadTimeout();

    void tlsVerification_data();
    void tlsVerification();

  private:
    QTemporaryDir FTempDir;
    TScriptedPeer::TTlsFiles FTls;
    bool FHasCertificate = false;
};

void TApiClientTest::initTestCase()
{
    QVERIFY(FTempDir.isValid());
    // A self-signed certificate for 127.0.0.1, made fresh for every run.
    FTls = {FTempDir.filePath(u"peer-cert.pem"_s).toStdString(),
            FTempDir.filePath(u"peer-key.pem"_s).toStdString()};
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                   u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                   u"-keyout"_s, QString::fromStdString(FTls.KeyPath), u"-out"_s,
                   QString::fromStdString(FTls.CertificatePath)});
    FHasCertificate = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
                      openssl.exitCode() == 0;
}

// --- base URL ---------------------------------------------------------------------------

void TApiClientTest::normalizeBaseUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks-api-and-slashes") << u" \t http://h:8080/api/v1// \r\n"_s << u"http://h:8080"_s;
    QTest::newRow("api-in-any-case-with-more-path")
        << u"https://host/isms/API/V1/projects"_s << u"https://host/isms"_s;
    QTest::newRow("prefix-with-api") << u"http://h/isms/Api/V1"_s << u"http://h/isms"_s;
    QTest::newRow("trailing-slashes") << u"http://h:8080///"_s << u"http://h:8080"_s;
    QTest::newRow("already-normal") << u"http://localhost:8080"_s << u"http://localhost:8080"_s;
    QTest::newRow("slash-before-api") << u"http://h//api/v1"_s << u"http://h"_s;
    QTest::newRow("control-characters") << u"\x01http://h\x1f"_s << u"http://h"_s;
    QTest::newRow("blank") << u"   "_s << QString();
}

void TApiClientTest::normalizeBaseUrl()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeBaseUrl(input), expected);
    QCOMPARE(TApiClient(input).GetBaseUrl(), expected);
}

void TApiClientTest::loopbackAlternatives_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("localhost") << u"http://localhost:8080"_s
                               << QStringList{u"http://[::1]:8080"_s, u"http://127.0.0.1:8080"_s};
    QTest::newRow("localhost-any-case-keeps-path")
        << u"https://LocalHost:8443/isms"_s
        << QStringList{u"https://[::1]:8443/isms"_s, u"https://127.0.0.1:8443/isms"_s};
    QTest::newRow("ipv4-loopback-tries-ipv6-only")
        << u"http://127.0.0.1:8080"_s << QStringList{u"http://[::1]:8080"_s};
    QTest::newRow("ipv6-literal-none") << u"http://[::1]:8080"_s << QStringList();
    QTest::newRow("other-host-none") << u"http://isms.example.org"_s << QStringList();
    QTest::newRow("without-port") << u"http://localhost"_s
                                  << QStringList{u"http://[::1]"_s, u"http://127.0.0.1"_s};
}

void TApiClientTest::loopbackAlternatives()
{
    QFETCH(QString, baseUrl);
    QFETCH(QStringList, expected);
    QCOMPARE(LoopbackAlternatives(baseUrl), expected);
}

// The peer listens on 127.0.0.1 only, so the "[::1]" alternative finds nobody and every
// probe the peer logs is one on the base URL itself. The request runs twice: discovery
// belongs to the first only, also when it found nothing.
void TApiClientTest::discovery_data()
{
    QTest::addColumn<TScriptedPeer::TRoutes>("routes");
    QTest::addColumn<QString>("expectedSuffix");
    QTest::addColumn<QStringList>("expectedLines");

    const TAnswers projects{Json(200, "[]")};
    QTest::newRow("health-ok") << TScriptedPeer::TRoutes{{"GET /health", {Json(200, R"({"status":"ok"})")}},
                                                         {ProjectsRoute, projects}}
                               << QString()
                               << QStringList{u"GET /health"_s, u"GET /api/v1/projects"_s,
                                              u"GET /api/v1/projects"_s};
    QTest::newRow("health-status-any-case")
        << TScriptedPeer::TRoutes{{"GET /health", {Json(200, R"({"status":"OK","db":"up"})")}},
                                  {ProjectsRoute, projects}}
        << QString() << QStringList{u"GET /health"_s, u"GET /api/v1/projects"_s, u"GET /api/v1/projects"_s};
    QTest::newRow("health-after-redirect")
        << TScriptedPeer::TRoutes{{"GET /health", {Redirect("/isms/health")}},
                                  {"GET /isms/health", {Json(200, R"({"status":"ok"})")}},
                                  {"GET /isms/api/v1/projects", projects}}
        << u"/isms"_s
        << QStringList{u"GET /health"_s, u"GET /isms/health"_s, u"GET /isms/api/v1/projects"_s,
                       u"GET /isms/api/v1/projects"_s};
    QTest::newRow("login-probe-405") << TScriptedPeer::TRoutes{{"GET /api/v1/auth/login", {Empty(405)}},
                                                               {ProjectsRoute, projects}}
                                     << QString()
                                     << QStringList{u"GET /health"_s, u"GET /api/v1/auth/login"_s,
                                                    u"GET /api/v1/projects"_s, u"GET /api/v1/projects"_s};
    QTest::newRow("login-probe-422-json")
        << TScriptedPeer::TRoutes{{"GET /health", {Html(500)}},
                                  {"GET /api/v1/auth/login", {Json(422, R"({"error":"invalid_body"})")}},
                                  {ProjectsRoute, projects}}
        << QString()
        << QStringList{u"GET /health"_s, u"GET /api/v1/auth/login"_s, u"GET /api/v1/projects"_s,
                       u"GET /api/v1/projects"_s};
    QTest::newRow("both-404-then-isms")
        << TScriptedPeer::TRoutes{{"GET /isms/health", {Json(200, R"({"status":"ok"})")}},
                                  {"GET /isms/api/v1/projects", projects}}
        << u"/isms"_s
        << QStringList{u"GET /health"_s, u"GET /api/v1/auth/login"_s, u"GET /isms/health"_s,
                       u"GET /isms/api/v1/projects"_s, u"GET /isms/api/v1/projects"_s};
    QTest::newRow("isms-via-login-probe")
        << TScriptedPeer::TRoutes{{"GET /isms/api/v1/auth/login", {Empty(401)}},
                                  {"GET /isms/api/v1/projects", projects}}
        << u"/isms"_s
        << QStringList{u"GET /health"_s,
                       u"GET /api/v1/auth/login"_s,
                       u"GET /isms/health"_s,
                       u"GET /isms/api/v1/auth/login"_s,
                       u"GET /isms/api/v1/projects"_s,
                       u"GET /isms/api/v1/projects"_s};
    QTest::newRow("no-isms-server-keeps-base")
        << TScriptedPeer::TRoutes{{"GET /health", {{200, "<html>ok</html>", "text/html"}}},
                                  {"GET /api/v1/auth/login", {Empty(403)}},
                                  {ProjectsRoute, projects}}
        << QString() << QStringList{u"GET /health"_s,          u"GET /api/v1/auth/login"_s,
                                    u"GET /isms/health"_s,     u"GET /isms/api/v1/auth/login"_s,
                                    u"GET /api/v1/projects"_s, u"GET /api/v1/projects"_s};
}

void TApiClientTest::discovery()
{
    QFETCH(TScriptedPeer::TRoutes, routes);
    QFETCH(QString, expectedSuffix);
    QFETCH(QStringList, expectedLines);

    TScriptedPeer peer(routes);
    QVERIFY(peer.IsListening());
    TApiClient client(peer.Url() + u"/api/v1/"_s);
    client.SetTimeouts(QuickTimeouts());
    int status = 0;
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(AnswerText(client.Get(ProjectsPath, status)), u"[]"_s);
        QCOMPARE(status, 200);
        QCOMPARE(client.GetBaseUrl(), peer.Url() + expectedSuffix);
    }
    QCOMPARE(ToQStringList(peer.RequestLines()), expectedLines);
}

// A loopback host name finds a server that listens on one address family only; a path
// that the address carries is kept on the alternatives.
void TApiClientTest::discoveryOnLoopback_data()
{
    QTest::addColumn<QString>("peerHost");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedHost");
    QTest::newRow("ipv4-only-server") << u"127.0.0.1"_s << QString() << u"127.0.0.1"_s;
    QTest::newRow("ipv6-only-server") << u"::1"_s << QString() << u"[::1]"_s;
    QTest::newRow("prefix-kept") << u"127.0.0.1"_s << u"/isms"_s << u"127.0.0.1"_s;
}

void TApiClientTest::discoveryOnLoopback()
{
    QFETCH(QString, peerHost);
    QFETCH(QString, path);
    QFETCH(QString, expectedHost);

    const std::string prefix = path.toStdString();
    TScriptedPeer peer({{"GET " + prefix + "/health", {TScriptedPeer::Healthy()}},
                        {"GET " + prefix + "/api/v1/projects", {Json(200, "[]")}}},
                       peerHost.toStdString());
    if (!peer.IsListening())
        QSKIP("This machine has no loopback address of that family.");
    TApiClient client(u"http://localhost:%1%2"_s.arg(peer.Port()).arg(path));
    client.SetTimeouts(QuickTimeouts());
    int status = 0;
    QCOMPARE(AnswerText(client.Get(ProjectsPath, status)), u"[]"_s);
    QCOMPARE(client.GetBaseUrl(), u"http://%1:%2%3"_s.arg(expectedHost).arg(peer.Port()).arg(path));
    QCOMPARE(peer.RequestLines().front(), "GET " + prefix + "/health");
}

// --- answers ----------------------------------------------------------------------------

void TApiClientTest::answers_data()
{
    QTest::addColumn<TCannedAnswer>("answer");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<QString>("expectedLastError");
    QTest::addColumn<bool>("expectedAuthFailure");

    // Every row starts after an expired-token failure, so that "not cleared" and "left
    // as it was" show: LastError "token_expired", LastAuthFailure set.
    QTest::newRow("html-500-page") << Html(500) << 500 << QString() << InvalidJsonText << true;
    QTest::newRow("200-not-json") << TCannedAnswer{200, "projects: none", "text/plain"} << 200 << QString()
                                  << InvalidJsonText << true;
    QTest::newRow("200-json-with-trailing-garbage")
        << Json(200, "[1] [2]") << 200 << QString() << InvalidJsonText << true;
    QTest::newRow("200-invalid-utf8")
        << Json(200, "{\"name\":\"\xC3\x28\"}") << 200 << QString() << InvalidJsonText << false;
    QTest::newRow("200-array") << Json(200, R"([{"id":1}])") << 200 << u"[{\"id\":1}]"_s << u"token_expired"_s
                               << false;
    QTest::newRow("200-scalar") << Json(200, "42") << 200 << u"42"_s << u"token_expired"_s << false;
    QTest::newRow("200-empty") << Empty(200) << 200 << QString() << u"token_expired"_s << false;
    QTest::newRow("409-current-and-review-locked")
        << Json(409, R"({"error":"review_locked","current":{"id":7,"version":3}})") << 409
        << uR"({"current":{"id":7,"version":3},"error":"review_locked"})"_s << u"review_locked"_s << false;
    QTest::newRow("401-json") << Json(401, R"({"error":"invalid_token"})") << 401
                              << uR"({"error":"invalid_token"})"_s << u"invalid_token"_s << true;
    QTest::newRow("403-message-only") << Json(403, R"({"message":"Nicht erlaubt"})") << 403
                                      << uR"({"message":"Nicht erlaubt"})"_s << u"Nicht erlaubt"_s << false;
    QTest::newRow("400-error-null-beats-message")
        << Json(400, R"({"error":null,"message":"x"})") << 400 << uR"({"error":null,"message":"x"})"_s
        << QString() << false;
    QTest::newRow("422-error-number")
        << Json(422, R"({"error":17})") << 422 << uR"({"error":17})"_s << u"17"_s << false;
    QTest::newRow("404-object-without-error")
        << Json(404, R"({"detail":"x"})") << 404 << uR"({"detail":"x"})"_s << u"HTTP 404"_s << false;
    QTest::newRow("500-empty") << Empty(500) << 500 << QString() << u"HTTP 500"_s << false;
    QTest::newRow("401-empty") << Empty(401) << 401 << QString() << u"HTTP 401"_s << true;
    QTest::newRow("409-double-utf8-error")
        << Json(409, "{\"error\":\"Gesch\xC3\x83\xC2\xA4"
                     "ft gesperrt\"}")
        << 409 << u"{\"error\":\"GeschÃ¤ft gesperrt\"}"_s << u"Geschäft gesperrt"_s << false;
}

void TApiClientTest::answers()
{
    QFETCH(TCannedAnswer, answer);
    QFETCH(int, expectedStatus);
    QFETCH(QString, expectedValue);
    QFETCH(QString, expectedLastError);
    QFETCH(bool, expectedAuthFailure);

    TScriptedPeer peer(TScriptedPeer::WithHealth({{ProjectsRoute, {answer}}}));
    TApiClient client(peer.Url());
    PrepareClient(client);
    int status = 0;
    const TJsonAnswer value = client.Get(ProjectsPath, status);
    QCOMPARE(status, expectedStatus);
    QCOMPARE(AnswerText(value), expectedValue);
    QCOMPARE(client.GetLastError(), expectedLastError);
    QCOMPARE(client.GetLastAuthFailure(), expectedAuthFailure);
}

void TApiClientTest::deleteResult_data()
{
    QTest::addColumn<TCannedAnswer>("answer");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QString>("expectedLastError");
    const QString unchanged = u"token_expired"_s;
    QTest::newRow("204") << Empty(204) << true << unchanged;
    QTest::newRow("200-where-204-expected") << Json(200, R"({"deleted":true})") << true << unchanged;
    QTest::newRow("202") << Empty(202) << true << unchanged;
    QTest::newRow("200-html-status-decides") << Html(200) << true << InvalidJsonText;
    QTest::newRow("404") << Json(404, R"({"error":"not_found"})") << false << u"not_found"_s;
    QTest::newRow("409-review-locked")
        << Json(409, R"({"error":"review_locked"})") << false << u"review_locked"_s;
}

void TApiClientTest::deleteResult()
{
    QFETCH(TCannedAnswer, answer);
    QFETCH(bool, expectedResult);
    QFETCH(QString, expectedLastError);

    TScriptedPeer peer(TScriptedPeer::WithHealth({{"DELETE /api/v1/measures/5", {answer}}}));
    TApiClient client(peer.Url());
    PrepareClient(client);
    int status = 0;
    QCOMPARE(client.Delete(u"api/v1/measures/5"_s, status), expectedResult);
    QCOMPARE(status, answer.Status);
    QCOMPARE(client.GetLastError(), expectedLastError);
    QCOMPARE(peer.RequestsTo("DELETE /api/v1/measures/5").size(), size_t(1));
}

// Answers that never come or break off: status 0, no value, the reason in LastError.
// %1 in the expected text stands for the server's address.
void TApiClientTest::transportFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("rawReply");
    QTest::addColumn<QString>("expectedLastError");

    QTest::newRow("refused") << u"closed"_s << QByteArray() << u"Connection refused"_s;
    QTest::newRow("answer-never-comes")
        << u"raw"_s << QByteArray() << u"Zeitüberschreitung beim Warten auf die Antwort von %1."_s;
    QTest::newRow("connect-never-completes")
        << u"stalled"_s << QByteArray() << u"Zeitüberschreitung beim Verbindungsaufbau zu %1."_s;
    QTest::newRow("body-breaks-off") << u"raw"_s
                                     << QByteArray(
                                            "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"status\":")
                                     << u"Connection closed"_s;
    QTest::newRow("not-http") << u"raw"_s << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n")
                              << u"Connection closed"_s;
}

void TApiClientTest::transportFailures()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, rawReply);
    QFETCH(QString, expectedLastError);

    std::unique_ptr<TRawPeer> rawPeer;
    std::unique_ptr<TStalledListener> stalled;
    QString url;
    if (kind == u"closed") {
        url = u"http://127.0.0.1:%1"_s.arg(ClosedPort());
    } else if (kind == u"raw") {
        rawPeer = std::make_unique<TRawPeer>(rawReply, true);
        url = rawPeer->Url();
    } else {
        stalled = std::make_unique<TStalledListener>();
        if (!stalled->IsStalled())
            QSKIP("The kernel accepted every connection; no stalled listener on this machine.");
        url = stalled->Url();
    }

    TApiClient client(url);
    // Only the deadline under test is short, so that a busy machine cannot trip the other.
    client.SetTimeouts(stalled ? TApiTimeouts{300, 3000, 3000} : TApiTimeouts{3000, 300, 300});
    LeaveExpiredTokenFailure(client);
    int status = -1;
    const TJsonAnswer value = client.Get(ProjectsPath, status);
    QCOMPARE(status, 0);
    QVERIFY(!value);
    QCOMPARE(client.GetLastError(),
             expectedLastError.contains(u"%1") ? expectedLastError.arg(url) : expectedLastError);
    QVERIFY(!client.GetLastAuthFailure());
    QCOMPARE(client.GetBaseUrl(), url);
}

// What goes over the wire, byte for byte: compact, members in the order written, pure
// ASCII with upper-case \u escapes (a surrogate pair beyond the BMP).
void TApiClientTest::requestFormat_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expectedBody");

    const QString body =
        u"{\"name\":\"Gesch\\u00E4ft \\u2013 \\u201E\\u00C4\\u201C\\t\\n\\uD83D\\uDE00\\u0001\\\\\\\"\",\"id\":5,\"locked\":true}"_s;
    QTest::newRow("get") << u"GET"_s << u"tok-1"_s << QString();
    QTest::newRow("get-without-token") << u"GET"_s << QString() << QString();
    QTest::newRow("delete") << u"DELETE"_s << u"tok-1"_s << QString();
    QTest::newRow("post") << u"POST"_s << u"tok-1"_s << body;
    QTest::newRow("put") << u"PUT"_s << u"tok-1"_s << body;
    QTest::newRow("patch") << u"PATCH"_s << u"tok-1"_s << body;
}

void TApiClientTest::requestFormat()
{
    QFETCH(QString, method);
    QFETCH(QString, token);
    QFETCH(QString, expectedBody);

    const std::string route = method.toStdString() + " /api/v1/projects/3";
    TScriptedPeer peer(TScriptedPeer::WithHealth({{route, {Json(200, "{}")}}}));
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    client.SetAccessToken(token);
    TJsonObjectWriter body;
    body.AddText(u"name", u"Geschäft – „Ä“\t\n😀\x01\\\"").AddInteger(u"id", 5).AddBoolean(u"locked", true);

    const QString path = u"/api/v1/projects/3"_s;
    int status = 0;
    if (method == u"GET")
        QVERIFY(client.Get(path, status));
    else if (method == u"DELETE")
        QVERIFY(client.Delete(path, status));
    else if (method == u"POST")
        QVERIFY(client.PostJson(path, body, status));
    else if (method == u"PUT")
        QVERIFY(client.PutJson(path, body, status));
    else
        QVERIFY(client.PatchJson(path, body, status));
    QCOMPARE(status, 200);

    const std::vector<TPeerRequest> received = peer.RequestsTo(route);
    QCOMPARE(received.size(), size_t(1));
    const TPeerRequest &request = received.front();
    QCOMPARE(QByteArray::fromStdString(request.Body), expectedBody.toLatin1());
    QCOMPARE(request.Header("Content-Length"), std::to_string(expectedBody.size()));
    QCOMPARE(request.Header("Content-Type"),
             expectedBody.isEmpty() ? std::string() : std::string("application/json; charset=utf-8"));
    QCOMPARE(request.Header("Accept"), std::string("application/json"));
    QCOMPARE(request.Header("Accept-Charset"), std::string("utf-8"));
    QCOMPARE(request.Header("Authorization"),
             token.isEmpty() ? std::string() : "Bearer " + token.toStdString());

    // The probes carry neither token nor body.
    const TPeerRequest probe = peer.RequestsTo("GET /health").front();
    QCOMPARE(probe.Header("Authorization"), std::string());
    QCOMPARE(probe.Header("Accept"), std::string("application/json"));
    QCOMPARE(probe.Header("Content-Length"), std::string("0"));
}

// A bearer token goes to its own server only: a redirect elsewhere fails the request
// instead of handing the token over. 303 fetches the result with GET; 307 repeats the
// request with its body.
void TApiClientTest::redirects_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("redirectStatus");
    QTest::addColumn<bool>("toOtherServer");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedTargetMethod"); // empty: the target gets nothing
    QTest::addColumn<QString>("expectedLastError");

    QTest::newRow("same-server-with-token-followed")
        << u"GET"_s << 302 << false << u"tok"_s << 200 << u"GET"_s << QString();
    QTest::newRow("other-server-without-token-followed")
        << u"GET"_s << 301 << true << QString() << 200 << u"GET"_s << QString();
    QTest::newRow("other-server-with-token-refused")
        << u"GET"_s << 302 << true << u"tok"_s << 0 << QString()
        << u"Weiterleitung zu einem anderen Server abgelehnt: %1"_s;
    QTest::newRow("post-303-becomes-get")
        << u"POST"_s << 303 << false << u"tok"_s << 200 << u"GET"_s << QString();
    QTest::newRow("post-307-repeats-post")
        << u"POST"_s << 307 << false << u"tok"_s << 200 << u"POST"_s << QString();
}

void TApiClientTest::redirects()
{
    QFETCH(QString, method);
    QFETCH(int, redirectStatus);
    QFETCH(bool, toOtherServer);
    QFETCH(QString, token);
    QFETCH(int, expectedStatus);
    QFETCH(QString, expectedTargetMethod);
    QFETCH(QString, expectedLastError);

    const TScriptedPeer::TRoutes targetRoutes{{"GET /api/v2/projects", {Json(200, "[]")}},
                                              {"POST /api/v2/projects", {Json(200, "[]")}}};
    TScriptedPeer other(targetRoutes);
    TCannedAnswer redirect =
        Redirect((toOtherServer ? other.Url().toStdString() : std::string()) + "/api/v2/projects");
    redirect.Status = redirectStatus;
    TScriptedPeer::TRoutes routes = TScriptedPeer::WithHealth(targetRoutes);
    routes[method.toStdString() + " /api/v1/projects"] = {redirect};
    TScriptedPeer peer(routes);
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    client.SetAccessToken(token);

    int status = -1;
    TJsonObjectWriter body;
    body.AddText(u"name", u"Neu");
    const TJsonAnswer value =
        method == u"GET" ? client.Get(ProjectsPath, status) : client.PostJson(ProjectsPath, body, status);
    QCOMPARE(status, expectedStatus);
    QCOMPARE(AnswerText(value), expectedStatus == 200 ? u"[]"_s : QString());
    if (!expectedLastError.isEmpty())
        QCOMPARE(client.GetLastError(), expectedLastError.arg(other.Url()));

    const TScriptedPeer &target = toOtherServer ? other : peer;
    std::vector<TPeerRequest> arrived = target.RequestsTo("GET /api/v2/projects");
    const std::vector<TPeerRequest> posted = target.RequestsTo("POST /api/v2/projects");
    arrived.insert(arrived.end(), posted.begin(), posted.end());
    QCOMPARE(arrived.size(), size_t(expectedTargetMethod.isEmpty() ? 0 : 1));
    if (!arrived.empty()) {
        QCOMPARE(QString::fromStdString(arrived.front().Method), expectedTargetMethod);
        QCOMPARE(arrived.front().Body,
                 expectedTargetMethod == u"POST" ? std::string(R"({"name":"Neu"})") : std::string());
    }
}

// The peer keeps connections alive; a client that reused one would show up with the
// same remote port twice.
void TApiClientTest::connectionsAreNotReused()
{
    TScriptedPeer peer(TScriptedPeer::WithHealth({{ProjectsRoute, {Json(200, "[]")}}}));
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    int status = 0;
    for (int round = 0; round < 3; ++round)
        QVERIFY(client.Get(ProjectsPath, status));
    std::set<int> ports;
    for (const TPeerRequest &request : peer.Requests())
        ports.insert(request.RemotePort);
    QCOMPARE(peer.Requests().size(), size_t(4));
    QCOMPARE(ports.size(), size_t(4));
}

void TApiClientTest::emptyBaseUrl()
{
    TApiClient client(u" /api/v1 "_s);
    QCOMPARE(client.GetBaseUrl(), QString());
    int status = -1;
    QVERIFY(!client.Get(ProjectsPath, status));
    QCOMPARE(status, 0);
    QCOMPARE(client.GetLastError(), u"Keine Server-URL konfiguriert."_s);
}

// --- token and relogin ------------------------------------------------------------------

// The handler, when it agrees, sets the token "fresh"; the client starts with "stale".
// An empty list of expected tokens means that nothing at all went over the wire. Success
// rows expect the LastError that PrepareClient left.
void TApiClientTest::relogin_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expiresInSeconds"); // 0: no expiry
    QTest::addColumn<int>("handler");          // -1: none, 0: refuses, 1: logs in anew
    QTest::addColumn<TAnswers>("answers");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<int>("expectedHandlerCalls");
    QTest::addColumn<QStringList>("expectedTokens");
    QTest::addColumn<QString>("expectedLastError");
    QTest::addColumn<bool>("expectedAuthFailure");

    const TCannedAnswer rejected = Json(401, R"({"error":"invalid_token"})");
    const TCannedAnswer ok = Json(200, "[]");
    const QStringList staleThenFresh{u"Bearer stale"_s, u"Bearer fresh"_s};
    QTest::newRow("401-relogin-repeats-with-new-token")
        << ProjectsPath << 0 << 1 << TAnswers{rejected, ok} << 200 << 1 << staleThenFresh
        << u"invalid_token"_s << false;
    QTest::newRow("401-again-after-relogin-is-returned")
        << ProjectsPath << 0 << 1 << TAnswers{rejected, rejected} << 401 << 1 << staleThenFresh
        << u"invalid_token"_s << true;
    QTest::newRow("401-handler-refuses") << ProjectsPath << 0 << 0 << TAnswers{rejected, ok} << 401 << 1
                                         << QStringList{u"Bearer stale"_s} << u"invalid_token"_s << true;
    QTest::newRow("401-without-handler") << ProjectsPath << 0 << -1 << TAnswers{rejected, ok} << 401 << 0
                                         << QStringList{u"Bearer stale"_s} << u"invalid_token"_s << true;
    QTest::newRow("401-on-auth-path-no-relogin")
        << u"/api/v1/auth/me"_s << 0 << 1 << TAnswers{rejected, ok} << 401 << 0
        << QStringList{u"Bearer stale"_s} << u"invalid_token"_s << true;
    QTest::newRow("expired-without-handler-sends-nothing")
        << ProjectsPath << 30 << -1 << TAnswers{ok} << 401 << 0 << QStringList() << u"token_expired"_s
        << true;
    QTest::newRow("expired-handler-refuses-sends-nothing")
        << ProjectsPath << 30 << 0 << TAnswers{ok} << 401 << 1 << QStringList() << u"token_expired"_s << true;
    QTest::newRow("expired-relogin-sends-once-with-new-token")
        << ProjectsPath << 30 << 1 << TAnswers{ok} << 200 << 1 << QStringList{u"Bearer fresh"_s}
        << u"token_expired"_s << false;
    QTest::newRow("expired-then-401-is-returned")
        << ProjectsPath << 30 << 1 << TAnswers{rejected} << 401 << 1 << QStringList{u"Bearer fresh"_s}
        << u"invalid_token"_s << true;
    QTest::newRow("expired-on-auth-path-is-sent")
        << u"/api/v1/auth/me"_s << 30 << 1 << TAnswers{ok} << 200 << 0 << QStringList{u"Bearer stale"_s}
        << u"token_expired"_s << false;
    QTest::newRow("expiry-an-hour-ahead-is-valid")
        << ProjectsPath << 3600 << 1 << TAnswers{ok} << 200 << 0 << QStringList{u"Bearer stale"_s}
        << u"token_expired"_s << false;
}

void TApiClientTest::relogin()
{
    QFETCH(QString, path);
    QFETCH(int, expiresInSeconds);
    QFETCH(int, handler);
    QFETCH(TAnswers, answers);
    QFETCH(int, expectedStatus);
    QFETCH(int, expectedHandlerCalls);
    QFETCH(QStringList, expectedTokens);
    QFETCH(QString, expectedLastError);
    QFETCH(bool, expectedAuthFailure);

    const std::string route = "GET " + path.toStdString();
    TScriptedPeer peer(TScriptedPeer::WithHealth({{route, answers}}));
    TApiClient client(peer.Url());
    PrepareClient(client);
    const size_t sentBefore = peer.Requests().size();
    client.SetAccessToken(u"stale"_s);
    client.SetTokenExpiresAt(expiresInSeconds == 0 ? 0 : Now() + expiresInSeconds / 86400.0);
    int handlerCalls = 0;
    if (handler >= 0) {
        client.SetReloginHandler([&] {
            ++handlerCalls;
            if (handler == 0)
                return false;
            client.SetAccessToken(u"fresh"_s);
            client.SetTokenExpiresAt(Now() + 1);
            return true;
        });
    }

    int status = 0;
    const TJsonAnswer value = client.Get(path, status);
    QCOMPARE(status, expectedStatus);
    QCOMPARE(value.has_value(), !expectedTokens.isEmpty());
    QCOMPARE(handlerCalls, expectedHandlerCalls);
    QCOMPARE(AuthorizationsOn(peer, route), expectedTokens);
    QCOMPARE(peer.Requests().size() - sentBefore, size_t(expectedTokens.size()));
    QCOMPARE(client.GetLastError(), expectedLastError);
    QCOMPARE(client.GetLastAuthFailure(), expectedAuthFailure);
}

void TApiClientTest::login_data()
{
    QTest::addColumn<TCannedAnswer>("answer");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<QString>("expectedToken");
    QTest::addColumn<QString>("expectedExpiry"); // UTC text; empty: 0
    QTest::addColumn<bool>("expectedAuthFailure");

    QTest::newRow("token-with-expiry")
        << Json(200, R"({"accessToken":"abc","expiresAt":"2031-05-06T07:08:09.123Z","user":{"id":1}})")
        << true << QString() << u"abc"_s << u"2031-05-06T07:08:09Z"_s << false;
    QTest::newRow("token-without-expiry")
        << Json(200, R"({"accessToken":"abc"})") << true << QString() << u"abc"_s << QString() << false;
    QTest::newRow("200-without-token-drops-old-one")
        << Json(200, R"({"expiresAt":"2031-05-06T07:08:09Z"})") << false << u"Server lieferte kein Token."_s
        << QString() << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("200-empty-token") << Json(200, R"({"accessToken":""})") << false
                                     << u"Server lieferte kein Token."_s << QString()
                                     << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("401-error-code") << Json(401, R"({"error":"invalid_credentials"})") << false
                                    << u"invalid_credentials"_s << u"old"_s << u"2030-01-01T00:00:00Z"_s
                                    << true;
    QTest::newRow("404-without-text")
        << Empty(404) << false << u"Kein ISMS-Server unter dieser URL (HTTP 404)."_s << u"old"_s
        << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("500-empty") << Empty(500) << false << u"HTTP 500"_s << u"old"_s
                               << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("500-html-page") << Html(500) << false << InvalidJsonText << u"old"_s
                                   << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("200-empty-body") << Empty(200) << false << u"Login fehlgeschlagen (HTTP 200)."_s
                                    << u"old"_s << u"2030-01-01T00:00:00Z"_s << false;
    QTest::newRow("200-array") << Json(200, R"(["abc"])") << false << u"Login fehlgeschlagen (HTTP 200)."_s
                               << u"old"_s << u"2030-01-01T00:00:00Z"_s << false;
}

void TApiClientTest::login()
{
    QFETCH(TCannedAnswer, answer);
    QFETCH(bool, expectedResult);
    QFETCH(QString, expectedError);
    QFETCH(QString, expectedToken);
    QFETCH(QString, expectedExpiry);
    QFETCH(bool, expectedAuthFailure);

    TScriptedPeer peer(TScriptedPeer::WithHealth({{"POST /api/v1/auth/login", {answer}}}));
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    client.SetAccessToken(u"old"_s);
    client.SetTokenExpiresAt(IsoUtcToDateTime(u"2030-01-01T00:00:00Z"_s));
    int reloginCalls = 0;
    client.SetReloginHandler([&] { return ++reloginCalls > 0; });

    QString error = u"left over"_s;
    QCOMPARE(client.Login(u"anna.müller@example.de"_s, u"p\"w\\d"_s, error), expectedResult);
    QCOMPARE(error, expectedError);
    if (!expectedResult)
        QCOMPARE(client.GetLastError(), expectedError);
    QCOMPARE(client.GetAccessToken(), expectedToken);
    QCOMPARE(DateTimeToIsoUtc(client.GetTokenExpiresAt()),
             expectedExpiry.isEmpty() ? DateTimeToIsoUtc(0) : expectedExpiry);
    QCOMPARE(client.GetLastAuthFailure(), expectedAuthFailure);
    QCOMPARE(reloginCalls, 0);

    const std::vector<TPeerRequest> sent = peer.RequestsTo("POST /api/v1/auth/login");
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent.front().Body,
             std::string("{\"email\":\"anna.m\\u00FCller@example.de\",\"password\":\"p\\\"w\\\\d\"}"));
    QCOMPARE(sent.front().Header("Authorization"), std::string("Bearer old"));
}

// The transport's own text reaches the user, not a guess.
void TApiClientTest::loginWithoutServer()
{
    TApiClient client(u"http://127.0.0.1:%1"_s.arg(ClosedPort()));
    client.SetTimeouts(QuickTimeouts());
    QString error;
    QVERIFY(!client.Login(u"a@b.de"_s, u"x"_s, error));
    QCOMPARE(error, u"Connection refused"_s);
    QCOMPARE(client.GetLastError(), error);
}

void TApiClientTest::validateSession_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("expiresInSeconds");
    QTest::addColumn<TCannedAnswer>("answer");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<bool>("expectedAuthFailure");
    QTest::addColumn<bool>("expectedSent");

    const TCannedAnswer me = Json(200, R"({"id":1,"email":"a@b.de"})");
    QTest::newRow("no-token") << QString() << 0 << me << false << u"Kein Zugriffstoken."_s << false << false;
    QTest::newRow("expired-30s-ahead") << u"t"_s << 30 << me << false << u"token_expired"_s << true << false;
    QTest::newRow("accepted") << u"t"_s << 0 << me << true << QString() << false << true;
    QTest::newRow("accepted-expiry-ahead") << u"t"_s << 3600 << me << true << QString() << false << true;
    QTest::newRow("rejected-401") << u"t"_s << 0 << Json(401, R"({"error":"invalid_token"})") << false
                                  << u"invalid_token"_s << true << true;
    QTest::newRow("rejected-403-empty")
        << u"t"_s << 0 << Empty(403) << false << u"Sitzung ungültig."_s << false << true;
    QTest::newRow("rejected-500-html")
        << u"t"_s << 0 << Html(500) << false << u"Sitzung ungültig."_s << false << true;
}

void TApiClientTest::validateSession()
{
    QFETCH(QString, token);
    QFETCH(int, expiresInSeconds);
    QFETCH(TCannedAnswer, answer);
    QFETCH(bool, expectedResult);
    QFETCH(QString, expectedError);
    QFETCH(bool, expectedAuthFailure);
    QFETCH(bool, expectedSent);

    TScriptedPeer peer(TScriptedPeer::WithHealth({{"GET /api/v1/auth/me", {answer}}}));
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    client.SetAccessToken(token);
    client.SetTokenExpiresAt(expiresInSeconds == 0 ? 0 : Now() + expiresInSeconds / 86400.0);
    QString error;
    QCOMPARE(client.ValidateSession(error), expectedResult);
    QCOMPARE(error, expectedError);
    if (!expectedResult)
        QCOMPARE(client.GetLastError(), expectedError);
    QCOMPARE(client.GetLastAuthFailure(), expectedAuthFailure);
    QCOMPARE(AuthorizationsOn(peer, "GET /api/v1/auth/me"),
             expectedSent ? QStringList{u"Bearer "_s + token} : QStringList());
    QCOMPARE(peer.Requests().empty(), !expectedSent);
}

void TApiClientTest::logoutForgetsTheTokenWithoutWaiting()
{
    // A server that drops packets: only the connect time-out would end a wait for it.
    TStalledListener stalled;
    if (!stalled.IsStalled())
        QSKIP("the kernel accepted every connection attempt");
    TApiClient client(stalled.Url());
    client.SetAccessToken(u"token-1"_s);
    client.SetTokenExpiresAt(Now() + 1);
    // Any wait on the network turns the event loop, which runs this timer.
    bool waited = false;
    QObject guard;
    QTimer::singleShot(0, &guard, [&waited] { waited = true; });
    client.Logout();
    QVERIFY2(!waited, "signing out waited on the network");
    QVERIFY(client.GetAccessToken().isEmpty());
    QCOMPARE(client.GetTokenExpiresAt(), 0.0);
    QVERIFY(client.IsTokenExpired());

    // A server that answers hears of it, with the token it is to revoke.
    TScriptedPeer peer({{"POST /api/v1/auth/logout", {Empty(204)}}});
    TApiClient signedIn(peer.Url());
    signedIn.SetAccessToken(u"token-2"_s);
    signedIn.Logout();
    QTRY_COMPARE(AuthorizationsOn(peer, "POST /api/v1/auth/logout"), QStringList(u"Bearer token-2"_s));
}

void TApiClientTest::applyFromSettings()
{
    TScriptedPeer peer(TScriptedPeer::WithHealth({{"GET /api/v1/auth/me", {Json(200, R"({"id":1})")}}}));
    TAppSettings settings;
    settings.ServerUrl = u"  "_s + peer.Url() + u"/api/v1/"_s;
    settings.AccessToken = u"stored"_s;
    settings.TokenExpiresAt = Now() + 1;
    settings.InsecureSkipTlsVerify = true;

    TApiClient client(u"http://other:1"_s);
    client.SetTimeouts(QuickTimeouts());
    QVERIFY(client.ApplyFromSettings(settings));
    QCOMPARE(client.GetBaseUrl(), peer.Url());
    QCOMPARE(client.GetAccessToken(), u"stored"_s);
    QCOMPARE(client.GetTokenExpiresAt(), settings.TokenExpiresAt);
    QVERIFY(client.GetInsecureSkipTlsVerify());
    QCOMPARE(AuthorizationsOn(peer, "GET /api/v1/auth/me"), QStringList{u"Bearer stored"_s});

    // A stored token that runs out within the minute is not even offered to the server.
    const size_t sentBefore = peer.Requests().size();
    QVERIFY(!client.ApplyFromSettings(peer.Url(), u"stored"_s, Now() + 20.0 / 86400));
    QCOMPARE(client.GetLastError(), u"token_expired"_s);
    QVERIFY(client.GetLastAuthFailure());
    QCOMPARE(peer.Requests().size(), sentBefore);
}

// --- upload -----------------------------------------------------------------------------

void TApiClientTest::upload_data()
{
    QTest::addColumn<TAnswers>("answers");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<QString>("expectedLastError");
    QTest::addColumn<bool>("expectedAuthFailure");
    QTest::addColumn<QStringList>("expectedTokens");

    const TCannedAnswer imported = Json(200, R"({"bausteine":111})");
    const TCannedAnswer rejected = Json(401, R"({"error":"invalid_token"})");
    const QStringList stale{u"Bearer stale"_s};
    const QString unchanged = u"token_expired"_s;
    QTest::newRow("imported") << TAnswers{imported} << 200 << uR"({"bausteine":111})"_s << unchanged << false
                              << stale;
    QTest::newRow("200-not-json-no-message")
        << TAnswers{{200, "OK", "text/plain"}} << 200 << QString() << unchanged << false << stale;
    QTest::newRow("409-json") << TAnswers{Json(409, R"({"error":"catalog_busy"})")} << 409
                              << uR"({"error":"catalog_busy"})"_s << u"catalog_busy"_s << false << stale;
    QTest::newRow("500-html") << TAnswers{Html(500)} << 500 << QString() << u"HTTP 500"_s << false << stale;
    QTest::newRow("413-empty") << TAnswers{Empty(413)} << 413 << QString() << u"HTTP 413"_s << false << stale;
    QTest::newRow("401-relogin-once")
        << TAnswers{rejected, imported} << 200 << uR"({"bausteine":111})"_s << u"invalid_token"_s << false
        << QStringList{u"Bearer stale"_s, u"Bearer fresh"_s};
    QTest::newRow("401-after-relogin-is-returned")
        << TAnswers{rejected, rejected} << 401 << uR"({"error":"invalid_token"})"_s << u"invalid_token"_s
        << true << QStringList{u"Bearer stale"_s, u"Bearer fresh"_s};
}

void TApiClientTest::upload()
{
    QFETCH(TAnswers, answers);
    QFETCH(int, expectedStatus);
    QFETCH(QString, expectedValue);
    QFETCH(QString, expectedLastError);
    QFETCH(bool, expectedAuthFailure);
    QFETCH(QStringList, expectedTokens);

    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kompendium>Maßnahme</kompendium>\n";
    const QString filePath = FTempDir.filePath(u"XML_Kompendium_2023.xml"_s);
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const std::string route = "POST /api/v1/admin/catalog/import";
    TScriptedPeer peer(TScriptedPeer::WithHealth({{route, answers}}));
    TApiClient client(peer.Url());
    PrepareClient(client);
    client.SetAccessToken(u"stale"_s);
    // An expired token does not stop an upload; the server's 401 does.
    client.SetTokenExpiresAt(Now() - 1);
    client.SetReloginHandler([&] {
        client.SetAccessToken(u"fresh"_s);
        return true;
    });

    int status = 0;
    const TJsonAnswer value =
        client.UploadFile(u"/api/v1/admin/catalog/import"_s, u"file"_s, filePath, status);
    QCOMPARE(status, expectedStatus);
    QCOMPARE(AnswerText(value), expectedValue);
    QCOMPARE(client.GetLastError(), expectedLastError);
    QCOMPARE(client.GetLastAuthFailure(), expectedAuthFailure);
    QCOMPARE(AuthorizationsOn(peer, route), expectedTokens);
    for (const TPeerRequest &request : peer.RequestsTo(route)) {
        QCOMPARE(request.Files.size(), size_t(1));
        const TPeerFile &part = request.Files.front();
        QCOMPARE(part.Name, std::string("file"));
        QCOMPARE(part.FileName, std::string("XML_Kompendium_2023.xml"));
        QCOMPARE(part.ContentType, std::string("application/xml"));
        QCOMPARE(QByteArray::fromStdString(part.Content), content);
    }
}

void TApiClientTest::uploadMissingFile()
{
    TApiClient client(u"http://127.0.0.1:%1"_s.arg(ClosedPort()));
    const QString path = FTempDir.filePath(u"fehlt.xml"_s);
    int status = -1;
    QVERIFY(!client.UploadFile(u"/api/v1/admin/catalog/import"_s, u"file"_s, path, status));
    QCOMPARE(status, 0);
    QCOMPARE(client.GetLastError(), u"Datei konnte nicht geöffnet werden: "_s + path);
}

// The server imports the catalog before it answers; the upload waits longer than any
// other request, and the next request has the short read time-out again.
void TApiClientTest::uploadUsesLongReadTimeout()
{
    const QString filePath = FTempDir.filePath(u"slow.xml"_s);
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<kompendium/>");
    file.close();

    TCannedAnswer slowImport = Json(200, R"({"bausteine":111})");
    slowImport.DelayMs = 1000;
    TCannedAnswer slowList = Json(200, "[]");
    slowList.DelayMs = 1000;
    TScriptedPeer peer(TScriptedPeer::WithHealth(
        {{"POST /api/v1/admin/catalog/import", {slowImport}}, {ProjectsRoute, {slowList}}}));
    TApiClient client(peer.Url());
    client.SetTimeouts({2000, 300, 5000});

    int status = 0;
    QVERIFY(client.UploadFile(u"/api/v1/admin/catalog/import"_s, u"file"_s, filePath, status));
    QCOMPARE(status, 200);
    QVERIFY(!client.Get(ProjectsPath, status));
    QCOMPARE(status, 0);
    QCOMPARE(client.GetLastError(),
             u"Zeitüberschreitung beim Warten auf die Antwort von %1."_s.arg(peer.Url()));
}

// --- TLS --------------------------------------------------------------------------------

void TApiClientTest::tlsVerification_data()
{
    QTest::addColumn<bool>("skipVerify");
    QTest::addColumn<bool>("redirectToPlainHttp");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedLastError"); // %1: the plain peer's address
    QTest::newRow("verification-refuses-self-signed")
        << false << false << 0 << u"SSL handshake failed: The certificate is self-signed, and untrusted"_s;
    QTest::newRow("switch-skips-verification") << true << false << 200 << QString();
    QTest::newRow("never-redirected-down-to-http")
        << true << true << 0 << u"Weiterleitung von https auf http abgelehnt: %1/api/v1/projects"_s;
}

void TApiClientTest::tlsVerification()
{
    QFETCH(bool, skipVerify);
    QFETCH(bool, redirectToPlainHttp);
    QFETCH(int, expectedStatus);
    QFETCH(QString, expectedLastError);
    if (!FHasCertificate)
        QSKIP("The openssl command could not make a test certificate.");

    TScriptedPeer plain({{ProjectsRoute, {Json(200, "[]")}}});
    const TCannedAnswer answer =
        redirectToPlainHttp ? Redirect(plain.Url().toStdString() + "/api/v1/projects") : Json(200, "[]");
    TScriptedPeer peer(TScriptedPeer::WithHealth({{ProjectsRoute, {answer}}}), "127.0.0.1", &FTls);
    QVERIFY(peer.IsListening());
    QVERIFY(peer.Url().startsWith(u"https://"));
    TApiClient client(peer.Url());
    client.SetTimeouts(QuickTimeouts());
    client.SetInsecureSkipTlsVerify(skipVerify);

    int status = -1;
    const TJsonAnswer value = client.Get(ProjectsPath, status);
    QCOMPARE(status, expectedStatus);
    QCOMPARE(AnswerText(value), expectedStatus == 200 ? u"[]"_s : QString());
    if (!expectedLastError.isEmpty())
        QCOMPARE(client.GetLastError(), expectedLastError.arg(plain.Url()));
    // Verification fails in the handshake, before any request is read.
    QCOMPARE(peer.Requests().empty(), !skipVerify);
    QVERIFY(plain.Requests().empty());
}

QTEST_GUILESS_MAIN(TApiClientTest)
#include "tst_apiclient.moc"
