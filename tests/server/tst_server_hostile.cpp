// Hostile requests against the running ismsd: each must be refused or cut off, the
// server must stay responsive afterwards, and its log must not carry forged lines,
// tokens or passwords.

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

using namespace Qt::StringLiterals;

namespace {

// One raw TCP connection to the server; closed on destruction.
class TRawConnection
{
  public:
    explicit TRawConnection(int APort) : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(static_cast<uint16_t>(APort));
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = ::connect(FSocket, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0;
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
    // Everything until the server closes or AMilliseconds pass without data.
    QByteArray ReadAll(int AMilliseconds)
    {
        QByteArray Answer;
        char Buffer[4096];
        pollfd Descriptor{FSocket, POLLIN, 0};
        while (::poll(&Descriptor, 1, AMilliseconds) > 0) {
            const ssize_t Count = ::recv(FSocket, Buffer, sizeof Buffer, 0);
            if (Count <= 0)
                break;
            Answer.append(Buffer, Count);
        }
        return Answer;
    }
    // True when the server closed the connection within AMilliseconds.
    bool ClosedWithin(int AMilliseconds)
    {
        QElapsedTimer Timer;
        Timer.start();
        char Buffer[4096];
        while (Timer.elapsed() < AMilliseconds) {
            pollfd Descriptor{FSocket, POLLIN, 0};
            if (::poll(&Descriptor, 1, 100) > 0 && ::recv(FSocket, Buffer, sizeof Buffer, MSG_DONTWAIT) <= 0)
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
    QByteArray Headers;
    for (int Index = 0; Index < ACount; ++Index)
        Headers += "X-Header-" + QByteArray::number(Index) + ": v\r\n";
    return Headers;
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
    void logHoldsNoSecretsAndNoForgedLines();

  private:
    void VerifyStillServing();

    QTemporaryDir FFolder;
    TIsmsdProcess FServer;
};

void TServerHostileTest::initTestCase()
{
    QString Error;
    QVERIFY2(FServer.StartInFolder(FFolder.path(), {}, Error), qPrintable(Error));
}

void TServerHostileTest::VerifyStillServing()
{
    QElapsedTimer Timer;
    Timer.start();
    QCOMPARE(TRawHttpClient(FServer).Get(u"/health"_s, {}).Status, 200);
    QVERIFY(Timer.elapsed() < 2000);
}

void TServerHostileTest::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");

    const QByteArray Host = "Host: 127.0.0.1\r\n";
    QTest::newRow("header-line-of-100-kib")
        << "GET /health HTTP/1.1\r\n" + Host + "X-Big: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n"
        << QByteArray("HTTP/1.1 400");
    QTest::newRow("five-thousand-headers") << "GET /health HTTP/1.1\r\n" + Host + ManyHeaders(5000) + "\r\n"
                                           << QByteArray("HTTP/1.1 400");
    QTest::newRow("crlf-encoded-in-path") << "GET /health%0D%0AX-Injected:%201 HTTP/1.1\r\n" + Host + "\r\n"
                                          << QByteArray("HTTP/1.1 401");
    QTest::newRow("bare-cr-in-request-line") << "GET /hea\rlth HTTP/1.1\r\n" + Host + "\r\n"
                                             << QByteArray("HTTP/1.1 4");
    QTest::newRow("content-length-huge")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + Host + "Content-Length: 99999999999\r\n\r\n"
        << QByteArray("HTTP/1.1 413");
    QTest::newRow("content-length-twice")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + Host + "Content-Length: 2\r\nContent-Length: 5\r\n\r\n{}"
        << QByteArray("HTTP/1.1 400");
    QTest::newRow("body-without-length")
        << "POST /api/v1/auth/login HTTP/1.1\r\n" + Host + "\r\n{}" << QByteArray("HTTP/1.1 411");
    QTest::newRow("compressed-body") << "POST /api/v1/auth/login HTTP/1.1\r\n" + Host +
                                            "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd"
                                     << QByteArray("HTTP/1.1 411");
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15)
                             << QByteArray("HTTP/1.1 400");
}

void TServerHostileTest::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    TRawConnection Connection(FServer.Port());
    QVERIFY(Connection.Connected());
    Connection.Send(request);
    const QByteArray Answer = Connection.ReadAll(3000);
    QVERIFY2(Answer.startsWith(statusLine), Answer.left(200).constData());
    VerifyStillServing();
}

void TServerHostileTest::endlessChunkedBodyIsCutOff()
{
    TRawConnection Connection(FServer.Port());
    QVERIFY(
        Connection.Send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const QByteArray Chunk = "1000\r\n" + QByteArray(0x1000, 'a') + "\r\n";
    QElapsedTimer Timer;
    Timer.start();
    qint64 Sent = 0;
    while (Timer.elapsed() < 8000 && Connection.Send(Chunk))
        Sent += Chunk.size();
    QVERIFY2(Timer.elapsed() < 8000, qPrintable(u"still accepting after %1 bytes"_s.arg(Sent)));
    VerifyStillServing();
}

void TServerHostileTest::slowClientIsCutOffWhileOthersAreServed()
{
    TRawConnection Slow(FServer.Port());
    QVERIFY(Slow.Send("GET /health HTTP/1.1\r\n"));
    QElapsedTimer Timer;
    Timer.start();
    bool Open = true;
    while (Open && Timer.elapsed() < 20000) {
        QTest::qWait(300);
        Open = Slow.Send("X");
        if (Timer.elapsed() < 3000)
            VerifyStillServing();
    }
    // The header section has ten seconds; the rest is the poll interval.
    QVERIFY2(!Open || Slow.ClosedWithin(1000), "slow client still connected after 20 s");
    QVERIFY(Timer.elapsed() < 14000);
    VerifyStillServing();
}

void TServerHostileTest::logHoldsNoSecretsAndNoForgedLines()
{
    const TRawHttpClient Api(FServer);
    const QString AccessToken = Api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QVERIFY(!AccessToken.isEmpty());
    QCOMPARE(Api.Get(u"/api/v1/auth/me"_s, AccessToken).Status, 200);
    // The line is written after the answer went out.
    const auto ReadLog = [this] {
        QFile Log(FServer.LogPath());
        return Log.open(QIODevice::ReadOnly) ? Log.readAll() : QByteArray();
    };
    QTRY_VERIFY(ReadLog().contains("GET /api/v1/auth/me 200"));
    const QByteArray Text = ReadLog();
    QVERIFY(!Text.contains(AccessToken.toLatin1()));
    QVERIFY(!Text.contains(TIsmsdProcess::DefaultAdminPassword().toLatin1()));
    for (const QByteArray &Line : Text.split('\n'))
        QVERIFY2(!Line.startsWith("X-Injected"), Line.constData());
}

QTEST_GUILESS_MAIN(TServerHostileTest)
#include "tst_server_hostile.moc"
