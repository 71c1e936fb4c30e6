// isms-cli end to end: the real program started through QProcess on a local database
// in a temporary folder, with a small model built through the application context.
//
// Model (real Kompendium, catalog "2023"):
//   "Rechenzentrum Nord": the information domain (same name, pnNormal) with CON.2 required
//     -> CON.2.A1; "Server S1" (IT system, Basis only) with SYS.1.1 required -> the six
//     Basis requirements A1, A10, A2, A5, A6, A9 (A3, A4, A7, A8 are withdrawn).
//     A1 fulfilled by Meier (done, no due date); A2 partial by Schulz, due two days ago
//     (overdue); one open measure on A5 by Meier, due in three days, with a line break
//     in its title.
//   "Zweigstelle Süd": "Client C1" without any assignment.

#include "AppContext.h"
#include "CliTestSupport.h"
#include "OneBausteinKompendium.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray ByteOrderMark("\xEF\xBB\xBF");

QString Kompendium()
{
    return QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
}

QString GsppProfile()
{
    return QStringLiteral(ISMS_FIXTURES_DIR
                          "/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
}

QStringList OutputLines(const TCliRun &ARun)
{
    return ARun.Out.split(u'\n', Qt::SkipEmptyParts);
}

QString DayText(int ADaysFromToday)
{
    return QDate::currentDate().addDays(ADaysFromToday).toString(u"dd.MM.yyyy"_s);
}

QByteArray FileStart(const QString &APath, qsizetype ASize)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.read(ASize) : QByteArray();
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void helpWinsOverTheRestOfTheLine();
    void importCatalogPrintsTheStoredCounts();
    void importCatalogDeletesBausteineOnlyWhenAllowed();
    void refusedImportLeavesNoNewDatabase_data();
    void refusedImportLeavesNoNewDatabase();
    void onlyImportTurnsAnEmptyFileIntoADatabase_data();
    void onlyImportTurnsAnEmptyFileIntoADatabase();
    void projectsListsIdNameAndLastChange();
    void projectsWorkOnTheirOwnCatalog();
    void reportPrintsTheSummary_data();
    void reportPrintsTheSummary();
    void reportWritesCsvHtmlAndPdf();
    void cockpitFilters_data();
    void cockpitFilters();
    void cockpitLinesCarryTheColumnsOfTheWindow();
    void referenceDocsWriteEveryDocument();
    void referenceDocsAsPdfOfOneTarget();
    void failures_data();
    void failures();
    void serverAddressesFollowTheApiClient_data();
    void serverAddressesFollowTheApiClient();

  private:
    QStringList Local(const QStringList &AArguments) const;
    bool BuildModel(TAppContext &AContext);
    int RequirementId(TAppContext &AContext, const QString &AExternalId) const;
    bool Assess(TAppContext &AContext, const QString &ARequirement, TAssessmentStatus AStatus,
                const QString &AResponsible, TDateTime ADueDate);

    QTemporaryDir FDir;
    QString FDbPath;
    qsizetype FStoredRequirements = 0;
    int FProjectId = 0;
    int FServerId = 0;
    int FOtherProjectId = 0;
    int FOtherTargetId = 0;
};

QStringList TestCli::Local(const QStringList &AArguments) const
{
    return QStringList{u"--db"_s, FDbPath} + AArguments;
}

void TestCli::initTestCase()
{
    QVERIFY(FDir.isValid());
    FDbPath = FDir.filePath(u"isms.db"_s);
    TAppContext context;
    QVERIFY2(context.InitializeLocalAt(FDbPath), qPrintable(context.LastError()));
    QVERIFY2(context.ImportCatalogFile(Kompendium()), qPrintable(context.LastError()));
    FStoredRequirements =
        context.CatalogRepository()->LoadAllRequirements(stITGrundschutz, context.CatalogVersion()).size();
    QVERIFY(BuildModel(context));
}

int TestCli::RequirementId(TAppContext &AContext, const QString &AExternalId) const
{
    for (const TRequirement &requirement :
         AContext.CatalogRepository()->LoadAllRequirements(stITGrundschutz, AContext.CatalogVersion())) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

bool TestCli::Assess(TAppContext &AContext, const QString &ARequirement, TAssessmentStatus AStatus,
                     const QString &AResponsible, TDateTime ADueDate)
{
    TRequirementAssessment assessment;
    assessment.ProjectId = FProjectId;
    assessment.TargetObjectId = FServerId;
    assessment.RequirementDbId = RequirementId(AContext, ARequirement);
    assessment.Status = AStatus;
    assessment.Responsible = AResponsible;
    assessment.DueDate = ADueDate;
    return AContext.ProjectRepository()->SaveAssessment(assessment).Status == assOk;
}

bool TestCli::BuildModel(TAppContext &AContext)
{
    TProjectRepositoryBase *projects = AContext.ProjectRepository();
    TTargetObjectRepositoryBase *targets = AContext.TargetObjectRepository();
    QHash<QString, int> bausteinIds;
    for (const TBaustein &baustein :
         AContext.CatalogRepository()->LoadBausteine(stITGrundschutz, AContext.CatalogVersion()))
        bausteinIds.insert(baustein.ExternalId, baustein.Id);

    FProjectId = projects->CreateProject(u"Rechenzentrum Nord"_s, {}, u"2023"_s, {}).Id;
    const int scopeId = targets->CreateDefaultScope(FProjectId, u"Rechenzentrum Nord"_s).Id;
    TTargetObject server;
    server.ProjectId = FProjectId;
    server.ParentId = scopeId;
    server.ObjType = totITSystem;
    server.ProtectionNeed = pnBasisOnly;
    server.Name = u"Server S1"_s;
    FServerId = targets->CreateTargetObject(server).Id;
    if (FProjectId == 0 || scopeId == 0 || FServerId == 0 ||
        !targets->SaveApplicability({FProjectId, scopeId, bausteinIds.value(u"CON.2"_s), apRequired}) ||
        !targets->SaveApplicability({FProjectId, FServerId, bausteinIds.value(u"SYS.1.1"_s), apRequired}))
        return false;

    if (!Assess(AContext, u"SYS.1.1.A1"_s, asFulfilled, u"Meier"_s, 0) ||
        !Assess(AContext, u"SYS.1.1.A2"_s, asPartial, u"Schulz"_s, Today() - 2))
        return false;
    TMeasure measure;
    measure.ProjectId = FProjectId;
    measure.TargetObjectId = FServerId;
    measure.RequirementDbId = RequirementId(AContext, u"SYS.1.1.A5"_s);
    measure.Title = u"Härtung\r\nplanen"_s;
    measure.Responsible = u"Meier"_s;
    measure.DueDate = Today() + 3;
    if (AContext.MeasureRepository()->CreateMeasure(measure).Id == 0)
        return false;

    FOtherProjectId = projects->CreateProject(u"Zweigstelle Süd"_s, {}, u"2023"_s, {}).Id;
    TTargetObject client = server;
    client.ProjectId = FOtherProjectId;
    client.ParentId = targets->CreateDefaultScope(FOtherProjectId, u"Zweigstelle Süd"_s).Id;
    client.Name = u"Client C1"_s;
    FOtherTargetId = targets->CreateTargetObject(client).Id;
    return FOtherProjectId > 0 && FOtherTargetId > 0;
}

void TestCli::helpWinsOverTheRestOfTheLine()
{
    const TCliRun run = RunCli({u"report"_s, u"kein-projekt"_s, u"--help"_s});
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(u"Aufruf: isms-cli [--db PFAD] BEFEHL"_s), qPrintable(run.Out));
    QVERIFY(run.Err.isEmpty());
}

void TestCli::importCatalogPrintsTheStoredCounts()
{
    const QString newDb = FDir.filePath(u"import.db"_s);
    const TCliRun import = RunCli({u"--db"_s, newDb, u"import-catalog"_s, Kompendium()});
    QVERIFY2(import.Finished && import.ExitCode == 0, qPrintable(import.Err));
    QCOMPARE(import.Out,
             u"Katalog 2023 importiert: 111 Bausteine, %1 Anforderungen\n"_s.arg(FStoredRequirements));
    QVERIFY(import.Err.isEmpty());

    // A database that holds only the catalog has no projects yet.
    const TCliRun projects = RunCli({u"--db"_s, newDb, u"projects"_s});
    QCOMPARE(projects.ExitCode, 0);
    QCOMPARE(projects.Out, u"Keine Projekte vorhanden.\n"_s);
}

void TestCli::importCatalogDeletesBausteineOnlyWhenAllowed()
{
    const QString db = FDir.filePath(u"schrumpft.db"_s);
    const QString small = FDir.filePath(u"ein-baustein.xml"_s);
    QVERIFY(WriteOneBausteinKompendium(small));
    QCOMPARE(RunCli({u"--db"_s, db, u"import-catalog"_s, Kompendium()}).ExitCode, 0);

    const TCliRun refused = RunCli({u"--db"_s, db, u"import-catalog"_s, small});
    QCOMPARE(refused.ExitCode, 1);
    QCOMPARE(refused.Err,
             u"isms-cli: Katalogimport fehlgeschlagen: Der neue Katalog entfernt 110 von 111 "
             "Bausteinen aus dem gespeicherten Katalog (Bausteine mit Projektdaten bleiben "
             "erhalten). Der Import wurde nicht bestätigt. Mit --allow-removal wird gelöscht.\n"_s);
    QVERIFY(QFileInfo(db).size() > 0);
    QFile book(FDir.filePath(u"buch.xml"_s));
    QVERIFY(book.open(QIODevice::WriteOnly));
    book.write("<book/>");
    book.close();
    const TCliRun noCatalog =
        RunCli({u"--db"_s, db, u"import-catalog"_s, u"--allow-removal"_s, book.fileName()});
    QCOMPARE(noCatalog.ExitCode, 1);
    QVERIFY2(noCatalog.Err.contains(u"Es wurden keine Bausteine gefunden."_s), qPrintable(noCatalog.Err));

    const TCliRun allowed = RunCli({u"--db"_s, db, u"import-catalog"_s, u"--allow-removal"_s, small});
    QVERIFY2(allowed.ExitCode == 0, qPrintable(allowed.Err));
    QCOMPARE(allowed.Out, u"Katalog 2023 importiert: 1 Bausteine, 1 Anforderungen\n"_s);
}

// A refused import on a new database path leaves nothing there that a later command would
// take for a database; a file that was there before stays, even an empty one.
void TestCli::refusedImportLeavesNoNewDatabase_data()
{
    QTest::addColumn<QByteArray>("catalog");
    QTest::addColumn<bool>("fileExisted");

    QTest::newRow("not-a-catalog") << QByteArray("<book/>") << false;
    QTest::newRow("malformed-xml") << QByteArray("<kein>xml") << false;
    QTest::newRow("malformed-json") << QByteArray("{\"catalog\": {") << false;
    QTest::newRow("empty-file-stays") << QByteArray("<book/>") << true;
}

void TestCli::refusedImportLeavesNoNewDatabase()
{
    QFETCH(QByteArray, catalog);
    QFETCH(bool, fileExisted);
    const QString folder = FDir.filePath(u"neu-%1"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(folder));
    const QString db = folder + u"/neu.db"_s;
    if (fileExisted) {
        QFile empty(db);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    QFile file(FDir.filePath(u"kaputt.dat"_s));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(catalog);
    file.close();

    const TCliRun run = RunCli({u"--db"_s, db, u"import-catalog"_s, file.fileName()});

    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.startsWith(u"isms-cli: Katalogimport fehlgeschlagen: "_s), qPrintable(run.Err));
    QCOMPARE(QDir(folder).entryList(QDir::Files), fileExisted ? QStringList{u"neu.db"_s} : QStringList());
}

// An empty file (as a mistyped redirection leaves one) stays empty for every command
// but import-catalog, which may start a database in it.
void TestCli::onlyImportTurnsAnEmptyFileIntoADatabase_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("created");

    QTest::newRow("projects") << QStringList{u"projects"_s} << false;
    QTest::newRow("report") << QStringList{u"report"_s, u"1"_s} << false;
    QTest::newRow("cockpit") << QStringList{u"cockpit"_s, u"1"_s} << false;
    QTest::newRow("import-catalog") << QStringList{u"import-catalog"_s, Kompendium()} << true;
}

void TestCli::onlyImportTurnsAnEmptyFileIntoADatabase()
{
    QFETCH(QStringList, command);
    QFETCH(bool, created);
    const QString db = FDir.filePath(u"leer.db"_s);
    QFile empty(db);
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();

    const TCliRun run = RunCli(QStringList{u"--db"_s, db} + command);

    QVERIFY(run.Finished);
    QCOMPARE(QFileInfo(db).size() > 0, created);
    QCOMPARE(run.ExitCode, created ? 0 : 1);
    if (!created)
        QCOMPARE(run.Err, u"isms-cli: Datenbank konnte nicht geöffnet werden: Die Datei ist keine Datenbank "
                          "dieses Programms. (Datei: %1)\n"_s.arg(db));
}

void TestCli::projectsListsIdNameAndLastChange()
{
    TAppContext context;
    QVERIFY(context.InitializeLocalAt(FDbPath));
    QStringList expected;
    for (const TProject &project : context.ProjectRepository()->LoadProjects())
        expected << u"%1\t%2\t%3\t2023"_s.arg(
            QString::number(project.Id), project.Name,
            DateTimeToQDateTime(project.UpdatedAt).toString(u"dd.MM.yyyy HH:mm"_s));
    QCOMPARE(expected.size(), 2);

    const TCliRun run = RunCli(Local({u"projects"_s}));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QCOMPARE(OutputLines(run), expected);
}

// Both catalogs in one database, a project on each: every command works on the project's own.
void TestCli::projectsWorkOnTheirOwnCatalog()
{
    const QString db = FDir.filePath(u"beide.db"_s);
    const QStringList onDb{u"--db"_s, db};
    QCOMPARE(RunCli(onDb + QStringList{u"import-catalog"_s, Kompendium()}).ExitCode, 0);
    const TCliRun gspp = RunCli(onDb + QStringList{u"import-catalog"_s, GsppProfile()});
    QVERIFY2(gspp.ExitCode == 0, qPrintable(gspp.Err));
    // The BSI does not publish the Kernel variant the profile names; the output says what stood in.
    QCOMPARE(gspp.Out,
             u"Katalog GSPP-2026-07-29 importiert: 140 Bausteine, 1000 Anforderungen\n"
             "Hinweis: Die vom Profil verwiesene Datei BSI-Stand-der-Technik-Kernel-G0-catalog.json "
             "fehlt; an ihrer Stelle wurde BSI-Stand-der-Technik-Kernel-catalog.json gelesen.\n"_s);
    QCOMPARE(OutputLines(RunCli(onDb + QStringList{u"catalogs"_s})),
             (QStringList{u"2023\tIT-Grundschutz 2023"_s,
                          u"GSPP-2026-07-29\tGrundschutz++ (Stand 29.07.2026)"_s}));

    const TCliRun unknown =
        RunCli(onDb + QStringList{u"create-project"_s, u"X"_s, u"--catalog"_s, u"2022"_s});
    QCOMPARE(unknown.ExitCode, 1);
    QCOMPARE(unknown.Err,
             u"isms-cli: Katalog „2022“ ist nicht vorhanden. Vorhanden: 2023, GSPP-2026-07-29\n"_s);
    const TCliRun old = RunCli(onDb + QStringList{u"create-project"_s, u"Alt"_s});
    QCOMPARE(old.Out, u"Projekt 1 angelegt: Alt (IT-Grundschutz 2023)\n"_s);
    const TCliRun created =
        RunCli(onDb + QStringList{u"create-project"_s, u"Neu"_s, u"--catalog"_s, u"GSPP-2026-07-29"_s});
    QCOMPARE(created.Out, u"Projekt 2 angelegt: Neu (Grundschutz++ (Stand 29.07.2026))\n"_s);
    QStringList catalogColumn;
    for (const QString &line : OutputLines(RunCli(onDb + QStringList{u"projects"_s})))
        catalogColumn << line.section(u'\t', 1, 1) + u' ' + line.section(u'\t', 3, 3);
    // Both were changed within the same second, so their order is not fixed.
    catalogColumn.sort();
    QCOMPARE(catalogColumn, (QStringList{u"Alt 2023"_s, u"Neu GSPP-2026-07-29"_s}));

    // One Baustein required on each information domain; each report lists its own.
    {
        TAppContext context;
        QVERIFY(context.InitializeLocalAt(db));
        for (const auto &[projectId, version, bausteinId] :
             {std::tuple{1, u"2023"_s, u"SYS.1.1"_s}, std::tuple{2, u"GSPP-2026-07-29"_s, u"ASST.1"_s}}) {
            int baustein = 0;
            for (const TBaustein &candidate :
                 context.CatalogRepository()->LoadBausteine(stITGrundschutz, version))
                if (candidate.ExternalId == bausteinId)
                    baustein = candidate.Id;
            const int scope = context.TargetObjectRepository()->LoadTargetObjects(projectId).value(0).Id;
            QVERIFY(context.TargetObjectRepository()->SaveApplicability(
                {projectId, scope, baustein, apRequired}));
        }
    }
    for (const auto &[projectId, own, other] :
         {std::tuple{1, u";SYS.1.1;"_s, u";ASST.1;"_s}, std::tuple{2, u";ASST.1;"_s, u";SYS.1.1;"_s}}) {
        const QString csv = FDir.filePath(u"bericht-%1.csv"_s.arg(projectId));
        const TCliRun report =
            RunCli(onDb + QStringList{u"report"_s, QString::number(projectId), u"--csv"_s, csv});
        QVERIFY2(report.ExitCode == 0, qPrintable(report.Err));
        const QString rows = QString::fromUtf8(FileStart(csv, 10000000));
        QVERIFY2(rows.contains(own) && !rows.contains(other), qPrintable(rows.left(400)));
    }
}

void TestCli::reportPrintsTheSummary_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("summary");
    const QString project = QString::number(FProjectId);
    QTest::newRow("whole-project") << QStringList{u"report"_s, project}
                                   << u"14% abgeschlossen (1/7 Anforderungen) — 5 offen, 1 teilweise, "
                                      "1 überfällig, 1 Maßnahmen"_s;
    QTest::newRow("one-target") << QStringList{u"report"_s, project, u"--target"_s,
                                               QString::number(FServerId)}
                                << u"17% abgeschlossen (1/6 Anforderungen) — 4 offen, 1 teilweise, "
                                   "1 überfällig, 1 Maßnahmen"_s;
    QTest::newRow("target-without-assignments")
        << QStringList{u"report"_s, QString::number(FOtherProjectId), u"--target=%1"_s.arg(FOtherTargetId)}
        << u"Keine anwendbaren Anforderungen"_s;
}

void TestCli::reportPrintsTheSummary()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, summary);
    const TCliRun run = RunCli(Local(arguments));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QCOMPARE(run.Out, summary + u'\n');
}

void TestCli::reportWritesCsvHtmlAndPdf()
{
    const QString csv = FDir.filePath(u"bericht.csv"_s);
    const QString html = FDir.filePath(u"bericht.html"_s);
    const QString pdf = FDir.filePath(u"bericht.pdf"_s);
    const TCliRun run = RunCli(Local(
        {u"report"_s, QString::number(FProjectId), u"--csv"_s, csv, u"--html"_s, html, u"--pdf"_s, pdf}));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    // The browser engine's own diagnostics stay out of the user's terminal.
    QCOMPARE(run.Err, QString());
    QCOMPARE(OutputLines(run).mid(1),
             (QStringList{u"CSV-Datei geschrieben: "_s + csv, u"HTML-Datei geschrieben: "_s + html,
                          u"PDF-Datei geschrieben: "_s + pdf}));

    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvContent = csvFile.readAll();
    QVERIFY(csvContent.startsWith(ByteOrderMark + "Zielobjekt;Baustein;Baustein-Titel;Anforderung;Titel;"));
    QCOMPARE(csvContent.count("\r\n"), 1 + 7);
    QVERIFY(csvContent.contains("Server S1;SYS.1.1;"));
    QCOMPARE(FileStart(html, 3 + 34), ByteOrderMark + R"(<html><head><meta charset="utf-8">)");
    QCOMPARE(FileStart(pdf, 5), QByteArray("%PDF-"));
}

void TestCli::cockpitFilters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("summary");

    const QString a2 = u"Bewertung SYS.1.1.A2"_s;
    const QString measureA5 = u"Maßnahme SYS.1.1.A5"_s;
    const QStringList undated = {u"Bewertung CON.2.A1"_s, u"Bewertung SYS.1.1.A10"_s,
                                 u"Bewertung SYS.1.1.A5"_s, u"Bewertung SYS.1.1.A6"_s,
                                 u"Bewertung SYS.1.1.A9"_s};
    QTest::newRow("default-hides-done")
        << QStringList{} << QStringList{a2, measureA5} + undated
        << u"7 Einträge – 6 Bewertungen, 1 Maßnahmen, 1 überfällig, 1 diese Woche"_s;
    QTest::newRow("show-done") << QStringList{u"--show-done"_s}
                               << QStringList{a2, measureA5, undated.at(0), u"Bewertung SYS.1.1.A1"_s} +
                                      undated.mid(1)
                               << u"8 Einträge – 7 Bewertungen, 1 Maßnahmen, 1 überfällig, 1 diese Woche"_s;
    QTest::newRow("measures") << QStringList{u"--kind"_s, u"measures"_s} << QStringList{measureA5}
                              << u"1 Einträge – 1 Maßnahmen, 1 diese Woche"_s;
    QTest::newRow("assessments-undated")
        << QStringList{u"--kind"_s, u"assessments"_s, u"--due"_s, u"undated"_s} << undated
        << u"5 Einträge – 5 Bewertungen"_s;
    QTest::newRow("overdue") << QStringList{u"--due"_s, u"overdue"_s} << QStringList{a2}
                             << u"1 Einträge – 1 Bewertungen, 1 überfällig"_s;
    QTest::newRow("week") << QStringList{u"--due"_s, u"week"_s} << QStringList{measureA5}
                          << u"1 Einträge – 1 Maßnahmen, 1 diese Woche"_s;
    QTest::newRow("dated") << QStringList{u"--due=dated"_s} << QStringList{a2, measureA5}
                           << u"2 Einträge – 1 Bewertungen, 1 Maßnahmen, 1 überfällig, 1 diese Woche"_s;
    QTest::newRow("person-ignores-ascii-case")
        << QStringList{u"--person"_s, u"MEIER"_s} << QStringList{measureA5}
        << u"1 Einträge – 1 Maßnahmen, 1 diese Woche"_s;
    QTest::newRow("person-with-done") << QStringList{u"--person"_s, u"meier"_s, u"--show-done"_s}
                                      << QStringList{measureA5, u"Bewertung SYS.1.1.A1"_s}
                                      << u"2 Einträge – 1 Bewertungen, 1 Maßnahmen, 1 diese Woche"_s;
    QTest::newRow("person-starting-with-a-dash")
        << QStringList{u"--person"_s, u"-x"_s} << QStringList{} << u"Keine offenen Aufgaben"_s;
    QTest::newRow("nobody") << QStringList{u"--person"_s, u"Niemand"_s} << QStringList{}
                            << u"Keine offenen Aufgaben"_s;
}

void TestCli::cockpitFilters()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, items);
    QFETCH(QString, summary);
    const TCliRun run = RunCli(Local(QStringList{u"cockpit"_s, QString::number(FProjectId)} + options));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QStringList lines = OutputLines(run);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeLast(), summary);
    QStringList shown;
    for (const QString &line : lines) {
        const QStringList columns = line.split(u'\t');
        shown << columns.value(0) + u' ' + columns.value(3);
    }
    QCOMPARE(shown, items);
}

void TestCli::cockpitLinesCarryTheColumnsOfTheWindow()
{
    const TCliRun run = RunCli(Local({u"cockpit"_s, QString::number(FProjectId), u"--due"_s, u"dated"_s}));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    // The line break of the measure title must not split its line.
    QCOMPARE(
        OutputLines(run).mid(0, 2),
        (QStringList{u"Bewertung\tServer S1\tSYS.1.1\tSYS.1.1.A2\tAuthentisierung an Servern (B)\tTeilweise\t"
                     "Schulz\t%1\tüberfällig"_s.arg(DayText(-2)),
                     u"Maßnahme\tServer S1\tSYS.1.1\tSYS.1.1.A5\tHärtung planen\tOffen\tMeier\t%1\t"_s.arg(
                         DayText(3))}));
}

void TestCli::referenceDocsWriteEveryDocument()
{
    const QString folder = FDir.filePath(u"audit/2024"_s);
    const TCliRun run = RunCli(Local(
        {u"reference-docs"_s, QString::number(FProjectId), u"--out"_s, folder, u"--html"_s, u"--csv"_s}));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QCOMPARE(run.Err, QString());
    const QStringList lines = OutputLines(run);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.first(), u"A.1 Strukturanalyse: 2 Einträge"_s);
    QVERIFY(lines.at(4).startsWith(u"A.5 Risikoanalyse: Nicht erstellt: "_s));
    QCOMPARE(lines.last(), u"12 Dateien geschrieben: "_s + folder);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 12);
    QVERIFY(files.contains(u"A6-Realisierungsplan.csv"_s) && files.contains(u"A5-Risikoanalyse.html"_s));
    // The overdue partial requirement heads the plan, as its date is the earliest.
    const QByteArray plan = FileStart(QDir(folder).filePath(u"A6-Realisierungsplan.csv"_s), 4096);
    QVERIFY(plan.contains("Frist;Überfällig\r\nBewertung;Server S1;SYS.1.1;SYS.1.1.A2;"));
}

void TestCli::referenceDocsAsPdfOfOneTarget()
{
    const QString folder = FDir.filePath(u"audit-pdf"_s);
    const TCliRun run = RunCli(Local({u"reference-docs"_s, QString::number(FProjectId), u"--target"_s,
                                      QString::number(FServerId), u"--out"_s, folder, u"--pdf"_s}));
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    // The browser engine's own diagnostics stay out of the user's terminal.
    QCOMPARE(run.Err, QString());
    QCOMPARE(OutputLines(run).first(), u"A.1 Strukturanalyse: 1 Einträge"_s);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 6);
    for (const QString &file : files)
        QCOMPARE(FileStart(QDir(folder).filePath(file), 5), QByteArray("%PDF-"));
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString project = QString::number(FProjectId);
    const QString missingDb = FDir.filePath(u"fehlt.db"_s);

    QTest::newRow("no-command") << Local({}) << 2 << u"Kein Befehl angegeben."_s;
    QTest::newRow("unknown-command") << Local({u"frobnicate"_s}) << 2
                                     << u"Unbekannter Befehl: „frobnicate“"_s;
    QTest::newRow("unknown-option") << Local({u"projects"_s, u"--verbose"_s}) << 2
                                    << u"Unbekannte Option: --verbose"_s;
    QTest::newRow("single-dash-word") << Local({u"projects"_s, u"-db"_s}) << 2 << u"Unbekannte Option: -db"_s;
    QTest::newRow("value-for-a-switch") << Local({u"projects"_s, u"--insecure=ja"_s}) << 2
                                        << u"Die Option --insecure nimmt keinen Wert an."_s;
    QTest::newRow("repeated-option") << Local({u"--db=x"_s, u"projects"_s}) << 2
                                     << u"Die Option --db ist mehrfach angegeben."_s;
    QTest::newRow("first-mistake-wins") << Local({u"report"_s, project, u"--csv="_s, u"--verbose"_s}) << 2
                                        << u"Die Option --csv braucht einen Wert."_s;
    QTest::newRow("options-end-at-double-dash")
        << Local({u"--"_s, u"projects"_s, u"--verbose"_s}) << 2 << u"Überzähliges Argument: „--verbose“"_s;
    QTest::newRow("option-of-another-command") << Local({u"projects"_s, u"--csv"_s, u"x.csv"_s}) << 2
                                               << u"Die Option --csv gilt nicht für den Befehl projects."_s;
    QTest::newRow("option-without-value")
        << Local({u"report"_s, project, u"--csv"_s}) << 2 << u"Die Option --csv braucht einen Wert."_s;
    QTest::newRow("missing-project-id")
        << Local({u"cockpit"_s}) << 2 << u"Der Befehl cockpit braucht eine Projekt-ID."_s;
    QTest::newRow("bad-project-id")
        << Local({u"report"_s, u"zwölf"_s}) << 2
        << u"Ungültige Projekt-ID: „zwölf“ (erwartet wird eine positive ganze Zahl)"_s;
    QTest::newRow("negative-project-id")
        << Local({u"report"_s, u"-3"_s}) << 2 << u"Ungültige Projekt-ID: „-3“"_s;
    QTest::newRow("project-id-beyond-32-bits")
        << Local({u"report"_s, u"4294967297"_s}) << 2 << u"Ungültige Projekt-ID: „4294967297“"_s;
    QTest::newRow("bad-target-id") << Local({u"report"_s, project, u"--target"_s, u"1x"_s}) << 2
                                   << u"Ungültige Zielobjekt-ID: „1x“"_s;
    QTest::newRow("negative-target-id")
        << Local({u"report"_s, project, u"--target"_s, u"-5"_s}) << 2 << u"Ungültige Zielobjekt-ID: „-5“"_s;
    QTest::newRow("bad-due-filter")
        << Local({u"cockpit"_s, project, u"--due"_s, u"tomorrow"_s}) << 2
        << u"Ungültiger Wert für --due: „tomorrow“ (erlaubt: all, overdue, week, dated, undated)"_s;
    QTest::newRow("db-and-server") << Local({u"--server"_s, u"https://isms.example"_s, u"projects"_s}) << 2
                                   << u"--db und --server schließen einander aus."_s;
    QTest::newRow("server-without-email")
        << QStringList{u"--server"_s, u"https://isms.example"_s, u"projects"_s} << 2
        << u"Für den Server-Modus fehlt --email."_s;
    QTest::newRow("server-without-password") << QStringList{u"--server"_s, u"https://isms.example"_s,
                                                            u"--email"_s, u"a@example.org"_s, u"projects"_s}
                                             << 1 << u"Kein Passwort auf der Standardeingabe."_s;
    QTest::newRow("missing-project") << Local({u"report"_s, u"9999"_s}) << 1
                                     << u"Projekt 9999 nicht gefunden."_s;
    QTest::newRow("cockpit-of-missing-project")
        << Local({u"cockpit"_s, u"9999"_s}) << 1 << u"Projekt 9999 nicht gefunden."_s;
    QTest::newRow("target-of-another-project")
        << Local({u"report"_s, project, u"--target"_s, QString::number(FOtherTargetId)}) << 1
        << u"Zielobjekt %1 gehört nicht zum Projekt %2."_s.arg(FOtherTargetId).arg(FProjectId);
    QTest::newRow("unreadable-catalog-file") << Local({u"import-catalog"_s, FDir.filePath(u"fehlt.xml"_s)})
                                             << 1 << u"Katalogimport fehlgeschlagen: "_s;
    QTest::newRow("missing-database-is-not-created") << QStringList{u"--db"_s, missingDb, u"projects"_s} << 1
                                                     << u"Datenbank nicht gefunden: "_s + missingDb;
    QTest::newRow("reference-docs-without-folder") << Local({u"reference-docs"_s, project, u"--csv"_s}) << 2
                                                   << u"Der Befehl reference-docs braucht --out ORDNER."_s;
    QTest::newRow("format-switch-with-a-value")
        << Local({u"reference-docs"_s, project, u"--out"_s, FDir.path(), u"--csv=x.csv"_s}) << 2
        << u"Die Option --csv nimmt keinen Wert an."_s;
    QTest::newRow("folder-option-of-another-command")
        << Local({u"report"_s, project, u"--out"_s, FDir.path()}) << 2
        << u"Die Option --out gilt nicht für den Befehl report."_s;
    QTest::newRow("reference-docs-of-missing-project")
        << Local({u"reference-docs"_s, u"9999"_s, u"--out"_s, FDir.path()}) << 1
        << u"Projekt 9999 nicht gefunden."_s;
    QTest::newRow("reference-docs-of-target-of-another-project")
        << Local({u"reference-docs"_s, project, u"--target"_s, QString::number(FOtherTargetId), u"--out"_s,
                  FDir.path()})
        << 1 << u"Zielobjekt %1 gehört nicht zum Projekt %2."_s.arg(FOtherTargetId).arg(FProjectId);
    QTest::newRow("reference-docs-into-unwritable-folder")
        << Local({u"reference-docs"_s, project, u"--out"_s, FDbPath + u"/ordner"_s, u"--csv"_s}) << 1
        << u"Der Ordner „%1/ordner“ kann nicht angelegt werden."_s.arg(FDbPath);
    QTest::newRow("unwritable-export-file")
        << Local({u"report"_s, project, u"--csv"_s, FDir.filePath(u"kein/ordner/x.csv"_s)}) << 1
        << u"CSV-Export fehlgeschlagen: "_s;
}

void TestCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TCliRun run = RunCli(arguments);
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.startsWith(u"isms-cli: "_s) && run.Err.contains(message), qPrintable(run.Err));
    QVERIFY(!QFile::exists(FDir.filePath(u"fehlt.db"_s)));
}

void TestCli::serverAddressesFollowTheApiClient_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("blanks-and-api-path") << u"  http://host:8080/api/v1/ "_s << true;
    QTest::newRow("trailing-slash") << u"http://host:8080/"_s << true;
    QTest::newRow("api-path") << u"http://host:8080/api/v1"_s << true;
    QTest::newRow("https-with-api-path-and-slash") << u"https://isms.example/api/v1/"_s << true;
    QTest::newRow("prefix-path") << u"https://isms.example/isms"_s << true;
    QTest::newRow("prefix-path-with-api-in-capitals") << u"https://isms.example/isms/API/V1"_s << true;
    QTest::newRow("ipv6-between-tab-and-line-break") << u"\thttp://[::1]:8080\n"_s << true;
    QTest::newRow("other-scheme") << u"ftp://isms.example"_s << false;
    QTest::newRow("without-scheme") << u"isms.example:8080"_s << false;
    QTest::newRow("without-host") << u"http:///api/v1"_s << false;
    QTest::newRow("api-path-only") << u" /api/v1 "_s << false;
    QTest::newRow("blank-in-host") << u"http://isms example"_s << false;
}

void TestCli::serverAddressesFollowTheApiClient()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    // Without a password on standard input an accepted call ends before it connects.
    const TCliRun run = RunCli({u"--server"_s, address, u"--email"_s, u"a@example.org"_s, u"projects"_s});
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, accepted ? 1 : 2);
    const QString message =
        accepted ? u"Kein Passwort auf der Standardeingabe."_s
                 : u"Ungültige Serveradresse: „%1“ (erwartet wird http://… oder https://…)"_s.arg(address);
    QVERIFY2(run.Err.startsWith(u"isms-cli: "_s + message + u'\n'), qPrintable(run.Err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
