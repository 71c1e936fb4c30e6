// local_journal XML FOLDER
//
// What the local database's journal mode costs a user: the time of one saved assessment
// (one transaction each, as in the main window) and of a whole catalog import,
// in the mode the client uses (rollback journal, synchronous FULL) against write-ahead
// logging with synchronous FULL and NORMAL. FOLDER is where the three files are made;
// it should lie on the disk the users' data would (a tmpfs measures no flush at all).
//
// Durability is not measured here: in WAL with NORMAL a commit is not flushed to disk,
// so a power loss can take the last saves back; a crash of the program cannot.

#include "BenchReport.h"
#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "ProjectRepository.h"
#include "StorageSql.h"
#include "TargetObjectRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Saves = 300;

struct TMode
{
    const char *Name;
    QString JournalMode;
    QString Synchronous;
};

struct TFigures
{
    double ImportMs = 0;
    double SaveMedianMs = 0;
    double SaveP95Ms = 0;
};

bool Measure(const QString &ADbPath, const TMode &AMode, const TGrundschutzImportResult &AKompendium,
             TFigures &AFigures, QString &AError)
{
    QFile::remove(ADbPath);
    TIsmsDatabase database(ADbPath);
    if (!database.Open()) {
        AError = database.LastError();
        return false;
    }
    const QSqlDatabase connection = database.Connection();
    ExecStatement(connection, u"PRAGMA journal_mode = "_s + AMode.JournalMode);
    ExecStatement(connection, u"PRAGMA synchronous = "_s + AMode.Synchronous);

    TCatalogRepository catalog(connection);
    QElapsedTimer timer;
    timer.start();
    if (!catalog.ReplaceGrundschutzCatalog(AKompendium, QString())) {
        AError = catalog.GetLastError();
        return false;
    }
    AFigures.ImportMs = Milliseconds(timer);

    TProjectRepository projects(connection);
    TTargetObjectRepository targets(connection);
    const TProject project =
        projects.CreateProject(u"Bench"_s, QString(), AKompendium.CatalogVersion, QString());
    const int scopeId = targets.CreateDefaultScope(project.Id, project.Name).Id;
    const QVector<TRequirement> requirements =
        catalog.LoadAllRequirements(stITGrundschutz, AKompendium.CatalogVersion);
    QVector<double> saves;
    for (int index = 0; index < Saves; ++index) {
        TRequirementAssessment assessment;
        assessment.ProjectId = project.Id;
        assessment.TargetObjectId = scopeId;
        assessment.RequirementDbId = requirements.at(index % requirements.size()).Id;
        assessment.Status = index % 2 ? asPartial : asFulfilled;
        assessment.Note = u"Notiz %1"_s.arg(index);
        timer.restart();
        if (projects.SaveAssessment(assessment).Status != assOk) {
            AError = projects.GetLastError();
            return false;
        }
        saves << Milliseconds(timer);
    }
    std::sort(saves.begin(), saves.end());
    AFigures.SaveMedianMs = saves.at(saves.size() / 2);
    AFigures.SaveP95Ms = saves.at(saves.size() * 95 / 100);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return Fail(u"Aufruf: local_journal XML ORDNER"_s);
    const TGrundschutzImportResult kompendium = TGrundschutzImporter::ImportFromFile(arguments.at(1));
    if (!kompendium.Success)
        return Fail(kompendium.ErrorMessage);
    const QDir folder(arguments.at(2));

    const TMode modes[] = {{"delete_full", u"DELETE"_s, u"FULL"_s},
                           {"wal_full", u"WAL"_s, u"FULL"_s},
                           {"wal_normal", u"WAL"_s, u"NORMAL"_s}};
    for (const TMode &mode : modes) {
        TFigures figures;
        QString error;
        const QString path = folder.filePath(u"journal-%1.db"_s.arg(QString::fromLatin1(mode.Name)));
        if (!Measure(path, mode, kompendium, figures, error))
            return Fail(error);
        std::printf("%s import_ms=%.1f save_median_ms=%.3f save_p95_ms=%.3f\n", mode.Name, figures.ImportMs,
                    figures.SaveMedianMs, figures.SaveP95Ms);
    }
    return 0;
}
