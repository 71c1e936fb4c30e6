// The REST interface of ismsd, spoken over HTTP against the real server with the
// real Kompendium: roles, review workflow, versions, locks, access across projects,
// malformed input, token expiry, the catalog upload and concurrent writers.

#include "RawHttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString UserPassword = u"Passwort-123"_s;
const QStringList MemberRoles = {u"owner"_s, u"editor"_s, u"reviewer"_s, u"viewer"_s};

QString ProjectPath(int AProjectId)
{
    return u"/api/v1/projects/%1"_s.arg(AProjectId);
}

QString TargetPath(int AProjectId, int ATargetId)
{
    return u"/api/v1/projects/%1/target-objects/%2"_s.arg(AProjectId).arg(ATargetId);
}

QString AssessmentPath(int AProjectId, int ATargetId, int ARequirementId)
{
    return TargetPath(AProjectId, ATargetId) + u"/requirements/%1/assessment"_s.arg(ARequirementId);
}

QString BausteinPath(int AProjectId, int ATargetId, int ABausteinId)
{
    return TargetPath(AProjectId, ATargetId) + u"/bausteine/%1"_s.arg(ABausteinId);
}

QJsonObject TargetBody(int AParentId, const QString &AType, const QString &AName)
{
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
    return {{u"status"_s, AStatus},
            {u"note"_s, u"Notiz"_s},
            {u"responsible"_s, u"ISB"_s},
            {u"version"_s, AVersion}};
}

// A project with one member per role, its information domain, a process below it
// and one Baustein assigned to the process.
struct TTeamProject
{
    int Id = 0;
    int ScopeId = 0;
    int ProcessId = 0;
};

} // namespace

class TServerApiTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void authentication_data();
    void authentication();
    void wrongEmailAndWrongPasswordLookAlike();
    void userAdministration_data();
    void userAdministration();
    void roleMatrix_data();
    void roleMatrix();
    void lastOwnerStays();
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
    void concurrentWritersOneWins();

  private:
    QString Token(const QString &ARole) const { return FTokens.value(ARole); }
    int CreateUser(const QString &AEmail, const QString &AName);
    TTeamProject CreateTeamProject(const QString &AName, const QString &AVisibility, bool AWorkflow);
    int CreateTarget(const QString &AToken, int AProjectId, int AParentId, const QString &AType,
                     const QString &AName);
    void Assign(int AProjectId, int ATargetId, int ABausteinId, const QString &AStatus);
    int CurrentVersion(int AProjectId, int ATargetId, int ARequirementId);
    THttpResult Review(const QString &ARole, const TTeamProject &AProject, int ATargetId,
                       const QString &AAction, const QString &ANote = {}, const QJsonArray &AIds = {});

    QTemporaryDir FFolder;
    TIsmsdProcess FServer;
    std::unique_ptr<TRawHttpClient> FApi;
    QHash<QString, QString> FTokens;
    QHash<QString, int> FUserIds;
    int FBausteinId = 0;
    int FOtherBausteinId = 0;
    QVector<int> FRequirementIds;
    int FForeignRequirementId = 0;
    TTeamProject FMatrix;
    TTeamProject FPublic;
    TTeamProject FReviewProject;
};

void TServerApiTest::initTestCase()
{
    QVERIFY(FFolder.isValid());
    QString Error;
    const QString Kompendium = QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s;
    QVERIFY2(
        FServer.StartInFolder(FFolder.path(), {u"--catalog-xml"_s, Kompendium, u"--prefix"_s, u"/isms"_s}, Error),
        qPrintable(Error));
    QVERIFY(FServer.Url().endsWith(u"/isms"_s));
    FApi = std::make_unique<TRawHttpClient>(FServer);
    FTokens.insert(u"admin"_s, FApi->Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()));
    QVERIFY(!Token(u"admin"_s).isEmpty());
    for (const QString &Role : MemberRoles + QStringList{u"outsider"_s}) {
        FUserIds.insert(Role, CreateUser(Role + u"@example.org"_s, Role));
        FTokens.insert(Role, FApi->Login(Role + u"@example.org"_s, UserPassword));
        QVERIFY(!Token(Role).isEmpty());
    }

    const QJsonArray Bausteine = FApi->Get(u"/api/v1/catalog/2023/bausteine"_s, Token(u"viewer"_s)).Array();
    QVERIFY(Bausteine.size() > 100);
    for (const QJsonValue &Baustein : Bausteine) {
        const QString Id = Baustein[u"externalId"_s].toString();
        if (Id == u"ISMS.1"_s)
            FBausteinId = Baustein[u"id"_s].toInt();
        if (Id == u"ORP.1"_s)
            FOtherBausteinId = Baustein[u"id"_s].toInt();
    }
    QVERIFY(FBausteinId > 0 && FOtherBausteinId > 0);
    for (const QJsonValue &Requirement :
         FApi->Get(u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(FBausteinId), Token(u"viewer"_s))
             .Array())
        FRequirementIds.append(Requirement[u"id"_s].toInt());
    QVERIFY(FRequirementIds.size() >= 3);
    FForeignRequirementId =
        FApi->Get(u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(FOtherBausteinId), Token(u"viewer"_s))
            .Array()
            .at(0)[u"id"_s]
            .toInt();

    FMatrix = CreateTeamProject(u"Matrix"_s, u"private"_s, false);
    FPublic = CreateTeamProject(u"Öffentlich"_s, u"public"_s, false);
}

void TServerApiTest::cleanupTestCase()
{
    FServer.Stop();
}

int TServerApiTest::CreateUser(const QString &AEmail, const QString &AName)
{
    const THttpResult Result = FApi->SendJson(u"POST"_s, u"/api/v1/admin/users"_s, Token(u"admin"_s),
                                              {{u"email"_s, AEmail},
                                               {u"displayName"_s, AName},
                                               {u"password"_s, UserPassword},
                                               {u"isAdmin"_s, false}});
    return Result.Status == 201 ? Result.Id() : 0;
}

TTeamProject TServerApiTest::CreateTeamProject(const QString &AName, const QString &AVisibility,
                                               bool AWorkflow)
{
    TTeamProject Project;
    const QString Owner = Token(u"owner"_s);
    Project.Id = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, Owner,
                                {{u"name"_s, AName},
                                 {u"description"_s, u""_s},
                                 {u"catalogVersion"_s, u"2023"_s},
                                 {u"visibility"_s, AVisibility}})
                     .Id();
    for (const QString &Role : {u"editor"_s, u"reviewer"_s, u"viewer"_s})
        FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/members"_s, Owner,
                       {{u"email"_s, Role + u"@example.org"_s}, {u"role"_s, Role}});
    FApi->SendJson(u"PATCH"_s, ProjectPath(Project.Id), Owner,
                   {{u"name"_s, AName},
                    {u"description"_s, u""_s},
                    {u"visibility"_s, AVisibility},
                    {u"workflowEnabled"_s, AWorkflow}});
    Project.ScopeId = CreateTarget(Owner, Project.Id, 0, u"Informationsverbund"_s, AName);
    Project.ProcessId = CreateTarget(Owner, Project.Id, Project.ScopeId, u"Geschäftsprozess"_s, u"Einkauf"_s);
    Assign(Project.Id, Project.ProcessId, FBausteinId, u"Benötigt"_s);
    return Project;
}

int TServerApiTest::CreateTarget(const QString &AToken, int AProjectId, int AParentId, const QString &AType,
                                 const QString &AName)
{
    const THttpResult Result = FApi->SendJson(u"POST"_s, ProjectPath(AProjectId) + u"/target-objects"_s,
                                              AToken, TargetBody(AParentId, AType, AName));
    return Result.Status == 201 ? Result.Id() : 0;
}

void TServerApiTest::Assign(int AProjectId, int ATargetId, int ABausteinId, const QString &AStatus)
{
    const THttpResult Result =
        FApi->SendJson(u"PUT"_s, BausteinPath(AProjectId, ATargetId, ABausteinId) + u"/applicability"_s,
                       Token(u"owner"_s), {{u"status"_s, AStatus}});
    QCOMPARE(Result.Status, 200);
}

int TServerApiTest::CurrentVersion(int AProjectId, int ATargetId, int ARequirementId)
{
    return FApi->Get(AssessmentPath(AProjectId, ATargetId, ARequirementId), Token(u"owner"_s))
        .Object()
        .value(u"version"_s)
        .toInt();
}

THttpResult TServerApiTest::Review(const QString &ARole, const TTeamProject &AProject, int ATargetId,
                                   const QString &AAction, const QString &ANote, const QJsonArray &AIds)
{
    QJsonObject Body{{u"action"_s, AAction}, {u"note"_s, ANote}};
    if (!AIds.isEmpty())
        Body.insert(u"requirementIds"_s, AIds);
    return FApi->SendJson(u"POST"_s, BausteinPath(AProject.Id, ATargetId, FBausteinId) + u"/review"_s,
                          Token(ARole), Body);
}

void TServerApiTest::authentication_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tokenOf");
    QTest::addColumn<int>("status");

    QTest::newRow("health-needs-no-token") << u"GET"_s << u"/health"_s << u""_s << 200;
    QTest::newRow("login-probe-by-get") << u"GET"_s << u"/api/v1/auth/login"_s << u""_s << 405;
    QTest::newRow("me-with-token") << u"GET"_s << u"/api/v1/auth/me"_s << u"viewer"_s << 200;
    QTest::newRow("me-without-token") << u"GET"_s << u"/api/v1/auth/me"_s << u""_s << 401;
    QTest::newRow("projects-with-made-up-token") << u"GET"_s << u"/api/v1/projects"_s << u"made-up"_s << 401;
    QTest::newRow("unknown-path-without-token") << u"GET"_s << u"/api/v1/nothing"_s << u""_s << 401;
    QTest::newRow("unknown-path-with-token") << u"GET"_s << u"/api/v1/nothing"_s << u"viewer"_s << 404;
}

void TServerApiTest::authentication()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, tokenOf);
    QFETCH(int, status);
    const QString AccessToken = tokenOf == u"made-up"_s ? QString(64, u'a') : Token(tokenOf);
    const THttpResult Result = FApi->Send(method, path, AccessToken);
    QCOMPARE(Result.Status, status);
    QVERIFY2(Result.Json.isObject() || Result.Json.isArray(), Result.Body.constData());
    if (path == u"/health"_s)
        QCOMPARE(Result.Object().value(u"status"_s).toString(), u"ok"_s);
    if (status == 200 && path.endsWith(u"/me"_s))
        QCOMPARE(Result.Object().value(u"email"_s).toString(), u"viewer@example.org"_s);
}

void TServerApiTest::wrongEmailAndWrongPasswordLookAlike()
{
    const auto Attempt = [this](const QString &AEmail, const QString &APassword) {
        return FApi->SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                              {{u"email"_s, AEmail}, {u"password"_s, APassword}});
    };
    const THttpResult WrongPassword = Attempt(u"viewer@example.org"_s, u"falsch-falsch"_s);
    const THttpResult WrongEmail = Attempt(u"niemand@example.org"_s, UserPassword);
    QCOMPARE(WrongPassword.Status, 401);
    QCOMPARE(WrongEmail.Status, 401);
    QCOMPARE(WrongEmail.Body, WrongPassword.Body);
    QCOMPARE(WrongPassword.Object().value(u"error"_s).toString(), u"E-Mail-Adresse oder Passwort ist falsch."_s);

    const THttpResult Ok = Attempt(u"  VIEWER@example.org "_s, UserPassword);
    QCOMPARE(Ok.Status, 200);
    QCOMPARE(Ok.Object().value(u"accessToken"_s).toString().size(), 64);
    QVERIFY(Ok.Object().value(u"expiresAt"_s).toString().endsWith(u'Z'));
}

void TServerApiTest::userAdministration_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::newRow("admin-creates") << u"admin"_s << u"neu@example.org"_s << u"acht-zch"_s << 201 << u""_s;
    QTest::newRow("owner-is-no-admin")
        << u"owner"_s << u"neu2@example.org"_s << UserPassword << 403 << u"forbidden"_s;
    QTest::newRow("seven-characters")
        << u"admin"_s << u"neu3@example.org"_s << u"sieben7"_s << 400 << u"password_too_short"_s;
    QTest::newRow("duplicate-ignoring-case")
        << u"admin"_s << u"Editor@Example.org"_s << UserPassword << 409 << u"email_exists"_s;
    QTest::newRow("no-address") << u"admin"_s << u"kein-at"_s << UserPassword << 400 << u"invalid_email"_s;
}

void TServerApiTest::userAdministration()
{
    QFETCH(QString, actor);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    const THttpResult Result = FApi->SendJson(u"POST"_s, u"/api/v1/admin/users"_s, Token(actor),
                                              {{u"email"_s, email},
                                               {u"displayName"_s, u"Neu"_s},
                                               {u"password"_s, password},
                                               {u"isAdmin"_s, false}});
    QCOMPARE(Result.Status, status);
    QCOMPARE(Result.ErrorCode(), code);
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

    struct TRow
    {
        const char *Operation;
        int Owner, Editor, Reviewer, Viewer, OutsiderPrivate, OutsiderPublic;
    };
    const TRow Rows[] = {
        {"read-target-objects", 200, 200, 200, 200, 404, 200},
        {"read-assessment", 200, 200, 200, 200, 404, 200},
        {"create-target-object", 201, 201, 403, 403, 404, 403},
        {"save-assessment", 200, 200, 403, 403, 404, 403},
        {"create-measure", 201, 201, 403, 403, 404, 403},
        {"rename-project", 200, 200, 403, 403, 404, 403},
        {"toggle-workflow", 200, 403, 403, 403, 404, 403},
        {"list-members", 200, 200, 200, 200, 404, 403},
        {"change-member-role", 200, 403, 403, 403, 404, 403},
        {"lock-model", 200, 403, 403, 403, 404, 403},
        {"assign-reviewer", 200, 200, 403, 403, 404, 403},
        {"save-deviation", 200, 200, 403, 403, 404, 403},
    };
    for (const TRow &Row : Rows) {
        const int Statuses[] = {Row.Owner, Row.Editor, Row.Reviewer, Row.Viewer};
        for (qsizetype Index = 0; Index < MemberRoles.size(); ++Index)
            QTest::addRow("%s-%s", qPrintable(MemberRoles.at(Index)), Row.Operation)
                << MemberRoles.at(Index) << false << QString::fromLatin1(Row.Operation) << Statuses[Index];
        QTest::addRow("outsider-private-%s", Row.Operation)
            << u"outsider"_s << false << QString::fromLatin1(Row.Operation) << Row.OutsiderPrivate;
        QTest::addRow("outsider-public-%s", Row.Operation)
            << u"outsider"_s << true << QString::fromLatin1(Row.Operation) << Row.OutsiderPublic;
    }
}

void TServerApiTest::roleMatrix()
{
    QFETCH(QString, role);
    QFETCH(bool, publicProject);
    QFETCH(QString, operation);
    QFETCH(int, status);
    const TTeamProject &Project = publicProject ? FPublic : FMatrix;
    const QString Actor = Token(role);
    const QString Owner = Token(u"owner"_s);
    const int Requirement = FRequirementIds.at(0);
    const QString ProjectName = publicProject ? u"Öffentlich"_s : u"Matrix"_s;

    const QHash<QString, std::function<THttpResult()>> Operations = {
        {u"read-target-objects"_s,
         [&] { return FApi->Get(ProjectPath(Project.Id) + u"/target-objects"_s, Actor); }},
        {u"read-assessment"_s,
         [&] { return FApi->Get(AssessmentPath(Project.Id, Project.ProcessId, Requirement), Actor); }},
        {u"create-target-object"_s,
         [&] {
             const THttpResult Result =
                 FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/target-objects"_s, Actor,
                                TargetBody(Project.ScopeId, u"Anwendung"_s, u"App"_s));
             if (Result.Status == 201)
                 FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(Result.Id()), Owner);
             return Result;
         }},
        {u"save-assessment"_s,
         [&] {
             const int Version = CurrentVersion(Project.Id, Project.ProcessId, Requirement);
             return FApi->SendJson(u"PUT"_s, AssessmentPath(Project.Id, Project.ProcessId, Requirement),
                                   Actor, AssessmentBody(u"Teilweise"_s, Version));
         }},
        {u"create-measure"_s,
         [&] {
             const THttpResult Result = FApi->SendJson(
                 u"POST"_s,
                 TargetPath(Project.Id, Project.ProcessId) + u"/requirements/%1/measures"_s.arg(Requirement),
                 Actor, {{u"title"_s, u"Schulung"_s}, {u"status"_s, u"Offen"_s}});
             if (Result.Status == 201)
                 FApi->Send(u"DELETE"_s, u"/api/v1/measures/%1"_s.arg(Result.Id()), Owner);
             return Result;
         }},
        {u"rename-project"_s,
         [&] {
             return FApi->SendJson(u"PATCH"_s, ProjectPath(Project.Id), Actor,
                                   {{u"name"_s, ProjectName},
                                    {u"description"_s, u"geändert"_s},
                                    {u"visibility"_s, publicProject ? u"public"_s : u"private"_s},
                                    {u"workflowEnabled"_s, false}});
         }},
        {u"toggle-workflow"_s,
         [&] {
             const THttpResult Result =
                 FApi->SendJson(u"PATCH"_s, ProjectPath(Project.Id), Actor, {{u"workflowEnabled"_s, true}});
             FApi->SendJson(u"PATCH"_s, ProjectPath(Project.Id), Owner, {{u"workflowEnabled"_s, false}});
             return Result;
         }},
        {u"list-members"_s, [&] { return FApi->Get(ProjectPath(Project.Id) + u"/members"_s, Actor); }},
        {u"change-member-role"_s,
         [&] {
             return FApi->SendJson(u"PATCH"_s,
                                   ProjectPath(Project.Id) + u"/members/%1"_s.arg(FUserIds[u"editor"_s]),
                                   Actor, {{u"role"_s, u"editor"_s}});
         }},
        {u"lock-model"_s,
         [&] {
             QJsonObject Body = TargetBody(Project.ScopeId, u"Geschäftsprozess"_s, u"Einkauf"_s);
             Body.insert(u"modelLocked"_s, true);
             const QString Path = u"/api/v1/target-objects/%1"_s.arg(Project.ProcessId);
             const THttpResult Result = FApi->SendJson(u"PATCH"_s, Path, Actor, Body);
             Body.insert(u"modelLocked"_s, false);
             FApi->SendJson(u"PATCH"_s, Path, Owner, Body);
             return Result;
         }},
        {u"assign-reviewer"_s,
         [&] {
             return FApi->SendJson(u"PUT"_s,
                                   BausteinPath(Project.Id, Project.ProcessId, FBausteinId) + u"/reviewer"_s,
                                   Actor, {{u"assignedReviewerId"_s, 0}});
         }},
        {u"save-deviation"_s,
         [&] {
             return FApi->SendJson(u"PUT"_s,
                                   BausteinPath(Project.Id, Project.ProcessId, FBausteinId) + u"/deviation"_s,
                                   Actor, {{u"note"_s, u"Abweichung"_s}});
         }},
    };
    const THttpResult Result = Operations.value(operation)();
    QVERIFY2(Result.Status == status,
             qPrintable(u"%1: %2"_s.arg(Result.Status).arg(QString::fromUtf8(Result.Body))));
    if (status == 403)
        QCOMPARE(Result.ErrorCode(), u"forbidden"_s);
}

void TServerApiTest::lastOwnerStays()
{
    const QString Owner = Token(u"owner"_s);
    const QString OwnerMember = ProjectPath(FMatrix.Id) + u"/members/%1"_s.arg(FUserIds[u"owner"_s]);
    QCOMPARE(FApi->SendJson(u"PATCH"_s, OwnerMember, Owner, {{u"role"_s, u"editor"_s}}).ErrorCode(),
             u"last_owner"_s);
    QCOMPARE(FApi->Send(u"DELETE"_s, OwnerMember, Owner).ErrorCode(), u"last_owner"_s);
    QCOMPARE(FApi->SendJson(u"PATCH"_s, OwnerMember, Owner, {{u"role"_s, u"chef"_s}}).ErrorCode(),
             u"invalid_role"_s);

    // A public project shows its readers the role "viewer", and they are no members.
    QJsonObject Public;
    for (const QJsonValue &Project : FApi->Get(u"/api/v1/projects"_s, Token(u"outsider"_s)).Array()) {
        QVERIFY(Project[u"id"_s].toInt() != FMatrix.Id);
        if (Project[u"id"_s].toInt() == FPublic.Id)
            Public = Project.toObject();
    }
    QCOMPARE(Public.value(u"role"_s).toString(), u"viewer"_s);
    QCOMPARE(Public.value(u"isMember"_s).toBool(), false);
}

// Each row starts from a fresh target object with the Baustein assigned, runs the
// setup actions as owner, then lets the actor try the action.
void TServerApiTest::reviewTransitions_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("assign");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("foreignRequirement");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result");

    const QStringList None;
    const QStringList Submitted{u"submit"_s};
    const QStringList Accepted{u"submit"_s, u"accept"_s};
    const QStringList Returned{u"submit"_s, u"return"_s};
    QTest::newRow("editor-submits") << None << u""_s << u"editor"_s << u"submit"_s << u""_s << false << 200
                                    << u"submitted"_s;
    QTest::newRow("reviewer-cannot-submit")
        << None << u""_s << u"reviewer"_s << u"submit"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("viewer-cannot-submit")
        << None << u""_s << u"viewer"_s << u"submit"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("submitted-twice") << Submitted << u""_s << u"editor"_s << u"submit"_s << u""_s << false
                                     << 409 << u"invalid_review_transition"_s;
    QTest::newRow("accept-in-progress") << None << u""_s << u"reviewer"_s << u"accept"_s << u""_s << false
                                        << 409 << u"invalid_review_transition"_s;
    QTest::newRow("reviewer-accepts")
        << Submitted << u""_s << u"reviewer"_s << u"accept"_s << u""_s << false << 200 << u"accepted"_s;
    QTest::newRow("editor-cannot-accept")
        << Submitted << u""_s << u"editor"_s << u"accept"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("reviewer-returns") << Submitted << u""_s << u"reviewer"_s << u"return"_s
                                      << u"Nachbessern"_s << false << 200 << u"returned"_s;
    QTest::newRow("return-needs-note") << Submitted << u""_s << u"reviewer"_s << u"return"_s << u"  "_s
                                       << false << 400 << u"review_note_required"_s;
    QTest::newRow("return-foreign-requirement")
        << Submitted << u""_s << u"reviewer"_s << u"return"_s << u"x"_s << true << 400
        << u"invalid_returned_requirements"_s;
    QTest::newRow("accepted-not-again") << Accepted << u""_s << u"owner"_s << u"accept"_s << u""_s << false
                                        << 409 << u"invalid_review_transition"_s;
    QTest::newRow("accepted-can-return")
        << Accepted << u""_s << u"owner"_s << u"return"_s << u"Doch nicht"_s << false << 200 << u"returned"_s;
    QTest::newRow("returned-resubmit")
        << Returned << u""_s << u"editor"_s << u"submit"_s << u""_s << false << 200 << u"submitted"_s;
    QTest::newRow("unassigned-reviewer-refused")
        << Submitted << u"owner"_s << u"reviewer"_s << u"accept"_s << u""_s << false << 403 << u"forbidden"_s;
    QTest::newRow("owner-over-assigned-reviewer")
        << Submitted << u"reviewer"_s << u"owner"_s << u"accept"_s << u""_s << false << 200 << u"accepted"_s;
    QTest::newRow("assigned-reviewer-accepts") << Submitted << u"reviewer"_s << u"reviewer"_s << u"accept"_s
                                               << u""_s << false << 200 << u"accepted"_s;
    QTest::newRow("unknown-action") << None << u""_s << u"owner"_s << u"approve"_s << u""_s << false << 400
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

    if (FReviewProject.Id == 0)
        FReviewProject = CreateTeamProject(u"Laufzettel"_s, u"private"_s, true);
    const TTeamProject &Project = FReviewProject;
    const int Target = CreateTarget(Token(u"owner"_s), Project.Id, Project.ScopeId, u"Geschäftsprozess"_s,
                                    QString::fromLatin1(QTest::currentDataTag()));
    Assign(Project.Id, Target, FBausteinId, u"Benötigt"_s);
    for (const QString &Step : setup)
        QCOMPARE(Review(u"owner"_s, Project, Target, Step, u"Begründung"_s).Status, 200);
    if (!assign.isEmpty())
        QCOMPARE(FApi->SendJson(u"PUT"_s, BausteinPath(Project.Id, Target, FBausteinId) + u"/reviewer"_s,
                                Token(u"owner"_s), {{u"assignedReviewerId"_s, FUserIds[assign]}})
                     .Status,
                 200);
    const QJsonArray Ids{foreignRequirement ? FForeignRequirementId : FRequirementIds.at(1)};
    const THttpResult Answer = Review(actor, Project, Target, action, note, Ids);
    QVERIFY2(Answer.Status == status, Answer.Body.constData());
    QCOMPARE(status == 200 ? Answer.Object().value(u"state"_s).toString() : Answer.ErrorCode(), result);
    if (status != 200)
        return;
    const QJsonArray History =
        FApi->Get(BausteinPath(Project.Id, Target, FBausteinId) + u"/review/history"_s, Token(u"viewer"_s))
            .Array();
    QCOMPARE(History.size(), setup.size() + 1);
    QCOMPARE(History.last()[u"action"_s].toString(), action);
    QCOMPARE(History.last()[u"actorId"_s].toInt(), FUserIds[actor]);
    QCOMPARE(History.last()[u"toState"_s].toString(), result);
    QVERIFY(!History.last()[u"createdAt"_s].toString().isEmpty());
}

void TServerApiTest::reviewLocksFollowTheSlip()
{
    const TTeamProject Project = CreateTeamProject(u"Sperren"_s, u"private"_s, false);
    const QString Editor = Token(u"editor"_s);
    const QString Path = BausteinPath(Project.Id, Project.ProcessId, FBausteinId);
    QCOMPARE(Review(u"editor"_s, Project, Project.ProcessId, u"submit"_s).ErrorCode(),
             u"workflow_disabled"_s);
    QCOMPARE(
        FApi->SendJson(u"PATCH"_s, ProjectPath(Project.Id), Token(u"owner"_s), {{u"workflowEnabled"_s, true}})
            .Status,
        200);
    // The scope has no assignment of its own; the process is assigned.
    QCOMPARE(Review(u"editor"_s, Project, Project.ScopeId, u"submit"_s).ErrorCode(),
             u"baustein_not_applicable"_s);
    QCOMPARE(Review(u"editor"_s, Project, Project.ProcessId, u"submit"_s).Status, 200);

    const auto SaveAssessment = [&](int ARequirement) {
        return FApi->SendJson(
            u"PUT"_s, AssessmentPath(Project.Id, Project.ProcessId, ARequirement), Editor,
            AssessmentBody(u"Erfüllt"_s, CurrentVersion(Project.Id, Project.ProcessId, ARequirement)));
    };
    QCOMPARE(SaveAssessment(FRequirementIds.at(0)).ErrorCode(), u"review_locked"_s);
    QCOMPARE(FApi->SendJson(u"PUT"_s, Path + u"/deviation"_s, Editor, {{u"note"_s, u"x"_s}}).ErrorCode(),
             u"review_locked"_s);

    QCOMPARE(Review(u"reviewer"_s, Project, Project.ProcessId, u"return"_s, u"Bitte A2"_s,
                    QJsonArray{FRequirementIds.at(1)})
                 .Status,
             200);
    QCOMPARE(SaveAssessment(FRequirementIds.at(1)).Status, 200);
    QCOMPARE(SaveAssessment(FRequirementIds.at(0)).ErrorCode(), u"review_locked"_s);
    QCOMPARE(
        FApi->SendJson(u"PUT"_s, Path + u"/applicability"_s, Editor, {{u"status"_s, u"Möglicherweise"_s}})
            .ErrorCode(),
        u"review_locked"_s);
    const THttpResult Measure = FApi->SendJson(u"POST"_s,
                                               TargetPath(Project.Id, Project.ProcessId) +
                                                   u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                               Editor, {{u"title"_s, u"Gesperrt"_s}});
    QCOMPARE(Measure.ErrorCode(), u"review_locked"_s);
}

void TServerApiTest::reviewNotifiesTheRightPeople()
{
    const TTeamProject Project = CreateTeamProject(u"Benachrichtigung"_s, u"private"_s, true);
    const auto Unread = [&](const QString &ARole, const QString &AKind) {
        int Count = 0;
        for (const QJsonValue &Notice : FApi->Get(u"/api/v1/notifications"_s, Token(ARole)).Array()) {
            if (Notice[u"kind"_s].toString() == AKind && Notice[u"projectId"_s].toInt() == Project.Id &&
                Notice[u"readAt"_s].isNull())
                ++Count;
        }
        return Count;
    };
    QCOMPARE(Review(u"editor"_s, Project, Project.ProcessId, u"submit"_s).Status, 200);
    QCOMPARE(Unread(u"reviewer"_s, u"review_submitted"_s), 1);
    QCOMPARE(Unread(u"owner"_s, u"review_submitted"_s), 1);
    QCOMPARE(Unread(u"editor"_s, u"review_submitted"_s), 0);
    QCOMPARE(Unread(u"viewer"_s, u"review_submitted"_s), 0);

    QCOMPARE(Review(u"reviewer"_s, Project, Project.ProcessId, u"return"_s, u"Bitte prüfen"_s).Status, 200);
    QCOMPARE(Unread(u"editor"_s, u"review_returned"_s), 1);
    const QJsonObject Notice =
        FApi->Get(u"/api/v1/notifications"_s, Token(u"editor"_s)).Array().at(0).toObject();
    QCOMPARE(Notice[u"title"_s].toString(), u"Baustein zurückgegeben"_s);
    QVERIFY(Notice[u"body"_s].toString().contains(u"Bitte prüfen"_s));
    QCOMPARE(Notice[u"bausteinId"_s].toInt(), FBausteinId);
    QCOMPARE(Notice[u"targetObjectId"_s].toInt(), Project.ProcessId);
    QVERIFY(!Notice[u"linkPath"_s].toString().isEmpty());

    const QString ReadPath = u"/api/v1/notifications/%1/read"_s.arg(Notice[u"id"_s].toInt());
    QCOMPARE(FApi->SendJson(u"POST"_s, ReadPath, Token(u"reviewer"_s), {}).Status, 404);
    QCOMPARE(FApi->SendJson(u"POST"_s, ReadPath, Token(u"editor"_s), {}).Status, 200);
    QCOMPARE(Unread(u"editor"_s, u"review_returned"_s), 0);
    QCOMPARE(FApi->SendJson(u"POST"_s, u"/api/v1/notifications/read-all"_s, Token(u"owner"_s), {}).Status,
             200);
    QCOMPARE(Unread(u"owner"_s, u"review_submitted"_s), 0);
    // With a reviewer assigned, only that reviewer hears of the next submission.
    QCOMPARE(FApi->SendJson(u"PUT"_s,
                            BausteinPath(Project.Id, Project.ProcessId, FBausteinId) + u"/reviewer"_s,
                            Token(u"owner"_s), {{u"assignedReviewerId"_s, FUserIds[u"reviewer"_s]}})
                 .Status,
             200);
    QCOMPARE(Review(u"editor"_s, Project, Project.ProcessId, u"submit"_s).Status, 200);
    QCOMPARE(Unread(u"reviewer"_s, u"review_submitted"_s), 2);
    QCOMPARE(Unread(u"owner"_s, u"review_submitted"_s), 0);
}

void TServerApiTest::assessmentVersions()
{
    const QString Editor = Token(u"editor"_s);
    const QString Path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(2));
    const THttpResult Fresh = FApi->Get(Path, Editor);
    QCOMPARE(Fresh.Object().value(u"version"_s).toInt(), 0);
    QCOMPARE(Fresh.Object().value(u"status"_s).toString(), u"Offen"_s);

    const THttpResult First = FApi->SendJson(u"PUT"_s, Path, Editor, AssessmentBody(u"Teilweise"_s, 0));
    QCOMPARE(First.Status, 200);
    QCOMPARE(First.Object().value(u"version"_s).toInt(), 1);

    const THttpResult Stale = FApi->SendJson(u"PUT"_s, Path, Editor, AssessmentBody(u"Erfüllt"_s, 0));
    QCOMPARE(Stale.Status, 409);
    QCOMPARE(Stale.Object().value(u"current"_s)[u"version"_s].toInt(), 1);
    QCOMPARE(Stale.Object().value(u"current"_s)[u"status"_s].toString(), u"Teilweise"_s);

    QJsonObject Second = AssessmentBody(u"Erfüllt"_s, 1);
    Second.insert(u"dueDate"_s, u"2027-01-31"_s);
    const THttpResult Saved = FApi->SendJson(u"PUT"_s, Path, Editor, Second);
    QCOMPARE(Saved.Object().value(u"version"_s).toInt(), 2);
    QCOMPARE(FApi->Get(Path, Editor).Object().value(u"dueDate"_s).toString(), u"2027-01-31"_s);
    QCOMPARE(FApi->SendJson(u"PUT"_s, Path, Editor, AssessmentBody(u"Erfüllt"_s, 7)).Status, 409);

    // The bulk list of one target object carries the same stored state; others see nothing.
    const QString ListPath = TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/assessments"_s;
    const QJsonArray Listed = FApi->Get(ListPath, Token(u"viewer"_s)).Array();
    const auto Entry = std::find_if(Listed.begin(), Listed.end(), [this](const QJsonValue &AValue) {
        return AValue[u"requirementId"_s].toInt() == FRequirementIds.at(2);
    });
    QVERIFY(Entry != Listed.end());
    QCOMPARE((*Entry)[u"version"_s].toInt(), 2);
    QCOMPARE((*Entry)[u"status"_s].toString(), u"Erfüllt"_s);
    QCOMPARE(FApi->Get(TargetPath(FMatrix.Id, FMatrix.ScopeId) + u"/assessments"_s, Editor).Array().size(), 0);
    QCOMPARE(FApi->Get(ListPath, Token(u"outsider"_s)).Status, 404);
}

void TServerApiTest::measureVersions()
{
    const QString Editor = Token(u"editor"_s);
    const THttpResult Created = FApi->SendJson(
        u"POST"_s,
        TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
        Editor, {{u"title"_s, u"Richtlinie"_s}, {u"description"_s, u""_s}, {u"status"_s, u"Offen"_s}});
    QCOMPARE(Created.Status, 201);
    QCOMPARE(Created.Object().value(u"version"_s).toInt(), 1);
    const QString Path = u"/api/v1/measures/%1"_s.arg(Created.Id());
    const QJsonObject Change{
        {u"title"_s, u"Richtlinie neu"_s}, {u"status"_s, u"In Bearbeitung"_s}, {u"version"_s, 1}};
    QCOMPARE(FApi->SendJson(u"PATCH"_s, Path, Editor, Change).Object().value(u"version"_s).toInt(), 2);
    const THttpResult Stale = FApi->SendJson(u"PATCH"_s, Path, Editor, Change);
    QCOMPARE(Stale.Status, 409);
    QCOMPARE(Stale.Object().value(u"current"_s)[u"title"_s].toString(), u"Richtlinie neu"_s);
    const QJsonObject Counts =
        FApi->Get(TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/measure-counts"_s, Editor).Object();
    QCOMPARE(Counts.value(QString::number(FRequirementIds.at(0))).toInt(), 1);
    QCOMPARE(FApi->Send(u"DELETE"_s, Path, Editor).Status, 204);
    QCOMPARE(FApi->Send(u"DELETE"_s, Path, Editor).Status, 404);
}

// The owner locks the information domain; below it the model is frozen for editors.
void TServerApiTest::modelLock_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");

    for (const QString &Operation : {u"create-below"_s, u"assign-on-scope"_s, u"delete-child"_s,
                                     u"assign-on-child"_s, u"rename-child"_s}) {
        QTest::addRow("editor-%s", qPrintable(Operation)) << u"editor"_s << Operation << 409;
        QTest::addRow("owner-%s", qPrintable(Operation)) << u"owner"_s << Operation << 0;
    }
    QTest::newRow("editor-unlock") << u"editor"_s << u"unlock"_s << 403;
    QTest::newRow("viewer-create-below") << u"viewer"_s << u"create-below"_s << 403;
}

void TServerApiTest::modelLock()
{
    QFETCH(QString, role);
    QFETCH(QString, operation);
    QFETCH(int, status);
    const TTeamProject Project = CreateTeamProject(u"Modell"_s, u"private"_s, false);
    const QString Owner = Token(u"owner"_s);
    QJsonObject Scope = TargetBody(0, u"Informationsverbund"_s, u"Modell"_s);
    Scope.insert(u"modelLocked"_s, true);
    const QString ScopePath = u"/api/v1/target-objects/%1"_s.arg(Project.ScopeId);
    QCOMPARE(FApi->SendJson(u"PATCH"_s, ScopePath, Owner, Scope).Status, 200);

    const QString Actor = Token(role);
    THttpResult Result;
    if (operation == u"create-below"_s)
        Result = FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/target-objects"_s, Actor,
                                TargetBody(Project.ScopeId, u"IT-System"_s, u"Server"_s));
    else if (operation == u"assign-on-scope"_s)
        Result = FApi->SendJson(
            u"PUT"_s, BausteinPath(Project.Id, Project.ScopeId, FOtherBausteinId) + u"/applicability"_s,
            Actor, {{u"status"_s, u"Benötigt"_s}});
    else if (operation == u"delete-child"_s)
        Result = FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(Project.ProcessId), Actor);
    else if (operation == u"assign-on-child"_s)
        Result =
            FApi->Send(u"DELETE"_s,
                       BausteinPath(Project.Id, Project.ProcessId, FBausteinId) + u"/applicability"_s, Actor);
    else if (operation == u"rename-child"_s)
        Result = FApi->SendJson(u"PATCH"_s, u"/api/v1/target-objects/%1"_s.arg(Project.ProcessId), Actor,
                                {{u"name"_s, u"Verkauf"_s}});
    else {
        Scope.insert(u"modelLocked"_s, false);
        Result = FApi->SendJson(u"PATCH"_s, ScopePath, Actor, Scope);
    }
    if (status == 0)
        QVERIFY2(Result.Status >= 200 && Result.Status < 300, Result.Body.constData());
    else
        QVERIFY2(Result.Status == status, Result.Body.constData());
    if (status == 409)
        QCOMPARE(Result.ErrorCode(), u"model_locked"_s);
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
    QTest::newRow("move-process-to-scope") << u"move-process-to-scope"_s << 200;
}

void TServerApiTest::treeRules()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    const TTeamProject Project = CreateTeamProject(u"Baum"_s, u"private"_s, false);
    const QString Owner = Token(u"owner"_s);
    const int SubProcess =
        CreateTarget(Owner, Project.Id, Project.ProcessId, u"Geschäftsprozess"_s, u"Teil"_s);
    QVERIFY(SubProcess > 0);
    const auto Move = [&](int AObject, int AParent, const QString &AType) {
        return FApi->SendJson(u"PATCH"_s, u"/api/v1/target-objects/%1"_s.arg(AObject), Owner,
                              TargetBody(AParent, AType, u"Verschoben"_s));
    };
    THttpResult Result;
    if (operation == u"second-scope"_s)
        Result = FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/target-objects"_s, Owner,
                                TargetBody(0, u"Informationsverbund"_s, u"Zweiter"_s));
    else if (operation == u"network-below-process"_s)
        Result = FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/target-objects"_s, Owner,
                                TargetBody(Project.ProcessId, u"Netz"_s, u"LAN"_s));
    else if (operation == u"move-scope"_s)
        Result = Move(Project.ScopeId, Project.ProcessId, u"Informationsverbund"_s);
    else if (operation == u"move-below-own-child"_s)
        Result = Move(Project.ProcessId, SubProcess, u"Geschäftsprozess"_s);
    else if (operation == u"delete-scope"_s)
        Result = FApi->Send(u"DELETE"_s, u"/api/v1/target-objects/%1"_s.arg(Project.ScopeId), Owner);
    else if (operation == u"parent-of-other-project"_s)
        Result = FApi->SendJson(u"POST"_s, ProjectPath(Project.Id) + u"/target-objects"_s, Owner,
                                TargetBody(FMatrix.ScopeId, u"Anwendung"_s, u"Fremd"_s));
    else
        Result = Move(SubProcess, Project.ScopeId, u"Geschäftsprozess"_s);
    QVERIFY2(Result.Status == status, Result.Body.constData());
    if (status == 400)
        QCOMPARE(Result.ErrorCode(), u"invalid_target_tree"_s);
}

// Ids of a private project of someone else, or of another project than the one in the
// path, answer exactly like ids that do not exist.
void TServerApiTest::foreignObjectPaths_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    const TTeamProject Foreign = CreateTeamProject(u"Fremd"_s, u"private"_s, false);
    const int OwnProject = FApi->SendJson(u"POST"_s, u"/api/v1/projects"_s, Token(u"outsider"_s),
                                          {{u"name"_s, u"Eigen"_s}, {u"visibility"_s, u"private"_s}})
                               .Id();
    const int OwnScope =
        CreateTarget(Token(u"outsider"_s), OwnProject, 0, u"Informationsverbund"_s, u"Eigen"_s);
    const int Measure = FApi->SendJson(u"POST"_s,
                                       TargetPath(Foreign.Id, Foreign.ProcessId) +
                                           u"/requirements/%1/measures"_s.arg(FRequirementIds.at(0)),
                                       Token(u"owner"_s), {{u"title"_s, u"Geheim"_s}})
                            .Id();
    const QByteArray Target = QJsonDocument(TargetBody(OwnScope, u"Anwendung"_s, u"x"_s)).toJson();
    const QByteArray Status = R"({"status":"Benötigt"})";
    const int Requirement = FRequirementIds.at(0);

    QTest::newRow("patch-foreign-target")
        << u"PATCH"_s << u"/api/v1/target-objects/%1"_s.arg(Foreign.ProcessId) << Target;
    QTest::newRow("delete-foreign-target")
        << u"DELETE"_s << u"/api/v1/target-objects/%1"_s.arg(Foreign.ProcessId) << QByteArray();
    QTest::newRow("patch-foreign-measure")
        << u"PATCH"_s << u"/api/v1/measures/%1"_s.arg(Measure) << QByteArray(R"({"title":"x","version":1})");
    QTest::newRow("delete-foreign-measure")
        << u"DELETE"_s << u"/api/v1/measures/%1"_s.arg(Measure) << QByteArray();
    QTest::newRow("foreign-project-targets")
        << u"GET"_s << ProjectPath(Foreign.Id) + u"/target-objects"_s << QByteArray();
    QTest::newRow("foreign-project-members")
        << u"GET"_s << ProjectPath(Foreign.Id) + u"/members"_s << QByteArray();
    QTest::newRow("foreign-project-patch")
        << u"PATCH"_s << ProjectPath(Foreign.Id) << QByteArray(R"({"name":"x"})");
    QTest::newRow("foreign-target-in-own-path-assessment")
        << u"GET"_s << AssessmentPath(OwnProject, Foreign.ProcessId, Requirement) << QByteArray();
    QTest::newRow("foreign-target-in-own-path-save")
        << u"PUT"_s << AssessmentPath(OwnProject, Foreign.ProcessId, Requirement)
        << QByteArray(R"({"status":"Erfüllt","version":0})");
    QTest::newRow("foreign-target-in-own-path-applicability")
        << u"PUT"_s << BausteinPath(OwnProject, Foreign.ProcessId, FBausteinId) + u"/applicability"_s
        << Status;
    QTest::newRow("foreign-target-in-own-path-measures")
        << u"GET"_s
        << TargetPath(OwnProject, Foreign.ProcessId) + u"/requirements/%1/measures"_s.arg(Requirement)
        << QByteArray();
    QTest::newRow("foreign-target-in-own-path-review")
        << u"POST"_s << BausteinPath(OwnProject, Foreign.ProcessId, FBausteinId) + u"/review"_s
        << QByteArray(R"({"action":"submit"})");
    QTest::newRow("unknown-target") << u"PATCH"_s << u"/api/v1/target-objects/999999"_s << Target;
    QTest::newRow("unknown-measure") << u"DELETE"_s << u"/api/v1/measures/999999"_s << QByteArray();
    QTest::newRow("id-beyond-int") << u"DELETE"_s << u"/api/v1/measures/99999999999999999999"_s
                                   << QByteArray();
}

void TServerApiTest::foreignObjectPaths()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const THttpResult Result = FApi->Send(method, path, Token(u"outsider"_s), body);
    QCOMPARE(Result.Status, 404);
    QCOMPARE(Result.Body, FApi->Send(u"DELETE"_s, u"/api/v1/measures/999999"_s, Token(u"outsider"_s)).Body);
}

void TServerApiTest::malformedBodies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QString Assessment = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, FRequirementIds.at(0));
    QTest::newRow("not-json") << Assessment << QByteArray("{\"status\": ") << 400;
    QTest::newRow("array") << Assessment << QByteArray("[1,2]") << 400;
    QTest::newRow("empty") << Assessment << QByteArray() << 400;
    QTest::newRow("status-number") << Assessment << QByteArray(R"({"status":5,"version":0})") << 400;
    QTest::newRow("version-text") << Assessment << QByteArray(R"({"status":"Offen","version":"x"})") << 400;
    QTest::newRow("version-fraction")
        << Assessment << QByteArray(R"({"status":"Offen","version":1.5})") << 400;
    QTest::newRow("due-date-german") << Assessment
                                     << QByteArray(R"({"status":"Offen","dueDate":"31.12.2026"})") << 400;
    QTest::newRow("unknown-status") << Assessment << QByteArray(R"({"status":"Vielleicht","version":0})")
                                    << 400;
    QTest::newRow("deeply-nested") << Assessment << QByteArray(100000, '[') << 400;
    QTest::newRow("over-one-mebibyte")
        << Assessment << QByteArray(R"({"status":"Offen","note":")") + QByteArray(1100000, 'a') + "\"}"
        << 413;
    QTest::newRow("requirement-ids-text")
        << BausteinPath(FMatrix.Id, FMatrix.ProcessId, FBausteinId) + u"/review"_s
        << QByteArray(R"({"action":"return","requirementIds":"1,2"})") << 400;
}

void TServerApiTest::malformedBodies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const QString Method = path.endsWith(u"/review"_s) ? u"POST"_s : u"PUT"_s;
    const THttpResult Result = FApi->Send(Method, path, Token(u"owner"_s), body);
    QVERIFY2(Result.Status == status, Result.Body.left(300).constData());
    QVERIFY(!Result.ErrorCode().isEmpty());
    QCOMPARE(FApi->Get(u"/health"_s, {}).Status, 200);
}

void TServerApiTest::expiredToken()
{
    QTemporaryDir Folder;
    TIsmsdProcess ShortLived;
    QString Error;
    QVERIFY2(ShortLived.StartInFolder(Folder.path(), {u"--token-ttl"_s, u"120"_s}, Error), qPrintable(Error));
    const TRawHttpClient Api(ShortLived);
    const THttpResult Login = Api.SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                           QJsonObject{{u"email"_s, TIsmsdProcess::DefaultAdminEmail()},
                                                       {u"password"_s, TIsmsdProcess::DefaultAdminPassword()}});
    const QString AccessToken = Login.Object().value(u"accessToken"_s).toString();
    const QDateTime ExpiresAt =
        QDateTime::fromString(Login.Object().value(u"expiresAt"_s).toString(), Qt::ISODate);
    const qint64 Lifetime = QDateTime::currentDateTimeUtc().secsTo(ExpiresAt);
    QVERIFY2(Lifetime > 100 && Lifetime <= 120, qPrintable(QString::number(Lifetime)));
    QCOMPARE(Api.Get(u"/api/v1/auth/me"_s, AccessToken).Status, 200);
    // The server checks the stored expiry on every request; age the token in its store.
    QVERIFY2(ShortLived.ExpireAllTokens(Error), qPrintable(Error));
    QCOMPARE(Api.Get(u"/api/v1/auth/me"_s, AccessToken).Status, 401);
    QCOMPARE(Api.Get(u"/api/v1/projects"_s, AccessToken).Status, 401);
}

void TServerApiTest::catalogUploadKeepsProjectData()
{
    const QString Editor = Token(u"editor"_s);
    const int Requirement = FRequirementIds.at(0);
    const QString Path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, Requirement);
    QCOMPARE(FApi->SendJson(u"PUT"_s, Path, Editor,
                            AssessmentBody(u"Entfällt"_s,
                                           CurrentVersion(FMatrix.Id, FMatrix.ProcessId, Requirement)))
                 .Status,
             200);
    const QJsonObject Before = FApi->Get(Path, Editor).Object();

    QFile Kompendium(QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s);
    QVERIFY(Kompendium.open(QIODevice::ReadOnly));
    const QByteArray Content = Kompendium.readAll();
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"owner"_s), Content).Status, 403);
    QCOMPARE(FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), "<kein>xml").ErrorCode(),
             u"invalid_catalog"_s);
    const THttpResult Upload = FApi->Upload(u"/api/v1/admin/catalog/import"_s, Token(u"admin"_s), Content);
    QVERIFY2(Upload.Status == 200, Upload.Body.constData());
    QCOMPARE(Upload.Object().value(u"catalogVersion"_s).toString(), u"2023"_s);

    QCOMPARE(FApi->Get(Path, Editor).Object(), Before);
    const QJsonObject Map =
        FApi->Get(TargetPath(FMatrix.Id, FMatrix.ProcessId) + u"/applicability"_s, Editor).Object();
    QCOMPARE(Map.value(QString::number(FBausteinId)).toString(), u"Benötigt"_s);
    QCOMPARE(FApi->Get(u"/api/v1/catalog/versions"_s, Editor).Array(), QJsonArray{u"2023"_s});
}

// Sixteen writers send the same version at once: the store lets exactly one through.
void TServerApiTest::concurrentWritersOneWins()
{
    const int Requirement = FRequirementIds.at(1);
    const QString Path = AssessmentPath(FMatrix.Id, FMatrix.ProcessId, Requirement);
    const int Version = CurrentVersion(FMatrix.Id, FMatrix.ProcessId, Requirement);
    const QString Editor = Token(u"editor"_s);
    std::atomic<int> Ok{0};
    std::atomic<int> Conflicts{0};
    std::atomic<int> Other{0};
    std::atomic<bool> Go{false};
    std::vector<std::thread> Writers;
    for (int Index = 0; Index < 16; ++Index) {
        Writers.emplace_back([&, Index] {
            while (!Go)
                std::this_thread::yield();
            QJsonObject Body = AssessmentBody(u"Teilweise"_s, Version);
            Body.insert(u"note"_s, u"Schreiber %1"_s.arg(Index));
            const int Status = FApi->SendJson(u"PUT"_s, Path, Editor, Body).Status;
            (Status == 200 ? Ok : Status == 409 ? Conflicts : Other) += 1;
        });
    }
    Go = true;
    for (std::thread &Writer : Writers)
        Writer.join();
    QCOMPARE(Ok.load(), 1);
    QCOMPARE(Conflicts.load(), 15);
    QCOMPARE(Other.load(), 0);
    QCOMPARE(CurrentVersion(FMatrix.Id, FMatrix.ProcessId, Requirement), Version + 1);
}

QTEST_GUILESS_MAIN(TServerApiTest)
#include "tst_server_api.moc"
