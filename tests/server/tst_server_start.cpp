// Starting ismsd: flags and their environment fallbacks, the first administrator
// from the environment or from "ismsd create-admin", the path prefix and TLS.

#include "RawHttpClient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs ismsd to its end; the exit code, or -1 when it did not end within 60 s.
int RunToEnd(const QStringList &AArguments, const QByteArray &AInput, QByteArray *AOutput = nullptr)
{
    QProcess process;
    process.start(TIsmsdProcess::ProgramPath(), AArguments);
    process.write(AInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (AOutput)
        *AOutput = process.readAllStandardOutput();
    return process.exitCode();
}

} // namespace

class TServerStartTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void refusedArguments_data();
    void refusedArguments();
    void noBuiltInAccount();
    void createAdminReadsPasswordFromStandardInput();
    void prefixFromEnvironment();
    void tlsServesHttps();
};

void TServerStartTest::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unknown-flag") << QStringList{u"--port"_s, u"80"_s};
    QTest::newRow("listen-without-port") << QStringList{u"--listen"_s, u"localhost"_s};
    QTest::newRow("port-out-of-range") << QStringList{u"--listen"_s, u"127.0.0.1:70000"_s};
    QTest::newRow("token-ttl-zero") << QStringList{u"--token-ttl"_s, u"0"_s};
    QTest::newRow("flag-without-value") << QStringList{u"--db"_s};
    QTest::newRow("database-url-without-name")
        << QStringList{u"--db"_s, u"postgresql://isms@127.0.0.1:5432"_s};
    QTest::newRow("certificate-without-key") << QStringList{u"--tls-cert"_s, u"cert.pem"_s};
    QTest::newRow("create-admin-without-name") << QStringList{u"create-admin"_s, u"--email"_s, u"a@b.de"_s};
}

void TServerStartTest::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QByteArray output;
    QCOMPARE(RunToEnd(arguments, {}, &output), 2);
    QVERIFY(!output.contains("listening on"));
}

void TServerStartTest::noBuiltInAccount()
{
    QTemporaryDir folder;
    TIsmsdProcess server;
    server.SetEnvironment(u"ISMS_ADMIN_EMAIL"_s, {});
    server.SetEnvironment(u"ISMS_ADMIN_PASSWORD"_s, {});
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    for (const QString &email : {u"admin"_s, u"admin@example.org"_s, u"root"_s})
        for (const QString &password : {u"admin"_s, u""_s, TIsmsdProcess::DefaultAdminPassword()})
            QVERIFY(api.Login(email, password).isEmpty());
}

void TServerStartTest::createAdminReadsPasswordFromStandardInput()
{
    QTemporaryDir folder;
    const QString database = QDir(folder.path()).filePath(u"ismsd.db"_s);
    const QStringList arguments{u"create-admin"_s,     u"--db"_s,   database,   u"--email"_s,
                                u"chef@example.org"_s, u"--name"_s, u"Chefin"_s};
    QCOMPARE(RunToEnd(arguments, "kurz\n"), 1);
    QCOMPARE(RunToEnd(arguments, "Chef-Passwort-1\n"), 0);
    QCOMPARE(RunToEnd(arguments, "Chef-Passwort-2\n"), 1);

    // With users present the administrator from the environment is not created.
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    const QString token = api.Login(u"chef@example.org"_s, u"Chef-Passwort-1"_s);
    QVERIFY(!token.isEmpty());
    QCOMPARE(api.Get(u"/api/v1/auth/me"_s, token).Object().value(u"isAdmin"_s).toBool(), true);
    QVERIFY(api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()).isEmpty());
}

void TServerStartTest::prefixFromEnvironment()
{
    QTemporaryDir folder;
    TIsmsdProcess server;
    server.SetEnvironment(u"ISMS_PREFIX"_s, u"isms/"_s);
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    QVERIFY2(server.Url().endsWith(u"/isms"_s), qPrintable(server.Url()));
    const TRawHttpClient api(server);
    QCOMPARE(api.Get(u"/health"_s, {}).Status, 200);
    QCOMPARE(api.Get(u"/api/v1/auth/login"_s, {}).Status, 405);
    httplib::Client bare(server.Host().toStdString(), server.Port());
    const auto outside = bare.Get("/health");
    QVERIFY(outside);
    QCOMPARE(outside->status, 404);
}

void TServerStartTest::tlsServesHttps()
{
    QTemporaryDir folder;
    const QString cert = QDir(folder.path()).filePath(u"cert.pem"_s);
    const QString key = QDir(folder.path()).filePath(u"key.pem"_s);
    QCOMPARE(QProcess::execute(u"openssl"_s,
                               {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                                key, u"-out"_s, cert, u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s}),
             0);
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {u"--tls-cert"_s, cert, u"--tls-key"_s, key}, error),
             qPrintable(error));
    QVERIFY(server.Url().startsWith(u"https://"_s));

    httplib::SSLClient client(server.Host().toStdString(), server.Port());
    client.enable_server_certificate_verification(false);
    const auto health = client.Get("/health");
    QVERIFY(health);
    QCOMPARE(health->status, 200);
    const auto login =
        client.Post("/api/v1/auth/login",
                    (u"{\"email\":\"%1\",\"password\":\"%2\"}"_s.arg(TIsmsdProcess::DefaultAdminEmail(),
                                                                     TIsmsdProcess::DefaultAdminPassword()))
                        .toStdString(),
                    "application/json");
    QVERIFY(login);
    QCOMPARE(login->status, 200);

    // Plain HTTP on the TLS port gets no answer, and the server carries on.
    httplib::Client plain(server.Host().toStdString(), server.Port());
    plain.set_read_timeout(5, 0);
    const auto refused = plain.Get("/health");
    QVERIFY(!refused || refused->status != 200);
    QCOMPARE(client.Get("/health")->status, 200);
}

QTEST_GUILESS_MAIN(TServerStartTest)
#include "tst_server_start.moc"
