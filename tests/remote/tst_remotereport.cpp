// The Soll-Ist report in server mode against a scripted peer that answers the bulk
// assessment routes (per target object and per project), and the project's deviation
// notes, in the ways ismsd never does: as a server without that route (404, 405), or
// failing (500).

#include "ApiClient.h"
#include "DomainTexts.h"
#include "HttpCatalogRepository.h"
#include "HttpMeasureRepository.h"
#include "HttpProjectRepository.h"
#include "HttpTargetObjectRepository.h"
#include "ReportService.h"
#include "ScriptedPeer.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const std::string BulkRoute = "GET /api/v1/projects/1/target-objects/2/assessments";

std::string AssessmentJson(int ARequirementId, const std::string &AStatus)
{
    return R"({"id":)" + std::to_string(ARequirementId + 10) +
           R"(,"projectId":1,"targetObjectId":2,"requirementId":)" + std::to_string(ARequirementId) +
           R"(,"status":")" + AStatus + R"(","version":1})";
}

// Project 1 with target object 2 "Server Süd", to which SYS.1.1 (3) is assigned with its
// requirements A1 (4) and A2 (5); the single route holds their assessments.
// A server without the project routes unless AProjectAnswers names them.
TScriptedPeer::TRoutes ServerRoutes(const TCannedAnswer &ABulkAnswer,
                                    const TScriptedPeer::TRoutes &AProjectAnswers = {})
{
    const std::string target = "GET /api/v1/projects/1/target-objects/2";
    TScriptedPeer::TRoutes routes = TScriptedPeer::WithHealth(
        {{"GET /api/v1/catalog/2023/bausteine",
          {{200, R"([{"id":3,"externalId":"SYS.1.1","title":"Allgemeiner Server"}])"}}},
         {"GET /api/v1/catalog/bausteine/3/requirements",
          {{200, R"([{"id":4,"bausteinId":3,"externalId":"SYS.1.1.A1","bausteinExternalId":"SYS.1.1",)"
                 R"("level":"Basis"},{"id":5,"bausteinId":3,"externalId":"SYS.1.1.A2",)"
                 R"("bausteinExternalId":"SYS.1.1","level":"Basis"}])"}}},
         {"GET /api/v1/projects/1/target-objects",
          {{200, R"([{"id":2,"projectId":1,"name":"Server Süd"}])"}}},
         {target + "/applicability", {{200, R"({"3":"Benötigt"})"}}},
         {target + "/measure-counts", {{200, "{}"}}},
         {target + "/requirements/4/assessment", {{200, AssessmentJson(4, "Erfüllt")}}},
         {target + "/requirements/5/assessment", {{200, AssessmentJson(5, "Teilweise")}}},
         {BulkRoute, {ABulkAnswer}}});
    for (const auto &[route, answers] : AProjectAnswers)
        routes[route] = answers;
    return routes;
}

const std::string ProjectRoutePrefix = "GET /api/v1/projects/1/";

bool AsksProjectRoute(const std::vector<std::string> &ALines)
{
    return std::any_of(ALines.cbegin(), ALines.cend(), [](const std::string &ALine) {
        return ALine == ProjectRoutePrefix + "applicability" || ALine == ProjectRoutePrefix + "assessments" ||
               ALine == ProjectRoutePrefix + "measure-counts";
    });
}

QStringList Statuses(const QVector<TReportRow> &ARows)
{
    QStringList statuses;
    for (const TReportRow &row : ARows)
        statuses << row.RequirementExternalId + u' ' + AssessmentStatusToText(row.Status);
    return statuses;
}

} // namespace

class TRemoteReportTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void bulkAssessmentRoute_data();
    void bulkAssessmentRoute();
    void projectRoutes_data();
    void projectRoutes();
    void projectDeviationsRoute_data();
    void projectDeviationsRoute();
};

void TRemoteReportTest::bulkAssessmentRoute_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("error");

    const QStringList assessed{u"SYS.1.1.A1 Erfüllt"_s, u"SYS.1.1.A2 Teilweise"_s};
    QTest::newRow("served") << 200
                            << QByteArray::fromStdString('[' + AssessmentJson(4, "Erfüllt") + ',' +
                                                         AssessmentJson(5, "Teilweise") + ']')
                            << assessed << QString();
    QTest::newRow("missing-404") << 404 << QByteArray(R"({"error":"not_found"})") << assessed << QString();
    QTest::newRow("missing-405") << 405 << QByteArray() << assessed << QString();
    QTest::newRow("failing-500")
        << 500 << QByteArray(R"({"error":"db_down"})") << QStringList()
        << u"Die Bewertungen von \"Server Süd\" konnten nicht geladen werden: db_down"_s;
}

void TRemoteReportTest::bulkAssessmentRoute()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, statuses);
    QFETCH(QString, error);

    TScriptedPeer peer(ServerRoutes({status, body.toStdString()}));
    QVERIFY(peer.IsListening());
    TApiClient client(peer.Url());
    client.SetTimeouts({2000, 3000, 3000});
    client.SetAccessToken(u"t"_s);
    THttpCatalogRepository catalog(&client);
    THttpProjectRepository projects(&client);
    THttpTargetObjectRepository targets(&client);
    THttpMeasureRepository measures(&client);
    TReportService service(&catalog, &projects, &targets, &measures);

    QVector<TReportRow> rows;
    QString message;
    QCOMPARE(service.BuildSollIstReport(1, 0, u"2023"_s, rows, message), error.isEmpty());
    QCOMPARE(Statuses(rows), statuses);
    QCOMPARE(message, error);
}

void TRemoteReportTest::projectRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("remembered");

    const QStringList assessed{u"SYS.1.1.A1 Erfüllt"_s, u"SYS.1.1.A2 Teilweise"_s};
    const QByteArray db = R"({"error":"db_down"})";
    // A missing route is asked once; the per-target routes answer instead, from then on directly.
    for (const QString &route : {u"applicability"_s, u"assessments"_s, u"measure-counts"_s}) {
        const QByteArray name = route.toUtf8();
        QTest::addRow("%s-missing-404", name.constData())
            << route << 404 << QByteArray(R"({"error":"not_found"})") << assessed << QString() << true;
        QTest::addRow("%s-missing-405", name.constData())
            << route << 405 << QByteArray() << assessed << QString() << true;
    }
    // A failing project load fails the report; its rows would read as open or vanish.
    QTest::newRow("applicability-failing")
        << u"applicability"_s << 500 << db << QStringList()
        << u"Die Baustein-Zuordnungen konnten nicht geladen werden: db_down"_s << false;
    QTest::newRow("assessments-failing")
        << u"assessments"_s << 500 << db << QStringList()
        << u"Die Bewertungen von \"Server Süd\" konnten nicht geladen werden: db_down"_s << false;
    QTest::newRow("measure-counts-failing")
        << u"measure-counts"_s << 500 << db << QStringList()
        << u"Die Maßnahmen konnten nicht gezählt werden: db_down"_s << false;
    // Well-formed but of the wrong kind is no answer either.
    QTest::newRow("assessments-not-an-array")
        << u"assessments"_s << 200 << QByteArray("{}") << QStringList()
        << u"Die Bewertungen von \"Server Süd\" konnten nicht geladen werden: "
           "Unerwartete Antwort vom Server (HTTP 200)."_s
        << false;
}

void TRemoteReportTest::projectRoutes()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, statuses);
    QFETCH(QString, error);
    QFETCH(bool, remembered);

    // The routes not under test answer as ismsd does.
    TScriptedPeer::TRoutes project{
        {ProjectRoutePrefix + "applicability", {{200, R"({"2":{"3":"Benötigt"}})"}}},
        {ProjectRoutePrefix + "assessments",
         {{200, '[' + AssessmentJson(4, "Erfüllt") + ',' + AssessmentJson(5, "Teilweise") + ']'}}},
        {ProjectRoutePrefix + "measure-counts", {{200, "{}"}}}};
    project[ProjectRoutePrefix + route.toStdString()] = {{status, body.toStdString()}};
    TScriptedPeer peer(ServerRoutes({404, R"({"error":"not_found"})"}, project));
    QVERIFY(peer.IsListening());
    TApiClient client(peer.Url());
    client.SetTimeouts({2000, 3000, 3000});
    client.SetAccessToken(u"t"_s);
    THttpCatalogRepository catalog(&client);
    THttpProjectRepository projects(&client);
    THttpTargetObjectRepository targets(&client);
    THttpMeasureRepository measures(&client);
    TReportService service(&catalog, &projects, &targets, &measures);

    QVector<TReportRow> rows;
    QString message;
    QCOMPARE(service.BuildSollIstReport(1, 0, u"2023"_s, rows, message), error.isEmpty());
    QCOMPARE(Statuses(rows), statuses);
    QCOMPARE(message, error);

    const std::size_t before = peer.RequestLines().size();
    QCOMPARE(service.BuildSollIstReport(1, 0, u"2023"_s, rows, message), error.isEmpty());
    QCOMPARE(Statuses(rows), statuses);
    const std::vector<std::string> lines = peer.RequestLines();
    const std::vector<std::string> second(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
    const bool askedAgain =
        std::find(second.cbegin(), second.cend(), ProjectRoutePrefix + route.toStdString()) != second.cend();
    QCOMPARE(askedAgain, !remembered);
    // The other project routes stay in use.
    QVERIFY(AsksProjectRoute(second));
}

void TRemoteReportTest::projectDeviationsRoute_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("perPair");

    QTest::newRow("served") << 200 << QByteArray(R"({"2":{"3":"Begründet"}})") << true << false;
    QTest::newRow("missing-404") << 404 << QByteArray(R"({"error":"not_found"})") << true << true;
    QTest::newRow("missing-405") << 405 << QByteArray() << true << true;
    // A missing note would read as an assignment without justification.
    QTest::newRow("failing-500") << 500 << QByteArray(R"({"error":"db_down"})") << false << false;
}

void TRemoteReportTest::projectDeviationsRoute()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, loaded);
    QFETCH(bool, perPair);

    const std::string pair = "GET /api/v1/projects/1/target-objects/2/bausteine/";
    TScriptedPeer peer(
        TScriptedPeer::WithHealth({{"GET /api/v1/projects/1/deviations", {{status, body.toStdString()}}},
                                   {pair + "3/deviation", {{200, R"({"note":"Begründet"})"}}},
                                   {pair + "7/deviation", {{200, R"({"note":""})"}}}}));
    QVERIFY(peer.IsListening());
    TApiClient client(peer.Url());
    client.SetTimeouts({2000, 3000, 3000});
    client.SetAccessToken(u"t"_s);
    THttpTargetObjectRepository targets(&client);

    // The pairs serve only a server without the route, which is then asked no more.
    for (int call = 0; call < 2; ++call) {
        const std::size_t before = peer.RequestLines().size();
        const std::optional<TProjectDeviations> deviations = targets.LoadProjectDeviations(1, {{2, {3, 7}}});
        QCOMPARE(deviations.has_value(), loaded);
        if (!loaded) {
            QCOMPARE(targets.GetLastError(), u"db_down"_s);
            return;
        }
        QCOMPARE(*deviations, (TProjectDeviations{{2, {{3, u"Begründet"_s}}}}));
        const std::vector<std::string> lines = peer.RequestLines();
        const auto asked = std::count_if(
            lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
            [](const std::string &ALine) { return ALine.find("/deviation") != std::string::npos; });
        QCOMPARE(int(asked), perPair ? (call == 0 ? 3 : 2) : 1);
    }
}

QTEST_GUILESS_MAIN(TRemoteReportTest)
#include "tst_remotereport.moc"
