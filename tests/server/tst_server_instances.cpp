// Two ismsd processes on one PostgreSQL database behave as one server: they start
// together without provisioning twice, a token of one is valid on the other, optimistic
// versions hold across them, a review decision has exactly one winner, guesses at a
// password are throttled as by one server, both tell a load balancer when the database is
// down, and both find the database again after it restarted.

#include "PostgresCluster.h"
#include "RawHttpClient.h"
#include "RealCatalog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString UserPassword = u"Passwort-123"_s;

struct TAcknowledgedWrite
{
    int Version = 0;
    QString Note;
};

// Runs AWork(index) on ACount threads that start at the same moment.
template <typename TWork> void RunTogether(int ACount, TWork &&AWork)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < ACount; ++index)
        threads.emplace_back([&, index] {
            while (!go)
                std::this_thread::yield();
            AWork(index);
        });
    go = true;
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

class TServerInstancesTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void startTogetherProvisionsOnce();
    void tokenOfOneIsValidOnTheOther();
    void readModifyWriteLosesNoUpdate();
    void reviewDecisionHasOneWinner();
    void signInThrottleHoldsAcrossInstances();
    // These two stop the database server; the workers' connections break and come back.
    void healthTellsAnUnreachableDatabase();
    void recoverAfterDatabaseRestart();

  private:
    const TRawHttpClient &Api(int AIndex) const { return *FApis[static_cast<size_t>(AIndex % 2)]; }
    QString Token(const QString &AName) const { return FTokens.value(AName); }
    int CreateTarget(int AParentId, const QString &AType, const QString &AName);
    QString TargetPath(int ATargetId) const;

    const TRealCatalog FCatalog = RealCatalog();
    QTemporaryDir FFolder;
    TIsmsdProcess FServers[2];
    std::vector<std::unique_ptr<TRawHttpClient>> FApis;
    QHash<QString, QString> FTokens;
    int FProjectId = 0;
    int FScopeId = 0;
    int FBausteinId = 0;
    QVector<int> FRequirementIds;
};

void TServerInstancesTest::initTestCase()
{
    ISMS_REQUIRE_POSTGRES();
    QString error;
    const QString database = TPostgresCluster::Shared().NewDatabase(error);
    QVERIFY2(!database.isEmpty(), qPrintable(error));
    for (int index = 0; index < 2; ++index)
        FServers[index].BeginOnDatabase(database, FFolder.filePath(u"ismsd-%1.log"_s.arg(index)),
                                        FCatalog.ServerArguments);
    for (TIsmsdProcess &server : FServers) {
        QVERIFY2(server.WaitUntilListening(error), qPrintable(error));
        FApis.push_back(std::make_unique<TRawHttpClient>(server));
    }
    FTokens.insert(u"admin"_s,
                   Api(0).Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword()));
    for (const QString &name : {u"owner"_s, u"editor"_s, u"reviewer"_s}) {
        QCOMPARE(Api(1)
                     .SendJson(u"POST"_s, u"/api/v1/admin/users"_s, Token(u"admin"_s),
                               {{u"email"_s, name + u"@example.org"_s},
                                {u"displayName"_s, name},
                                {u"password"_s, UserPassword}})
                     .Status,
                 201);
        FTokens.insert(name, Api(0).Login(name + u"@example.org"_s, UserPassword));
    }
    FProjectId = Api(0)
                     .SendJson(u"POST"_s, u"/api/v1/projects"_s, Token(u"owner"_s),
                               {{u"name"_s, u"Zwei Instanzen"_s},
                                {u"visibility"_s, u"private"_s},
                                {u"catalogVersion"_s, FCatalog.Version}})
                     .Id();
    for (const QString &role : {u"editor"_s, u"reviewer"_s})
        QCOMPARE(Api(1)
                     .SendJson(u"POST"_s, u"/api/v1/projects/%1/members"_s.arg(FProjectId), Token(u"owner"_s),
                               {{u"email"_s, role + u"@example.org"_s}, {u"role"_s, role}})
                     .Status,
                 201);
    FScopeId = CreateTarget(0, u"Informationsverbund"_s, u"Verbund"_s);
    QVERIFY(FScopeId > 0);
    for (const QJsonValue &baustein :
         Api(0).Get(u"/api/v1/catalog/%1/bausteine"_s.arg(FCatalog.Version), Token(u"editor"_s)).Array()) {
        if (baustein[u"externalId"_s].toString() == FCatalog.BausteinId)
            FBausteinId = baustein[u"id"_s].toInt();
    }
    for (const QJsonValue &requirement :
         Api(1)
             .Get(u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(FBausteinId), Token(u"editor"_s))
             .Array())
        FRequirementIds.append(requirement[u"id"_s].toInt());
    QVERIFY(FRequirementIds.size() >= 4);
}

int TServerInstancesTest::CreateTarget(int AParentId, const QString &AType, const QString &AName)
{
    return Api(1)
        .SendJson(u"POST"_s, u"/api/v1/projects/%1/target-objects"_s.arg(FProjectId), Token(u"owner"_s),
                  {{u"parentId"_s, AParentId}, {u"type"_s, AType}, {u"name"_s, AName}})
        .Id();
}

QString TServerInstancesTest::TargetPath(int ATargetId) const
{
    return u"/api/v1/projects/%1/target-objects/%2"_s.arg(FProjectId).arg(ATargetId);
}

// Both imported at the same start, yet the catalog and the first administrator exist once.
void TServerInstancesTest::startTogetherProvisionsOnce()
{
    for (int index = 0; index < 2; ++index) {
        QCOMPARE(Api(index).Get(u"/api/v1/catalog/versions"_s, Token(u"editor"_s)).Array(),
                 QJsonArray{FCatalog.Version});
        QCOMPARE(Api(index)
                     .Get(u"/api/v1/catalog/%1/bausteine"_s.arg(FCatalog.Version), Token(u"editor"_s))
                     .Array()
                     .size(),
                 FCatalog.BausteinCount);
    }
    int administrators = 0;
    for (const QJsonValue &user : Api(1).Get(u"/api/v1/admin/users"_s, Token(u"admin"_s)).Array())
        administrators += user[u"isAdmin"_s].toBool() ? 1 : 0;
    QCOMPARE(administrators, 1);
}

void TServerInstancesTest::tokenOfOneIsValidOnTheOther()
{
    for (int issuer = 0; issuer < 2; ++issuer) {
        const QString token = Api(issuer).Login(u"editor@example.org"_s, UserPassword);
        QVERIFY(!token.isEmpty());
        const THttpResult me = Api(issuer + 1).Get(u"/api/v1/auth/me"_s, token);
        QCOMPARE(me.Status, 200);
        QCOMPARE(me.Object().value(u"email"_s).toString(), u"editor@example.org"_s);
    }
    QCOMPARE(Api(1).Get(u"/api/v1/auth/me"_s, QString(64, u'a')).Status, 401);
    // Reads below a project check the token in the statement that checks the access; a sign-out on
    // one instance counts on the other at once.
    const QString leaving = Api(0).Login(u"editor@example.org"_s, UserPassword);
    const QString assessment =
        TargetPath(FScopeId) + u"/requirements/%1/assessment"_s.arg(FRequirementIds.at(0));
    QCOMPARE(Api(1).Get(assessment, leaving).Status, 200);
    QCOMPARE(Api(0).Send(u"POST"_s, u"/api/v1/auth/logout"_s, leaving).Status, 204);
    QCOMPARE(Api(1).Get(assessment, leaving).Status, 401);
    QCOMPARE(Api(1).Get(u"/api/v1/projects/%1/members"_s.arg(FProjectId), leaving).Status, 401);
}

// Sixteen clients, split over both instances, read an assessment and write it back based
// on the version they read, again and again, four assessments between them. Every
// acknowledged write must have its own version, one above the previous, the last one must
// be what is stored, and every refused write must have been based on an outdated version.
void TServerInstancesTest::readModifyWriteLosesNoUpdate()
{
    const int target = CreateTarget(FScopeId, u"Geschäftsprozess"_s, u"Wettlauf"_s);
    QVERIFY(target > 0);
    constexpr int ClientCount = 16;
    constexpr int Rounds = 12;
    constexpr int AssessmentCount = 4;
    const auto path = [&](int AAssessment) {
        return TargetPath(target) + u"/requirements/%1/assessment"_s.arg(FRequirementIds.at(AAssessment));
    };
    std::mutex resultsMutex;
    QHash<int, QVector<TAcknowledgedWrite>> acknowledged;
    QStringList faults;
    std::atomic<int> refused{0};
    RunTogether(ClientCount, [&](int AClient) {
        const TRawHttpClient &api = Api(AClient);
        for (int round = 0; round < Rounds; ++round) {
            const int assessment = (AClient + round) % AssessmentCount;
            const int version =
                api.Get(path(assessment), Token(u"editor"_s)).Object().value(u"version"_s).toInt();
            const QString note = u"Client %1, Runde %2"_s.arg(AClient).arg(round);
            const THttpResult result =
                api.SendJson(u"PUT"_s, path(assessment), Token(u"editor"_s),
                             {{u"status"_s, u"Teilweise"_s}, {u"note"_s, note}, {u"version"_s, version}});
            const std::lock_guard lock(resultsMutex);
            if (result.Status == 200)
                acknowledged[assessment].append({result.Object().value(u"version"_s).toInt(), note});
            else if (result.Status == 409 &&
                     result.Object().value(u"current"_s)[u"version"_s].toInt() > version)
                ++refused;
            else
                faults << u"%1: %2"_s.arg(result.Status).arg(QString::fromUtf8(result.Body));
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY2(refused > 0, "no write ever met a newer version; the clients did not race");
    int total = refused;
    for (int assessment = 0; assessment < AssessmentCount; ++assessment) {
        QVector<TAcknowledgedWrite> writes = acknowledged.value(assessment);
        std::sort(writes.begin(), writes.end(), [](const TAcknowledgedWrite &A, const TAcknowledgedWrite &B) {
            return A.Version < B.Version;
        });
        for (qsizetype index = 0; index < writes.size(); ++index)
            QCOMPARE(writes.at(index).Version, index + 1);
        const QJsonObject stored = Api(assessment).Get(path(assessment), Token(u"editor"_s)).Object();
        QCOMPARE(stored.value(u"version"_s).toInt(), writes.size());
        if (!writes.isEmpty())
            QCOMPARE(stored.value(u"note"_s).toString(), writes.last().Note);
        total += static_cast<int>(writes.size());
    }
    QCOMPARE(total, ClientCount * Rounds);
}

// The owner on one instance and the reviewer on the other accept a submitted Baustein at
// the same moment: one acceptance wins, the other is refused as out of turn, and the
// history and the submitter's notifications show exactly the winner.
void TServerInstancesTest::reviewDecisionHasOneWinner()
{
    QCOMPARE(Api(0)
                 .SendJson(u"PATCH"_s, u"/api/v1/projects/%1"_s.arg(FProjectId), Token(u"owner"_s),
                           {{u"workflowEnabled"_s, true}})
                 .Status,
             200);
    for (int round = 0; round < 6; ++round) {
        const int target = CreateTarget(FScopeId, u"Geschäftsprozess"_s, u"Prüfung %1"_s.arg(round));
        const QString bausteinPath = TargetPath(target) + u"/bausteine/%1"_s.arg(FBausteinId);
        QCOMPARE(Api(round)
                     .SendJson(u"PUT"_s, bausteinPath + u"/applicability"_s, Token(u"owner"_s),
                               {{u"status"_s, u"Benötigt"_s}})
                     .Status,
                 200);
        QCOMPARE(Api(round)
                     .SendJson(u"POST"_s, bausteinPath + u"/review"_s, Token(u"editor"_s),
                               {{u"action"_s, u"submit"_s}})
                     .Status,
                 200);
        const QString deciders[] = {u"owner"_s, u"reviewer"_s};
        int statuses[2] = {0, 0};
        RunTogether(2, [&](int AIndex) {
            statuses[AIndex] = Api(AIndex)
                                   .SendJson(u"POST"_s, bausteinPath + u"/review"_s, Token(deciders[AIndex]),
                                             {{u"action"_s, u"accept"_s}})
                                   .Status;
        });
        QCOMPARE(std::min(statuses[0], statuses[1]), 200);
        QCOMPARE(std::max(statuses[0], statuses[1]), 409);
        const QJsonArray history =
            Api(round + 1).Get(bausteinPath + u"/review/history"_s, Token(u"editor"_s)).Array();
        QCOMPARE(history.size(), 2);
        const QString winner = deciders[statuses[0] == 200 ? 0 : 1];
        QCOMPARE(history.at(1)[u"actorName"_s].toString(), winner);
        int notices = 0;
        for (const QJsonValue &notice :
             Api(round).Get(u"/api/v1/notifications"_s, Token(u"editor"_s)).Array())
            notices += notice[u"targetObjectId"_s].toInt() == target ? 1 : 0;
        QCOMPARE(notices, 1);
    }
}

// While the database server is down, /health answers 503 on both instances, so that a load
// balancer takes them out; once it is back they answer 200 again without a restart of their
// own (a worker whose connection broke meanwhile may answer 503 once more before it reconnects).
void TServerInstancesTest::healthTellsAnUnreachableDatabase()
{
    const QJsonObject ok{{u"status"_s, u"ok"_s}};
    const QJsonObject unreachable{{u"status"_s, u"unavailable"_s}, {u"database"_s, u"unreachable"_s}};
    for (int index = 0; index < 2; ++index)
        QCOMPARE(Api(index).Get(u"/health"_s, {}).Object(), ok);
    QString error;
    QVERIFY2(TPostgresCluster::Shared().Pause(error), qPrintable(error));
    for (int attempt = 0; attempt < 6; ++attempt) {
        const THttpResult health = Api(attempt).Get(u"/health"_s, {});
        QCOMPARE(health.Status, 503);
        QCOMPARE(health.Object(), unreachable);
    }
    QVERIFY2(TPostgresCluster::Shared().Resume(error), qPrintable(error));
    for (int index = 0; index < 2; ++index) {
        int successes = 0;
        for (int attempt = 0; attempt < 100 && successes < 10; ++attempt)
            successes = Api(index).Get(u"/health"_s, {}).Status == 200 ? successes + 1 : 0;
        QVERIFY2(successes == 10, qPrintable(u"instance %1 did not recover"_s.arg(index)));
    }
}

// Guesses at one account sent together, half of them to each instance: both count in the
// same rows, so the free failures are all that reach the password, and the other guesses
// are refused before their hashes, however long those take.
void TServerInstancesTest::signInThrottleHoldsAcrossInstances()
{
    const QString account = u"geraten@example.org"_s;
    QCOMPARE(Api(0)
                 .SendJson(
                     u"POST"_s, u"/api/v1/admin/users"_s, Token(u"admin"_s),
                     {{u"email"_s, account}, {u"displayName"_s, u"Geraten"_s}, {u"password"_s, UserPassword}})
                 .Status,
             201);
    constexpr int Guesses = 40;
    std::vector<int> statuses(Guesses);
    RunTogether(Guesses, [&](int AIndex) {
        statuses[static_cast<size_t>(AIndex)] =
            Api(AIndex)
                .SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                          {{u"email"_s, account}, {u"password"_s, u"falsch"_s}})
                .Status;
    });
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 401), 5);
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 429), Guesses - 5);
}

// A restart breaks every connection of both instances; requests that meet a broken one
// fail, and each such failure makes its worker reconnect, so the instances recover
// without a restart of their own.
void TServerInstancesTest::recoverAfterDatabaseRestart()
{
    QString error;
    QVERIFY2(TPostgresCluster::Shared().Restart(error), qPrintable(error));
    for (int index = 0; index < 2; ++index) {
        int successes = 0;
        for (int attempt = 0; attempt < 100 && successes < 10; ++attempt)
            successes =
                Api(index).Get(u"/api/v1/auth/me"_s, Token(u"editor"_s)).Status == 200 ? successes + 1 : 0;
        QVERIFY2(successes == 10, qPrintable(u"instance %1 did not recover"_s.arg(index)));
    }
}

QTEST_GUILESS_MAIN(TServerInstancesTest)
#include "tst_server_instances.moc"
