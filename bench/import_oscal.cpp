// import_oscal FOLDER
//
// Imports the "Anwenderkatalog Grundschutz++" profile with its three catalogs from
// FOLDER (laid out as the BSI publishes it, e.g. the shared fixtures' gspp/) and
// prints the time to read, resolve and map them, against the baseline measured in the
// same run: a bare JSON parse of the same four files with QJsonDocument, nothing else
// done. The last line is the ratio of the import to that baseline.
//
// The machine may be busy with other work, so bare parse and import run several
// times, alternately, and the fastest run of each counts.

#include "BenchReport.h"
#include "CatalogImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Repeats = 7;

const QStringList ProfileFiles = {
    u"control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json"_s,
    u"control_layer/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json"_s,
    u"control_layer/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json"_s,
    u"control_layer/Grundschutz++/sources/catalogs/Kernel/BSI-Stand-der-Technik-Kernel-catalog.json"_s,
};

// Reads and parses every file as the importer does; false when one is missing or broken.
bool BareParse(const QString &AFolder, double &AMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : ProfileFiles) {
        QFile file(AFolder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QJsonParseError error;
        if (QJsonDocument::fromJson(file.readAll(), &error).isNull())
            return false;
    }
    AMilliseconds = Milliseconds(timer);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "Aufruf: import_oscal ORDNER  (z. B. ../shared/fixtures/gspp)\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    double baselineMs = std::numeric_limits<double>::max();
    double importMs = std::numeric_limits<double>::max();
    TGrundschutzImportResult result;
    for (int run = 0; run <= Repeats; ++run) {
        double ms = 0;
        if (!BareParse(folder, ms)) {
            std::fprintf(stderr, "Die Dateien des Profils lassen sich nicht lesen: %s\n", qPrintable(folder));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        result = TCatalogImporter::ImportFromFile(folder + u'/' + ProfileFiles.first());
        const double imported = Milliseconds(timer);
        if (!result.Success) {
            std::fprintf(stderr, "%s\n", qPrintable(result.ErrorMessage));
            return 1;
        }
        // Run 0 only brings the files into the page cache.
        if (run > 0) {
            baselineMs = std::min(baselineMs, ms);
            importMs = std::min(importMs, imported);
        }
    }
    std::printf("catalog_version=%s\n", qPrintable(result.CatalogVersion));
    std::printf("bausteine=%lld requirements=%lld\n", qlonglong(result.Bausteine.size()),
                qlonglong(result.Requirements.size()));
    std::printf("bare_json_parse_ms=%.2f\n", baselineMs);
    std::printf("import_ms=%.2f\n", importMs);
    std::printf("ratio=%.2f (target <= 3)\n", importMs / baselineMs);
    return 0;
}
