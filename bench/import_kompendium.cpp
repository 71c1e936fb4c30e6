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

namespace {

constexpr int Repeats = 5;

struct TFigures
{
    double BaselineMs = std::numeric_limits<double>::max();
    double ParseMs = std::numeric_limits<double>::max();
    double StoreMs = 0;
};

double Milliseconds(const QElapsedTimer &ATimer)
{
    return double(ATimer.nsecsElapsed()) / 1e6;
}

bool BareParse(const QString &AXmlPath, double &AMilliseconds)
{
    QFile File(AXmlPath);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    QElapsedTimer Timer;
    Timer.start();
    QXmlStreamReader Reader(&File);
    while (!Reader.atEnd())
        Reader.readNext();
    AMilliseconds = Milliseconds(Timer);
    return !Reader.hasError();
}

// Keeps the fastest bare parse and the fastest import; AResult is the last import.
bool MeasureImport(const QString &AXmlPath, TFigures &AFigures, TGrundschutzImportResult &AResult,
                   QString &AError)
{
    double Ms = 0;
    for (int Run = 0; Run <= Repeats; ++Run) {
        if (!BareParse(AXmlPath, Ms)) {
            AError = QStringLiteral("Die XML-Datei lässt sich nicht lesen: ") + AXmlPath;
            return false;
        }
        // Run 0 only brings the file into the page cache.
        if (Run > 0)
            AFigures.BaselineMs = std::min(AFigures.BaselineMs, Ms);

        QElapsedTimer Timer;
        Timer.start();
        AResult = TGrundschutzImporter::ImportFromFile(AXmlPath);
        if (Run > 0)
            AFigures.ParseMs = std::min(AFigures.ParseMs, Milliseconds(Timer));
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
    TIsmsDatabase Database(ADbPath);
    if (!Database.Open()) {
        AError = Database.LastError();
        return false;
    }
    TCatalogRepository Repository(Database.Connection());
    QElapsedTimer Timer;
    Timer.start();
    if (!Repository.ReplaceGrundschutzCatalog(AResult, QString())) {
        AError = Repository.GetLastError();
        return false;
    }
    AFigures.StoreMs = Milliseconds(Timer);
    return true;
}

long PeakMemoryKilobytes()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

void PrintFigures(const TFigures &AFigures, const TGrundschutzImportResult &AResult)
{
    const double TotalMs = AFigures.ParseMs + AFigures.StoreMs;
    std::printf("bausteine=%lld requirements=%lld\n", qlonglong(AResult.Bausteine.size()),
                qlonglong(AResult.Requirements.size()));
    std::printf("parse_walk_ms=%.2f\n", AFigures.ParseMs);
    std::printf("store_ms=%.2f\n", AFigures.StoreMs);
    std::printf("total_ms=%.2f\n", TotalMs);
    std::printf("peak_rss_kb=%ld\n", PeakMemoryKilobytes());
    std::printf("baseline_parse_ms=%.2f\n", AFigures.BaselineMs);
    std::printf("ratio=%.2f\n", TotalMs / AFigures.BaselineMs);
}

int Fail(const QString &AMessage)
{
    std::fprintf(stderr, "%s\n", qPrintable(AMessage));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() != 3)
        return Fail(QStringLiteral("Aufruf: import_kompendium XML DB"));
    const QString XmlPath = Arguments.at(1);
    const QString DbPath = Arguments.at(2);
    if (QFile::exists(DbPath))
        return Fail(QStringLiteral("Die Datenbank gibt es schon, bitte einen neuen Pfad angeben: ") + DbPath);

    TFigures Figures;
    TGrundschutzImportResult Result;
    QString Error;
    if (!MeasureImport(XmlPath, Figures, Result, Error) || !MeasureStore(DbPath, Result, Figures, Error))
        return Fail(Error);
    PrintFigures(Figures, Result);
    return 0;
}
