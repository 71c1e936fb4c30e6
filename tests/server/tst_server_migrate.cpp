// "ismsd migrate": a team's SQLite store, filled through the real server, moved into an
// empty PostgreSQL database answers every read route exactly as before, signed-in tokens
// included; new rows continue after the copied ids; a second migration is refused.

#include "PostgresCluster.h"
#include "RawHttpClient.h"
#include "RealCatalog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString UserPassword = u"Passwort-123"_s;

// Runs ismsd with standard output and errors merged, so output checks also see error text. After
// 120 s without an end, the process is killed and reaped, -1 is returned and AOutput is left
// untouched.
int RunIsmsd(const QStringList &AArguments, QByteArray &AOutput)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TIsmsdProcess::ProgramPath(), AArguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    AOutput = process.readAll();
    return process.exitCode();
}

// A read route is a GET path plus the name of the user whose token goes with it. An empty user
// yields an empty token from FTokens, so the request is sent unsigned.
struct TReadRoute
{
    QString Path;
    QString User;
};

} // namespace

// initTestCase fills a SQLite-backed server, records its answers, migrates the store and starts a
// PostgreSQL-backed server. The test slots then query that second server, reusing the tokens and
// answers gathered on the first.
class TServerMigrateTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void everyReadRouteAnswersAsBefore();
    void newRowsContinueAfterTheCopiedIds();
    void secondMigrationIsRefused();

  private:
    void FillStore(const TRawHttpClient &AApi);
    THttpResult Send(const QString &AMethod, const QString &APath, const QString &AUser,
                     const QJsonObject &ABody);
    QString ProjectPath() const { return u"/api/v1/projects/%1"_s.arg(FProjectId); }
    QString BausteinePath() const { return u"/api/v1/catalog/%1/bausteine"_s.arg(FCatalog.Version); }
    QString TargetPath(int ATargetId) const { return ProjectPath() + u"/target-objects/%1"_s.arg(ATargetId); }

    // Its Version picks the bausteine route and becomes the project's catalogVersion. Its
    // ServerArguments are passed only to the SQLite server.
    const TRealCatalog FCatalog = RealCatalog();
    // Holds team.db and both logs for the whole run, so secondMigrationIsRefused can name team.db
    // again.
    QTemporaryDir FFolder;
    QString FPostgresUrl;
    // Started last in initTestCase; every test slot talks to it.
    TIsmsdProcess FPostgresServer;
    // Points at the client created inside initTestCase's inner block, so Send may only be called
    // while FillStore runs.
    const TRawHttpClient *FFillApi = nullptr;
    // One line per fill request that answered 300 or higher, shown if filling went wrong.
    QStringList FFillFaults;
    // User name to token, all signed in on the SQLite server. Sending them to the PostgreSQL
    // server checks that sessions survive the migration.
    QHash<QString, QString> FTokens;
    QVector<TReadRoute> FRoutes;
    // Keyed by path followed by user name, e.g. "/api/v1/notifications" + "owner", so one path
    // read by two users keeps two answers.
    QHash<QString, THttpResult> FAnswersBefore;
    int FProjectId = 0;
};

THttpResult TServerMigrateTest::Send(const QString &AMethod, const QString &APath, const QString &AUser,
                                     const QJsonObject &ABody)
{
    // Any status of 300 or above counts as a fault, which lets the fill go on and report every
    // failure at once.
    const THttpResult result = FFillApi->SendJson(AMethod, APath, FTokens.value(AUser), ABody);
    if (result.Status >= 300)
        FFillFaults
            << u"%1 %2: %3 %4"_s.arg(AMethod, APath).arg(result.Status).arg(QString::fromUtf8(result.Body));
    return result;
}

// Users, a project with members and the review workflow, a tree of target objects,
// assignments, a deviation, assessments written twice (version 2), measures, a returned
// review with its history, notifications, one of them read.
void TServerMigrateTest::FillStore(const TRawHttpClient &AApi)
{
    // Send reads the client through this pointer, so it must be set before the first Send below.
    FFillApi = &AApi;
    FTokens.insert(u"admin"_s,
                   AApi.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()));
    for (const QString &name : {u"owner"_s, u"editor"_s, u"reviewer"_s}) {
        // Display names contain non-ASCII letters, so the byte-exact comparison later also covers
        // text encoding in the copy.
        Send(u"POST"_s, u"/api/v1/admin/users"_s, u"admin"_s,
             {{u"email"_s, name + u"@example.org"_s},
              {u"displayName"_s, u"Frau Ä. "_s + name},
              {u"password"_s, UserPassword}});
        FTokens.insert(name, AApi.Login(name + u"@example.org"_s, UserPassword));
    }
    FProjectId = Send(u"POST"_s, u"/api/v1/projects"_s, u"owner"_s,
                      {{u"name"_s, u"Rechenzentrum Süd"_s},
                       {u"description"_s, u"„Umzug“"_s},
                       {u"catalogVersion"_s, FCatalog.Version}})
                     .Id();
    // Each member's role string equals its user name, e.g. "editor".
    for (const QString &role : {u"editor"_s, u"reviewer"_s})
        Send(u"POST"_s, ProjectPath() + u"/members"_s, u"owner"_s,
             {{u"email"_s, role + u"@example.org"_s}, {u"role"_s, role}});
    Send(u"PATCH"_s, ProjectPath(), u"owner"_s, {{u"workflowEnabled"_s, true}});
    // parentId 0 makes this the root object; the process below hangs under it.
    const int scope = Send(u"POST"_s, ProjectPath() + u"/target-objects"_s, u"owner"_s,
                           {{u"parentId"_s, 0}, {u"type"_s, u"Informationsverbund"_s}, {u"name"_s, u"Süd"_s}})
                          .Id();
    const int process = Send(u"POST"_s, ProjectPath() + u"/target-objects"_s, u"editor"_s,
                             {{u"parentId"_s, scope},
                              {u"type"_s, u"Geschäftsprozess"_s},
                              {u"name"_s, u"Einkauf"_s},
                              {u"confidentiality"_s, u"hoch"_s}})
                            .Id();
    // Needs at least two bausteine, the first for the process and the second for the root, and at
    // least three requirements of the first.
    const QJsonArray bausteine = AApi.Get(BausteinePath(), FTokens.value(u"editor"_s)).Array();
    const int baustein = bausteine.at(0)[u"id"_s].toInt();
    const QString requirementsPath = u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(baustein);
    const QJsonArray requirements = AApi.Get(requirementsPath, FTokens.value(u"editor"_s)).Array();
    const QString bausteinPath = TargetPath(process) + u"/bausteine/%1"_s.arg(baustein);
    Send(u"PUT"_s, bausteinPath + u"/applicability"_s, u"editor"_s, {{u"status"_s, u"Benötigt"_s}});
    // Marking the second baustein as not relevant on the root gives the two objects' applicability
    // routes different contents.
    Send(u"PUT"_s, TargetPath(scope) + u"/bausteine/%1/applicability"_s.arg(bausteine.at(1)[u"id"_s].toInt()),
         u"editor"_s, {{u"status"_s, u"Nicht relevant"_s}});
    Send(u"PUT"_s, bausteinPath + u"/deviation"_s, u"editor"_s,
         {{u"note"_s, u"Abweichung wegen Altanlage"_s}});
    QStringList assessmentPaths;
    // Each of the first three requirements is written at version 0 and then at version 1, and gets
    // one measure.
    for (int index = 0; index < 3; ++index) {
        const int requirement = requirements.at(index)[u"id"_s].toInt();
        const QString path = TargetPath(process) + u"/requirements/%1/assessment"_s.arg(requirement);
        Send(u"PUT"_s, path, u"editor"_s, {{u"status"_s, u"Teilweise"_s}, {u"version"_s, 0}});
        Send(u"PUT"_s, path, u"editor"_s,
             {{u"status"_s, u"Erfüllt"_s},
              {u"note"_s, u"geprüft"_s},
              {u"dueDate"_s, u"2026-03-31"_s},
              {u"version"_s, 1}});
        Send(u"POST"_s, TargetPath(process) + u"/requirements/%1/measures"_s.arg(requirement), u"editor"_s,
             {{u"title"_s, u"Maßnahme %1"_s.arg(index)},
              {u"status"_s, u"Offen"_s},
              {u"dueDate"_s, u"2026-06-30"_s}});
        assessmentPaths << path;
    }
    // Submit by the editor, then return by the reviewer naming one requirement, which leaves a
    // review history and notifications behind.
    Send(u"POST"_s, bausteinPath + u"/review"_s, u"editor"_s, {{u"action"_s, u"submit"_s}});
    Send(u"POST"_s, bausteinPath + u"/review"_s, u"reviewer"_s,
         {{u"action"_s, u"return"_s},
          {u"note"_s, u"Bitte ergänzen"_s},
          {u"requirementIds"_s, QJsonArray{requirements.at(0)[u"id"_s]}}});
    // Needs at least one notification for the owner; marking the first one read puts a read flag
    // into the copied store.
    const QJsonArray notices = AApi.Get(u"/api/v1/notifications"_s, FTokens.value(u"owner"_s)).Array();
    Send(u"POST"_s, u"/api/v1/notifications/%1/read"_s.arg(notices.at(0)[u"id"_s].toInt()), u"owner"_s, {});

    // "/health" carries no user and so is read without a token.
    FRoutes = {{u"/health"_s, {}},
               {u"/api/v1/auth/me"_s, u"editor"_s},
               {u"/api/v1/admin/users"_s, u"admin"_s},
               {u"/api/v1/projects"_s, u"reviewer"_s},
               {ProjectPath() + u"/members"_s, u"editor"_s},
               {ProjectPath() + u"/target-objects"_s, u"editor"_s},
               {TargetPath(process) + u"/applicability"_s, u"editor"_s},
               {TargetPath(scope) + u"/applicability"_s, u"editor"_s},
               {bausteinPath + u"/deviation"_s, u"editor"_s},
               {TargetPath(process) + u"/assessments"_s, u"editor"_s},
               {ProjectPath() + u"/measures"_s, u"editor"_s},
               {TargetPath(process) + u"/measure-counts"_s, u"editor"_s},
               {TargetPath(process) + u"/reviews"_s, u"editor"_s},
               {ProjectPath() + u"/reviews"_s, u"editor"_s},
               {bausteinPath + u"/review/history"_s, u"editor"_s},
               {u"/api/v1/notifications"_s, u"owner"_s},
               {u"/api/v1/notifications"_s, u"editor"_s},
               {u"/api/v1/catalog/versions"_s, u"editor"_s},
               {BausteinePath(), u"editor"_s},
               {requirementsPath, u"editor"_s}};
    // chopped removes the trailing "assessment" (10 characters), so
    // ".../requirements/7/assessment" becomes ".../requirements/7/measures".
    for (const QString &path : assessmentPaths) {
        FRoutes.append({path, u"editor"_s});
        FRoutes.append({path.chopped(u"assessment"_s.size()) + u"measures"_s, u"editor"_s});
    }
}

void TServerMigrateTest::initTestCase()
{
    ISMS_REQUIRE_POSTGRES();
    QString error;
    // The same path is built again in secondMigrationIsRefused.
    const QString file = QDir(FFolder.path()).filePath(u"team.db"_s);
    {
        // The block confines the SQLite server and its client, so both are gone before migrate
        // reads the file.
        TIsmsdProcess sqliteServer;
        QVERIFY2(sqliteServer.StartOnDatabase(file, FFolder.filePath(u"sqlite.log"_s),
                                              FCatalog.ServerArguments, error),
                 qPrintable(error));
        const TRawHttpClient api(sqliteServer);
        FillStore(api);
        // Answers are recorded only from a fully filled store.
        QVERIFY2(FFillFaults.isEmpty(), qPrintable(FFillFaults.join(u'\n')));
        for (const TReadRoute &route : std::as_const(FRoutes))
            FAnswersBefore.insert(route.Path + route.User, api.Get(route.Path, FTokens.value(route.User)));
    }
    // An empty URL signals failure, with the reason in error.
    FPostgresUrl = TPostgresCluster::Shared().NewDatabase(error);
    QVERIFY2(!FPostgresUrl.isEmpty(), qPrintable(error));
    QByteArray output;
    // Success needs exit code 0 and the count confirmation in the output.
    QCOMPARE(RunIsmsd({u"migrate"_s, u"--from"_s, file, u"--to"_s, FPostgresUrl}, output), 0);
    QVERIFY2(output.contains("Zählungen stimmen überein"), output.constData());
    // Started without the catalog arguments, so catalog routes must answer from the migrated data.
    QVERIFY2(FPostgresServer.StartOnDatabase(FPostgresUrl, FFolder.filePath(u"postgres.log"_s), {}, error),
             qPrintable(error));
}

void TServerMigrateTest::everyReadRouteAnswersAsBefore()
{
    const TRawHttpClient api(FPostgresServer);
    for (const TReadRoute &route : std::as_const(FRoutes)) {
        const THttpResult before = FAnswersBefore.value(route.Path + route.User);
        const THttpResult after = api.Get(route.Path, FTokens.value(route.User));
        // A route must have answered 200 before, so a broken route is not accepted just because it
        // fails the same way twice.
        QVERIFY2(before.Status == 200, qPrintable(route.Path));
        // Status and body are compared byte for byte. The message shows at most 400 bytes of each
        // body.
        QVERIFY2(after.Status == before.Status && after.Body == before.Body,
                 qPrintable(u"%1 as %2: %3 %4\nbefore: %5"_s.arg(route.Path, route.User)
                                .arg(after.Status)
                                .arg(QString::fromUtf8(after.Body.left(400)),
                                     QString::fromUtf8(before.Body.left(400)))));
    }
}

void TServerMigrateTest::newRowsContinueAfterTheCopiedIds()
{
    const TRawHttpClient api(FPostgresServer);
    // Finds the highest copied target object id; the new object is attached under that object.
    int highest = 0;
    for (const QJsonValue &object :
         api.Get(ProjectPath() + u"/target-objects"_s, FTokens.value(u"editor"_s)).Array())
        highest = std::max(highest, object[u"id"_s].toInt());
    const THttpResult created =
        api.SendJson(u"POST"_s, ProjectPath() + u"/target-objects"_s, FTokens.value(u"editor"_s),
                     {{u"parentId"_s, highest}, {u"type"_s, u"Geschäftsprozess"_s}, {u"name"_s, u"Neu"_s}});
    QVERIFY2(created.Status == 201, created.Body.constData());
    // A larger id shows the PostgreSQL id sequence was moved past the copied rows.
    QVERIFY(created.Id() > highest);
}

void TServerMigrateTest::secondMigrationIsRefused()
{
    QByteArray output;
    // The target now holds data, so the same migration must exit 1 and report it as not empty.
    QCOMPARE(RunIsmsd({u"migrate"_s, u"--from"_s, QDir(FFolder.path()).filePath(u"team.db"_s), u"--to"_s,
                       FPostgresUrl},
                      output),
             1);
    QVERIFY2(output.contains("nicht leer"), output.constData());
    // A missing source file also exits 1; output is overwritten and not checked here.
    QCOMPARE(RunIsmsd({u"migrate"_s, u"--from"_s, QDir(FFolder.path()).filePath(u"fehlt.db"_s), u"--to"_s,
                       FPostgresUrl},
                      output),
             1);
}

QTEST_GUILESS_MAIN(TServerMigrateTest)
#include "tst_server_migrate.moc"
