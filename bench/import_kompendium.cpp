// import_kompendium XML DB
//
// Imports the Kompendium XML into a new database file DB (kept afterwards) and
// prints the time to parse and walk, the time to store, the total and the peak
// memory. The baseline, measured in the same run, is a bare parse of the same
// file with the same reader: every token read, nothing else done. The last line
// is the ratio of the total to that baseline.
//
// The machine may be busy with other work, so bare parse and import run several
// times, alternately, and the fastest run of each counts. Storing runs once, into
// the new file; creating the file's schema is not part of the import.

#include "BenchReport.h"
#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Repeats = 5;

struct TFigures
{
    double BaselineMs = std::numeric_limits<double>::max();
    double ParseMs = std::numeric_limits<double>::max();
    double StoreMs = 0;
};

bool BareParse(const QString &AXmlPath, double &AMilliseconds)
{
    QFile file(AXmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(&file);
    while (!reader.atEnd())
        reader.readNext();
    AMilliseconds = Milliseconds(timer);
    return !reader.hasError();
}

// Keeps the fastest bare parse and the fastest import; AResult is the last import.
bool MeasureImport(const QString &AXmlPath, TFigures &AFigures, TGrundschutzImportResult &AResult,
                   QString &AError)
{
    double ms = 0;
    for (int run = 0; run <= Repeats; ++run) {
        if (!BareParse(AXmlPath, ms)) {
            AError = u"Die XML-Datei lässt sich nicht lesen: "_s + AXmlPath;
            return false;
        }
        // Run 0 only brings the file into the page cache.
        if (run > 0)
            AFigures.BaselineMs = std::min(AFigures.BaselineMs, ms);

        QElapsedTimer timer;
        timer.start();
        AResult = TGrundschutzImporter::ImportFromFile(AXmlPath);
        if (run > 0)
            AFigures.ParseMs = std::min(AFigures.ParseMs, Milliseconds(timer));
        if (!AResult.Success) {
            AError = AResult.ErrorMessage;
            return false;
        }
    }
    return true;
}

bool MeasureStore(const QString &ADbPath, const TGrundschutzImportResult &AResult, TFigures &AFigures,
                  QString &AError)
{
    TIsmsDatabase database(ADbPath);
    if (!database.Open()) {
        AError = database.LastError();
        return false;
    }
    TCatalogRepository repository(database.Connection());
    QElapsedTimer timer;
    timer.start();
    if (!repository.ReplaceGrundschutzCatalog(AResult, QString())) {
        AError = repository.GetLastError();
        return false;
    }
    AFigures.StoreMs = Milliseconds(timer);
    return true;
}

long PeakMemoryKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PrintFigures(const TFigures &AFigures, const TGrundschutzImportResult &AResult)
{
    const double totalMs = AFigures.ParseMs + AFigures.StoreMs;
    std::printf("bausteine=%lld requirements=%lld\n", qlonglong(AResult.Bausteine.size()),
                qlonglong(AResult.Requirements.size()));
    std::printf("parse_walk_ms=%.2f\n", AFigures.ParseMs);
    std::printf("store_ms=%.2f\n", AFigures.StoreMs);
    std::printf("total_ms=%.2f\n", totalMs);
    std::printf("peak_rss_kb=%ld\n", PeakMemoryKilobytes());
    std::printf("baseline_parse_ms=%.2f\n", AFigures.BaselineMs);
    std::printf("ratio=%.2f\n", totalMs / AFigures.BaselineMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return Fail(u"Aufruf: import_kompendium XML DB"_s);
    const QString xmlPath = arguments.at(1);
    const QString dbPath = arguments.at(2);
    if (QFile::exists(dbPath))
        return Fail(u"Die Datenbank gibt es schon, bitte einen neuen Pfad angeben: "_s + dbPath);

    TFigures figures;
    TGrundschutzImportResult result;
    QString error;
    if (!MeasureImport(xmlPath, figures, result, error) || !MeasureStore(dbPath, result, figures, error))
        return Fail(error);
    PrintFigures(figures, result);
    return 0;
}
