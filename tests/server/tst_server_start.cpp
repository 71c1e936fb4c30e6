// Starting ismsd: flags and their environment fallbacks, the first administrator
// from the environment or from "ismsd create-admin", the path prefix and TLS.

#include "RawHttpClient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs ismsd to its end; the exit code, or -1 when it did not end within 60 s.
int RunToEnd(const QStringList &AArguments, const QByteArray &AInput, QByteArray *AOutput = nullptr)
{
    QProcess Process;
    Process.start(TIsmsdProcess::ProgramPath(), AArguments);
    Process.write(AInput);
    Process.closeWriteChannel();
    if (!Process.waitForFinished(60000)) {
        Process.kill();
        Process.waitForFinished();
        return -1;
    }
    if (AOutput)
        *AOutput = Process.readAllStandardOutput();
    return Process.exitCode();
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
    QTest::newRow("certificate-without-key") << QStringList{u"--tls-cert"_s, u"cert.pem"_s};
    QTest::newRow("create-admin-without-name") << QStringList{u"create-admin"_s, u"--email"_s, u"a@b.de"_s};
}

void TServerStartTest::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QByteArray Output;
    QCOMPARE(RunToEnd(arguments, {}, &Output), 2);
    QVERIFY(!Output.contains("listening on"));
}

void TServerStartTest::noBuiltInAccount()
{
    QTemporaryDir Folder;
    TIsmsdProcess Server;
    Server.SetEnvironment(u"ISMS_ADMIN_EMAIL"_s, {});
    Server.SetEnvironment(u"ISMS_ADMIN_PASSWORD"_s, {});
    QString Error;
    QVERIFY2(Server.StartInFolder(Folder.path(), {}, Error), qPrintable(Error));
    const TRawHttpClient Api(Server);
    for (const QString &Email : {u"admin"_s, u"admin@example.org"_s, u"root"_s})
        for (const QString &Password : {u"admin"_s, u""_s, TIsmsdProcess::DefaultAdminPassword()})
            QVERIFY(Api.Login(Email, Password).isEmpty());
}

void TServerStartTest::createAdminReadsPasswordFromStandardInput()
{
    QTemporaryDir Folder;
    const QString Database = QDir(Folder.path()).filePath(u"ismsd.db"_s);
    const QStringList Arguments{u"create-admin"_s,     u"--db"_s,   Database,   u"--email"_s,
                                u"chef@example.org"_s, u"--name"_s, u"Chefin"_s};
    QCOMPARE(RunToEnd(Arguments, "kurz\n"), 1);
    QCOMPARE(RunToEnd(Arguments, "Chef-Passwort-1\n"), 0);
    QCOMPARE(RunToEnd(Arguments, "Chef-Passwort-2\n"), 1);

    // With users present the administrator from the environment is not created.
    TIsmsdProcess Server;
    QString Error;
    QVERIFY2(Server.StartInFolder(Folder.path(), {}, Error), qPrintable(Error));
    const TRawHttpClient Api(Server);
    const QString Token = Api.Login(u"chef@example.org"_s, u"Chef-Passwort-1"_s);
    QVERIFY(!Token.isEmpty());
    QCOMPARE(Api.Get(u"/api/v1/auth/me"_s, Token).Object().value(u"isAdmin"_s).toBool(), true);
    QVERIFY(Api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()).isEmpty());
}

void TServerStartTest::prefixFromEnvironment()
{
    QTemporaryDir Folder;
    TIsmsdProcess Server;
    Server.SetEnvironment(u"ISMS_PREFIX"_s, u"isms/"_s);
    QString Error;
    QVERIFY2(Server.StartInFolder(Folder.path(), {}, Error), qPrintable(Error));
    QVERIFY2(Server.Url().endsWith(u"/isms"_s), qPrintable(Server.Url()));
    const TRawHttpClient Api(Server);
    QCOMPARE(Api.Get(u"/health"_s, {}).Status, 200);
    QCOMPARE(Api.Get(u"/api/v1/auth/login"_s, {}).Status, 405);
    httplib::Client Bare(Server.Host().toStdString(), Server.Port());
    const auto Outside = Bare.Get("/health");
    QVERIFY(Outside);
    QCOMPARE(Outside->status, 404);
}

void TServerStartTest::tlsServesHttps()
{
    QTemporaryDir Folder;
    const QString Cert = QDir(Folder.path()).filePath(u"cert.pem"_s);
    const QString Key = QDir(Folder.path()).filePath(u"key.pem"_s);
    QCOMPARE(QProcess::execute(u"openssl"_s,
                               {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                                Key, u"-out"_s, Cert, u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s}),
             0);
    TIsmsdProcess Server;
    QString Error;
    QVERIFY2(Server.StartInFolder(Folder.path(), {u"--tls-cert"_s, Cert, u"--tls-key"_s, Key}, Error),
             qPrintable(Error));
    QVERIFY(Server.Url().startsWith(u"https://"_s));

    httplib::SSLClient Client(Server.Host().toStdString(), Server.Port());
    Client.enable_server_certificate_verification(false);
    const auto Health = Client.Get("/health");
    QVERIFY(Health);
    QCOMPARE(Health->status, 200);
    const auto Login = Client.Post("/api/v1/auth/login",
                                   (u"{\"email\":\"%1\",\"password\":\"%2\"}"_s.arg(
                                        TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()))
                                       .toStdString(),
                                   "application/json");
    QVERIFY(Login);
    QCOMPARE(Login->status, 200);

    // Plain HTTP on the TLS port gets no answer, and the server carries on.
    httplib::Client Plain(Server.Host().toStdString(), Server.Port());
    Plain.set_read_timeout(5, 0);
    const auto Refused = Plain.Get("/health");
    QVERIFY(!Refused || Refused->status != 200);
    QCOMPARE(Client.Get("/health")->status, 200);
}

QTEST_GUILESS_MAIN(TServerStartTest)
#include "tst_server_start.moc"
