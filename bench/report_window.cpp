// report_window XML
//
// Opens the Soll-Ist report window offscreen on the 300-target model of report_model (a
// local database in a private home) and compares the time until its grid shows the
// whole project's rows with the time the report itself takes to compute. Target: the
// window within 2x the report. The machine may be busy, so each runs several times and
// the fastest run counts.

#include "AppContext.h"
#include "AppPaths.h"
#include "BenchHome.h"
#include "BenchModel.h"
#include "ModalSeam.h"
#include "ReportService.h"
#include "f_report.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int Repeats = 5;

// Fastest whole-project report, in ms.
double ReportMs(TAppContext &AContext, int AProjectId, qsizetype &ARows)
{
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < Repeats; ++run) {
        TReportService service(AContext.CatalogRepository(), AContext.ProjectRepository(),
                               AContext.TargetObjectRepository(), AContext.MeasureRepository());
        QVector<TReportRow> rows;
        QString error;
        QElapsedTimer timer;
        timer.start();
        if (!service.BuildSollIstReport(AProjectId, 0, AContext.CatalogVersion(), rows, error))
            return -1;
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
        ARows = rows.size();
    }
    return fastest;
}

// Fastest time from opening the window until it is about to be shown with its rows, in ms.
double WindowMs(TAppContext &AContext, const TProject &AProject, qsizetype &AShownRows)
{
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < Repeats; ++run) {
        QElapsedTimer timer;
        TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
            fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
            AShownRows = ADialog.findChild<QTableView *>(u"sgReport"_s)->model()->rowCount();
            ADialog.reject();
        });
        timer.start();
        TReportForm::Execute(nullptr, &AContext, AProject, TTargetObject());
    }
    return fastest;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("Aufruf: report_window XML\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    UsePrivateHome(home.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TBenchModel model;
    QString error;
    double buildMs = 0;
    if (!TBenchModelBuilder::BuildLocalDatabase(DatabasePath(), QString::fromLocal8Bit(argv[1]), model,
                                                buildMs, error)) {
        std::fprintf(stderr, "Modell: %s\n", qPrintable(error));
        return 1;
    }
    TAppContext context;
    if (!context.InitializeLocal()) {
        std::fprintf(stderr, "Kontext: %s\n", qPrintable(context.LastError()));
        return 1;
    }
    TProject project;
    for (const TProject &candidate : context.ProjectRepository()->LoadProjects()) {
        if (candidate.Id == model.ProjectId)
            project = candidate;
    }
    TModalSeam::StartScript();
    qsizetype reportRows = 0;
    qsizetype shownRows = 0;
    const double report = ReportMs(context, project.Id, reportRows);
    const double window = WindowMs(context, project, shownRows);
    std::printf("report rows=%lld ms=%.1f\n", static_cast<long long>(reportRows), report);
    std::printf("window rows=%lld ms=%.1f ratio=%.2f   (<= 2: %s)\n", static_cast<long long>(shownRows),
                window, window / report, window / report <= 2.0 ? "met" : "MISSED");
    return shownRows == reportRows ? 0 : 1;
}
