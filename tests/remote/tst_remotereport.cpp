// The Soll-Ist report in server mode against a scripted peer that answers the bulk
// assessment route in the ways ismsd never does: as a server without that route (404,
// 405), or failing (500).

#include "ApiClient.h"
#include "DomainTexts.h"
#include "HttpCatalogRepository.h"
#include "HttpMeasureRepository.h"
#include "HttpProjectRepository.h"
#include "HttpTargetObjectRepository.h"
#include "ReportService.h"
#include "ScriptedPeer.h"

#include <QtTest>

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
TScriptedPeer::TRoutes ServerRoutes(const TCannedAnswer &ABulkAnswer)
{
    const std::string target = "GET /api/v1/projects/1/target-objects/2";
    return TScriptedPeer::WithHealth(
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

QTEST_GUILESS_MAIN(TRemoteReportTest)
#include "tst_remotereport.moc"
