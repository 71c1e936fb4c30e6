// reference_docs [KOMPENDIUM.xml]
//
// The reference documents A.1 to A.6 of the large model of report_model (BenchModel.h:
// 300 target objects, 8 Bausteine each, assessments on two thirds of the rows, 2,000
// measures), with a deviation note on every tenth target object's first assignment, once
// on a local SQLite file and once against ismsd on loopback. Per mode it times, alternately
// and keeping the fastest of several runs:
//
//   report     the whole-project Soll-Ist report (the baseline)
//   documents  the reference documents built and written as CSV and HTML files: twelve
//              files of about 17 MB together (A.5 only states that it is not generated),
//              each flushed to the disk as every export file is
//
// and prints the ratio documents/report beside the target of at most 3, and for the server
// the HTTP requests of one document run by kind (from ismsd's request log), which must not
// grow with the rows.
//
// Without a path the Kompendium comes from the shared fixtures folder.

#include "AppContext.h"
#include "BenchHome.h"
#include "BenchModel.h"
#include "BenchReport.h"
#include "BenchSignIn.h"
#include "IsmsdProcess.h"
#include "ReferenceDocumentExporter.h"
#include "ReferenceDocumentService.h"
#include "RemoteSignIn.h"
#include "ReportService.h"
#include "ServerRequestLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Repeats = 9;
constexpr double TargetRatio = 3;
// Requests of one document run that do not depend on the model's size.
constexpr int TargetRequests = 20;
constexpr int DeviationEvery = 10;

struct TModeFigures
{
    QString Name;
    double ReportMs = std::numeric_limits<double>::max();
    double DocumentsMs = std::numeric_limits<double>::max();
    double BuildMs = 0;
    qsizetype ReportRows = 0;
    QStringList Documents;
    qsizetype Requests = -1;
    QMap<QString, int> Kinds;
    QString Problem;
};

// A justification on the first assignment of every tenth target object, so that the
// Modellierung carries some.
bool AddDeviations(TAppContext &AContext, int AProjectId, QString &AError)
{
    TTargetObjectRepositoryBase *targets = AContext.TargetObjectRepository();
    const std::optional<TProjectApplicability> applicability = targets->LoadProjectApplicability(AProjectId);
    if (!applicability) {
        AError = targets->GetLastError();
        return false;
    }
    const QVector<TTargetObject> objects = targets->LoadTargetObjects(AProjectId);
    for (qsizetype index = 0; index < objects.size(); index += DeviationEvery) {
        const QHash<int, TApplicabilityStatus> map = applicability->value(objects.at(index).Id);
        if (map.isEmpty())
            continue;
        const int bausteinId = *std::min_element(map.keyBegin(), map.keyEnd());
        if (!targets->SaveDeviation(AProjectId, objects.at(index).Id, bausteinId,
                                    u"Abweichung %1: begründet im Sicherheitskonzept"_s.arg(index))) {
            AError = targets->GetLastError();
            return false;
        }
    }
    return true;
}

bool RunReport(TAppContext &AContext, int AProjectId, TModeFigures &AFigures)
{
    TReportService service(AContext.CatalogRepository(), AContext.ProjectRepository(),
                           AContext.TargetObjectRepository(), AContext.MeasureRepository());
    QVector<TReportRow> rows;
    QElapsedTimer timer;
    timer.start();
    if (!service.BuildSollIstReport(AProjectId, 0, TBenchModelBuilder::CatalogVersion, rows,
                                    AFigures.Problem))
        return false;
    AFigures.ReportMs = std::min(AFigures.ReportMs, Milliseconds(timer));
    AFigures.ReportRows = rows.size();
    return true;
}

bool RunDocuments(TAppContext &AContext, int AProjectId, const QString &AFolder, TModeFigures &AFigures)
{
    TReferenceDocumentService service(AContext.CatalogRepository(), AContext.ProjectRepository(),
                                      AContext.TargetObjectRepository(), AContext.MeasureRepository());
    TReferenceDocumentSet set;
    QElapsedTimer timer;
    timer.start();
    if (!service.Build(AProjectId, 0, set, AFigures.Problem))
        return false;
    const double buildMs = Milliseconds(timer);
    TReferenceFormats formats;
    formats.Csv = true;
    formats.Html = true;
    if (!TReferenceDocumentExporter::ExportSet(set, AFolder, formats, {}, AFigures.Problem))
        return false;
    const double documentsMs = Milliseconds(timer);
    if (documentsMs < AFigures.DocumentsMs) {
        AFigures.DocumentsMs = documentsMs;
        AFigures.BuildMs = buildMs;
    }
    AFigures.Documents.clear();
    for (const TReferenceDocument &document : set.Documents)
        AFigures.Documents << TReferenceDocumentService::DocumentSummary(document);
    return true;
}

QStringList Lines(const TIsmsdProcess *AServer)
{
    return AServer ? TServerRequestLog::SettledLines(*AServer) : QStringList();
}

// Run 0 warms the caches and counts the requests; the fastest of the others counts.
bool Measure(TAppContext &AContext, int AProjectId, const TIsmsdProcess *AServer, TModeFigures &AFigures)
{
    if (!AddDeviations(AContext, AProjectId, AFigures.Problem))
        return false;
    QTemporaryDir folder;
    for (int run = 0; run <= Repeats; ++run) {
        if (!RunReport(AContext, AProjectId, AFigures))
            return false;
        const qsizetype before = Lines(AServer).size();
        if (!RunDocuments(AContext, AProjectId, folder.path(), AFigures))
            return false;
        if (run > 0)
            continue;
        const QStringList lines = Lines(AServer).mid(before);
        AFigures.Requests = lines.size();
        AFigures.Kinds = TServerRequestLog::Kinds(lines);
        AFigures.ReportMs = std::numeric_limits<double>::max();
        AFigures.DocumentsMs = std::numeric_limits<double>::max();
    }
    return true;
}

bool RunLocal(const QString &AXmlPath, const QString &AFolder, TModeFigures &AFigures)
{
    AFigures.Name = u"local"_s;
    const QString path = QDir(AFolder).filePath(u"reference_docs.db"_s);
    TBenchModel model;
    double buildMs = 0;
    if (!TBenchModelBuilder::BuildLocalDatabase(path, AXmlPath, model, buildMs, AFigures.Problem))
        return false;
    TAppContext context;
    if (!context.InitializeLocalAt(path)) {
        AFigures.Problem = context.LastError();
        return false;
    }
    return Measure(context, model.ProjectId, nullptr, AFigures);
}

bool RunServer(const QString &AXmlPath, TModeFigures &AFigures)
{
    AFigures.Name = u"server"_s;
    std::fputs("server: ismsd starts, the model goes onto it request by request (about a minute)\n", stderr);
    QTemporaryDir folder;
    TIsmsdProcess server;
    if (!server.StartInFolder(folder.path(), {u"--catalog-xml"_s, AXmlPath}, AFigures.Problem))
        return false;
    TAppContext builder;
    TBenchModel model;
    if (!SignIn(server, builder, AFigures.Problem) ||
        !TBenchModelBuilder::Fill({builder.CatalogRepository(), builder.ProjectRepository(),
                                   builder.TargetObjectRepository(), builder.MeasureRepository()},
                                  model, AFigures.Problem))
        return false;
    TAppContext context;
    return SignIn(server, context, AFigures.Problem) && Measure(context, model.ProjectId, &server, AFigures);
}

const char *Verdict(bool AMet)
{
    return AMet ? "met" : "MISSED";
}

bool PrintMode(const TModeFigures &AFigures)
{
    const double ratio = AFigures.DocumentsMs / std::max(AFigures.ReportMs, 0.001);
    const bool met = ratio <= TargetRatio;
    std::printf("%-6s report=%8.1fms documents=%8.1fms (built %8.1fms, written %7.1fms) ratio=%5.2f   "
                "ratio <= %.0f: %s\n",
                qPrintable(AFigures.Name), AFigures.ReportMs, AFigures.DocumentsMs, AFigures.BuildMs,
                AFigures.DocumentsMs - AFigures.BuildMs, ratio, TargetRatio, Verdict(met));
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QTemporaryDir> home = NewPrivateHome();
    if (!home)
        return 1;
    QCoreApplication application(argc, argv);
    const QString xmlPath =
        KompendiumArgument(application.arguments().mid(1), "Aufruf: reference_docs [KOMPENDIUM.xml]\n");
    if (xmlPath.isEmpty())
        return 2;
    TModeFigures local;
    TModeFigures server;
    if (!RunLocal(xmlPath, home->path(), local)) {
        std::fprintf(stderr, "local: %s\n", qPrintable(local.Problem));
        return 1;
    }
    if (!RunServer(xmlPath, server)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.Problem));
        return 1;
    }
    std::printf("target_objects=%d report_rows local=%lld server=%lld, fastest of %d runs\n",
                TBenchModelBuilder::TargetCount, static_cast<long long>(local.ReportRows),
                static_cast<long long>(server.ReportRows), Repeats);
    for (const QString &line : local.Documents)
        std::printf("  %s\n", qPrintable(line));
    const bool sameDocuments = local.Documents == server.Documents;
    if (!sameDocuments)
        std::printf("server documents differ: %s\n", qPrintable(server.Documents.join(u"; "_s)));
    const bool localMet = PrintMode(local);
    const bool serverMet = PrintMode(server);
    std::printf("server requests of one document run: %lld   requests < %d: %s\n",
                static_cast<long long>(server.Requests), TargetRequests,
                Verdict(server.Requests < TargetRequests));
    for (auto kind = server.Kinds.cbegin(); kind != server.Kinds.cend(); ++kind)
        std::printf("  %5d x %s\n", kind.value(), qPrintable(kind.key()));
    return localMet && serverMet && sameDocuments && server.Requests < TargetRequests ? 0 : 1;
}
