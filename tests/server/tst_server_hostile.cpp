// Hostile requests against the running ismsd: each must be refused or cut off, the
// server must stay responsive afterwards, and its log must not carry forged lines,
// tokens or passwords.

#include "PostgresCluster.h"
#include "RawHttpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One raw TCP connection to the server; closed on destruction.
class TRawConnection
{
  public:
    explicit TRawConnection(int APort) : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(APort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = ::connect(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~TRawConnection() { ::close(FSocket); }
    Q_DISABLE_COPY_MOVE(TRawConnection)

    bool Connected() const { return FConnected; }
    // False once the server no longer takes data.
    bool Send(const QByteArray &AData)
    {
        return ::send(FSocket, AData.constData(), static_cast<size_t>(AData.size()), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(AData.size());
    }
    // What arrives until the header section of an answer is complete, the server closes or
    // AMilliseconds pass; the deadline is generous because a busy machine may take seconds.
    QByteArray ReadHeader(int AMilliseconds)
    {
        QByteArray answer;
        char buffer[4096];
        QElapsedTimer timer;
        timer.start();
        while (!answer.contains("\r\n\r\n") && timer.elapsed() < AMilliseconds) {
            pollfd descriptor{FSocket, POLLIN, 0};
            if (::poll(&descriptor, 1, 100) <= 0)
                continue;
            const ssize_t count = ::recv(FSocket, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            answer.append(buffer, count);
        }
        return answer;
    }
    // True when the server closed the connection within AMilliseconds.
    bool ClosedWithin(int AMilliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        char buffer[4096];
        while (timer.elapsed() < AMilliseconds) {
            pollfd descriptor{FSocket, POLLIN, 0};
            if (::poll(&descriptor, 1, 100) > 0 && ::recv(FSocket, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                return true;
        }
        return false;
    }

  private:
    int FSocket;
    bool FConnected = false;
};

QByteArray ManyHeaders(int ACount)
{
    QByteArray headers;
    for (int index = 0; index < ACount; ++index)
        headers += "X-Header-" + QByteArray::number(index) + ": v\r\n";
    return headers;
}

} // namespace

class TServerHostileTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void refusedRequests_data();
    void refusedRequests();
    void endlessChunkedBodyIsCutOff();
    void slowClientIsCutOffWhileOthersAreServed();
    void slowHeadersStallNobody();
    void announcedBodyIsAskedFor();
    void malformedUploads_data();
    void malformedUploads();
    void logHoldsNoSecretsAndNoForgedLines();

  private:
    void VerifyStillServing();

    QTemporaryDir FFolder;
    TIsmsdProcess FServer;
    QString FAdminToken;
};

void TServerHostileTest::initTestCase()
{
    if (TIsmsdProcess::OnPostgres())
        ISMS_REQUIRE_POSTGRES();
    QString error;
    QVERIFY2(FServer.StartInFolder(FFolder.path(), {}, error), qPrintable(error));
    FAdminToken = TRawHttpClient(FServer).Login(TIsmsdProcess::DefaultAdminEmail(),
                                                TIsmsdProcess::DefaultAdminPassword());
    QVERIFY(!FAdminToken.isEmpty());
}

void TServerHostileTest::VerifyStillServing()
{
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(TRawHttpClient(FServer).Get(u"/health"_s, {}).Status, 200);
    QVERIFY(timer.elapsed() < 2000);
}

void TServerHostileTest::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");

    const QByteArray host = "Host: 127.0.0.1\r\n";
    QTest::newRow("header-line-of-100-kib")
        << "GET /health HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n"
        << QByteArray("HTTP/1.1 400");
    QTest::newRow("url-of-100-kib") << "GET /" + QByteArray(100 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n"
                                    << QByteArray("HTTP/1.1 414");
    QTest::newRow("url-of-10-kib") << "GET /health?" + QByteArray(10 * 1024, 'a') + " HTTP/1.1\r\n" + host +
                                          "\r\n"
                                   << QByteArray("HTTP/1.1 414");
    QTest::newRow("header-line-without-colon")
        << "GET /health HTTP/1.1\r\n" + host + "X-Ohne-Doppelpunkt\r\n\r\n"
        << QByteArray("HTTP/1.1 400");
    QTest::newRow("five-thousand-headers") << "GET /health HTTP/1.1\r\n" + host + ManyHeaders(5000) + "\r\n"
                                           << QByteArray("HTTP/1.1 400");
    QTest::newRow("crlf-encoded-in-path") << "GET /health%0D%0AX-Injected:%201 HTTP/1.1\r\n" + host + "\r\n"
                                          << QByteArray("HTTP/1.1 401");
    QTest::newRow("bare-cr-in-request-line") << "GET /hea\rlth HTTP/1.1\r\n" + host + "\r\n"
                                             << QByteArray("HTTP/1.1 4");
    QTest::newRow("content-length-huge")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + host + "Content-Length: 99999999999\r\n\r\n"
        << QByteArray("HTTP/1.1 413");
    QTest::newRow("content-length-twice")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 5\r\n\r\n{}"
        << QByteArray("HTTP/1.1 400");
    QTest::newRow("body-without-length")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + host + "\r\n{}" << QByteArray("HTTP/1.1 411");
    QTest::newRow("compressed-body") << "POST /api/v1/auth/login HTTP/1.1\r\n" + host +
                                            "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd"
                                     << QByteArray("HTTP/1.1 411");
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15)
                             << QByteArray("HTTP/1.1 400");
}

void TServerHostileTest::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    TRawConnection connection(FServer.Port());
    QVERIFY(connection.Connected());
    connection.Send(request);
    const QByteArray answer = connection.ReadHeader(30000);
    QVERIFY2(answer.startsWith(statusLine), answer.left(200).constData());
    VerifyStillServing();
}

void TServerHostileTest::endlessChunkedBodyIsCutOff()
{
    TRawConnection connection(FServer.Port());
    QVERIFY(
        connection.Send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const QByteArray chunk = "1000\r\n" + QByteArray(0x1000, 'a') + "\r\n";
    QElapsedTimer timer;
    timer.start();
    qint64 sent = 0;
    while (timer.elapsed() < 8000 && connection.Send(chunk))
        sent += chunk.size();
    QVERIFY2(timer.elapsed() < 8000, qPrintable(u"still accepting after %1 bytes"_s.arg(sent)));
    VerifyStillServing();
}

void TServerHostileTest::slowClientIsCutOffWhileOthersAreServed()
{
    TRawConnection slow(FServer.Port());
    QVERIFY(slow.Send("GET /health HTTP/1.1\r\n"));
    QElapsedTimer timer;
    timer.start();
    bool open = true;
    while (open && timer.elapsed() < 20000) {
        QTest::qWait(300);
        open = slow.Send("X");
        if (timer.elapsed() < 3000)
            VerifyStillServing();
    }
    // The header section has ten seconds; the rest is the poll interval.
    QVERIFY2(!open || slow.ClosedWithin(1000), "slow client still connected after 20 s");
    QVERIFY(timer.elapsed() < 14000);
    VerifyStillServing();
}

// Two hundred clients trickle their headers; each costs the server a buffer and a timer but
// no thread, so /health keeps answering. A server that gave each of them a worker would answer
// only once their header deadline (ten seconds) had passed; the bound of two seconds tells the
// two apart with room for a busy machine. Measured for three seconds at most, well within the
// header deadline of the trickling clients.
void TServerHostileTest::slowHeadersStallNobody()
{
    std::vector<std::unique_ptr<TRawConnection>> slow;
    for (int index = 0; index < 200; ++index) {
        slow.push_back(std::make_unique<TRawConnection>(FServer.Port()));
        QVERIFY(slow.back()->Connected());
        QVERIFY(slow.back()->Send("GET /health HTTP/1.1\r\nX-Langsam: "));
    }
    const TRawHttpClient api(FServer);
    std::vector<qint64> microseconds;
    QElapsedTimer phase;
    phase.start();
    while (phase.elapsed() < 3000 && microseconds.size() < 100) {
        for (const auto &connection : slow)
            QVERIFY(connection->Send("x"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(api.Get(u"/health"_s, {}).Status, 200);
        microseconds.push_back(timer.nsecsElapsed() / 1000);
    }
    QVERIFY(microseconds.size() >= 20);
    std::sort(microseconds.begin(), microseconds.end());
    const qint64 p95 = microseconds[microseconds.size() * 95 / 100];
    QVERIFY2(p95 < 2000000, qPrintable(u"p95 %1 µs over %2 requests"_s.arg(p95).arg(microseconds.size())));
}

// A client that announces its body (curl does so from 1 KiB on) waits for "100 Continue";
// the server asks for the body only once the header has passed its checks.
void TServerHostileTest::announcedBodyIsAskedFor()
{
    TRawConnection connection(FServer.Port());
    const QByteArray body = R"({"email":"niemand@example.org","password":"falsch"})";
    QVERIFY(connection.Send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                            "Content-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n"));
    QCOMPARE(connection.ReadHeader(30000), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    QVERIFY(connection.Send(body));
    QVERIFY(connection.ReadHeader(30000).startsWith("HTTP/1.1 401"));
}

void TServerHostileTest::malformedUploads_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");

    const QByteArray type = "multipart/form-data; boundary=grenze";
    const QByteArray part =
        "Content-Disposition: form-data; name=\"file\"; filename=\"k.xml\"\r\n\r\n<book/>";
    QTest::newRow("not-multipart") << QByteArray("application/xml") << QByteArray("<book/>")
                                   << u"invalid_form"_s;
    QTest::newRow("without-boundary")
        << QByteArray("multipart/form-data") << "--grenze\r\n" + part + "\r\n--grenze--" << u"invalid_form"_s;
    QTest::newRow("preamble") << type << "Vorrede\r\n--grenze\r\n" + part + "\r\n--grenze--"
                              << u"invalid_form"_s;
    QTest::newRow("not-closed") << type << "--grenze\r\n" + part << u"invalid_form"_s;
    QTest::newRow("epilogue") << type << "--grenze\r\n" + part + "\r\n--grenze--\r\nNachwort"
                              << u"invalid_form"_s;
    QTest::newRow("field-twice") << type
                                 << "--grenze\r\n" + part + "\r\n--grenze\r\n" + part + "\r\n--grenze--"
                                 << u"invalid_form"_s;
    QTest::newRow("parameter-twice-in-other-case")
        << type
        << QByteArray("--grenze\r\nContent-Disposition: form-data; name=\"file\"; NAME=\"x\"; "
                      "filename=\"k.xml\"\r\n\r\n<book/>\r\n--grenze--")
        << u"invalid_form"_s;
    QTest::newRow("part-without-name")
        << type << QByteArray("--grenze\r\nContent-Type: application/xml\r\n\r\n<book/>\r\n--grenze--")
        << u"invalid_form"_s;
    QTest::newRow("other-field")
        << type
        << QByteArray(
               "--grenze\r\nContent-Disposition: form-data; name=\"datei\"\r\n\r\n<book/>\r\n--grenze--")
        << u"missing_file"_s;
}

// The catalog upload's form is read strictly; none of these reaches the importer.
void TServerHostileTest::malformedUploads()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    const THttpResult result =
        TRawHttpClient(FServer).SendWithHeaders(u"POST"_s, u"/api/v1/admin/catalog/import"_s,
                                                {{"Authorization", "Bearer " + FAdminToken.toStdString()},
                                                 {"Content-Type", contentType.toStdString()}},
                                                body);
    QCOMPARE(result.Status, 400);
    QCOMPARE(result.ErrorCode(), code);
}

void TServerHostileTest::logHoldsNoSecretsAndNoForgedLines()
{
    const TRawHttpClient api(FServer);
    const QString accessToken =
        api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QVERIFY(!accessToken.isEmpty());
    QCOMPARE(api.Get(u"/api/v1/auth/me"_s, accessToken).Status, 200);
    // The line is written after the answer went out.
    const auto readLog = [this] {
        QFile log(FServer.LogPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QTRY_VERIFY(readLog().contains("GET /api/v1/auth/me 200"));
    const QByteArray text = readLog();
    QVERIFY(!text.contains(accessToken.toLatin1()));
    QVERIFY(!text.contains(TIsmsdProcess::DefaultAdminPassword().toLatin1()));
    for (const QByteArray &line : text.split('\n'))
        QVERIFY2(!line.startsWith("X-Injected"), line.constData());
}

QTEST_GUILESS_MAIN(TServerHostileTest)
#include "tst_server_hostile.moc"
