// catalog_search XML
//
// Imports the Kompendium XML into a temporary database, loads its Bausteine and
// requirements as the main window does, and runs a fixed set of queries through the
// catalog search and the reset of the result grid's model, as the search window does
// when its timer fires. The grid is a shown view over the model, so the reset includes
// the view's own work. Prints per query the hit count and the fastest and slowest of
// several runs, then the maximum over all queries; the target is 30 ms.

#include "BenchReport.h"
#include "CatalogRepository.h"
#include "CatalogSearchService.h"
#include "ControlBuilders.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "SearchHitModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Repeats = 7;

// One letter, common words, umlauts in both cases, id prefixes, phrases and no hit.
const QStringList Queries{u"a"_s,
                          u"e"_s,
                          u"s"_s,
                          u"muss"_s,
                          u"SOLLTE"_s,
                          u"sicher"_s,
                          u"Server"_s,
                          u"Backup"_s,
                          u"Firewall"_s,
                          u"Intrusion"_s,
                          u"Datensicherung"_s,
                          u"Passwort"_s,
                          u"Änderung"_s,
                          u"ÄNDERUNG"_s,
                          u"überwachung"_s,
                          u"Verantwortliche"_s,
                          u"SYS.1"_s,
                          u"APP."_s,
                          u"OPS.1.1"_s,
                          u".A1"_s,
                          u"Haustechnik"_s,
                          u"  cloud  "_s,
                          u"unterbrechungsfreie Stromversorgung"_s,
                          u"Quantenkryptografie"_s,
                          u"xyz123"_s};

struct TCatalog
{
    QVector<TBaustein> Bausteine;
    QVector<TRequirement> Requirements;
};

bool LoadCatalog(const QString &AXmlPath, TCatalog &ACatalog, QString &AError)
{
    const TGrundschutzImportResult import = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!import.Success) {
        AError = import.ErrorMessage;
        return false;
    }
    QTemporaryDir folder;
    TIsmsDatabase database(folder.filePath(u"isms.db"_s));
    if (!folder.isValid() || !database.Open()) {
        AError = database.LastError();
        return false;
    }
    TCatalogRepository repository(database.Connection());
    if (!repository.ReplaceGrundschutzCatalog(import, QString())) {
        AError = repository.GetLastError();
        return false;
    }
    ACatalog.Bausteine = repository.LoadBausteine(stITGrundschutz, import.CatalogVersion);
    ACatalog.Requirements = repository.LoadAllRequirements(stITGrundschutz, import.CatalogVersion);
    return true;
}

struct TQueryFigures
{
    qsizetype Hits = 0;
    double BestMs = std::numeric_limits<double>::max();
    double WorstMs = 0;
};

TQueryFigures Measure(const TCatalogSearchService &ASearch, TSearchHitModel &AModel, const QString &AQuery)
{
    TQueryFigures figures;
    for (int run = 0; run < Repeats; ++run) {
        // An empty list first, as after a change of the search text.
        AModel.SetRecords({});
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        AModel.SetRecords(ASearch.Search(AQuery));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        figures.Hits = AModel.rowCount();
        figures.BestMs = std::min(figures.BestMs, ms);
        figures.WorstMs = std::max(figures.WorstMs, ms);
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2)
        return Fail(u"Aufruf: catalog_search XML"_s);
    TCatalog catalog;
    QString error;
    if (!LoadCatalog(arguments.at(1), catalog, error))
        return Fail(error);

    QElapsedTimer buildTimer;
    buildTimer.start();
    const TCatalogSearchService search(catalog.Bausteine, catalog.Requirements);
    const double buildMs = double(buildTimer.nsecsElapsed()) / 1e6;
    TSearchHitModel model(nullptr);
    const std::unique_ptr<QTableView> grid(
        NewGridView(u"sgResults"_s, u"Treffer"_s, &model, {140, 220, 220, 120, 360}, nullptr));
    grid->resize(1076, 320);
    grid->show();

    std::printf("bausteine=%lld requirements=%lld build_index_ms=%.2f runs_per_query=%d\n",
                qlonglong(catalog.Bausteine.size()), qlonglong(catalog.Requirements.size()), buildMs,
                Repeats);
    double maxBest = 0;
    double maxWorst = 0;
    for (const QString &query : Queries) {
        const TQueryFigures figures = Measure(search, model, query);
        std::printf("query=\"%s\" hits=%lld best_ms=%.2f worst_ms=%.2f\n", qPrintable(query),
                    qlonglong(figures.Hits), figures.BestMs, figures.WorstMs);
        maxBest = std::max(maxBest, figures.BestMs);
        maxWorst = std::max(maxWorst, figures.WorstMs);
    }
    std::printf("max_best_ms=%.2f max_worst_ms=%.2f target_ms=30\n", maxBest, maxWorst);
    return 0;
}
