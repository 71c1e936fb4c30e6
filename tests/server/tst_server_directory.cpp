// Sign-in through the organisation's directory, against a real slapd (TSlapdServer) and the
// real ismsd: passwords checked by the directory, roles from groups, sessions that end when
// the directory withdraws a person, an unreachable or silent directory, LDAP injection
// through the login and the look-up, TLS with a test CA, and the owners' look-up.

#include "ApiClient.h"
#include "DirectoryClient.h"
#include "HttpTeamService.h"
#include "PostgresCluster.h"
#include "RawHttpClient.h"
#include "SlapdServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString WrongCredentials = u"E-Mail-Adresse oder Passwort ist falsch."_s;
const QString Unreachable = u"Der Verzeichnisdienst ist nicht erreichbar."_s;
const QString NotPermitted = u"Ihr Konto im Verzeichnisdienst ist für diesen Server nicht freigegeben."_s;
const QString LocalAccount =
    u"Zu dieser E-Mail-Adresse gibt es ein lokales Konto, das die Anmeldung über den "
    "Verzeichnisdienst nicht übernimmt."_s;

// Everyone in the directory has a password of this form.
QString PasswordOf(const QString &AUid)
{
    return u"Passwort-von-"_s + AUid;
}

QString EmailOf(const QString &AUid)
{
    return AUid + u"@example.org"_s;
}

// The test's own certificate authorities and the directory's certificate for 127.0.0.1,
// made with openssl in AFolder: ca.pem signed server.pem; other-ca.pem signed nothing here.
bool MakeCertificates(const QString &AFolder, QString &AError)
{
    const QDir folder(AFolder);
    const auto run = [&](const QStringList &AArguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(AFolder);
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(u"openssl"_s, AArguments);
        if (openssl.waitForFinished(60000) && openssl.exitCode() == 0)
            return true;
        AError = u"openssl %1: %2"_s.arg(AArguments.join(u' '), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    };
    const QStringList ecKey{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                            u"-nodes"_s};
    QFile extensions(folder.filePath(u"server.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0) {
        AError = u"cannot write server.ext"_s;
        return false;
    }
    extensions.close();
    return run(QStringList{u"req"_s, u"-x509"_s} + ecKey +
               QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                           u"/CN=ISMS Test-CA"_s}) &&
           run(QStringList{u"req"_s, u"-x509"_s} + ecKey +
               QStringList{u"-keyout"_s, u"other-ca.key"_s, u"-out"_s, u"other-ca.pem"_s, u"-days"_s, u"2"_s,
                           u"-subj"_s, u"/CN=Andere Test-CA"_s}) &&
           run(QStringList{u"req"_s} + ecKey +
               QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                           u"/CN=127.0.0.1"_s}) &&
           run({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
                u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s,
                u"-extfile"_s, u"server.ext"_s});
}

// A port that takes connections (the system completes them) and never answers: a directory
// that hangs.
class TSilentPort
{
  public:
    TSilentPort()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(FSocket, 16) == 0 &&
            ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            FPort = ntohs(address.sin_port);
    }
    ~TSilentPort() { ::close(FSocket); }
    Q_DISABLE_COPY_MOVE(TSilentPort)

    int Port() const { return FPort; }

  private:
    int FSocket = -1;
    int FPort = 0;
};

} // namespace

class TServerDirectoryTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void filterValuesAreEscaped_data();
    void filterValuesAreEscaped();
    void signIn_data();
    void signIn();
    void groupsGiveRoles();
    void withdrawnPeopleLoseTheirSessions_data();
    void withdrawnPeopleLoseTheirSessions();
    void rolesFollowTheGroups();
    void unreachableDirectory();
    void silentDirectoryTimesOut();
    void groupsBySearchWithoutMemberOf();
    void certificates_data();
    void certificates();
    void localPasswordsCanBeSwitchedOff();
    void ownersLookUpPeople();
    void desktopClientAddsADirectoryPersonInOneStep();

  private:
    // A person in the directory, uid as e-mail local part, with PasswordOf as password.
    void AddPerson(const QString &AUid, const QString &AName, const QStringList &AGroups);
    // The sign-in from an address of its own, so that the address throttle stays out of the way.
    THttpResult SignIn(const TRawHttpClient &AApi, const QString &ALogin, const QString &APassword);
    QString Token(const QString &AUid);
    // An ismsd of its own in a subfolder, signing in through ADirectoryUrl.
    bool StartServer(TIsmsdProcess &AServer, const QStringList &AArguments, QString &AError);
    QStringList DirectoryArguments(const QString &AUrl) const;

    QTemporaryDir FFolder;
    TSlapdServer FDirectory;
    TIsmsdProcess FServer;
    std::unique_ptr<TRawHttpClient> FApi;
    int FClients = 0;
    int FServers = 0;
};

void TServerDirectoryTest::initTestCase()
{
    ISMS_REQUIRE_SLAPD();
    if (TIsmsdProcess::OnPostgres())
        ISMS_REQUIRE_POSTGRES();
    QVERIFY(FFolder.isValid());
    QString error;
    QVERIFY2(MakeCertificates(FFolder.path(), error), qPrintable(error));
    FDirectory.UseTls(FFolder.filePath(u"server.pem"_s), FFolder.filePath(u"server.key"_s));
    QVERIFY2(FDirectory.Start(error), qPrintable(error));

    AddPerson(u"anna"_s, u"Anna Ädmin"_s, {u"ismsd-users"_s, u"ismsd-admins"_s, u"ismsd-creators"_s});
    AddPerson(u"bernd"_s, u"Bernd Bearbeiter"_s, {u"ismsd-users"_s});
    AddPerson(u"carla"_s, u"Carla Außenstehend"_s, {});
    AddPerson(u"gustav"_s, u"Gustav Lokal"_s, {u"ismsd-users"_s});
    AddPerson(u"olga"_s, u"Olga Besitzerin"_s, {u"ismsd-users"_s, u"ismsd-creators"_s});

    // StartTLS with the test CA; re-checks every second, so that a test sees one soon.
    QVERIFY2(StartServer(FServer, {u"--ldap-recheck"_s, u"1"_s}, error), qPrintable(error));
    FApi = std::make_unique<TRawHttpClient>(FServer);
    // A local account with the address of a directory entry keeps its own password.
    const QString admin =
        FApi->Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QCOMPARE(FApi->SendJson(u"POST"_s, u"/api/v1/admin/users"_s, admin,
                            {{u"email"_s, EmailOf(u"gustav"_s)},
                             {u"displayName"_s, u"Gustav"_s},
                             {u"password"_s, u"Lokales-Passwort-1"_s},
                             {u"isAdmin"_s, false}})
                 .Status,
             201);
}

void TServerDirectoryTest::cleanupTestCase()
{
    FServer.Stop();
}

void TServerDirectoryTest::AddPerson(const QString &AUid, const QString &AName, const QStringList &AGroups)
{
    QString error;
    QVERIFY2(FDirectory.AddPerson(AUid, EmailOf(AUid), AName, PasswordOf(AUid), error), qPrintable(error));
    for (const QString &group : AGroups)
        QVERIFY2(FDirectory.SetGroupMember(group, TSlapdServer::PersonDn(AUid), true, error),
                 qPrintable(error));
}

THttpResult TServerDirectoryTest::SignIn(const TRawHttpClient &AApi, const QString &ALogin,
                                         const QString &APassword)
{
    const QByteArray body = QJsonDocument(QJsonObject{{u"email"_s, ALogin}, {u"password"_s, APassword}})
                                .toJson(QJsonDocument::Compact);
    const std::string client = "198.51.100." + std::to_string(++FClients % 250 + 1);
    return AApi.SendWithHeaders(u"POST"_s, u"/api/v1/auth/login"_s,
                                {{"Content-Type", "application/json"}, {"X-Forwarded-For", client}}, body);
}

QString TServerDirectoryTest::Token(const QString &AUid)
{
    return SignIn(*FApi, AUid, PasswordOf(AUid)).Object().value(u"accessToken"_s).toString();
}

QStringList TServerDirectoryTest::DirectoryArguments(const QString &AUrl) const
{
    return {u"--ldap-url"_s,           AUrl,
            u"--ldap-base-dn"_s,       TSlapdServer::BaseDn(),
            u"--ldap-bind-dn"_s,       TSlapdServer::SearchAccountDn(),
            u"--ldap-user-group"_s,    TSlapdServer::GroupDn(u"ismsd-users"_s),
            u"--ldap-admin-group"_s,   TSlapdServer::GroupDn(u"ismsd-admins"_s),
            u"--ldap-creator-group"_s, TSlapdServer::GroupDn(u"ismsd-creators"_s),
            u"--trusted-proxies"_s,    u"127.0.0.1"_s};
}

// Unless AArguments name a directory themselves: the test directory over StartTLS with the test CA.
bool TServerDirectoryTest::StartServer(TIsmsdProcess &AServer, const QStringList &AArguments, QString &AError)
{
    const QString folder = FFolder.filePath(u"server-%1"_s.arg(++FServers));
    QStringList arguments = AArguments;
    if (!arguments.contains(u"--ldap-url"_s))
        arguments << DirectoryArguments(FDirectory.Url()) << u"--ldap-starttls"_s << u"on"_s
                  << u"--ldap-ca-file"_s << FFolder.filePath(u"ca.pem"_s);
    AServer.SetEnvironment(u"ISMS_LDAP_BIND_PASSWORD"_s, TSlapdServer::SearchAccountPassword());
    return QDir().mkpath(folder) && AServer.StartInFolder(folder, arguments, AError);
}

// The library's escaping as the filters get it: the five characters RFC 4515 names, and
// the bytes of other characters beyond ASCII.
void TServerDirectoryTest::filterValuesAreEscaped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"anna@example.org"_s << u"anna@example.org"_s;
    QTest::newRow("star") << u"*"_s << u"\\2A"_s;
    QTest::newRow("parentheses") << u"a)(uid=*"_s << u"a\\29\\28uid=\\2A"_s;
    QTest::newRow("backslash") << u"\\61nna"_s << u"\\5C61nna"_s;
    QTest::newRow("nul") << u"anna\0x"_s << u"anna\\00x"_s;
    QTest::newRow("umlaut") << u"Jörg"_s << u"J\\C3\\B6rg"_s;
}

void TServerDirectoryTest::filterValuesAreEscaped()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(TDirectoryClient::EscapedFilterValue(value), escaped);
    QCOMPARE(TDirectoryClient::FilledFilter(u"(|(mail=%s)(uid=%s))"_s, value),
             u"(|(mail=%1)(uid=%1))"_s.arg(escaped));
}

// Each injection row would sign in as anna if its login reached the filter unescaped; a login
// with a NUL (which cut the filter short) names nobody and is refused before any store.
void TServerDirectoryTest::signIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("email");

    const QString anna = PasswordOf(u"anna"_s);
    QTest::newRow("by-email") << u"anna@example.org"_s << anna << 200 << u""_s << u"anna@example.org"_s;
    QTest::newRow("by-account-name") << u"bernd"_s << PasswordOf(u"bernd"_s) << 200 << u""_s
                                     << u"bernd@example.org"_s;
    QTest::newRow("email-in-another-case")
        << u" Anna@Example.ORG "_s << anna << 200 << u""_s << u"anna@example.org"_s;
    QTest::newRow("wrong-password") << u"anna"_s << u"falsch"_s << 401 << WrongCredentials << u""_s;
    QTest::newRow("unknown-person") << u"niemand"_s << anna << 401 << WrongCredentials << u""_s;
    // A directory takes a bind without password as anonymous and lets it through.
    QTest::newRow("empty-password") << u"anna"_s << u""_s << 401 << WrongCredentials << u""_s;
    QTest::newRow("outside-the-user-group")
        << u"carla"_s << PasswordOf(u"carla"_s) << 403 << NotPermitted << u""_s;
    QTest::newRow("address-of-a-local-account-by-account-name")
        << u"gustav"_s << PasswordOf(u"gustav"_s) << 409 << LocalAccount << u""_s;
    QTest::newRow("address-of-a-local-account-with-the-directory-password")
        << u"gustav@example.org"_s << PasswordOf(u"gustav"_s) << 401 << WrongCredentials << u""_s;
    QTest::newRow("injection-star") << u"ann*"_s << anna << 401 << WrongCredentials << u""_s;
    QTest::newRow("injection-parentheses") << u"anna)(uid=anna"_s << anna << 401 << WrongCredentials << u""_s;
    QTest::newRow("injection-backslash") << u"\\61nna"_s << anna << 401 << WrongCredentials << u""_s;
    QTest::newRow("injection-nul") << u"anna\0)"_s << anna << 401 << WrongCredentials << u""_s;
}

void TServerDirectoryTest::signIn()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, email);
    const THttpResult result = SignIn(*FApi, login, password);
    QCOMPARE(result.Status, status);
    QCOMPARE(result.ErrorCode(), error);
    if (status != 200)
        return;
    QCOMPARE(result.Object().value(u"accessToken"_s).toString().size(), 64);
    const QJsonObject me =
        FApi->Get(u"/api/v1/auth/me"_s, result.Object().value(u"accessToken"_s).toString()).Object();
    QCOMPARE(me.value(u"email"_s).toString(), email);
    QVERIFY(!me.value(u"displayName"_s).toString().isEmpty());
}

void TServerDirectoryTest::groupsGiveRoles()
{
    const QString anna = Token(u"anna"_s);
    const QString bernd = Token(u"bernd"_s);
    const QJsonObject annaMe = FApi->Get(u"/api/v1/auth/me"_s, anna).Object();
    QCOMPARE(annaMe.value(u"displayName"_s).toString(), u"Anna Ädmin"_s);
    QCOMPARE(annaMe.value(u"isAdmin"_s).toBool(), true);
    QCOMPARE(annaMe.value(u"mayCreateProjects"_s).toBool(), true);
    QCOMPARE(FApi->Get(u"/api/v1/admin/users"_s, anna).Status, 200);
    const QJsonObject berndMe = FApi->Get(u"/api/v1/auth/me"_s, bernd).Object();
    QCOMPARE(berndMe.value(u"isAdmin"_s).toBool(), false);
    QCOMPARE(berndMe.value(u"mayCreateProjects"_s).toBool(), false);
    QCOMPARE(FApi->Get(u"/api/v1/admin/users"_s, bernd).Status, 403);
    // Outside the creator group no project of one's own.
    QCOMPARE(FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, bernd, {{u"name"_s, u"Eigenes"_s}}).Status,
             403);
    // A directory user stays one user however often they sign in.
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, Token(u"anna"_s)).Object().value(u"id"_s),
             annaMe.value(u"id"_s));
}

void TServerDirectoryTest::withdrawnPeopleLoseTheirSessions_data()
{
    QTest::addColumn<QString>("change"); // LDIF; %1: the person's DN
    QTest::addColumn<int>("nextSignIn");
    QTest::newRow("removed-from-the-user-group")
        << u"dn: cn=ismsd-users,ou=groups,dc=example,dc=org\nchangetype: modify\ndelete: member\nmember: %1\n"_s
        << 403;
    QTest::newRow("locked-by-ppolicy")
        << u"dn: %1\nchangetype: modify\nreplace: pwdAccountLockedTime\npwdAccountLockedTime: 000001010000Z\n"_s
        << 401;
    QTest::newRow("disabled-as-active-directory-does")
        << u"dn: %1\nchangetype: modify\nreplace: userAccountControl\nuserAccountControl: 514\n"_s << 403;
    QTest::newRow("deleted") << u"dn: %1\nchangetype: delete\n"_s << 401;
}

void TServerDirectoryTest::withdrawnPeopleLoseTheirSessions()
{
    QFETCH(QString, change);
    QFETCH(int, nextSignIn);
    const QString uid = u"weg-"_s + QString::fromLatin1(QTest::currentDataTag());
    AddPerson(uid, u"Wird Entzogen"_s, {u"ismsd-users"_s});
    const QString token = Token(uid);
    QVERIFY(!token.isEmpty());
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, token).Status, 200);
    QString error;
    QVERIFY2(FDirectory.Modify(change.arg(TSlapdServer::PersonDn(uid)), error), qPrintable(error));
    // The server re-checks every second; a busy machine may take a good while longer.
    QTRY_COMPARE_WITH_TIMEOUT(FApi->Get(u"/api/v1/auth/me"_s, token).Status, 401, 60000);
    QCOMPARE(SignIn(*FApi, uid, PasswordOf(uid)).Status, nextSignIn);
}

// Leaving the administrators' group takes the flag, not the session.
void TServerDirectoryTest::rolesFollowTheGroups()
{
    AddPerson(u"ida"_s, u"Ida Zeitweise"_s, {u"ismsd-users"_s, u"ismsd-admins"_s});
    const QString token = Token(u"ida"_s);
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, token).Object().value(u"isAdmin"_s).toBool(), true);
    QString error;
    QVERIFY2(FDirectory.SetGroupMember(u"ismsd-admins"_s, TSlapdServer::PersonDn(u"ida"_s), false, error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(FApi->Get(u"/api/v1/auth/me"_s, token).Object().value(u"isAdmin"_s).toBool(),
                              false, 60000);
    QCOMPARE(FApi->Get(u"/api/v1/admin/users"_s, token).Status, 403);
}

// A directory that is down is no wrong password: the answer says so, the attempts do not
// count against the account, and local accounts still sign in.
void TServerDirectoryTest::unreachableDirectory()
{
    QString error;
    QVERIFY2(FDirectory.Pause(error), qPrintable(error));
    // One more than the throttle lets through before the account waits.
    for (int attempt = 0; attempt <= 5; ++attempt) {
        const THttpResult refused = FApi->SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                                   {{u"email"_s, u"bernd"_s}, {u"password"_s, u"egal"_s}});
        QCOMPARE(refused.Status, 503);
        QCOMPARE(refused.ErrorCode(), Unreachable);
    }
    QVERIFY(
        !FApi->Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()).isEmpty());
    QVERIFY2(FDirectory.Resume(error), qPrintable(error));
    const THttpResult back =
        FApi->SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                       {{u"email"_s, u"bernd"_s}, {u"password"_s, PasswordOf(u"bernd"_s)}});
    QVERIFY2(back.Status == 200, back.Body.constData());
}

// A directory that takes the connection and never answers costs the sign-in its time-out.
void TServerDirectoryTest::silentDirectoryTimesOut()
{
    const TSilentPort silent;
    QVERIFY(silent.Port() > 0);
    TIsmsdProcess server;
    QString error;
    QVERIFY2(StartServer(server,
                         DirectoryArguments(u"ldap://127.0.0.1:%1"_s.arg(silent.Port())) +
                             QStringList{u"--ldap-timeout"_s, u"1"_s},
                         error),
             qPrintable(error));
    const TRawHttpClient api(server);
    const THttpResult result = SignIn(api, u"bernd"_s, PasswordOf(u"bernd"_s));
    QCOMPARE(result.Status, 503);
    QCOMPARE(result.ErrorCode(), Unreachable);
}

// Without memberOf the server searches each group for the person's DN, which goes into the
// filter escaped: this one would break it (and give 503) or widen it.
void TServerDirectoryTest::groupsBySearchWithoutMemberOf()
{
    TSlapdServer directory;
    directory.UseMemberOf(false);
    QString error;
    QVERIFY2(directory.Start(error), qPrintable(error));
    const QString odd = u"stern*(klammer)\\x, y"_s;
    for (const QString &uid : {odd, u"otto"_s}) {
        QVERIFY2(
            directory.AddPerson(uid, EmailOf(uid == odd ? u"stern"_s : uid), uid, PasswordOf(uid), error),
            qPrintable(error));
        QVERIFY2(directory.SetGroupMember(u"ismsd-users"_s, TSlapdServer::PersonDn(uid), true, error),
                 qPrintable(error));
    }
    QVERIFY2(directory.SetGroupMember(u"ismsd-admins"_s, TSlapdServer::PersonDn(odd), true, error),
             qPrintable(error));
    TIsmsdProcess server;
    QVERIFY2(StartServer(server, DirectoryArguments(directory.Url()), error), qPrintable(error));
    const TRawHttpClient api(server);
    const THttpResult star = SignIn(api, u"stern@example.org"_s, PasswordOf(odd));
    QCOMPARE(star.Status, 200);
    QCOMPARE(star.Object().value(u"user"_s).toObject().value(u"isAdmin"_s).toBool(), true);
    const THttpResult otto = SignIn(api, u"otto"_s, PasswordOf(u"otto"_s));
    QCOMPARE(otto.Status, 200);
    QCOMPARE(otto.Object().value(u"user"_s).toObject().value(u"isAdmin"_s).toBool(), false);
}

// ldaps:// and StartTLS verify the directory's certificate; only the explicit switch skips
// that, with a warning in the log.
void TServerDirectoryTest::certificates_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("tls");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warning");

    const QString ca = FFolder.filePath(u"ca.pem"_s);
    const QString otherCa = FFolder.filePath(u"other-ca.pem"_s);
    QTest::newRow("ldaps-with-the-ca") << u"ldaps"_s << QStringList{u"--ldap-ca-file"_s, ca} << 200 << false;
    QTest::newRow("ldaps-with-the-system-authorities") << u"ldaps"_s << QStringList{} << 503 << false;
    QTest::newRow("ldaps-with-another-ca")
        << u"ldaps"_s << QStringList{u"--ldap-ca-file"_s, otherCa} << 503 << false;
    QTest::newRow("ldaps-unverified")
        << u"ldaps"_s << QStringList{u"--ldap-insecure-tls"_s, u"on"_s} << 200 << true;
    QTest::newRow("starttls-with-another-ca")
        << u"ldap"_s << QStringList{u"--ldap-starttls"_s, u"on"_s, u"--ldap-ca-file"_s, otherCa} << 503
        << false;
}

void TServerDirectoryTest::certificates()
{
    QFETCH(QString, scheme);
    QFETCH(QStringList, tls);
    QFETCH(int, status);
    QFETCH(bool, warning);
    TIsmsdProcess server;
    QString error;
    const QString url = scheme == u"ldaps"_s ? FDirectory.LdapsUrl() : FDirectory.Url();
    QVERIFY2(StartServer(server, DirectoryArguments(url) + tls, error), qPrintable(error));
    QCOMPARE(SignIn(TRawHttpClient(server), u"bernd"_s, PasswordOf(u"bernd"_s)).Status, status);
    QFile log(server.LogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().contains("Warnung: Das Zertifikat des Verzeichnisdienstes wird nicht geprüft"),
             warning);
}

void TServerDirectoryTest::localPasswordsCanBeSwitchedOff()
{
    TIsmsdProcess server;
    QString error;
    QVERIFY2(StartServer(server, {u"--local-sign-in"_s, u"off"_s}, error), qPrintable(error));
    const TRawHttpClient api(server);
    const THttpResult local =
        SignIn(api, TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QCOMPARE(local.Status, 401);
    QCOMPARE(local.ErrorCode(), WrongCredentials);
    QCOMPARE(SignIn(api, u"bernd"_s, PasswordOf(u"bernd"_s)).Status, 200);
    QCOMPARE(api.Get(u"/health"_s, {}).Object().value(u"directorySignIn"_s).toBool(), true);
}

// An owner finds people in the directory and adds one who never signed in; the look-up's
// text is a literal too.
void TServerDirectoryTest::ownersLookUpPeople()
{
    AddPerson(u"frieda"_s, u"Frieda Neu"_s, {u"ismsd-users"_s});
    const QString olga = Token(u"olga"_s);
    const QString bernd = Token(u"bernd"_s);
    const int project = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, olga,
                                       {{u"name"_s, u"Verzeichnis"_s}, {u"visibility"_s, u"private"_s}})
                            .Id();
    QVERIFY(project > 0);

    const THttpResult found = FApi->Get(u"/api/v1/directory/users?search=Fried"_s, olga);
    QCOMPARE(found.Status, 200);
    QCOMPARE(found.Array().size(), 1);
    QCOMPARE(found.Array().at(0)[u"email"_s].toString(), u"frieda@example.org"_s);
    QCOMPARE(found.Array().at(0)[u"displayName"_s].toString(), u"Frieda Neu"_s);
    QCOMPARE(found.Array().at(0)[u"userId"_s].toInt(), 0);
    // Unescaped, "n*a" would find everyone with an n before an a in the name.
    const THttpResult literal = FApi->Get(u"/api/v1/directory/users?search=n%2Aa"_s, olga);
    QCOMPARE(literal.Status, 200);
    QCOMPARE(literal.Array().size(), 0);
    QCOMPARE(FApi->Get(u"/api/v1/directory/users?search=F"_s, olga).Status, 400);
    QCOMPARE(FApi->Get(u"/api/v1/directory/users?search=Fried"_s, bernd).Status, 403);

    const QJsonObject frieda{{u"email"_s, u"Frieda@example.org"_s}};
    const THttpResult created = FApi->SendJson(u"POST"_s, u"/api/v1/directory/users"_s, olga, frieda);
    QCOMPARE(created.Status, 201);
    QCOMPARE(created.Object().value(u"displayName"_s).toString(), u"Frieda Neu"_s);
    const THttpResult again = FApi->SendJson(u"POST"_s, u"/api/v1/directory/users"_s, olga, frieda);
    QCOMPARE(again.Status, 200);
    QCOMPARE(again.Id(), created.Id());
    QCOMPARE(
        FApi->SendJson(u"POST"_s, u"/api/v1/directory/users"_s, olga, {{u"email"_s, u"nie@example.org"_s}})
            .Status,
        404);
    QCOMPARE(FApi->SendJson(u"POST"_s, u"/api/v1/projects/%1/members"_s.arg(project), olga,
                            {{u"email"_s, u"frieda@example.org"_s}, {u"role"_s, u"editor"_s}})
                 .Status,
             201);
    // Her first sign-in finds the record the owner created.
    const THttpResult signedIn = SignIn(*FApi, u"frieda"_s, PasswordOf(u"frieda"_s));
    QCOMPARE(signedIn.Object().value(u"user"_s).toObject().value(u"id"_s).toInt(), created.Id());
    QCOMPARE(FApi->Get(u"/api/v1/directory/users?search=Fried"_s, olga).Array().at(0)[u"userId"_s].toInt(),
             created.Id());
}

// The members dialog sends only the e-mail: the client takes the person over from the
// directory when the server knows no such user yet.
void TServerDirectoryTest::desktopClientAddsADirectoryPersonInOneStep()
{
    AddPerson(u"hanna"_s, u"Hanna Neu"_s, {u"ismsd-users"_s});
    TApiClient client(FServer.Url());
    client.SetAccessToken(Token(u"olga"_s));
    THttpTeamService team(&client);
    const int project = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, client.GetAccessToken(),
                                       {{u"name"_s, u"Einladung"_s}, {u"visibility"_s, u"private"_s}})
                            .Id();
    QVERIFY(project > 0);
    const TProjectMember member = team.AddMember(project, u" hanna@example.org "_s, u"editor"_s);
    QVERIFY2(member.UserId > 0, qPrintable(team.GetLastError()));
    QCOMPARE(member.DisplayName, u"Hanna Neu"_s);
    // Nobody of that address anywhere: the server's own refusal stands.
    QCOMPARE(team.AddMember(project, u"nie@example.org"_s, u"editor"_s).UserId, 0);
    QCOMPARE(team.GetLastError(), u"user_not_found"_s);
}

QTEST_GUILESS_MAIN(TServerDirectoryTest)
#include "tst_server_directory.moc"
