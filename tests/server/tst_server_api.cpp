// The REST interface of ismsd, spoken over HTTP against the real server with the
// real Kompendium: roles, review workflow, versions, locks, access across projects,
// malformed input, token expiry, the catalog upload and concurrent writers. Registered
// once more with directory sign-in (ISMS_TEST_DIRECTORY=ldap): the administrator stays a
// local account, everyone else comes from the directory.

#include "OneBausteinKompendium.h"
#include "PostgresCluster.h"
#include "RawHttpClient.h"
#include "SlapdServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// These are the four routes that exist both below a project and below each target object. Each
// name is appended to a project path, so "assessments" for project 7 gives
// /api/v1/projects/7/assessments. foreignObjectPaths_data and projectRouteAccess_data add one row
// per name.
const QStringList ProjectRoutes = {u"applicability"_s, u"assessments"_s, u"measure-counts"_s,
                                   u"deviations"_s};

// An assessment answer keyed by target object and requirement, for comparing lists whose
// order the server does not fix.
QMap<QString, QJsonObject> AssessmentsByKey(const QJsonArray &AArray)
{
    // Keys read "target/requirement", so target 12 with requirement 345 gives "12/345". QMap sorts
    // by key, so two lists with the same entries in any order compare equal. A second entry with
    // the same key replaces the first.
    QMap<QString, QJsonObject> byKey;
    for (const QJsonValue &assessment : AArray)
        byKey.insert(u"%1/%2"_s.arg(assessment[u"targetObjectId"_s].toInt())
                         .arg(assessment[u"requirementId"_s].toInt()),
                     assessment.toObject());
    return byKey;
}

// Every non-admin account, local or from the directory, is created with this password, and the
// tests sign in with it again later.
const QString UserPassword = u"Passwort-123"_s;
// The order matters: roleMatrix_data picks each role's expected status by its index here, which
// must match the Owner, Editor, Reviewer, Viewer order of its table.
const QStringList MemberRoles = {u"owner"_s, u"editor"_s, u"reviewer"_s, u"viewer"_s};

QString ProjectPath(int AProjectId)
{
    // For example, 7 gives /api/v1/projects/7; the other path helpers extend this path.
    return u"/api/v1/projects/%1"_s.arg(AProjectId);
}

QString TargetPath(int AProjectId, int ATargetId)
{
    return u"/api/v1/projects/%1/target-objects/%2"_s.arg(AProjectId).arg(ATargetId);
}

QString AssessmentPath(int AProjectId, int ATargetId, int ARequirementId)
{
    // For project 3, target 5 and requirement 17 this gives
    // /api/v1/projects/3/target-objects/5/requirements/17/assessment.
    return TargetPath(AProjectId, ATargetId) + u"/requirements/%1/assessment"_s.arg(ARequirementId);
}

QString BausteinPath(int AProjectId, int ATargetId, int ABausteinId)
{
    // Callers append Baustein-level routes such as /applicability, /review, /reviewer and
    // /deviation to this path.
    return TargetPath(AProjectId, ATargetId) + u"/bausteine/%1"_s.arg(ABausteinId);
}

QJsonObject TargetBody(int AParentId, const QString &AType, const QString &AName)
{
    // The same full body is used to create target objects and, in the lock and tree tests, to
    // PATCH them. Parent 0 is what the tests send for the information domain at the top of a
    // project. Every protection field is fixed to normal, so calls differ only in parent, type and
    // name.
    return {{u"parentId"_s, AParentId},
            {u"type"_s, AType},
            {u"protectionNeed"_s, u"Normal (Basis + Standard)"_s},
            {u"confidentiality"_s, u"normal"_s},
            {u"integrity"_s, u"normal"_s},
            {u"availability"_s, u"normal"_s},
            {u"inheritProtectionNeed"_s, false},
            {u"protectionNeedNote"_s, u""_s},
            {u"name"_s, AName},
            {u"description"_s, u""_s}};
}

QJsonObject AssessmentBody(const QString &AStatus, int AVersion)
{
    // AVersion must be the version the writer last read. assessmentVersions shows that any other
    // value, lower or higher, is answered with 409.
    return {{u"status"_s, AStatus},
            {u"note"_s, u"Notiz"_s},
            {u"responsible"_s, u"ISB"_s},
            {u"version"_s, AVersion}};
}

// A project with one member per role, its information domain, a process below it
// and one Baustein assigned to the process.
struct TTeamProject
{
    // Stays 0 until the project is created; reviewTransitions tests FReviewProject.Id against 0 to
    // create its project only once.
    int Id = 0;
    // The Informationsverbund at the root, created with parent 0 and given the project's name.
    int ScopeId = 0;
    // The Geschäftsprozess "Einkauf" below the scope. CreateTeamProject assigns FBausteinId to it
    // as "Benötigt", and most per-requirement tests work on this target.
    int ProcessId = 0;
};

} // namespace

// All slots share one server and its database, started in initTestCase. QtTest runs the slots in
// declaration order and each _data function just before its test, so later tests see what earlier
// ones stored. Several checks rely on that order; for example, assessmentVersions expects
// requirement index 2 of FMatrix to be still unsaved.
class TServerApiTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void authentication_data();
    void authentication();
    void wrongEmailAndWrongPasswordLookAlike();
    void bearerSchemeIgnoresCase_data();
    void bearerSchemeIgnoresCase();
    void signInThrottle();
    void signInThrottleHoldsForGuessesSentTogether();
    void signOutRevokesThatTokenOnly();
    void userAdministration_data();
    void userAdministration();
    void roleMatrix_data();
    void roleMatrix();
    void routesRefuseBelowTheirRole_data();
    void routesRefuseBelowTheirRole();
    void lastOwnerStays();
    void memberRoleInAnyLetterCase();
    void reviewTransitions_data();
    void reviewTransitions();
    void reviewLocksFollowTheSlip();
    void reviewNotifiesTheRightPeople();
    void assessmentVersions();
    void measureVersions();
    void modelLock_data();
    void modelLock();
    void treeRules_data();
    void treeRules();
    void foreignObjectPaths_data();
    void foreignObjectPaths();
    void malformedBodies_data();
    void malformedBodies();
    void expiredToken();
    void catalogUploadKeepsProjectData();
    void versionRequirementsAsPerBaustein();
    void concurrentWritersOneWins();
    void projectRouteAccess_data();
    void projectRouteAccess();
    void projectRoutesJoinTargetRoutes_data();
    void projectRoutesJoinTargetRoutes();

  private:
    // An unknown role, including the empty string the tables use for signed-out rows, yields an
    // empty string.
    QString Token(const QString &ARole) const { return FTokens.value(ARole); }
    int CreateUser(const QString &AEmail, const QString &AName);
    int CreateDirectoryUser(const QString &AEmail, const QString &AName);
    TTeamProject CreateTeamProject(const QString &AName, const QString &AVisibility, bool AWorkflow);
    int CreateTarget(const QString &AToken, int AProjectId, int AParentId, const QString &AType,
                     const QString &AName);
    void Assign(int AProjectId, int ATargetId, int ABausteinId, const QString &AStatus);
    int CurrentVersion(int AProjectId, int ATargetId, int ARequirementId);
    THttpResult Review(const QString &ARole, const TTeamProject &AProject, int ATargetId,
                       const QString &AAction, const QString &ANote = {}, const QJsonArray &AIds = {});

    // Holds the server's database and log for the whole run; QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir FFolder;
    TIsmsdProcess FServer;
    std::unique_ptr<TRawHttpClient> FApi;
    // Keyed by "admin" and by each role in MemberRoles plus "outsider"; filled once in
    // initTestCase.
    QHash<QString, QString> FTokens;
    // User ids by role, as CreateUser returned them, and 0 where creation failed.
    QHash<QString, int> FUserIds;
    // The catalog id of ISMS.1, the Baustein every team project assigns to its process.
    int FBausteinId = 0;
    // The catalog id of ORP.1, used wherever a second Baustein is needed.
    int FOtherBausteinId = 0;
    // The requirements of ISMS.1 in the order the server lists them; the tests use indices 0 to 2.
    QVector<int> FRequirementIds;
    // The first requirement of ORP.1, i.e. one that does not belong to FBausteinId.
    int FForeignRequirementId = 0;
    // A private project without workflow, shared by many tests.
    TTeamProject FMatrix;
    // A public project without workflow, which outsiders may read but not write.
    TTeamProject FPublic;
    // Created by the first reviewTransitions row that runs, then reused by the rest.
    TTeamProject FReviewProject;
};

void TServerApiTest::initTestCase()
{
    if (TIsmsdProcess::OnPostgres())
        ISMS_REQUIRE_POSTGRES();
    QVERIFY(FFolder.isValid());
    QString error;
    // The full 2023 Kompendium from the fixtures, passed at start so the catalog exists before any
    // project refers to it.
    const QString kompendium = QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s;
    // The sign-in throttle counts per client address; the tests play several clients through
    // the forwarded address, as a reverse proxy on this machine would.
    QVERIFY2(FServer.StartInFolder(FFolder.path(),
                                   {u"--catalog-xml"_s, kompendium, u"--prefix"_s, u"/isms"_s,
                                    u"--trusted-proxies"_s, u"127.0.0.1"_s},
                                   error),
             qPrintable(error));
    // --prefix /isms puts every route below /isms, and the server's URL must show it.
    QVERIFY(FServer.Url().endsWith(u"/isms"_s));
    FApi = std::make_unique<TRawHttpClient>(FServer);
    // The default administrator exists from the start; its token drives user creation.
    FTokens.insert(u"admin"_s,
                   FApi->Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()));
    QVERIFY(!Token(u"admin"_s).isEmpty());
    for (const QString &role : MemberRoles + QStringList{u"outsider"_s}) {
        FUserIds.insert(role, CreateUser(role + u"@example.org"_s, role));
        FTokens.insert(role, FApi->Login(role + u"@example.org"_s, UserPassword));
        QVERIFY(!Token(role).isEmpty());
    }

    // The viewer is not yet a member of any project here, which shows that any signed-in user may
    // read the catalog.
    const QJsonArray bausteine = FApi->Get(u"/api/v1/catalog/2023/bausteine"_s, Token(u"viewer"_s)).Array();
    // More than 100 Bausteine confirm that the whole Kompendium was imported.
    QVERIFY(bausteine.size() > 100);
    for (const QJsonValue &baustein : bausteine) {
        const QString id = baustein[u"externalId"_s].toString();
        if (id == u"ISMS.1"_s)
            FBausteinId = baustein[u"id"_s].toInt();
        if (id == u"ORP.1"_s)
            FOtherBausteinId = baustein[u"id"_s].toInt();
    }
    // Both Bausteine must be found; otherwise every later path would name id 0.
    QVERIFY(FBausteinId > 0 && FOtherBausteinId > 0);
    for (const QJsonValue &requirement :
         FApi->Get(u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(FBausteinId), Token(u"viewer"_s))
             .Array())
        FRequirementIds.append(requirement[u"id"_s].toInt());
    // The tests index up to 2, so at least three requirements are needed.
    QVERIFY(FRequirementIds.size() >= 3);
    // Only the first requirement of ORP.1 is needed, as one that does not belong to ISMS.1.
    FForeignRequirementId =
        FApi->Get(u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(FOtherBausteinId), Token(u"viewer"_s))
            .Array()
            .at(0)[u"id"_s]
            .toInt();

    // The owner builds both shared projects with editor, reviewer and viewer as members; outsider
    // belongs to neither.
    FMatrix = CreateTeamProject(u"Matrix"_s, u"private"_s, false);
    FPublic = CreateTeamProject(u"Öffentlich"_s, u"public"_s, false);
}

void TServerApiTest::cleanupTestCase()
{
    FServer.Stop();
}

int TServerApiTest::CreateUser(const QString &AEmail, const QString &AName)
{
    // In directory mode the person is added to the directory and becomes a user by signing in, so
    // no admin call is made.
    if (TIsmsdProcess::OnDirectory())
        return CreateDirectoryUser(AEmail, AName);
    const THttpResult result = FApi->SendJson(u"POST"_s, u"/api/v1/admin/users"_s, Token(u"admin"_s),
                                              {{u"email"_s, AEmail},
                                               {u"displayName"_s, AName},
                                               {u"password"_s, UserPassword},
                                               {u"isAdmin"_s, false}});
    // Returns the new user's id, or 0 when the server refuses; callers catch that with a check for
    // a positive id.
    return result.Status == 201 ? result.Id() : 0;
}

// A person of the directory becomes a user at the first sign-in.
int TServerApiTest::CreateDirectoryUser(const QString &AEmail, const QString &AName)
{
    QString error;
    if (!TSlapdServer::Shared().AddPerson(AEmail.section(u'@', 0, 0), AEmail, AName, UserPassword, error)) {
        qWarning("%s", qPrintable(error));
        return 0;
    }
    // This first sign-in creates the user. Its id is read from the user object of the answer, and
    // a failed sign-in leaves it at 0.
    const THttpResult result = FApi->SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                              {{u"email"_s, AEmail}, {u"password"_s, UserPassword}});
    return result.Object().value(u"user"_s).toObject().value(u"id"_s).toInt();
}

TTeamProject TServerApiTest::CreateTeamProject(const QString &AName, const QString &AVisibility,
                                               bool AWorkflow)
{
    TTeamProject project;
    const QString owner = Token(u"owner"_s);
    // The owner creates the project. The three other accounts then join with the role of the same
    // name; the answers to the member and PATCH calls are not checked here.
    project.Id = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, owner,
                                {{u"name"_s, AName},
                                 {u"description"_s, u""_s},
                                 {u"catalogVersion"_s, u"2023"_s},
                                 {u"visibility"_s, AVisibility}})
                     .Id();
    for (const QString &role : {u"editor"_s, u"reviewer"_s, u"viewer"_s})
        FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/members"_s, owner,
                       {{u"email"_s, role + u"@example.org"_s}, {u"role"_s, role}});
    // The create body carries no workflow flag, so this PATCH sets workflowEnabled afterwards and
    // repeats name, description and visibility.
    FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), owner,
                   {{u"name"_s, AName},
                    {u"description"_s, u""_s},
                    {u"visibility"_s, AVisibility},
                    {u"workflowEnabled"_s, AWorkflow}});
    // Parent 0 makes the scope the root. The process goes below it and gets FBausteinId assigned.
    project.ScopeId = CreateTarget(owner, project.Id, 0, u"Informationsverbund"_s, AName);
    project.ProcessId = CreateTarget(owner, project.Id, project.ScopeId, u"Geschäftsprozess"_s, u"Einkauf"_s);
    Assign(project.Id, project.ProcessId, FBausteinId, u"Benötigt"_s);
    return project;
}

int TServerApiTest::CreateTarget(const QString &AToken, int AProjectId, int AParentId, const QString &AType,
                                 const QString &AName)
{
    const THttpResult result = FApi->SendJson(u"POST"_s, ProjectPath(AProjectId) + u"/target-objects"_s,
                                              AToken, TargetBody(AParentId, AType, AName));
    // Only 201 counts as created; any other status gives 0.
    return result.Status == 201 ? result.Id() : 0;
}

void TServerApiTest::Assign(int AProjectId, int ATargetId, int ABausteinId, const QString &AStatus)
{
    const THttpResult result =
        FApi->SendJson(u"PUT"_s, BausteinPath(AProjectId, ATargetId, ABausteinId) + u"/applicability"_s,
                       Token(u"owner"_s), {{u"status"_s, AStatus}});
    // Always runs as owner. A failing QCOMPARE here returns from Assign only, so the calling test
    // records the failure but carries on.
    QCOMPARE(result.Status, 200);
}

int TServerApiTest::CurrentVersion(int AProjectId, int ATargetId, int ARequirementId)
{
    // Reads as the owner, who is a member of every team project. An assessment never saved reads
    // as version 0, as assessmentVersions shows, and a failed read also gives 0.
    return FApi->Get(AssessmentPath(AProjectId, ATargetId, ARequirementId), Token(u"owner"_s))
        .Object()
        .value(u"version"_s)
        .toInt();
}

THttpResult TServerApiTest::Review(const QString &ARole, const TTeamProject &AProject, int ATargetId,
                                   const QString &AAction, const QString &ANote, const QJsonArray &AIds)
{
    // The note is always sent, empty by default. requirementIds is sent only when given; return
    // uses it to reopen single requirements.
    QJsonObject body{{u"action"_s, AAction}, {u"note"_s, ANote}};
    if (!AIds.isEmpty())
        body.insert(u"requirementIds"_s, AIds);
    // Always reviews FBausteinId on the given target.
    return FApi->SendJson(u"POST"_s, BausteinPath(AProject.Id, ATargetId, FBausteinId) + u"/review"_s,
                          Token(ARole), body);
}

void TServerApiTest::authentication_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // tokenOf names a role whose token is sent, "made-up" for a forged token, or an empty string
    // for none.
    QTest::addColumn<QString>("tokenOf");
    QTest::addColumn<int>("status");

    QTest::newRow("health-needs-no-token") << u"GET"_s << u"/health"_s << u""_s << 200;
    // GET on the sign-in route gives 405: the route exists, and only the method is wrong.
    QTest::newRow("login-probe-by-get") << u"GET"_s << u"/api/v1/auth/login"_s << u""_s << 405;
    QTest::newRow("me-with-token") << u"GET"_s << u"/api/v1/auth/me"_s << u"viewer"_s << 200;
    QTest::newRow("me-without-token") << u"GET"_s << u"/api/v1/auth/me"_s << u""_s << 401;
    QTest::newRow("projects-with-made-up-token") << u"GET"_s << u"/api/v1/projects"_s << u"made-up"_s << 401;
    // The same unknown path gives 401 without a token and 404 with one. The token is checked
    // before routing, so anonymous callers learn nothing about which paths exist.
    QTest::newRow("unknown-path-without-token") << u"GET"_s << u"/api/v1/nothing"_s << u""_s << 401;
    QTest::newRow("unknown-path-with-token") << u"GET"_s << u"/api/v1/nothing"_s << u"viewer"_s << 404;
    QTest::newRow("version-requirements-without-token")
        << u"GET"_s << u"/api/v1/catalog/2023/requirements"_s << u""_s << 401;
    // An unknown catalog version is not an error here; the call still succeeds.
    QTest::newRow("version-requirements-of-unknown-version")
        << u"GET"_s << u"/api/v1/catalog/1999/requirements"_s << u"viewer"_s << 200;
    // Reads below a project check the token and the access in one statement; the token still comes first.
    const QString assessment = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(0));
    QTest::newRow("assessment-with-token") << u"GET"_s << assessment << u"viewer"_s << 200;
    QTest::newRow("assessment-with-made-up-token") << u"GET"_s << assessment << u"made-up"_s << 401;
    QTest::newRow("assessment-without-token") << u"GET"_s << assessment << u""_s << 401;
    // For a project id that does not exist, a forged token still gets 401, and only a valid token
    // reaches the 404.
    QTest::newRow("unknown-project-with-made-up-token")
        << u"GET"_s << ProjectPath(999999) + u"/members"_s << u"made-up"_s << 401;
    QTest::newRow("unknown-project-with-token")
        << u"GET"_s << ProjectPath(999999) + u"/members"_s << u"viewer"_s << 404;
}

void TServerApiTest::authentication()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, tokenOf);
    QFETCH(int, status);
    // The forged token is 64 'a' characters, the same length as a real one, so it is refused for
    // its value and not its shape.
    const QString accessToken = tokenOf == u"made-up"_s ? QString(64, u'a') : Token(tokenOf);
    const THttpResult result = FApi->Send(method, path, accessToken);
    QCOMPARE(result.Status, status);
    // Every answer, errors included, must carry a JSON object or array; the body is printed when
    // it does not.
    QVERIFY2(result.Json.isObject() || result.Json.isArray(), result.Body.constData());
    if (path == u"/health"_s)
        QCOMPARE(result.Object().value(u"status"_s).toString(), u"ok"_s);
    // Only a successful /me returns the caller, here the viewer.
    if (status == 200 && path.endsWith(u"/me"_s))
        QCOMPARE(result.Object().value(u"email"_s).toString(), u"viewer@example.org"_s);
}

void TServerApiTest::wrongEmailAndWrongPasswordLookAlike()
{
    const auto attempt = [this](const QString &AEmail, const QString &APassword) {
        return FApi->SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                              {{u"email"_s, AEmail}, {u"password"_s, APassword}});
    };
    // Pairs an existing account with a wrong password against an unknown account with the right
    // password.
    const THttpResult wrongPassword = attempt(u"viewer@example.org"_s, u"falsch-falsch"_s);
    const THttpResult wrongEmail = attempt(u"niemand@example.org"_s, UserPassword);
    QCOMPARE(wrongPassword.Status, 401);
    QCOMPARE(wrongEmail.Status, 401);
    // The bodies are identical byte for byte, so the answer does not tell whether the address has
    // an account.
    QCOMPARE(wrongEmail.Body, wrongPassword.Body);
    QCOMPARE(wrongPassword.Object().value(u"error"_s).toString(),
             u"E-Mail-Adresse oder Passwort ist falsch."_s);

    // Blanks around the address and its letter case are ignored at sign-in.
    const THttpResult ok = attempt(u"  VIEWER@example.org "_s, UserPassword);
    QCOMPARE(ok.Status, 200);
    // Real tokens are 64 characters long.
    QCOMPARE(ok.Object().value(u"accessToken"_s).toString().size(), 64);
    // The expiry is given in UTC, marked by the trailing Z.
    QVERIFY(ok.Object().value(u"expiresAt"_s).toString().endsWith(u'Z'));
}

void TServerApiTest::bearerSchemeIgnoresCase_data()
{
    QTest::addColumn<QString>("authorization"); // %1: the viewer's token
    QTest::addColumn<int>("status");
    QTest::newRow("lower-case") << u"bearer %1"_s << 200;
    QTest::newRow("upper-case") << u"BEARER %1"_s << 200;
    // Extra blanks between scheme and token and after the token are tolerated.
    QTest::newRow("blanks-around-the-token") << u"Bearer   %1 "_s << 200;
    // Only the Bearer scheme counts; a token without a scheme is refused.
    QTest::newRow("other-scheme") << u"Basic %1"_s << 401;
    QTest::newRow("token-alone") << u"%1"_s << 401;
}

void TServerApiTest::bearerSchemeIgnoresCase()
{
    QFETCH(QString, authorization);
    QFETCH(int, status);
    const THttpResult result =
        FApi->SendWithHeaders(u"GET"_s, u"/api/v1/auth/me"_s,
                              {{"Authorization", authorization.arg(Token(u"viewer"_s)).toStdString()}});
    QCOMPARE(result.Status, status);
}

// Five failures per account are free, then the account waits, known or not, and whatever
// password comes next; twenty per address, then the address waits, whatever the account.
void TServerApiTest::signInThrottle()
{
    const auto attempt = [this](const QString &AEmail, const QString &APassword, const std::string &AClient) {
        const QByteArray body = QJsonDocument(QJsonObject{{u"email"_s, AEmail}, {u"password"_s, APassword}})
                                    .toJson(QJsonDocument::Compact);
        return FApi->SendWithHeaders(u"POST"_s, u"/api/v1/auth/login"_s,
                                     {{"Content-Type", "application/json"}, {"X-Forwarded-For", AClient}},
                                     body);
    };
    // A real account, so that the answers for known and unknown accounts can be compared.
    const QString known = u"gesperrt@example.org"_s;
    QVERIFY(CreateUser(known, u"Gesperrt"_s) > 0);
    const QString unknown = u"unbekannt@example.org"_s;
    // The guesser makes every failed attempt. The colleague is a second client whose address
    // collects no failures of its own.
    const std::string guesser = "198.51.100.7";
    const std::string colleague = "198.51.100.8";
    // Each account is asked again right after its fifth failure, while the first wait of one
    // second runs; a password check in between could outlast it on a busy machine.
    for (int failure = 0; failure < 5; ++failure)
        QCOMPARE(attempt(known, u"falsch"_s, guesser).Status, 401);
    // The right password from another address is refused as well: this wait is per account, not
    // per address.
    const THttpResult knownWaits = attempt(known, UserPassword, colleague);
    for (int failure = 0; failure < 5; ++failure)
        QCOMPARE(attempt(unknown, u"falsch"_s, guesser).Status, 401);
    const THttpResult unknownWaits = attempt(unknown, UserPassword, colleague);
    QCOMPARE(knownWaits.Status, 429);
    // Right after the fifth failure, the account waits one second.
    QCOMPARE(knownWaits.Header("Retry-After"), std::string("1"));
    QCOMPARE(unknownWaits.Status, 429);
    // Known and unknown accounts wait alike and get the same body and header, so a wait does not
    // reveal which accounts exist.
    QCOMPARE(unknownWaits.Body, knownWaits.Body);
    QCOMPARE(unknownWaits.Header("Retry-After"), knownWaits.Header("Retry-After"));
    QCOMPARE(knownWaits.ErrorCode(),
             u"Zu viele fehlgeschlagene Anmeldungen. Bitte in einer Sekunde erneut versuchen."_s);

    // The guesser's address now has 20 failures: five on each of the two accounts above plus ten
    // on fresh accounts, each of which stays below its own limit of five.
    for (int account = 0; account < 10; ++account)
        QCOMPARE(attempt(u"niemand%1@example.org"_s.arg(account), u"falsch"_s, guesser).Status, 401);
    // The 21st attempt from that address must wait even though its account has no failures. The
    // same account from the colleague's address still reaches the password check.
    QCOMPARE(attempt(u"noch-jemand@example.org"_s, u"falsch"_s, guesser).Status, 429);
    QCOMPARE(attempt(u"noch-jemand@example.org"_s, u"falsch"_s, colleague).Status, 401);

    // Once the wait is over the right password gets in, and the account starts afresh.
    QTRY_COMPARE_WITH_TIMEOUT(attempt(known, UserPassword, colleague).Status, 200, 5000);
    // The success cleared the account's failures, so one new failure answers 401 and not 429.
    QCOMPARE(attempt(known, u"falsch"_s, colleague).Status, 401);
    QCOMPARE(attempt(known, UserPassword, colleague).Status, 200);
}

// More guesses at once than the four hash slots get through within the first wait: each
// guess gets its verdict when it arrives, not after its hash, so the free failures are all
// that reach the password however slowly the hashes run.
void TServerApiTest::signInThrottleHoldsForGuessesSentTogether()
{
    const QString account = u"parallel@example.org"_s;
    QVERIFY(CreateUser(account, u"Parallel"_s) > 0);
    const QByteArray body = QJsonDocument(QJsonObject{{u"email"_s, account}, {u"password"_s, u"falsch"_s}})
                                .toJson(QJsonDocument::Compact);
    // All forty guesses come from one address used nowhere else, so the account's five free
    // failures decide the outcome: 5 times 401 and 35 times 429.
    constexpr int Guesses = 40;
    std::vector<int> statuses(Guesses);
    // Each thread spins until go is set, so the requests leave together instead of one per thread
    // start.
    std::atomic<bool> go{false};
    std::vector<std::thread> guessers;
    for (int index = 0; index < Guesses; ++index) {
        guessers.emplace_back([&, index] {
            while (!go)
                std::this_thread::yield();
            // Each thread writes only its own slot, so the vector needs no lock; the join below
            // makes the writes visible.
            statuses[static_cast<size_t>(index)] =
                FApi->SendWithHeaders(
                        u"POST"_s, u"/api/v1/auth/login"_s,
                        {{"Content-Type", "application/json"}, {"X-Forwarded-For", "198.51.100.20"}}, body)
                    .Status;
        });
    }
    go = true;
    for (std::thread &guesser : guessers)
        guesser.join();
    // Exactly five guesses reached the password check, however the threads were scheduled.
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 401), 5);
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 429), Guesses - 5);
}

void TServerApiTest::signOutRevokesThatTokenOnly()
{
    // Two sign-ins of one user give two separate tokens.
    const QString kept = FApi->Login(u"viewer@example.org"_s, UserPassword);
    const QString leaving = FApi->Login(u"viewer@example.org"_s, UserPassword);
    const QString assessment = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(0));
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, leaving).Status, 200);
    QCOMPARE(FApi->Get(assessment, leaving).Status, 200);
    // Signing out answers 204 with no content.
    QCOMPARE(FApi->Send(u"POST"_s, u"/api/v1/auth/logout"_s, leaving).Status, 204);
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, leaving).Status, 401);
    QCOMPARE(FApi->Get(assessment, leaving).Status, 401);
    // A revoked token cannot sign out a second time.
    QCOMPARE(FApi->Send(u"POST"_s, u"/api/v1/auth/logout"_s, leaving).Status, 401);
    // The other token of the same user is still valid.
    QCOMPARE(FApi->Get(u"/api/v1/auth/me"_s, kept).Status, 200);
}

void TServerApiTest::userAdministration_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // acht-zch has eight characters, the shortest length accepted; sieben7 in the row below has
    // seven and is refused.
    QTest::newRow("admin-creates") << u"admin"_s << u"neu@example.org"_s << u"acht-zch"_s << 201 << u""_s;
    QTest::newRow("owner-is-no-admin")
        << u"owner"_s << u"neu2@example.org"_s << UserPassword << 403 << u"forbidden"_s;
    QTest::newRow("seven-characters")
        << u"admin"_s << u"neu3@example.org"_s << u"sieben7"_s << 400 << u"password_too_short"_s;
    QTest::newRow("duplicate-ignoring-case")
        << u"admin"_s << u"Editor@Example.org"_s << UserPassword << 409 << u"email_exists"_s;
    // An address without '@' gives invalid_email.
    QTest::newRow("no-address") << u"admin"_s << u"kein-at"_s << UserPassword << 400 << u"invalid_email"_s;
}

void TServerApiTest::userAdministration()
{
    QFETCH(QString, actor);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    const THttpResult result = FApi->SendJson(u"POST"_s, u"/api/v1/admin/users"_s, Token(actor),
                                              {{u"email"_s, email},
                                               {u"displayName"_s, u"Neu"_s},
                                               {u"password"_s, password},
                                               {u"isAdmin"_s, false}});
    QCOMPARE(result.Status, status);
    QCOMPARE(result.ErrorCode(), code);
    // Listing users is admin-only as well: 200 for the admin, 403 for the owner.
    QCOMPARE(FApi->Get(u"/api/v1/admin/users"_s, Token(actor)).Status, actor == u"admin"_s ? 200 : 403);
}

// Role x operation -> status, on a private and on a public project. Operations that
// succeed undo themselves, so the rows do not depend on each other.
void TServerApiTest::roleMatrix_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("publicProject");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");

    // One operation with its expected status for each member role and for the outsider on the
    // private and on the public project.
    struct TRow
    {
        const char *Operation;
        int Owner, Editor, Reviewer, Viewer, OutsiderPrivate, OutsiderPublic;
    };
    // An outsider gets 404 on the private project, where even its existence is hidden. On the
    // public project, which it may read, writes get 403.
    const TRow rows[] = {
        {"read-target-objects", 200, 200, 200, 200, 404, 200},
        {"read-assessment", 200, 200, 200, 200, 404, 200},
        {"create-target-object", 201, 201, 403, 403, 404, 403},
        {"save-assessment", 200, 200, 403, 403, 404, 403},
        {"create-measure", 201, 201, 403, 403, 404, 403},
        {"rename-project", 200, 200, 403, 403, 404, 403},
        {"toggle-workflow", 200, 403, 403, 403, 404, 403},
        {"publish-project", 200, 403, 403, 403, 404, 403},
        {"list-members", 200, 200, 200, 200, 404, 403},
        {"change-member-role", 200, 403, 403, 403, 404, 403},
        {"lock-model", 200, 403, 403, 403, 404, 403},
        {"assign-reviewer", 200, 200, 403, 403, 404, 403},
        {"save-deviation", 200, 200, 403, 403, 404, 403},
    };
    // Each table row yields six data rows, four member roles and two outsider cases, so 13 rows
    // give 78.
    for (const TRow &row : rows) {
        // Listed in MemberRoles order, so statuses[index] belongs to MemberRoles.at(index).
        const int statuses[] = {row.Owner, row.Editor, row.Reviewer, row.Viewer};
        for (qsizetype index = 0; index < MemberRoles.size(); ++index)
            QTest::addRow("%s-%s", qPrintable(MemberRoles.at(index)), row.Operation)
                << MemberRoles.at(index) << false << QString::fromLatin1(row.Operation) << statuses[index];
        QTest::addRow("outsider-private-%s", row.Operation)
            << u"outsider"_s << false << QString::fromLatin1(row.Operation) << row.OutsiderPrivate;
        QTest::addRow("outsider-public-%s", row.Operation)
            << u"outsider"_s << true << QString::fromLatin1(row.Operation) << row.OutsiderPublic;
    }
}

void TServerApiTest::roleMatrix()
{
    QFETCH(QString, role);
    QFETCH(bool, publicProject);
    QFETCH(QString, operation);
    QFETCH(int, status);
    // Member rows always act on FMatrix; only outsider rows set publicProject.
    const TTeamProject &project = publicProject ? FPublic : FMatrix;
    const QString actor = Token(role);
    const QString owner = Token(u"owner"_s);
    const int requirement = FRequirementIds.at(0);
    // Rename sends the project's current name, so only the description changes.
    const QString projectName = publicProject ? u"Öffentlich"_s : u"Matrix"_s;

    const QHash<QString, std::function<THttpResult()>> operations = {
        {u"read-target-objects"_s,
         [&] { return FApi->Get(ProjectPath(project.Id) + u"/target-objects"_s, actor); }},
        {u"read-assessment"_s,
         [&] { return FApi->Get(AssessmentPath(project.Id, project.ProcessId, requirement), actor); }},
        {u"create-target-object"_s,
         [&] {
             // A created object is deleted again as owner, so the tree is as before for the next
             // row.
             const THttpResult result =
                 FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/target-objects"_s, actor,
                                TargetBody(project.ScopeId, u"Anwendung"_s, u"App"_s));
             if (result.Status == 201)
                 FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(result.Id()), owner);
             return result;
         }},
        {u"save-assessment"_s,
         [&] {
             // Reads the current version first, so a stale version never turns the role's answer
             // into 409. Each successful row raises the version by one.
             const int version = CurrentVersion(project.Id, project.ProcessId, requirement);
             return FApi->SendJson(u"PUT"_s, AssessmentPath(project.Id, project.ProcessId, requirement),
                                   actor, AssessmentBody(u"Teilweise"_s, version));
         }},
        {u"create-measure"_s,
         [&] {
             const THttpResult result = FApi->SendJson(
                 u"POST"_s,
                 TargetPath(project.Id, project.ProcessId) + u"/requirements/%1/measures"_s.arg(requirement),
                 actor, {{u"title"_s, u"Schulung"_s}, {u"status"_s, u"Offen"_s}});
             // The measure is deleted again, so measureVersions later finds exactly one measure on
             // this requirement.
             if (result.Status == 201)
                 FApi->Send(u"DELETE"_s, u"/api/v1/measures/%1"_s.arg(result.Id()), owner);
             return result;
         }},
        {u"rename-project"_s,
         [&] {
             return FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), actor,
                                   {{u"name"_s, projectName},
                                    {u"description"_s, u"geändert"_s},
                                    {u"visibility"_s, publicProject ? u"public"_s : u"private"_s},
                                    {u"workflowEnabled"_s, false}});
         }},
        {u"toggle-workflow"_s,
         [&] {
             // The owner switches the workflow off again, whatever the actor's answer, so no row
             // leaves it on.
             const THttpResult result =
                 FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), actor, {{u"workflowEnabled"_s, true}});
             FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), owner, {{u"workflowEnabled"_s, false}});
             return result;
         }},
        {u"publish-project"_s,
         [&] {
             const THttpResult result =
                 FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), actor, {{u"visibility"_s, u"public"_s}});
             // Only the private project is set back; the public one stays public.
             if (!publicProject)
                 FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), owner,
                                {{u"visibility"_s, u"private"_s}});
             return result;
         }},
        {u"list-members"_s, [&] { return FApi->Get(ProjectPath(project.Id) + u"/members"_s, actor); }},
        {u"change-member-role"_s,
         [&] {
             // Sets the editor to the role it already has, so a success changes nothing.
             return FApi->SendJson(u"PATCH"_s,
                                   ProjectPath(project.Id) + u"/members/%1"_s.arg(FUserIds[u"editor"_s]),
                                   actor, {{u"role"_s, u"editor"_s}});
         }},
        {u"lock-model"_s,
         [&] {
             // The PATCH repeats the process's parent, type and name from CreateTeamProject and
             // adds modelLocked true. The owner then unlocks it with the same body.
             QJsonObject body = TargetBody(project.ScopeId, u"Geschäftsprozess"_s, u"Einkauf"_s);
             body.insert(u"modelLocked"_s, true);
             const QString path = u"/api/v1/target-objects/%1"_s.arg(project.ProcessId);
             const THttpResult result = FApi->SendJson(u"PATCH"_s, path, actor, body);
             body.insert(u"modelLocked"_s, false);
             FApi->SendJson(u"PATCH"_s, path, owner, body);
             return result;
         }},
        {u"assign-reviewer"_s,
         [&] {
             // This row sends reviewer id 0; only the status is checked.
             return FApi->SendJson(u"PUT"_s,
                                   BausteinPath(project.Id, project.ProcessId, FBausteinId) + u"/reviewer"_s,
                                   actor, {{u"assignedReviewerId"_s, 0}});
         }},
        {u"save-deviation"_s,
         [&] {
             return FApi->SendJson(u"PUT"_s,
                                   BausteinPath(project.Id, project.ProcessId, FBausteinId) + u"/deviation"_s,
                                   actor, {{u"note"_s, u"Abweichung"_s}});
         }},
    };
    // Every operation name in roleMatrix_data has an entry in the table above.
    const THttpResult result = operations.value(operation)();
    QVERIFY2(result.Status == status,
             qPrintable(u"%1: %2"_s.arg(result.Status).arg(QString::fromUtf8(result.Body))));
    // Refusals to members and to outsiders on the public project carry the forbidden code.
    if (status == 403)
        QCOMPARE(result.ErrorCode(), u"forbidden"_s);
}

// The routes the role matrix leaves out, each asked by the role just below the one it
// declares, and paths naming a Baustein the catalog does not have. Each refusal writes
// nothing, so the rows do not depend on each other.
void TServerApiTest::routesRefuseBelowTheirRole_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // A project of their own, so that its measure counts in no other test.
    const TTeamProject roles = CreateTeamProject(u"Rollen"_s, u"private"_s, false);
    // This project exists once for all rows; it is made when the data function runs.
    const QString project = ProjectPath(roles.Id);
    const QString baustein = BausteinPath(roles.Id, roles.ProcessId, FBausteinId);
    // A measure created by the owner, so the reviewer's delete has a real target.
    const int measure = FApi->SendJson(u"POST"_s,
                                       TargetPath(roles.Id, roles.ProcessId) +
                                           u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                       Token(u"owner"_s), {{u"title"_s, u"Bleibt"_s}})
                            .Id();
    // Body for the applicability rows.
    const QByteArray status = R"({"status":"Benötigt"})";
    QTest::newRow("editor-deletes-project") << u"DELETE"_s << project << u"editor"_s << QByteArray() << 403;
    QTest::newRow("editor-adds-member")
        << u"POST"_s << project + u"/members"_s << u"editor"_s
        << QByteArray(R"({"email":"outsider@example.org","role":"viewer"})") << 403;
    QTest::newRow("editor-removes-member")
        << u"DELETE"_s << project + u"/members/%1"_s.arg(FUserIds[u"viewer"_s]) << u"editor"_s << QByteArray()
        << 403;
    QTest::newRow("reviewer-deletes-target")
        << u"DELETE"_s << u"/api/v1/target-objects/%1"_s.arg(roles.ProcessId) << u"reviewer"_s << QByteArray()
        << 403;
    QTest::newRow("reviewer-deletes-measure")
        << u"DELETE"_s << u"/api/v1/measures/%1"_s.arg(measure) << u"reviewer"_s << QByteArray() << 403;
    QTest::newRow("reviewer-assigns-baustein")
        << u"PUT"_s << baustein + u"/applicability"_s << u"reviewer"_s << status << 403;
    QTest::newRow("reviewer-removes-baustein")
        << u"DELETE"_s << baustein + u"/applicability"_s << u"reviewer"_s << QByteArray() << 403;
    // These rows name Baustein id 999999 and expect 404, even for the owner and the viewer.
    const QString unknown = BausteinPath(roles.Id, roles.ProcessId, 999999);
    QTest::newRow("unknown-baustein-deviation")
        << u"GET"_s << unknown + u"/deviation"_s << u"owner"_s << QByteArray() << 404;
    QTest::newRow("unknown-baustein-assignment")
        << u"PUT"_s << unknown + u"/applicability"_s << u"owner"_s << status << 404;
    QTest::newRow("unknown-baustein-requirements")
        << u"GET"_s << u"/api/v1/catalog/bausteine/999999/requirements"_s << u"viewer"_s << QByteArray()
        << 404;
}

void TServerApiTest::routesRefuseBelowTheirRole()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, role);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const THttpResult result = FApi->Send(method, path, Token(role), body);
    QVERIFY2(result.Status == status,
             qPrintable(u"%1: %2"_s.arg(result.Status).arg(QString::fromUtf8(result.Body))));
    // Rows with 404 must carry not_found, and rows with 403 must carry forbidden.
    QCOMPARE(result.ErrorCode(), status == 403 ? u"forbidden"_s : u"not_found"_s);
}

void TServerApiTest::lastOwnerStays()
{
    const QString owner = Token(u"owner"_s);
    // The owner's own membership in FMatrix, which has no second owner.
    const QString ownerMember = ProjectPath(FMatrix.Id) + u"/members/%1"_s.arg(FUserIds[u"owner"_s]);
    // Demoting and removing the only owner both give last_owner.
    QCOMPARE(FApi->SendJson(u"PATCH"_s, ownerMember, owner, {{u"role"_s, u"editor"_s}}).ErrorCode(),
             u"last_owner"_s);
    QCOMPARE(FApi->Send(u"DELETE"_s, ownerMember, owner).ErrorCode(), u"last_owner"_s);
    // An unknown role name gives invalid_role.
    QCOMPARE(FApi->SendJson(u"PATCH"_s, ownerMember, owner, {{u"role"_s, u"chef"_s}}).ErrorCode(),
             u"invalid_role"_s);

    // A public project shows its readers the role "viewer", and they are no members.
    QJsonObject publicProject;
    // The outsider's list must not contain the private FMatrix, but it does contain FPublic.
    for (const QJsonValue &project : FApi->Get(u"/api/v1/projects"_s, Token(u"outsider"_s)).Array()) {
        QVERIFY(project[u"id"_s].toInt() != FMatrix.Id);
        if (project[u"id"_s].toInt() == FPublic.Id)
            publicProject = project.toObject();
    }
    QCOMPARE(publicProject.value(u"role"_s).toString(), u"viewer"_s);
    QCOMPARE(publicProject.value(u"isMember"_s).toBool(), false);
}

// A role is read in any letter case, stored and answered as its code, and grants its rights.
void TServerApiTest::memberRoleInAnyLetterCase()
{
    // A fresh project, so promoting the viewer leaves FMatrix's roles intact for later tests.
    const TTeamProject project = CreateTeamProject(u"Rollen"_s, u"private"_s, false);
    const QString viewerMember = ProjectPath(project.Id) + u"/members/%1"_s.arg(FUserIds[u"viewer"_s]);
    const THttpResult changed =
        FApi->SendJson(u"PATCH"_s, viewerMember, Token(u"owner"_s), {{u"role"_s, u" Editor "_s}});
    QCOMPARE(changed.Status, 200);
    QCOMPARE(changed.Object().value(u"role"_s).toString(), u"editor"_s);
    // The viewer can now create a target object, which the viewer role may not do.
    QVERIFY(CreateTarget(Token(u"viewer"_s), project.Id, project.ScopeId, u"Geschäftsprozess"_s, u"Neu"_s) >
            0);
}

// Each row starts from a fresh target object with the Baustein assigned, runs the
// setup actions as owner, then lets the actor try the action.
void TServerApiTest::reviewTransitions_data()
{
    QTest::addColumn<QStringList>("setup");
    // assign names the role whose user becomes the assigned reviewer before the action; empty
    // means none.
    QTest::addColumn<QString>("assign");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("note");
    // foreignRequirement sends a requirement of ORP.1 instead of one of ISMS.1.
    QTest::addColumn<bool>("foreignRequirement");
    QTest::addColumn<int>("status");
    // On success this is the new state; otherwise it is the error code.
    QTest::addColumn<QString>("result");

    // Setup sequences that the owner runs to bring the review into a given state first.
    const QStringList none;
    const QStringList submitted{u"submit"_s};
    const QStringList accepted{u"submit"_s, u"accept"_s};
    const QStringList returned{u"submit"_s, u"return"_s};
    QTest::newRow("editor-submits") << none << u""_s << u"editor"_s << u"submit"_s << u""_s << false << 200
                                    << u"submitted"_s;
    QTest::newRow("reviewer-cannot-submit")
        << none << u""_s << u"reviewer"_s << u"submit"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("viewer-cannot-submit")
        << none << u""_s << u"viewer"_s << u"submit"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("submitted-twice") << submitted << u""_s << u"editor"_s << u"submit"_s << u""_s << false
                                     << 409 << u"invalid_review_transition"_s;
    QTest::newRow("accept-in-progress") << none << u""_s << u"reviewer"_s << u"accept"_s << u""_s << false
                                        << 409 << u"invalid_review_transition"_s;
    QTest::newRow("reviewer-accepts")
        << submitted << u""_s << u"reviewer"_s << u"accept"_s << u""_s << false << 200 << u"accepted"_s;
    QTest::newRow("editor-cannot-accept")
        << submitted << u""_s << u"editor"_s << u"accept"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("reviewer-returns") << submitted << u""_s << u"reviewer"_s << u"return"_s
                                      << u"Nachbessern"_s << false << 200 << u"returned"_s;
    // A note made only of blanks counts as missing.
    QTest::newRow("return-needs-note") << submitted << u""_s << u"reviewer"_s << u"return"_s << u"  "_s
                                       << false << 400 << u"review_note_required"_s;
    QTest::newRow("return-foreign-requirement")
        << submitted << u""_s << u"reviewer"_s << u"return"_s << u"x"_s << true << 400
        << u"invalid_returned_requirements"_s;
    // Once accepted, accepting again is refused, while the owner may still return it.
    QTest::newRow("accepted-not-again") << accepted << u""_s << u"owner"_s << u"accept"_s << u""_s << false
                                        << 409 << u"invalid_review_transition"_s;
    QTest::newRow("accepted-can-return")
        << accepted << u""_s << u"owner"_s << u"return"_s << u"Doch nicht"_s << false << 200 << u"returned"_s;
    QTest::newRow("returned-resubmit")
        << returned << u""_s << u"editor"_s << u"submit"_s << u""_s << false << 200 << u"submitted"_s;
    // With the owner assigned as reviewer, the reviewer account may not accept. The next row shows
    // that the owner may accept over an assigned reviewer.
    QTest::newRow("unassigned-reviewer-refused")
        << submitted << u"owner"_s << u"reviewer"_s << u"accept"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("owner-over-assigned-reviewer")
        << submitted << u"reviewer"_s << u"owner"_s << u"accept"_s << u""_s << false << 200 << u"accepted"_s;
    QTest::newRow("assigned-reviewer-accepts") << submitted << u"reviewer"_s << u"reviewer"_s << u"accept"_s
                                               << u""_s << false << 200 << u"accepted"_s;
    // An unknown action gives 400 rather than 409 but shares the error code.
    QTest::newRow("unknown-action") << none << u""_s << u"owner"_s << u"approve"_s << u""_s << false << 400
                                    << u"invalid_review_transition"_s;
}

void TServerApiTest::reviewTransitions()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, assign);
    QFETCH(QString, actor);
    QFETCH(QString, action);
    QFETCH(QString, note);
    QFETCH(bool, foreignRequirement);
    QFETCH(int, status);
    QFETCH(QString, result);

    // Whichever row runs first creates the shared review project, so each row has one even when
    // run alone.
    if (FReviewProject.Id == 0)
        FReviewProject = CreateTeamProject(u"Laufzettel"_s, u"private"_s, true);
    const TTeamProject &project = FReviewProject;
    // A new target per row, named after the data tag, so each row starts with an empty review
    // history.
    const int target = CreateTarget(Token(u"owner"_s), project.Id, project.ScopeId, u"Geschäftsprozess"_s,
                                    QString::fromLatin1(QTest::currentDataTag()));
    Assign(project.Id, target, FBausteinId, u"Benötigt"_s);
    for (const QString &step : setup)
        QCOMPARE(Review(u"owner"_s, project, target, step, u"Begründung"_s).Status, 200);
    if (!assign.isEmpty())
        QCOMPARE(FApi->SendJson(u"PUT"_s, BausteinPath(project.Id, target, FBausteinId) + u"/reviewer"_s,
                                Token(u"owner"_s), {{u"assignedReviewerId"_s, FUserIds[assign]}})
                     .Status,
                 200);
    // The ids are sent with every action. FRequirementIds.at(1) belongs to FBausteinId; the
    // foreign id does not and makes return fail.
    const QJsonArray ids{foreignRequirement ? FForeignRequirementId : FRequirementIds.at(1)};
    const THttpResult answer = Review(actor, project, target, action, note, ids);
    QVERIFY2(answer.Status == status, answer.Body.constData());
    QCOMPARE(status == 200 ? answer.Object().value(u"state"_s).toString() : answer.ErrorCode(), result);
    if (status != 200)
        return;
    const QJsonArray history =
        FApi->Get(BausteinPath(project.Id, target, FBausteinId) + u"/review/history"_s, Token(u"viewer"_s))
            .Array();
    // One history entry per setup step plus the action just taken, readable by the viewer.
    QCOMPARE(history.size(), setup.size() + 1);
    QCOMPARE(history.last()[u"action"_s].toString(), action);
    // Every actor in the table is a member whose id is in FUserIds.
    QCOMPARE(history.last()[u"actorId"_s].toInt(), FUserIds[actor]);
    QCOMPARE(history.last()[u"toState"_s].toString(), result);
    QVERIFY(!history.last()[u"createdAt"_s].toString().isEmpty());
}

void TServerApiTest::reviewLocksFollowTheSlip()
{
    // Created without workflow, so the first submit below is refused.
    const TTeamProject project = CreateTeamProject(u"Sperren"_s, u"private"_s, false);
    const QString editor = Token(u"editor"_s);
    const QString path = BausteinPath(project.Id, project.ProcessId, FBausteinId);
    QCOMPARE(Review(u"editor"_s, project, project.ProcessId, u"submit"_s).ErrorCode(),
             u"workflow_disabled"_s);
    QCOMPARE(
        FApi->SendJson(u"PATCH"_s, ProjectPath(project.Id), Token(u"owner"_s), {{u"workflowEnabled"_s, true}})
            .Status,
        200);
    // The scope has no assignment of its own; the process is assigned.
    QCOMPARE(Review(u"editor"_s, project, project.ScopeId, u"submit"_s).ErrorCode(),
             u"baustein_not_applicable"_s);
    // Submitting the process locks its Baustein's data for the editor.
    QCOMPARE(Review(u"editor"_s, project, project.ProcessId, u"submit"_s).Status, 200);

    // Reads the current version each time, so only the lock can refuse the save.
    const auto saveAssessment = [&](int ARequirement) {
        return FApi->SendJson(
            u"PUT"_s, AssessmentPath(project.Id, project.ProcessId, ARequirement), editor,
            AssessmentBody(u"Erfüllt"_s, CurrentVersion(project.Id, project.ProcessId, ARequirement)));
    };
    QCOMPARE(saveAssessment(FRequirementIds.at(0)).ErrorCode(), u"review_locked"_s);
    QCOMPARE(FApi->SendJson(u"PUT"_s, path + u"/deviation"_s, editor, {{u"note"_s, u"x"_s}}).ErrorCode(),
             u"review_locked"_s);

    // Returning with requirement index 1 reopens that requirement alone.
    QCOMPARE(Review(u"reviewer"_s, project, project.ProcessId, u"return"_s, u"Bitte A2"_s,
                    QJsonArray{FRequirementIds.at(1)})
                 .Status,
             200);
    QCOMPARE(saveAssessment(FRequirementIds.at(1)).Status, 200);
    // Requirement index 0 stays locked, as do the assignment and new measures.
    QCOMPARE(saveAssessment(FRequirementIds.at(0)).ErrorCode(), u"review_locked"_s);
    QCOMPARE(
        FApi->SendJson(u"PUT"_s, path + u"/applicability"_s, editor, {{u"status"_s, u"Möglicherweise"_s}})
            .ErrorCode(),
        u"review_locked"_s);
    const THttpResult measure = FApi->SendJson(u"POST"_s,
                                               TargetPath(project.Id, project.ProcessId) +
                                                   u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                               editor, {{u"title"_s, u"Gesperrt"_s}});
    QCOMPARE(measure.ErrorCode(), u"review_locked"_s);
}

void TServerApiTest::reviewNotifiesTheRightPeople()
{
    // The workflow is on from the start.
    const TTeamProject project = CreateTeamProject(u"Benachrichtigung"_s, u"private"_s, true);
    // Counts only unread notices of one kind for this project, so notices left by other tests do
    // not count.
    const auto unread = [&](const QString &ARole, const QString &AKind) {
        int count = 0;
        for (const QJsonValue &notice : FApi->Get(u"/api/v1/notifications"_s, Token(ARole)).Array()) {
            if (notice[u"kind"_s].toString() == AKind && notice[u"projectId"_s].toInt() == project.Id &&
                notice[u"readAt"_s].isNull())
                ++count;
        }
        return count;
    };
    QCOMPARE(Review(u"editor"_s, project, project.ProcessId, u"submit"_s).Status, 200);
    // Without an assigned reviewer, a submission reaches the reviewer and the owner, but not the
    // submitting editor and not the viewer.
    QCOMPARE(unread(u"reviewer"_s, u"review_submitted"_s), 1);
    QCOMPARE(unread(u"owner"_s, u"review_submitted"_s), 1);
    QCOMPARE(unread(u"editor"_s, u"review_submitted"_s), 0);
    QCOMPARE(unread(u"viewer"_s, u"review_submitted"_s), 0);

    QCOMPARE(Review(u"reviewer"_s, project, project.ProcessId, u"return"_s, u"Bitte prüfen"_s).Status, 200);
    QCOMPARE(unread(u"editor"_s, u"review_returned"_s), 1);
    // The test expects this return to be the first notice in the editor's list.
    const QJsonObject notice =
        FApi->Get(u"/api/v1/notifications"_s, Token(u"editor"_s)).Array().at(0).toObject();
    QCOMPARE(notice[u"title"_s].toString(), u"Baustein zurückgegeben"_s);
    QVERIFY(notice[u"body"_s].toString().contains(u"Bitte prüfen"_s));
    QCOMPARE(notice[u"bausteinId"_s].toInt(), FBausteinId);
    QCOMPARE(notice[u"targetObjectId"_s].toInt(), project.ProcessId);
    QVERIFY(!notice[u"linkPath"_s].toString().isEmpty());

    const QString readPath = u"/api/v1/notifications/%1/read"_s.arg(notice[u"id"_s].toInt());
    // Another user's notice answers 404, as if it did not exist.
    QCOMPARE(FApi->SendJson(u"POST"_s, readPath, Token(u"reviewer"_s), {}).Status, 404);
    QCOMPARE(FApi->SendJson(u"POST"_s, readPath, Token(u"editor"_s), {}).Status, 200);
    QCOMPARE(unread(u"editor"_s, u"review_returned"_s), 0);
    // read-all clears every unread notice of the owner.
    QCOMPARE(FApi->SendJson(u"POST"_s, u"/api/v1/notifications/read-all"_s, Token(u"owner"_s), {}).Status,
             200);
    QCOMPARE(unread(u"owner"_s, u"review_submitted"_s), 0);
    // With a reviewer assigned, only that reviewer hears of the next submission.
    QCOMPARE(FApi->SendJson(u"PUT"_s,
                            BausteinPath(project.Id, project.ProcessId, FBausteinId) + u"/reviewer"_s,
                            Token(u"owner"_s), {{u"assignedReviewerId"_s, FUserIds[u"reviewer"_s]}})
                 .Status,
             200);
    QCOMPARE(Review(u"editor"_s, project, project.ProcessId, u"submit"_s).Status, 200);
    // The reviewer now has two: the first submission's notice is still unread, plus this one. The
    // owner, cleared by read-all, gets none.
    QCOMPARE(unread(u"reviewer"_s, u"review_submitted"_s), 2);
    QCOMPARE(unread(u"owner"_s, u"review_submitted"_s), 0);
}

void TServerApiTest::assessmentVersions()
{
    const QString editor = Token(u"editor"_s);
    // No earlier test writes requirement index 2 on FMatrix, so it starts unsaved.
    const QString path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(2));
    const THttpResult fresh = FApi->Get(path, editor);
    // An assessment never saved reads as version 0 with status Offen.
    QCOMPARE(fresh.Object().value(u"version"_s).toInt(), 0);
    QCOMPARE(fresh.Object().value(u"status"_s).toString(), u"Offen"_s);

    // Saving with version 0 creates version 1.
    const THttpResult first = FApi->SendJson(u"PUT"_s, path, editor, AssessmentBody(u"Teilweise"_s, 0));
    QCOMPARE(first.Status, 200);
    QCOMPARE(first.Object().value(u"version"_s).toInt(), 1);

    // A second save that still sends version 0 conflicts, and the 409 carries the stored record
    // under current.
    const THttpResult stale = FApi->SendJson(u"PUT"_s, path, editor, AssessmentBody(u"Erfüllt"_s, 0));
    QCOMPARE(stale.Status, 409);
    QCOMPARE(stale.Object().value(u"current"_s)[u"version"_s].toInt(), 1);
    QCOMPARE(stale.Object().value(u"current"_s)[u"status"_s].toString(), u"Teilweise"_s);

    QJsonObject second = AssessmentBody(u"Erfüllt"_s, 1);
    // A dueDate in ISO form is stored and read back unchanged.
    second.insert(u"dueDate"_s, u"2027-01-31"_s);
    const THttpResult saved = FApi->SendJson(u"PUT"_s, path, editor, second);
    QCOMPARE(saved.Object().value(u"version"_s).toInt(), 2);
    QCOMPARE(FApi->Get(path, editor).Object().value(u"dueDate"_s).toString(), u"2027-01-31"_s);
    // A version ahead of the stored one is refused too.
    QCOMPARE(FApi->SendJson(u"PUT"_s, path, editor, AssessmentBody(u"Erfüllt"_s, 7)).Status, 409);

    // The bulk list of one target object carries the same stored state; others see nothing.
    const QString listPath = TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/assessments"_s;
    const QJsonArray listed = FApi->Get(listPath, Token(u"viewer"_s)).Array();
    const auto entry = std::find_if(listed.begin(), listed.end(), [this](const QJsonValue &AValue) {
        return AValue[u"requirementId"_s].toInt() == FRequirementIds.at(2);
    });
    QVERIFY(entry != listed.end());
    QCOMPARE((*entry)[u"version"_s].toInt(), 2);
    QCOMPARE((*entry)[u"status"_s].toString(), u"Erfüllt"_s);
    // The scope has no Baustein assigned, so its list is empty.
    QCOMPARE(FApi->Get(TargetPath(FMatrix.Id, FMatrix.ScopeId) + u"/assessments"_s, editor).Array().size(),
             0);
    // An outsider gets 404 for the private project's list.
    QCOMPARE(FApi->Get(listPath, Token(u"outsider"_s)).Status, 404);
}

void TServerApiTest::measureVersions()
{
    const QString editor = Token(u"editor"_s);
    // A new measure starts at version 1.
    const THttpResult created = FApi->SendJson(
        u"POST"_s,
        TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
        editor, {{u"title"_s, u"Richtlinie"_s}, {u"description"_s, u""_s}, {u"status"_s, u"Offen"_s}});
    QCOMPARE(created.Status, 201);
    QCOMPARE(created.Object().value(u"version"_s).toInt(), 1);
    const QString path = u"/api/v1/measures/%1"_s.arg(created.Id());
    // Sends version 1. The first PATCH raises it to 2, so sending the same body again is stale.
    const QJsonObject change{
        {u"title"_s, u"Richtlinie neu"_s}, {u"status"_s, u"In Bearbeitung"_s}, {u"version"_s, 1}};
    QCOMPARE(FApi->SendJson(u"PATCH"_s, path, editor, change).Object().value(u"version"_s).toInt(), 2);
    const THttpResult stale = FApi->SendJson(u"PATCH"_s, path, editor, change);
    QCOMPARE(stale.Status, 409);
    QCOMPARE(stale.Object().value(u"current"_s)[u"title"_s].toString(), u"Richtlinie neu"_s);
    const QJsonObject counts =
        FApi->Get(TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/measure-counts"_s, editor).Object();
    // Counts are keyed by requirement id as text. There is one measure, because roleMatrix deleted
    // its own.
    QCOMPARE(counts.value(QString::number(FRequirementIds.at(0))).toInt(), 1);
    // Deleting twice gives 204, then 404.
    QCOMPARE(FApi->Send(u"DELETE"_s, path, editor).Status, 204);
    QCOMPARE(FApi->Send(u"DELETE"_s, path, editor).Status, 404);
}

// The owner locks the information domain; below it the model is frozen for editors.
void TServerApiTest::modelLock_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");

    // Each operation is tried by an editor, expecting 409, and by the owner, where status 0 means
    // any 2xx answer; 5 operations times 2 plus 2 rows give 12.
    for (const QString &operation : {u"create-below"_s, u"assign-on-scope"_s, u"delete-child"_s,
                                     u"assign-on-child"_s, u"rename-child"_s}) {
        QTest::addRow("editor-%s", qPrintable(operation)) << u"editor"_s << operation << 409;
        QTest::addRow("owner-%s", qPrintable(operation)) << u"owner"_s << operation << 0;
    }
    QTest::newRow("editor-unlock") << u"editor"_s << u"unlock"_s << 403;
    QTest::newRow("viewer-create-below") << u"viewer"_s << u"create-below"_s << 403;
}

void TServerApiTest::modelLock()
{
    QFETCH(QString, role);
    QFETCH(QString, operation);
    QFETCH(int, status);
    // A new project per row, since several operations change or delete the process.
    const TTeamProject project = CreateTeamProject(u"Modell"_s, u"private"_s, false);
    const QString owner = Token(u"owner"_s);
    // The scope's full body with modelLocked true; the name Modell matches the scope
    // CreateTeamProject made.
    QJsonObject scope = TargetBody(0, u"Informationsverbund"_s, u"Modell"_s);
    scope.insert(u"modelLocked"_s, true);
    const QString scopePath = u"/api/v1/target-objects/%1"_s.arg(project.ScopeId);
    QCOMPARE(FApi->SendJson(u"PATCH"_s, scopePath, owner, scope).Status, 200);

    const QString actor = Token(role);
    THttpResult result;
    // assign-on-scope puts ORP.1 on the scope, which has no Baustein yet. assign-on-child removes
    // the process's ISMS.1 assignment.
    if (operation == u"create-below"_s)
        result = FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/target-objects"_s, actor,
                                TargetBody(project.ScopeId, u"IT-System"_s, u"Server"_s));
    else if (operation == u"assign-on-scope"_s)
        result = FApi->SendJson(
            u"PUT"_s, BausteinPath(project.Id, project.ScopeId, FOtherBausteinId) + u"/applicability"_s,
            actor, {{u"status"_s, u"Benötigt"_s}});
    else if (operation == u"delete-child"_s)
        result = FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(project.ProcessId), actor);
    else if (operation == u"assign-on-child"_s)
        result =
            FApi->Send(u"DELETE"_s,
                       BausteinPath(project.Id, project.ProcessId, FBausteinId) + u"/applicability"_s, actor);
    else if (operation == u"rename-child"_s)
        result = FApi->SendJson(u"PATCH"_s, u"/api/v1/target-objects/%1"_s.arg(project.ProcessId), actor,
                                {{u"name"_s, u"Verkauf"_s}});
    else {
        // The remaining operation is unlock: the actor sends the scope body with modelLocked
        // false.
        scope.insert(u"modelLocked"_s, false);
        result = FApi->SendJson(u"PATCH"_s, scopePath, actor, scope);
    }
    // Status 0 accepts any 2xx answer.
    if (status == 0)
        QVERIFY2(result.Status >= 200 && result.Status < 300, result.Body.constData());
    else
        QVERIFY2(result.Status == status, result.Body.constData());
    // A refusal under the lock must carry model_locked.
    if (status == 409)
        QCOMPARE(result.ErrorCode(), u"model_locked"_s);
}

void TServerApiTest::treeRules_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");

    QTest::newRow("second-scope") << u"second-scope"_s << 400;
    QTest::newRow("network-below-process") << u"network-below-process"_s << 400;
    QTest::newRow("move-scope") << u"move-scope"_s << 400;
    QTest::newRow("move-below-own-child") << u"move-below-own-child"_s << 400;
    QTest::newRow("delete-scope") << u"delete-scope"_s << 400;
    QTest::newRow("parent-of-other-project") << u"parent-of-other-project"_s << 400;
    // The one allowed change: moving the sub-process up below the scope.
    QTest::newRow("move-process-to-scope") << u"move-process-to-scope"_s << 200;
}

void TServerApiTest::treeRules()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    // A fresh project per row, since moves and deletes change the tree.
    const TTeamProject project = CreateTeamProject(u"Baum"_s, u"private"_s, false);
    const QString owner = Token(u"owner"_s);
    // The tree is now scope, process below it, and sub-process below that.
    const int subProcess =
        CreateTarget(owner, project.Id, project.ProcessId, u"Geschäftsprozess"_s, u"Teil"_s);
    QVERIFY(subProcess > 0);
    // PATCHes the full body with a new parent and type.
    const auto move = [&](int AObject, int AParent, const QString &AType) {
        return FApi->SendJson(u"PATCH"_s, u"/api/v1/target-objects/%1"_s.arg(AObject), owner,
                              TargetBody(AParent, AType, u"Verschoben"_s));
    };
    THttpResult result;
    // The refused cases are a second root, a network below a process, moving the root, a move
    // below one's own child, deleting the root, and a parent taken from FMatrix.
    if (operation == u"second-scope"_s)
        result = FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/target-objects"_s, owner,
                                TargetBody(0, u"Informationsverbund"_s, u"Zweiter"_s));
    else if (operation == u"network-below-process"_s)
        result = FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/target-objects"_s, owner,
                                TargetBody(project.ProcessId, u"Netz"_s, u"LAN"_s));
    else if (operation == u"move-scope"_s)
        result = move(project.ScopeId, project.ProcessId, u"Informationsverbund"_s);
    else if (operation == u"move-below-own-child"_s)
        result = move(project.ProcessId, subProcess, u"Geschäftsprozess"_s);
    else if (operation == u"delete-scope"_s)
        result = FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(project.ScopeId), owner);
    else if (operation == u"parent-of-other-project"_s)
        result = FApi->SendJson(u"POST"_s, ProjectPath(project.Id) + u"/target-objects"_s, owner,
                                TargetBody(FMatrix.ScopeId, u"Anwendung"_s, u"Fremd"_s));
    else
        result = move(subProcess, project.ScopeId, u"Geschäftsprozess"_s);
    // The body is printed on a wrong status.
    QVERIFY2(result.Status == status, result.Body.constData());
    if (status == 400)
        QCOMPARE(result.ErrorCode(), u"invalid_target_tree"_s);
}

// Ids of a private project of someone else, or of another project than the one in the
// path, answer exactly like ids that do not exist.
void TServerApiTest::foreignObjectPaths_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    // Owned by the owner; the outsider is not a member.
    const TTeamProject foreign = CreateTeamProject(u"Fremd"_s, u"private"_s, false);
    // The outsider creates this project itself, so the project part of these paths is one it may
    // use and only the foreign target id can cause a refusal.
    const int ownProject = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, Token(u"outsider"_s),
                                          {{u"name"_s, u"Eigen"_s}, {u"visibility"_s, u"private"_s}})
                               .Id();
    const int ownScope =
        CreateTarget(Token(u"outsider"_s), ownProject, 0, u"Informationsverbund"_s, u"Eigen"_s);
    const int measure = FApi->SendJson(u"POST"_s,
                                       TargetPath(foreign.Id, foreign.ProcessId) +
                                           u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                       Token(u"owner"_s), {{u"title"_s, u"Geheim"_s}})
                            .Id();
    // A body that parses, so a refusal cannot come from the JSON.
    const QByteArray target = QJsonDocument(TargetBody(ownScope, u"Anwendung"_s, u"x"_s)).toJson();
    const QByteArray status = R"({"status":"Benötigt"})";
    const int requirement = FRequirementIds.at(0);

    QTest::newRow("patch-foreign-target")
        << u"PATCH"_s << u"/api/v1/target-objects/%1"_s.arg(foreign.ProcessId) << target;
    QTest::newRow("delete-foreign-target")
        << u"DELETE"_s << u"/api/v1/target-objects/%1"_s.arg(foreign.ProcessId) << QByteArray();
    QTest::newRow("patch-foreign-measure")
        << u"PATCH"_s << u"/api/v1/measures/%1"_s.arg(measure) << QByteArray(R"({"title":"x","version":1})");
    QTest::newRow("delete-foreign-measure")
        << u"DELETE"_s << u"/api/v1/measures/%1"_s.arg(measure) << QByteArray();
    QTest::newRow("foreign-project-targets")
        << u"GET"_s << ProjectPath(foreign.Id) + u"/target-objects"_s << QByteArray();
    QTest::newRow("foreign-project-members")
        << u"GET"_s << ProjectPath(foreign.Id) + u"/members"_s << QByteArray();
    QTest::newRow("foreign-project-patch")
        << u"PATCH"_s << ProjectPath(foreign.Id) << QByteArray(R"({"name":"x"})");
    QTest::newRow("foreign-target-in-own-path-assessment")
        << u"GET"_s << AssessmentPath(ownProject, foreign.ProcessId, requirement) << QByteArray();
    QTest::newRow("foreign-target-in-own-path-save")
        << u"PUT"_s << AssessmentPath(ownProject, foreign.ProcessId, requirement)
        << QByteArray(R"({"status":"Erfüllt","version":0})");
    QTest::newRow("foreign-target-in-own-path-applicability")
        << u"PUT"_s << BausteinPath(ownProject, foreign.ProcessId, FBausteinId) + u"/applicability"_s
        << status;
    QTest::newRow("foreign-target-in-own-path-measures")
        << u"GET"_s
        << TargetPath(ownProject, foreign.ProcessId) + u"/requirements/%1/measures"_s.arg(requirement)
        << QByteArray();
    QTest::newRow("foreign-target-in-own-path-review")
        << u"POST"_s << BausteinPath(ownProject, foreign.ProcessId, FBausteinId) + u"/review"_s
        << QByteArray(R"({"action":"submit"})");
    // Each project route of the foreign project is refused like a project that does not exist.
    for (const QString &route : ProjectRoutes)
        QTest::newRow(qPrintable(u"foreign-project-"_s + route))
            << u"GET"_s << ProjectPath(foreign.Id) + u'/' + route << QByteArray();
    QTest::newRow("unknown-target") << u"PATCH"_s << u"/api/v1/target-objects/999999"_s << target;
    QTest::newRow("unknown-measure") << u"DELETE"_s << u"/api/v1/measures/999999"_s << QByteArray();
    // Twenty digits exceed even a 64-bit integer, yet this must answer like any unknown id.
    QTest::newRow("id-beyond-int") << u"DELETE"_s << u"/api/v1/measures/99999999999999999999"_s
                                   << QByteArray();
}

void TServerApiTest::foreignObjectPaths()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const THttpResult result = FApi->Send(method, path, Token(u"outsider"_s), body);
    QCOMPARE(result.Status, 404);
    // The answer must equal, byte for byte, the answer for a measure that does not exist.
    QCOMPARE(result.Body, FApi->Send(u"DELETE"_s, u"/api/v1/measures/999999"_s, Token(u"outsider"_s)).Body);
}

void TServerApiTest::malformedBodies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QString assessment = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(0));
    // Truncated JSON.
    QTest::newRow("not-json") << assessment << QByteArray("{\"status\": ") << 400;
    QTest::newRow("array") << assessment << QByteArray("[1,2]") << 400;
    QTest::newRow("empty") << assessment << QByteArray() << 400;
    QTest::newRow("status-number") << assessment << QByteArray(R"({"status":5,"version":0})") << 400;
    QTest::newRow("version-text") << assessment << QByteArray(R"({"status":"Offen","version":"x"})") << 400;
    QTest::newRow("version-fraction")
        << assessment << QByteArray(R"({"status":"Offen","version":1.5})") << 400;
    // Dates must be ISO, as 2027-01-31 in assessmentVersions; 31.12.2026 is refused.
    QTest::newRow("due-date-german") << assessment
                                     << QByteArray(R"({"status":"Offen","dueDate":"31.12.2026"})") << 400;
    QTest::newRow("unknown-status") << assessment << QByteArray(R"({"status":"Vielleicht","version":0})")
                                    << 400;
    // 100,000 opening brackets test very deep nesting.
    QTest::newRow("deeply-nested") << assessment << QByteArray(100000, '[') << 400;
    // 1,100,000 characters exceed one mebibyte (1,048,576 bytes), so the answer is 413 and not
    // 400.
    QTest::newRow("over-one-mebibyte")
        << assessment << QByteArray(R"({"status":"Offen","note":")") + QByteArray(1100000, 'a') + "\"}"
        << 413;
    // requirementIds must be an array, not a string.
    QTest::newRow("requirement-ids-text")
        << BausteinPath(FMatrix.Id, FMatrix.ProcessId, FBausteinId) + u"/review"_s
        << QByteArray(R"({"action":"return","requirementIds":"1,2"})") << 400;
}

void TServerApiTest::malformedBodies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Only the review path takes POST; every other row saves an assessment by PUT.
    const QString method = path.endsWith(u"/review"_s) ? u"POST"_s : u"PUT"_s;
    const THttpResult result = FApi->Send(method, path, Token(u"owner"_s), body);
    QVERIFY2(result.Status == status, result.Body.left(300).constData());
    // Every refusal carries an error code.
    QVERIFY(!result.ErrorCode().isEmpty());
    // The server must still answer after each bad body.
    QCOMPARE(FApi->Get(u"/health"_s, {}).Status, 200);
}

void TServerApiTest::expiredToken()
{
    // A second server in its own folder, so aging its tokens leaves the shared server alone.
    QTemporaryDir folder;
    TIsmsdProcess shortLived;
    QString error;
    // --token-ttl 120 gives tokens a two-minute life.
    QVERIFY2(shortLived.StartInFolder(folder.path(), {u"--token-ttl"_s, u"120"_s}, error), qPrintable(error));
    const TRawHttpClient api(shortLived);
    const THttpResult login =
        api.SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                     QJsonObject{{u"email"_s, TIsmsdProcess::DefaultAdminEmail()},
                                 {u"password"_s, TIsmsdProcess::DefaultAdminPassword()}});
    const QString accessToken = login.Object().value(u"accessToken"_s).toString();
    const QDateTime expiresAt =
        QDateTime::fromString(login.Object().value(u"expiresAt"_s).toString(), Qt::ISODate);
    const qint64 lifetime = QDateTime::currentDateTimeUtc().secsTo(expiresAt);
    // Between 100 and 120 seconds must remain, allowing for the time since sign-in.
    QVERIFY2(lifetime > 100 && lifetime <= 120, qPrintable(QString::number(lifetime)));
    QCOMPARE(api.Get(u"/api/v1/auth/me"_s, accessToken).Status, 200);
    // The server checks the stored expiry on every request; age the token in its store.
    QVERIFY2(shortLived.ExpireAllTokens(error), qPrintable(error));
    QCOMPARE(api.Get(u"/api/v1/auth/me"_s, accessToken).Status, 401);
    // Other routes refuse the expired token as well.
    QCOMPARE(api.Get(u"/api/v1/projects"_s, accessToken).Status, 401);
}

void TServerApiTest::catalogUploadKeepsProjectData()
{
    const QString editor = Token(u"editor"_s);
    const int requirement = FRequirementIds.at(0);
    const QString path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, requirement);
    // Saves Entfällt on requirement index 0 and takes a snapshot to compare after the re-import.
    QCOMPARE(FApi->SendJson(u"PUT"_s, path, editor,
                            AssessmentBody(u"Entfällt"_s,
                                           CurrentVersion(FMatrix.Id, FMatrix.ProcessId, requirement)))
                 .Status,
             200);
    const QJsonObject before = FApi->Get(path, editor).Object();

    QFile kompendium(QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s);
    QVERIFY(kompendium.open(QIODevice::ReadOnly));
    const QByteArray content = kompendium.readAll();
    // Only admins may import a catalog.
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"owner"_s), content).Status, 403);
    // Text that is not XML gives invalid_catalog.
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), "<kein>xml").ErrorCode(),
             u"invalid_catalog"_s);
    // A replacement that would delete Bausteine needs their number confirmed; nothing changes before.
    const QByteArray oneBaustein = OneBausteinKompendium;
    // The stored count the 409 must report back.
    const int storedBausteine = FApi->Get(u"/api/v1/catalog/2023/bausteine"_s, editor).Array().size();
    const THttpResult shrinking =
        FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), oneBaustein);
    QCOMPARE(shrinking.Status, 409);
    QCOMPARE(shrinking.ErrorCode(), u"catalog_removal"_s);
    QCOMPARE(shrinking.Object().value(u"storedBausteine"_s).toInt(), storedBausteine);
    // removed counts the Bausteine the smaller catalog would drop.
    const int removed = shrinking.Object().value(u"removedBausteine"_s).toInt();
    QVERIFY(removed > 0 && removed < storedBausteine);
    // Confirming one fewer than removed is not enough.
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), oneBaustein,
                          {{"allowRemoval", QByteArray::number(removed - 1)}})
                 .Status,
             409);
    // A confirmation that is not a number gives invalid_form.
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), oneBaustein,
                          {{"allowRemoval", "viele"}})
                 .ErrorCode(),
             u"invalid_form"_s);
    // The refused uploads changed nothing.
    QCOMPARE(FApi->Get(u"/api/v1/catalog/2023/bausteine"_s, editor).Array().size(), storedBausteine);
    // The editor's saves go on while the server parses the upload: only its store step
    // takes the write lock. Were the parse under the lock, one save at most would get through.
    std::atomic<bool> uploaded{false};
    THttpResult upload;
    // Uploads the full Kompendium on a second thread while this thread keeps saving.
    std::thread uploader([&] {
        upload = FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), content);
        uploaded = true;
    });
    const int other = FRequirementIds.at(2);
    int version = CurrentVersion(FMatrix.Id, FMatrix.ProcessId, other);
    int savesDuringUpload = 0;
    // Saves back to back, each with the version the last answer gave, until the upload returns or
    // a save fails.
    while (!uploaded) {
        const THttpResult saved =
            FApi->SendJson(u"PUT"_s, AssessmentPath(FMatrix.Id, FMatrix.ProcessId, other), editor,
                           AssessmentBody(u"Teilweise"_s, version));
        if (saved.Status != 200)
            break;
        version = saved.Object().value(u"version"_s).toInt();
        // A save counts only if the upload had not returned when it finished.
        savesDuringUpload += uploaded ? 0 : 1;
    }
    uploader.join();
    QVERIFY2(upload.Status == 200, upload.Body.constData());
    // At least five saves must have completed during the upload.
    QVERIFY2(savesDuringUpload >= 5, qPrintable(QString::number(savesDuringUpload)));
    QCOMPARE(upload.Object().value(u"catalogVersion"_s).toString(), u"2023"_s);

    // Re-importing the same catalog leaves the snapshot unchanged.
    QCOMPARE(FApi->Get(path, editor).Object(), before);
    const QJsonObject map =
        FApi->Get(TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/applicability"_s, editor).Object();
    QCOMPARE(map.value(QString::number(FBausteinId)).toString(), u"Benötigt"_s);
    // There is still only one catalog version.
    QCOMPARE(FApi->Get(u"/api/v1/catalog/versions"_s, editor).Array(), QJsonArray{u"2023"_s});
}

// The one answer for a whole version is the per-Baustein answers one after the other:
// the same requirements, in the same order, with the same members.
void TServerApiTest::versionRequirementsAsPerBaustein()
{
    const QString viewer = Token(u"viewer"_s);
    QJsonArray perBaustein;
    // One request per Baustein, collected in list order.
    for (const QJsonValue &baustein : FApi->Get(u"/api/v1/catalog/2023/bausteine"_s, viewer).Array()) {
        const QString path = u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(baustein[u"id"_s].toInt());
        for (const QJsonValue &requirement : FApi->Get(path, viewer).Array())
            perBaustein.append(requirement);
    }
    // More than 2000 requirements keep the comparison from passing trivially.
    QVERIFY(perBaustein.size() > 2000);
    const THttpResult whole = FApi->Get(u"/api/v1/catalog/2023/requirements"_s, viewer);
    QCOMPARE(whole.Status, 200);
    QCOMPARE(whole.Array().size(), perBaustein.size());
    // Equal arrays mean the same order and the same members.
    QCOMPARE(whole.Array(), perBaustein);
}

// Sixteen writers send the same version at once: the store lets exactly one through.
void TServerApiTest::concurrentWritersOneWins()
{
    // Requirement index 1 of FMatrix, read at its current version, which all sixteen writers send.
    const int requirement = FRequirementIds.at(1);
    const QString path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, requirement);
    const int version = CurrentVersion(FMatrix.Id, FMatrix.ProcessId, requirement);
    const QString editor = Token(u"editor"_s);
    std::atomic<int> ok{0};
    std::atomic<int> conflicts{0};
    // Any other answer, with its body, to tell a time-out from a refusal or a failure in the store.
    std::mutex otherMutex;
    QStringList other;
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int index = 0; index < 16; ++index) {
        writers.emplace_back([&, index] {
            while (!go)
                std::this_thread::yield();
            QJsonObject body = AssessmentBody(u"Teilweise"_s, version);
            // Each writer's note differs, so no two bodies are the same.
            body.insert(u"note"_s, u"Schreiber %1"_s.arg(index));
            const THttpResult result = FApi->SendJson(u"PUT"_s, path, editor, body);
            // Only 200 and 409 are expected; any other answer is kept with its body.
            if (result.Status == 200 || result.Status == 409) {
                (result.Status == 200 ? ok : conflicts) += 1;
                return;
            }
            // Other answers are collected under the mutex, because QStringList is not thread-safe.
            const std::lock_guard lock(otherMutex);
            other.append(u"%1 %2"_s.arg(result.Status).arg(QString::fromUtf8(result.Body.left(200))));
        });
    }
    go = true;
    for (std::thread &writer : writers)
        writer.join();
    // On any other answer, lines with "error: " from the server log are added to the failure
    // message.
    if (!other.isEmpty()) {
        QFile log(FServer.LogPath());
        const bool logRead = log.open(QIODevice::ReadOnly);
        const QStringList serverErrors =
            logRead ? QString::fromUtf8(log.readAll()).split(u'\n').filter(u"error: "_s) : QStringList();
        QFAIL(qPrintable(other.join(u"; "_s) + u"\n"_s + serverErrors.join(u'\n')));
    }
    // 1 success plus 15 conflicts make 16 writers, and the version rose by exactly one.
    QCOMPARE(ok.load(), 1);
    QCOMPARE(conflicts.load(), 15);
    QCOMPARE(CurrentVersion(FMatrix.Id, FMatrix.ProcessId, requirement), version + 1);
}

void TServerApiTest::projectRouteAccess_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("projectId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("route");

    // Six rows per route, so 4 routes give 24 rows.
    for (const QString &route : ProjectRoutes) {
        const QByteArray routeName = route.toUtf8();
        const char *name = routeName.constData();
        QTest::addRow("%s-owner", name) << u"owner"_s << FMatrix.Id << 200 << route;
        QTest::addRow("%s-viewer-member", name) << u"viewer"_s << FMatrix.Id << 200 << route;
        // The per-target routes let every signed-in user read a public project; these too.
        QTest::addRow("%s-outsider-public", name) << u"outsider"_s << FPublic.Id << 200 << route;
        // An outsider on a private project gets 404, the same as an unknown project id.
        QTest::addRow("%s-outsider-private", name) << u"outsider"_s << FMatrix.Id << 404 << route;
        QTest::addRow("%s-unknown-project", name) << u"owner"_s << 999999 << 404 << route;
        // An empty role gives an empty token, so this is the signed-out 401.
        QTest::addRow("%s-signed-out", name) << QString() << FMatrix.Id << 401 << route;
    }
}

void TServerApiTest::projectRouteAccess()
{
    QFETCH(QString, role);
    QFETCH(int, projectId);
    QFETCH(int, status);
    QFETCH(QString, route);
    const THttpResult result = FApi->Get(ProjectPath(projectId) + u'/' + route, Token(role));
    QCOMPARE(result.Status, status);
    if (status == 200)
        QVERIFY(result.Json.isObject() || result.Json.isArray());
}

void TServerApiTest::projectRoutesJoinTargetRoutes_data()
{
    QTest::addColumn<int>("projectId");
    QTest::addColumn<bool>("holdsData");

    // Assessments and measures on two target objects, one of them without assignments.
    const TTeamProject project = CreateTeamProject(u"Gesamt"_s, u"private"_s, false);
    const QString owner = Token(u"owner"_s);
    // An IT-System below the scope.
    const int server = CreateTarget(owner, project.Id, project.ScopeId, u"IT-System"_s, u"Server"_s);
    // ORP.1 is assigned to the server and to the scope; the process already holds ISMS.1.
    Assign(project.Id, server, FOtherBausteinId, u"Möglicherweise"_s);
    Assign(project.Id, project.ScopeId, FOtherBausteinId, u"Nicht relevant"_s);
    // Two assessments on the process for ISMS.1 requirements, each from version 0.
    for (const int requirement : {FRequirementIds.at(0), FRequirementIds.at(1)})
        QCOMPARE(FApi->SendJson(u"PUT"_s, AssessmentPath(project.Id, project.ProcessId, requirement), owner,
                                AssessmentBody(u"Erfüllt"_s, 0))
                     .Status,
                 200);
    // One assessment on the server, for an ORP.1 requirement.
    QCOMPARE(FApi->SendJson(u"PUT"_s, AssessmentPath(project.Id, server, FForeignRequirementId), owner,
                            AssessmentBody(u"Teilweise"_s, 0))
                 .Status,
             200);
    // Two measures on requirement index 0 of the process and one on the server, so the counts are
    // 2 and 1.
    for (const QString &title : {u"Eins"_s, u"Zwei"_s})
        QCOMPARE(FApi->SendJson(u"POST"_s,
                                TargetPath(project.Id, project.ProcessId) +
                                    u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                owner, {{u"title"_s, title}})
                     .Status,
                 201);
    QCOMPARE(FApi->SendJson(u"POST"_s,
                            TargetPath(project.Id, server) +
                                u"/requirements/%1/measures"_s.arg(FForeignRequirementId),
                            owner, {{u"title"_s, u"Drei"_s}})
                 .Status,
             201);
    QTest::newRow("assessed") << project.Id << true;
    // A project with no target objects, created directly instead of by CreateTeamProject. The
    // viewer is added so it can read the project.
    const int empty = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, owner,
                                     {{u"name"_s, u"Leer"_s}, {u"visibility"_s, u"private"_s}})
                          .Id();
    FApi->SendJson(u"POST"_s, ProjectPath(empty) + u"/members"_s, owner,
                   {{u"email"_s, u"viewer@example.org"_s}, {u"role"_s, u"viewer"_s}});
    QTest::newRow("empty") << empty << false;
}

// Each project route answers what the per-target routes answer, joined by target object.
void TServerApiTest::projectRoutesJoinTargetRoutes()
{
    QFETCH(int, projectId);
    QFETCH(bool, holdsData);
    // The viewer is a member of both projects and reads everything.
    const QString token = Token(u"viewer"_s);
    const THttpResult targets = FApi->Get(ProjectPath(projectId) + u"/target-objects"_s, token);
    QCOMPARE(targets.Status, 200);
    QJsonObject applicability;
    QJsonObject counts;
    QJsonArray assessments;
    // Collects the per-target answers, keyed by the target id as text, for example "42".
    for (const QJsonValue &target : targets.Array()) {
        const int targetId = target[u"id"_s].toInt();
        const QJsonObject map =
            FApi->Get(TargetPath(projectId, targetId) + u"/applicability"_s, token).Object();
        // Empty maps are left out, so the project answer must omit targets without data.
        if (!map.isEmpty())
            applicability.insert(QString::number(targetId), map);
        const QJsonObject targetCounts =
            FApi->Get(TargetPath(projectId, targetId) + u"/measure-counts"_s, token).Object();
        if (!targetCounts.isEmpty())
            counts.insert(QString::number(targetId), targetCounts);
        for (const QJsonValue &assessment :
             FApi->Get(TargetPath(projectId, targetId) + u"/assessments"_s, token).Array())
            assessments.append(assessment);
    }
    // The project answers must equal these joins exactly.
    QCOMPARE(FApi->Get(ProjectPath(projectId) + u"/applicability"_s, token).Object(), applicability);
    QCOMPARE(FApi->Get(ProjectPath(projectId) + u"/measure-counts"_s, token).Object(), counts);
    const THttpResult all = FApi->Get(ProjectPath(projectId) + u"/assessments"_s, token);
    QVERIFY(all.Json.isArray());
    // Assessments may come in any order, so they are compared by key.
    QCOMPARE(AssessmentsByKey(all.Array()), AssessmentsByKey(assessments));
    // Guards against a vacuous comparison of empty answers.
    QCOMPARE(!applicability.isEmpty() && !counts.isEmpty() && !assessments.isEmpty(), holdsData);
}

// Runs all slots of TServerApiTest with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TServerApiTest)
#include "tst_server_api.moc"
