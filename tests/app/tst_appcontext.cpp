/*
 * Tests TAppContext against a fresh local database in the data folder. Each test creates a context
 * and opens the database with InitializeLocal or InitializeLocalAt before it touches any
 * repository. The tests then check catalog import, confirmation before removal, error reporting
 * and the lifetime of the database connection. init deletes the database file before every test,
 * so only a test that opens two contexts in turn sees stored data again. The real Kompendium XML
 * and the Grundschutz++ profile come from the fixtures folder. Broken or shortened catalogs are
 * written into FDir.
 */
#include "AppContext.h"
#include "AppPaths.h"
#include "GrundschutzImporter.h"
#include "OneBausteinKompendium.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
QString RealKompendium()
{
    return QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
}

QString GsppProfile()
{
    return QStringLiteral(ISMS_FIXTURES_DIR
                          "/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
}

// Bausteine and requirements per stored catalog version.
QStringList CatalogCounts(TCatalogRepositoryBase &ACatalog)
{
    // Gives one line per stored version as "version: bausteine/requirements", for example "2023:
    // 111/2124", in the order LoadCatalogVersions returns. Comparing two such lists shows that a
    // failed import changed no catalog.
    QStringList counts;
    for (const QString &version : ACatalog.LoadCatalogVersions())
        counts << u"%1: %2/%3"_s.arg(version)
                      .arg(ACatalog.LoadBausteine(CatalogVersionStandard(version), version).size())
                      .arg(ACatalog.LoadAllRequirements(CatalogVersionStandard(version), version).size());
    return counts;
}

TRequirement StoredRequirement(TAppContext &AContext, const QString &AExternalId)
{
    // Searches only the context's current version of the IT-Grundschutz standard. An ExternalId
    // that is not found gives a default-constructed record.
    for (const TRequirement &requirement :
         AContext.CatalogRepository()->LoadAllRequirements(stITGrundschutz, AContext.CatalogVersion()))
        if (requirement.ExternalId == AExternalId)
            return requirement;
    return {};
}
} // namespace

class TestAppContext : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void createdContextIsLocalWithDefaultVersionAndNoBackEnd();
    void initializeLocalOpensTheDatabaseInTheDataFolder();
    void ensureCatalogImportsTheKompendiumOnce();
    void ensureCatalogWithoutFileFailsButKeepsTheContextUsable();
    void unreadableKompendiumReportsTheImporterMessage();
    void reimportCorrectsTheTextsOfAStoredCatalog();
    void lastErrorSurvivesALaterSuccess();
    void catalogImportAsksBeforeRemoving_data();
    void catalogImportAsksBeforeRemoving();
    void databaseThatCannotBeCreatedFailsWithTheReason();
    void destroyingTheContextClosesTheDatabase();
    void grundschutzPlusPlusBesideTheKompendium();
    void ensureCatalogAdoptsAStoredGrundschutzPlusPlus();

  private:
    // Holds the files the tests write; it lives as long as the test object, so all test functions
    // share it.
    QTemporaryDir FDir;
};

void TestAppContext::init()
{
    QVERIFY(FDir.isValid());
    // Deleting the file gives each test an empty database. This needs DatabasePath to be the same
    // file InitializeLocal opens, which the next test but one checks.
    QFile::remove(DatabasePath());
}

void TestAppContext::createdContextIsLocalWithDefaultVersionAndNoBackEnd()
{
    TAppContext context;
    // A new context is local and on version 2023, and it has no repositories until a database is
    // opened.
    QCOMPARE(context.CatalogVersion(), u"2023"_s);
    QVERIFY(!context.IsRemote());
    QVERIFY(context.CatalogRepository() == nullptr);
    QVERIFY(context.ProjectRepository() == nullptr);
    QVERIFY(context.LastError().isEmpty());
}

void TestAppContext::initializeLocalOpensTheDatabaseInTheDataFolder()
{
    TAppContext context;
    QVERIFY2(context.InitializeLocal(), qPrintable(context.LastError()));
    QVERIFY(QFile::exists(DatabasePath()));
    QVERIFY(context.CatalogRepository() && context.ProjectRepository());
    QVERIFY(context.TargetObjectRepository() && context.MeasureRepository());
    QVERIFY(!context.Settings().UseRemote);
    QVERIFY(context.ProjectRepository()->LoadProjects().isEmpty());
}

void TestAppContext::ensureCatalogImportsTheKompendiumOnce()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    // Opening the database does not import a catalog by itself.
    QVERIFY(!context.CatalogRepository()->HasGrundschutzCatalog(u"2023"_s));
    QVERIFY2(context.EnsureGrundschutzCatalog(RealKompendium()), qPrintable(context.LastError()));
    QCOMPARE(context.CatalogVersion(), u"2023"_s);
    const QVector<TBaustein> bausteine =
        context.CatalogRepository()->LoadBausteine(stITGrundschutz, context.CatalogVersion());
    QVERIFY(bausteine.size() > 100);

    // Present now: a missing file no longer matters.
    QVERIFY(context.EnsureGrundschutzCatalog(FDir.filePath(u"fehlt.xml"_s)));
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), bausteine.size());
}

void TestAppContext::ensureCatalogWithoutFileFailsButKeepsTheContextUsable()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    QVERIFY(!context.EnsureGrundschutzCatalog(FDir.filePath(u"fehlt.xml"_s)));
    QCOMPARE(context.LastError(), u"IT-Grundschutz-Katalog nicht gefunden."_s);
    QVERIFY(context.ProjectRepository()->LoadProjects().isEmpty());
}

void TestAppContext::unreadableKompendiumReportsTheImporterMessage()
{
    const QString path = FDir.filePath(u"kaputt.xml"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A truncated XML file: the importer's message must reach LastError, nothing may be stored,
    // and the version stays 2023.
    file.write("<book><chapter><title>Abgebrochen");
    file.close();

    TAppContext context;
    QVERIFY(context.InitializeLocal());
    QVERIFY(!context.EnsureGrundschutzCatalog(path));
    QVERIFY(!context.LastError().isEmpty());
    QVERIFY(!context.CatalogRepository()->HasGrundschutzCatalog(u"2023"_s));
    QCOMPARE(context.CatalogVersion(), u"2023"_s);
}

// Earlier releases stripped everything in angle brackets from the texts, placeholders included.
void TestAppContext::reimportCorrectsTheTextsOfAStoredCatalog()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    // Stores a catalog whose requirement texts have lost every <...> part. APP.4.2.A16 then reads
    // "adm" and has a double space where "<sid>" stood.
    TGrundschutzImportResult stripped = TGrundschutzImporter::ImportFromFile(RealKompendium());
    for (TRequirement &requirement : stripped.Requirements)
        requirement.Text.remove(QRegularExpression(u"<[^>]+>"_s));
    QVERIFY(context.CatalogRepository()->ReplaceGrundschutzCatalog(stripped, QString()));
    const TRequirement before = StoredRequirement(context, u"APP.4.2.A16"_s);
    QVERIFY(before.Text.contains(u"Konten wie adm oder SAPService  SOLLTEN"_s));

    // The reimport must rewrite the stored texts in place. The requirement keeps its database Id,
    // and the placeholders are back.
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));

    const TRequirement after = StoredRequirement(context, u"APP.4.2.A16"_s);
    QCOMPARE(after.Id, before.Id);
    QVERIFY2(after.Text.contains(u"Konten wie <sid>adm oder SAPService <sid> SOLLTEN"_s),
             qPrintable(after.Text));
}

void TestAppContext::lastErrorSurvivesALaterSuccess()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    // The missing file fails with the open error. The following successful import must not clear
    // that message.
    QVERIFY(!context.ImportCatalogFile(FDir.filePath(u"fehlt.xml"_s)));
    const QString failure = context.LastError();
    QVERIFY(failure.startsWith(u"Datei konnte nicht geöffnet werden: "_s));
    QVERIFY(context.ImportCatalogFile(RealKompendium()));
    QCOMPARE(context.LastError(), failure);
}

// answer: -1 without a confirmer, 0 the user declines, 1 the user agrees.
void TestAppContext::catalogImportAsksBeforeRemoving_data()
{
    // file is the second catalog to import, where empty means the real Kompendium again. asked
    // tells whether the confirmer was called, imported is the expected result, and bausteine is
    // the count afterwards.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<int>("bausteine");

    // SYS.1.1 stays; the other 110 Bausteine of the Kompendium would be deleted.
    const QByteArray oneBaustein = OneBausteinKompendium;
    // Reimporting the same Kompendium removes nothing, so no question is asked. The one-Baustein
    // file would remove 110 of 111 Bausteine: it is refused with no confirmer or a no, and only a
    // yes leaves 1. "<book/>" holds no catalog and fails before any question, even with a yes
    // ready.
    QTest::newRow("nothing-to-delete") << QByteArray() << -1 << false << true << 111;
    QTest::newRow("no-confirmer") << oneBaustein << -1 << false << false << 111;
    QTest::newRow("declined") << oneBaustein << 0 << true << false << 111;
    QTest::newRow("confirmed") << oneBaustein << 1 << true << true << 1;
    QTest::newRow("no-catalog-is-never-asked") << QByteArray("<book/>") << 1 << false << false << 111;
}

void TestAppContext::catalogImportAsksBeforeRemoving()
{
    QFETCH(QByteArray, file);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, imported);
    QFETCH(int, bausteine);
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    // Every row starts from the full Kompendium, that is 111 stored Bausteine.
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));
    QString path = RealKompendium();
    if (!file.isEmpty()) {
        path = FDir.filePath(u"katalog.xml"_s);
        QFile xml(path);
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write(file);
    }
    QStringList questions;
    TCatalogRemovalConfirmer confirm;
    // A default-constructed TCatalogRemovalConfirmer means there is no confirmer. Otherwise the
    // lambda records each question as removed/stored and agrees only when answer is 1.
    if (answer >= 0)
        confirm = [&](int ARemoved, int AStored) {
            questions << u"%1/%2"_s.arg(ARemoved).arg(AStored);
            return answer == 1;
        };

    QCOMPARE(context.ImportCatalogFile(path, confirm), imported);

    // The confirmer is asked at most once, here with 110 to remove out of 111 stored.
    QCOMPARE(questions, asked ? QStringList{u"110/111"_s} : QStringList());
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), bausteine);
    // Only the no-confirmer and declined rows fail because of removal, so only they are checked
    // for the refusal text; "<book/>" does not contain SYS.1.1.
    if (!imported && file.contains("SYS.1.1"))
        QCOMPARE(context.LastError(),
                 u"Der neue Katalog entfernt 110 von 111 Bausteinen aus dem gespeicherten "
                 "Katalog (Bausteine mit Projektdaten bleiben erhalten). Der Import wurde "
                 "nicht bestätigt."_s);
}

void TestAppContext::databaseThatCannotBeCreatedFailsWithTheReason()
{
    // A regular file where the folder should be: no rights (not even root's) can create the database.
    const QString blocker = FDir.filePath(u"keine-ordner"_s);
    // A regular file takes the place of the database folder.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    TAppContext context;
    // The parent of isms.db is a file, so opening fails. LastError gives the reason, and no
    // repositories are created.
    QVERIFY(!context.InitializeLocalAt(blocker + u"/isms.db"_s));
    QVERIFY(!context.LastError().isEmpty());
    QVERIFY(context.CatalogRepository() == nullptr);
}

void TestAppContext::destroyingTheContextClosesTheDatabase()
{
    {
        TAppContext context;
        QVERIFY(context.InitializeLocal());
        QVERIFY(!QSqlDatabase::connectionNames().isEmpty());
    }
    // After the context is destroyed, no named connection may remain, not merely a closed one.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

// The second catalog leaves the first and its project alone; a broken file touches neither.
void TestAppContext::grundschutzPlusPlusBesideTheKompendium()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));
    // A 2023 project with one fulfilled assessment in its default scope. Importing the profile
    // must leave both untouched.
    const TProject project =
        context.ProjectRepository()->CreateProject(u"Alt"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope =
        context.TargetObjectRepository()->CreateDefaultScope(project.Id, project.Name);
    TRequirementAssessment assessment;
    assessment.ProjectId = project.Id;
    assessment.TargetObjectId = scope.Id;
    assessment.RequirementDbId = StoredRequirement(context, u"SYS.1.1.A1"_s).Id;
    assessment.Status = asFulfilled;
    QCOMPARE(context.ProjectRepository()->SaveAssessment(assessment).Status, assOk);

    // The profile is stored as a second version beside 2023 and becomes the current version. Both
    // versions keep their own counts, and the assessment still reads fulfilled.
    QVERIFY2(context.ImportCatalogFile(GsppProfile()), qPrintable(context.LastError()));
    QCOMPARE(context.CatalogVersion(), u"GSPP-2026-07-29"_s);
    const QStringList counts = CatalogCounts(*context.CatalogRepository());
    QCOMPARE(counts, (QStringList{u"2023: 111/2124"_s, u"GSPP-2026-07-29: 140/1000"_s}));
    QCOMPARE(
        context.ProjectRepository()->LoadAssessment(project.Id, scope.Id, assessment.RequirementDbId).Status,
        asFulfilled);

    const QString broken = FDir.filePath(u"kaputt.json"_s);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Truncated JSON: the import fails with the JSON error, and neither the counts nor the current
    // version change.
    file.write("{\"profile\": {\"imports\": [");
    file.close();
    QVERIFY(!context.ImportCatalogFile(broken));
    QVERIFY2(context.LastError().contains(u"ist kein gültiges JSON"_s), qPrintable(context.LastError()));
    QCOMPARE(CatalogCounts(*context.CatalogRepository()), counts);
    QCOMPARE(context.CatalogVersion(), u"GSPP-2026-07-29"_s);
}

void TestAppContext::ensureCatalogAdoptsAStoredGrundschutzPlusPlus()
{
    {
        TAppContext context;
        QVERIFY(context.InitializeLocal());
        QVERIFY2(context.ImportCatalogFile(GsppProfile()), qPrintable(context.LastError()));
    }
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    QCOMPARE(context.CatalogVersion(), u"2023"_s);
    // No 2023 catalog is stored and the file is missing, yet the call succeeds: it switches the
    // context to the stored Grundschutz++ version.
    QVERIFY2(context.EnsureGrundschutzCatalog(FDir.filePath(u"fehlt.xml"_s)),
             qPrintable(context.LastError()));
    QCOMPARE(context.CatalogVersion(), u"GSPP-2026-07-29"_s);
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_appcontext.moc"
