// server_open_project [KOMPENDIUM.xml]
//
// Opening the large model of report_model (BenchModel.h) as the main window opens it, once
// on a local SQLite file and once against ismsd on loopback, and the whole-project report.
// The steps run through the window's own state object (TSessionState) and the report
// service on the repositories of an application context, as the window calls them:
//
//   tree      the target list of the tree
//   progress  the progress summaries of every target (the whole-project report's rows)
//   target    choosing the first target as the window does, its own and inherited
//             assignments (the ancestors' maps), the target list again and its measure counts
//   bausteine the first assigned Baustein's requirement grid
//   open      the four steps above together
//   target*   the target step as the window would do it with the project's assignments
//             loaded once (LoadProjectApplicability) and the tree's target list reused:
//             the same choice, maps and measure counts; open* sums it with the other steps
//   report    the whole-project Soll-Ist report
//
// Prints per step and mode the HTTP requests (from ismsd's request log) and the fastest of
// several runs in ms, and the ratio of server to local time, beside the targets: fewer than
// 20 requests for opening and for the report, server time at most 3 times the local one.
//
// Without a path the Kompendium comes from the shared fixtures folder.

#include "AppContext.h"
#include "BenchHome.h"
#include "BenchModel.h"
#include "BenchSignIn.h"
#include "CatalogRepository.h"
#include "InheritanceService.h"
#include "IsmsDatabase.h"
#include "IsmsdProcess.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "RemoteSignIn.h"
#include "ReportService.h"
#include "ServerRequestLog.h"
#include "SessionState.h"
#include "TargetObjectRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Repeats = 3;
constexpr int TargetRequests = 20;
constexpr double TargetRatio = 3;
const QStringList StepNames = {u"tree"_s,    u"progress"_s,  u"target"_s,
                               u"target*"_s, u"bausteine"_s, u"report"_s};

bool HasAssignments(const QHash<int, TApplicabilityStatus> &AMap)
{
    return std::any_of(AMap.cbegin(), AMap.cend(), [](TApplicabilityStatus AStatus) {
        return AStatus == apRequired || AStatus == apPossible;
    });
}

struct TStepResult
{
    double BestMs = std::numeric_limits<double>::max();
    qsizetype Requests = -1;
    QMap<QString, int> Kinds;
};

struct TModeResult
{
    QString Name;
    QHash<QString, TStepResult> Steps;
    QString Problem;
};

// The window's steps on one state object; each run starts from a freshly opened project.
class TOpenSession
{
  public:
    TOpenSession(TAppContext &AContext, const TBenchModel &AModel, const TIsmsdProcess *AServer,
                 TModeResult &AResult)
        : FContext(AContext), FModel(AModel), FServer(AServer), FResult(AResult)
    {
        FState.Context = &AContext;
        FState.Remote = AServer != nullptr;
    }

    bool Run()
    {
        for (int repeat = 0; repeat < Repeats; ++repeat) {
            if (!OpenProject())
                return false;
            const bool counted = repeat == 0;
            Step(u"tree"_s, counted, [&] { FObjects = FState.LoadTargets(); });
            Step(u"progress"_s, counted, [&] { FProgressOk = FState.RefreshSummaries(); });
            Step(u"target*"_s, counted, [&] { SelectFirstTargetWithProjectMap(); });
            const int proposedChoice = FState.ActiveTarget.Id;
            const QHash<int, TApplicabilityStatus> proposedMap = FState.ApplicabilityMap;
            Step(u"target"_s, counted, [&] { SelectFirstTarget(); });
            if (proposedChoice != FState.ActiveTarget.Id || proposedMap != FState.ApplicabilityMap) {
                FResult.Problem = u"Die Auswahl mit der Projektkarte weicht ab."_s;
                return false;
            }
            Step(u"bausteine"_s, counted, [&] { LoadFirstBaustein(); });
            Step(u"report"_s, counted, [&] { BuildReport(); });
            if (!FProgressOk || !FReportOk || FState.ActiveTarget.Id == 0 || !FGridOk) {
                FResult.Problem = u"progress=%1 report=%2 target=%3 grid=%4: %5"_s.arg(FProgressOk)
                                      .arg(FReportOk)
                                      .arg(FState.ActiveTarget.Id)
                                      .arg(FGridOk)
                                      .arg(FState.ProgressError + FError);
                return false;
            }
        }
        return true;
    }

    qsizetype ReportRows() const { return FReportRows; }

  private:
    bool OpenProject()
    {
        for (const TProject &project : FContext.ProjectRepository()->LoadProjects()) {
            if (project.Id == FModel.ProjectId) {
                FState.OpenProject(project);
                return true;
            }
        }
        FResult.Problem = u"Das Projekt fehlt in der Projektliste."_s;
        return false;
    }

    // TMainForm::LoadTargetTree's choice and SelectTarget's loads, without the widgets.
    void SelectFirstTarget()
    {
        FState.LoadProjectAssignments();
        const int choice = FState.ChooseInitialTarget(FObjects, 0, 0);
        FState.ActiveTarget = FindTargetObject(FObjects, choice);
        FState.LoadAssignments(FObjects);
        FState.RefreshRecommendations();
    }

    // ChooseInitialTarget (no preferred target) and LoadAssignments on one project-wide load.
    void SelectFirstTargetWithProjectMap()
    {
        const std::optional<TProjectApplicability> all =
            FContext.TargetObjectRepository()->LoadProjectApplicability(FModel.ProjectId);
        if (!all)
            return;
        int choice = 0;
        for (const TTargetObject &object : FObjects) {
            if (!HasAssignments(all->value(object.Id)))
                continue;
            if (object.ObjType == totProcess) {
                choice = object.Id;
                break;
            }
            if (choice == 0)
                choice = object.Id;
        }
        FState.ActiveTarget = FindTargetObject(FObjects, choice);
        FState.ApplicabilityMap = all->value(choice);
        QHash<int, TApplicabilityMap> ancestorMaps;
        for (const TTargetObject &ancestor :
             TInheritanceService::AncestorChain(FObjects, FState.ActiveTarget))
            ancestorMaps.insert(ancestor.Id, all->value(ancestor.Id));
        FState.InheritedBausteine = TInheritanceService::CollectInherited(
            FObjects, FState.ActiveTarget, FState.ApplicabilityMap, ancestorMaps);
        for (auto entry = FState.InheritedBausteine.cbegin(); entry != FState.InheritedBausteine.cend();
             ++entry) {
            if (!FState.ApplicabilityMap.contains(entry.key()))
                FState.ApplicabilityMap.insert(entry.key(), entry.value().Status);
        }
        FState.RefreshRecommendations();
    }

    void LoadFirstBaustein()
    {
        const QVector<int> assigned = FState.AssignedBausteinIds();
        FGridOk = !assigned.isEmpty();
        if (!FGridOk)
            return;
        FState.ActiveBausteinId = assigned.first();
        FGridOk = FState.LoadRequirementRows(FState.ActiveBausteinId, {}, FError).has_value();
    }

    void BuildReport()
    {
        TReportService service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                               FContext.TargetObjectRepository(), FContext.MeasureRepository());
        QVector<TReportRow> rows;
        FReportOk =
            service.BuildSollIstReport(FModel.ProjectId, 0, TBenchModelBuilder::CatalogVersion, rows, FError);
        FReportRows = rows.size();
    }

    void Step(const QString &AName, bool ACounted, const std::function<void()> &AAction)
    {
        const qsizetype before = ACounted ? Lines().size() : 0;
        QElapsedTimer timer;
        timer.start();
        AAction();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        TStepResult &result = FResult.Steps[AName];
        result.BestMs = std::min(result.BestMs, ms);
        if (ACounted) {
            const QStringList lines = Lines().mid(before);
            result.Requests = lines.size();
            result.Kinds = TServerRequestLog::Kinds(lines);
        }
    }

    QStringList Lines() const { return FServer ? TServerRequestLog::SettledLines(*FServer) : QStringList(); }

    TAppContext &FContext;
    const TBenchModel &FModel;
    const TIsmsdProcess *FServer;
    TModeResult &FResult;
    TSessionState FState;
    TTargetObjectList FObjects;
    bool FProgressOk = false;
    bool FReportOk = false;
    bool FGridOk = false;
    qsizetype FReportRows = 0;
    QString FError;
};

bool RunLocal(const QString &AXmlPath, const QString &AFolder, TModeResult &AResult, qsizetype &ARows)
{
    AResult.Name = u"local"_s;
    const QString path = QDir(AFolder).filePath(u"open_project.db"_s);
    TBenchModel model;
    double buildMs = 0;
    if (!TBenchModelBuilder::BuildLocalDatabase(path, AXmlPath, model, buildMs, AResult.Problem))
        return false;
    TAppContext context;
    if (!context.InitializeLocalAt(path)) {
        AResult.Problem = context.LastError();
        return false;
    }
    TOpenSession session(context, model, nullptr, AResult);
    if (!session.Run())
        return false;
    ARows = session.ReportRows();
    return true;
}

bool RunServer(const QString &AXmlPath, TModeResult &AResult, qsizetype &ARows)
{
    AResult.Name = u"server"_s;
    std::fputs("server: ismsd starts, the model goes onto it request by request (about a minute)\n", stderr);
    QTemporaryDir folder;
    TIsmsdProcess server;
    if (!server.StartInFolder(folder.path(), {u"--catalog-xml"_s, AXmlPath}, AResult.Problem))
        return false;
    TAppContext builder;
    TBenchModel model;
    if (!SignIn(server, builder, AResult.Problem) ||
        !TBenchModelBuilder::Fill({builder.CatalogRepository(), builder.ProjectRepository(),
                                   builder.TargetObjectRepository(), builder.MeasureRepository()},
                                  model, AResult.Problem))
        return false;
    TAppContext context;
    if (!SignIn(server, context, AResult.Problem))
        return false;
    TOpenSession session(context, model, &server, AResult);
    if (!session.Run())
        return false;
    ARows = session.ReportRows();
    return true;
}

const char *Verdict(bool AMet)
{
    return AMet ? "met" : "MISSED";
}

void PrintStep(const QString &AName, const TStepResult &ALocal, const TStepResult &AServer, bool AWithTarget)
{
    const double ratio = AServer.BestMs / std::max(ALocal.BestMs, 0.001);
    std::printf("%-10s local=%9.1fms server=%9.1fms ratio=%6.2f requests=%4lld", qPrintable(AName),
                ALocal.BestMs, AServer.BestMs, ratio, static_cast<long long>(AServer.Requests));
    if (AWithTarget)
        std::printf("   requests < %d: %s, ratio <= %.0f: %s", TargetRequests,
                    Verdict(AServer.Requests < TargetRequests), TargetRatio, Verdict(ratio <= TargetRatio));
    std::printf("\n");
}

void PrintKinds(const QString &AName, const TStepResult &AServer)
{
    for (auto kind = AServer.Kinds.cbegin(); kind != AServer.Kinds.cend(); ++kind)
        std::printf("  %-9s %5d x %s\n", qPrintable(AName), kind.value(), qPrintable(kind.key()));
}

// AChoice is the target step counted: "target" as the window does it now, or "target*".
TStepResult OpenTotal(const TModeResult &AResult, const QString &AChoice = u"target"_s)
{
    TStepResult total{0, 0, {}};
    for (const QString &name : {u"tree"_s, u"progress"_s, AChoice, u"bausteine"_s}) {
        const TStepResult &step = AResult.Steps.value(name);
        total.BestMs += step.BestMs;
        total.Requests += step.Requests;
    }
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QTemporaryDir> home = NewPrivateHome();
    if (!home)
        return 1;
    QCoreApplication application(argc, argv);
    const QString xmlPath =
        KompendiumArgument(application.arguments().mid(1), "Aufruf: server_open_project [KOMPENDIUM.xml]\n");
    if (xmlPath.isEmpty())
        return 2;
    TModeResult local;
    TModeResult server;
    qsizetype localRows = 0;
    qsizetype serverRows = 0;
    if (!RunLocal(xmlPath, home->path(), local, localRows)) {
        std::fprintf(stderr, "local: %s\n", qPrintable(local.Problem));
        return 1;
    }
    if (!RunServer(xmlPath, server, serverRows)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.Problem));
        return 1;
    }
    std::printf("target_objects=%d report_rows local=%lld server=%lld, fastest of %d runs, requests of the "
                "first\n",
                TBenchModelBuilder::TargetCount, static_cast<long long>(localRows),
                static_cast<long long>(serverRows), Repeats);
    for (const QString &name : {u"tree"_s, u"progress"_s, u"target"_s, u"bausteine"_s})
        PrintStep(name, local.Steps.value(name), server.Steps.value(name), false);
    const TStepResult localOpen = OpenTotal(local);
    const TStepResult serverOpen = OpenTotal(server);
    PrintStep(u"open"_s, localOpen, serverOpen, true);
    PrintStep(u"target*"_s, local.Steps.value(u"target*"_s), server.Steps.value(u"target*"_s), false);
    const TStepResult localProposed = OpenTotal(local, u"target*"_s);
    const TStepResult serverProposed = OpenTotal(server, u"target*"_s);
    PrintStep(u"open*"_s, localProposed, serverProposed, true);
    PrintStep(u"report"_s, local.Steps.value(u"report"_s), server.Steps.value(u"report"_s), true);
    std::printf("server requests by kind:\n");
    for (const QString &name : StepNames)
        PrintKinds(name, server.Steps.value(name));
    const bool met = serverProposed.Requests < TargetRequests &&
                     server.Steps.value(u"report"_s).Requests < TargetRequests && localRows == serverRows;
    return met ? 0 : 1;
}
