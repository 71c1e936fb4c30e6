// Starting ismsd: flags and their environment fallbacks, the first administrator
// from the environment or from "ismsd create-admin", the path prefix and TLS, and the
// online backup of a store that keeps serving.

#include "RawHttpClient.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs ismsd to its end; the exit code, or -1 when it did not end within 60 s.
int RunToEnd(const QStringList &AArguments, const QByteArray &AInput, QByteArray *AOutput = nullptr,
             QByteArray *AErrors = nullptr)
{
    QProcess process;
    process.start(TIsmsdProcess::ProgramPath(), AArguments);
    // Closing the write channel lets a program reading standard input see its end after AInput.
    process.write(AInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // Unlike RunIsmsd, standard output and errors stay separate and are read only when asked for.
    if (AOutput)
        *AOutput = process.readAllStandardOutput();
    if (AErrors)
        *AErrors = process.readAllStandardError();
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
    void backupWhileServing();
    void backupFailuresAreGerman_data();
    void backupFailuresAreGerman();
    void forwardedClientIsAnAddressOrTheProxy();
};

void TServerStartTest::refusedArguments_data()
{
    // Each row is an argument list the server must refuse before it starts listening.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unknown-flag") << QStringList{u"--port"_s, u"80"_s};
    QTest::newRow("listen-without-port") << QStringList{u"--listen"_s, u"localhost"_s};
    // 70000 exceeds the largest TCP port, 65535.
    QTest::newRow("port-out-of-range") << QStringList{u"--listen"_s, u"127.0.0.1:70000"_s};
    QTest::newRow("token-ttl-zero") << QStringList{u"--token-ttl"_s, u"0"_s};
    QTest::newRow("flag-without-value") << QStringList{u"--db"_s};
    QTest::newRow("database-url-without-name")
        << QStringList{u"--db"_s, u"postgresql://isms@127.0.0.1:5432"_s};
    QTest::newRow("certificate-without-key") << QStringList{u"--tls-cert"_s, u"cert.pem"_s};
    QTest::newRow("create-admin-without-name") << QStringList{u"create-admin"_s, u"--email"_s, u"a@b.de"_s};
    QTest::newRow("migrate-without-target") << QStringList{u"migrate"_s, u"--from"_s, u"team.db"_s};
    // A file as target would be a silent copy, also from a mistyped URL.
    QTest::newRow("migrate-to-sqlite-file")
        << QStringList{u"migrate"_s, u"--from"_s, u"team.db"_s, u"--to"_s, u"postgres.example/isms"_s};
    QTest::newRow("backup-without-file") << QStringList{u"backup"_s, u"--db"_s, u"team.db"_s};
    QTest::newRow("backup-of-postgresql")
        << QStringList{u"backup"_s, u"kopie.db"_s, u"--db"_s, u"postgresql://isms@127.0.0.1/team"_s};
    // Every user of the machine could read a password on the command line.
    QTest::newRow("directory-password-on-the-command-line")
        << QStringList{u"--ldap-url"_s,     u"ldap://127.0.0.1"_s, u"--ldap-base-dn"_s,       u"dc=example"_s,
                       u"--ldap-bind-dn"_s, u"cn=ismsd"_s,         u"--ldap-bind-password"_s, u"geheim"_s};
    // Without a password the bind account would silently search anonymously.
    QTest::newRow("directory-account-without-password")
        << QStringList{u"--ldap-url"_s, u"ldap://127.0.0.1"_s, u"--ldap-base-dn"_s,
                       u"dc=example"_s, u"--ldap-bind-dn"_s,   u"cn=ismsd"_s};
    QTest::newRow("directory-without-base") << QStringList{u"--ldap-url"_s, u"ldap://127.0.0.1"_s};
    QTest::newRow("directory-of-another-scheme")
        << QStringList{u"--ldap-url"_s, u"http://127.0.0.1"_s, u"--ldap-base-dn"_s, u"dc=example"_s};
    QTest::newRow("directory-setting-without-directory")
        << QStringList{u"--ldap-admin-group"_s, u"cn=admins,dc=example"_s};
    QTest::newRow("no-local-passwords-without-directory") << QStringList{u"--local-sign-in"_s, u"off"_s};
    QTest::newRow("starttls-on-ldaps")
        << QStringList{u"--ldap-url"_s, u"ldaps://127.0.0.1"_s, u"--ldap-base-dn"_s,
                       u"dc=example"_s, u"--ldap-starttls"_s,   u"on"_s};
    QTest::newRow("user-filter-without-placeholder")
        << QStringList{u"--ldap-url"_s, u"ldap://127.0.0.1"_s,   u"--ldap-base-dn"_s,
                       u"dc=example"_s, u"--ldap-user-filter"_s, u"(uid=anna)"_s};
    // A directory check may keep the sign-in throttle's key closed for at most 10 s.
    QTest::newRow("directory-timeout-beyond-the-throttle")
        << QStringList{u"--ldap-url"_s, u"ldap://127.0.0.1"_s, u"--ldap-base-dn"_s,
                       u"dc=example"_s, u"--ldap-timeout"_s,   u"11"_s};
    QTest::newRow("switch-neither-on-nor-off")
        << QStringList{u"--ldap-url"_s, u"ldap://127.0.0.1"_s,    u"--ldap-base-dn"_s,
                       u"dc=example"_s, u"--ldap-insecure-tls"_s, u"vielleicht"_s};
}

void TServerStartTest::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QByteArray output;
    // Refused arguments exit with 2, which tells them apart from the exit code 1 of failing
    // commands.
    QCOMPARE(RunToEnd(arguments, {}, &output), 2);
    QVERIFY(!output.contains("listening on"));
}

void TServerStartTest::noBuiltInAccount()
{
    QTemporaryDir folder;
    TIsmsdProcess server;
    // Both variables are set to empty values, so no first administrator can come from the
    // environment.
    server.SetEnvironment(u"ISMS_ADMIN_EMAIL"_s, {});
    server.SetEnvironment(u"ISMS_ADMIN_PASSWORD"_s, {});
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    // Nine guessed combinations, the empty password and the default admin password included; every
    // sign-in must fail.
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
    // The same arguments run three times: "kurz" is refused with 1, the next password creates the
    // account, and a third run for that address exits 1 again.
    QCOMPARE(RunToEnd(arguments, "kurz\n"), 1);
    QCOMPARE(RunToEnd(arguments, "Chef-Passwort-1\n"), 0);
    QCOMPARE(RunToEnd(arguments, "Chef-Passwort-2\n"), 1);

    // With users present the administrator from the environment is not created.
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    // Only the password from the successful run signs in, and the account is an administrator.
    const QString token = api.Login(u"chef@example.org"_s, u"Chef-Passwort-1"_s);
    QVERIFY(!token.isEmpty());
    QCOMPARE(api.Get(u"/api/v1/auth/me"_s, token).Object().value(u"isAdmin"_s).toBool(), true);
    // A store that already has users gets no administrator from the environment.
    QVERIFY(api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()).isEmpty());
}

void TServerStartTest::prefixFromEnvironment()
{
    QTemporaryDir folder;
    TIsmsdProcess server;
    // The trailing slash in "isms/" is dropped; the URL must end in "/isms".
    server.SetEnvironment(u"ISMS_PREFIX"_s, u"isms/"_s);
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    QVERIFY2(server.Url().endsWith(u"/isms"_s), qPrintable(server.Url()));
    const TRawHttpClient api(server);
    QCOMPARE(api.Get(u"/health"_s, {}).Status, 200);
    // A 405 on the login route shows that API routes are reached under the prefix.
    QCOMPARE(api.Get(u"/api/v1/auth/login"_s, {}).Status, 405);
    const TRawHttpClient bare(server.Host(), server.Port(), {}, false);
    // The same host and port without the prefix find nothing.
    QCOMPARE(bare.Get(u"/health"_s, {}).Status, 404);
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

    const TRawHttpClient client(server);
    QCOMPARE(client.Get(u"/health"_s, {}).Status, 200);
    QVERIFY(
        !client.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()).isEmpty());

    // Plain HTTP on the TLS port gets no answer, and the server carries on.
    QCOMPARE(TRawHttpClient(server.Host(), server.Port(), {}, false).Get(u"/health"_s, {}).Status, 0);
    QCOMPARE(client.Get(u"/health"_s, {}).Status, 200);
}

// A writer renames a project as fast as it can while the backup runs: the server keeps
// answering, the copy is a sound store holding one of the names written around the
// backup, a server starts on it, and a second backup does not overwrite the first.
void TServerStartTest::backupWhileServing()
{
    QTemporaryDir folder;
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    const QString token =
        api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    const int project =
        api.SendJson(u"POST"_s, u"/api/v1/projects"_s, token, {{u"name"_s, u"Name 0"_s}}).Id();
    // written holds the index of the last name answered with 200; failed counts every other
    // status.
    std::atomic<int> written{0};
    std::atomic<int> failed{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int index = 1; !stop; ++index) {
            const int status = api.SendJson(u"PATCH"_s, u"/api/v1/projects/%1"_s.arg(project), token,
                                            {{u"name"_s, u"Name %1"_s.arg(index)}})
                                   .Status;
            // The conditional is used only for its side effect on one of the two counters.
            status == 200 ? written = index : ++failed;
        }
    });
    // Waiting for more than 20 writes ensures the backup starts while renames are under way.
    QTRY_VERIFY(written > 20);
    // The copy cannot hold a name older than this index.
    const int before = written;
    const QString copy = folder.filePath(u"kopie.db"_s);
    QByteArray output;
    QCOMPARE(RunToEnd({u"backup"_s, copy, u"--db"_s, server.Database()}, {}, &output), 0);
    // The +1 admits a rename that was in flight when the backup finished; with written at 57,
    // names up to "Name 58" are accepted.
    const int after = written + 1;
    // A further 20 writes after the backup show the server kept answering.
    QTRY_VERIFY(written > after + 20);
    stop = true;
    writer.join();
    QCOMPARE(failed.load(), 0);
    // The copy file now exists, so a second backup to it must exit 1.
    QCOMPARE(RunToEnd({u"backup"_s, copy, u"--db"_s, server.Database()}, {}), 1);

    {
        // A named connection in its own block, so it is closed before removeDatabase drops it.
        QSqlDatabase store = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"copy"_s);
        store.setDatabaseName(copy);
        QVERIFY(store.open());
        QSqlQuery check(store);
        QVERIFY(check.exec(u"PRAGMA integrity_check"_s) && check.next());
        QCOMPARE(check.value(0).toString(), u"ok"_s);
    }
    QSqlDatabase::removeDatabase(u"copy"_s);
    TIsmsdProcess restored;
    QVERIFY2(restored.StartOnDatabase(copy, folder.filePath(u"kopie.log"_s), {}, error), qPrintable(error));
    const QString name =
        TRawHttpClient(restored).Get(u"/api/v1/projects"_s, token).Array().at(0)[u"name"_s].toString();
    // "Name " is five characters, so "Name 42" yields 42.
    const int index = name.mid(5).toInt();
    QVERIFY2(index >= before && index <= after,
             qPrintable(u"%1 not within %2..%3"_s.arg(name).arg(before).arg(after)));
}

void TServerStartTest::backupFailuresAreGerman_data()
{
    // message may contain %1, which the test replaces with the temporary folder path.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("source-is-no-database")
        << u"text.db"_s << u"kopie.db"_s << u"Sicherung fehlgeschlagen: Die Datei ist keine Datenbank."_s;
    // The expected error names "kopie.db.teil", the file the backup writes to before it reaches
    // its final name.
    QTest::newRow("target-folder-missing")
        << u"store.db"_s << u"fehlt/kopie.db"_s
        << u"Sicherung fehlgeschlagen: %1/fehlt/kopie.db.teil: Die Datenbankdatei kann nicht geöffnet werden."_s;
}

void TServerStartTest::backupFailuresAreGerman()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);

    QTemporaryDir folder;
    // 4096 bytes of 'x' make a file that SQLite rejects as not a database.
    QFile text(folder.filePath(u"text.db"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    {
        // store.db is a real SQLite store with one table, a valid source for the missing target
        // folder case.
        QSqlDatabase store = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"store"_s);
        store.setDatabaseName(folder.filePath(u"store.db"_s));
        QVERIFY(store.open());
        QVERIFY(QSqlQuery(store).exec(u"CREATE TABLE t (x INTEGER)"_s));
    }
    QSqlDatabase::removeDatabase(u"store"_s);

    QByteArray errors;
    QCOMPARE(RunToEnd({u"backup"_s, folder.filePath(target), u"--db"_s, folder.filePath(source)}, {}, nullptr,
                      &errors),
             1);
    // The whole standard error output must be exactly the German message plus one newline.
    QCOMPARE(QString::fromUtf8(errors), message.arg(folder.path()) + u'\n');
    // After a failure, no file may be left at the target name.
    QVERIFY(!QFile::exists(folder.filePath(target)));
}

// A trusted proxy's X-Forwarded-For becomes a throttle key in the store: an address in its
// canonical form, or the proxy's own address when the last entry is none.
void TServerStartTest::forwardedClientIsAnAddressOrTheProxy()
{
    // Pairs of header value and expected key suffix. The last listed address wins, IPv6 is
    // compressed to lower case, and IPv4-mapped addresses become plain IPv4. Text, a port suffix,
    // SQL-like input and an overlong list all fall back to the proxy's 127.0.0.1.
    const std::vector<std::pair<std::string, QString>> forwarded = {
        {"198.51.100.9", u"198.51.100.9"_s},    {"203.0.113.5, 198.51.100.10", u"198.51.100.10"_s},
        {"2001:DB8:0:0::1", u"2001:db8::1"_s},  {"::ffff:198.51.100.11", u"198.51.100.11"_s},
        {"nicht-eine-adresse", u"127.0.0.1"_s}, {"198.51.100.12:4711", u"127.0.0.1"_s},
        {"' OR 1=1 --", u"127.0.0.1"_s},        {"198.51.100.13, " + std::string(4000, '1'), u"127.0.0.1"_s},
    };
    QTemporaryDir folder;
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {u"--trusted-proxies"_s, u"127.0.0.1"_s}, error),
             qPrintable(error));
    const TRawHttpClient api(server);
    QSet<QString> expected;
    for (size_t index = 0; index < forwarded.size(); ++index) {
        // A new address per request with a wrong password, so every attempt ends in 401 and leaves
        // a failure record.
        const QByteArray body = QJsonDocument(QJsonObject{{u"email"_s, u"gast%1@example.org"_s.arg(index)},
                                                          {u"password"_s, u"falsch"_s}})
                                    .toJson(QJsonDocument::Compact);
        QCOMPARE(api.SendWithHeaders(
                        u"POST"_s, u"/api/v1/auth/login"_s,
                        {{"Content-Type", "application/json"}, {"X-Forwarded-For", forwarded[index].first}},
                        body)
                     .Status,
                 401);
        expected.insert(u"address:"_s + forwarded[index].second);
    }

    QSet<QString> stored;
    {
        QSqlDatabase store = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"throttle"_s);
        store.setDatabaseName(server.Database());
        QVERIFY(store.open());
        QSqlQuery keys(store);
        QVERIFY(keys.exec(u"SELECT throttle_key FROM login_failures WHERE throttle_key LIKE 'address:%'"_s));
        while (keys.next())
            stored.insert(keys.value(0).toString());
    }
    QSqlDatabase::removeDatabase(u"throttle"_s);
    QCOMPARE(stored, expected);
}

QTEST_GUILESS_MAIN(TServerStartTest)
#include "tst_server_start.moc"
