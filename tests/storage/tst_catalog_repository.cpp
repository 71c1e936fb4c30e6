/*
 * Exercises TCatalogRepository on a fresh SQLite file in a temporary directory, opened through
 * TIsmsDatabase for each test. Catalogs are built in memory with the helpers from
 * StorageTestSupport.h and written with ReplaceGrundschutzCatalog. The tests then check the
 * results through the repository and through raw queries on the same connection. Project rows are
 * added with the project, target object and measure repositories so that reimports can be checked
 * for what they keep, update, delete or refuse. Whole-table snapshots taken before and after a
 * call prove that failed or refused replacements leave every row as it was.
 */
#include "CatalogRepository.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "SqlTransaction.h"
#include "StorageSql.h"
#include "StorageTestSupport.h"
#include "TargetObjectRepository.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first catalog: OLD.1, OLD.2 and UNUSED.1 and the requirements SYS.1.1.A8 and
// SYS.1.1.A9 are gone from the second one. X.9.A1 names a Baustein that is not imported.
TGrundschutzImportResult FirstCatalog()
{
    // Five Bausteine and ten requirements, all under version 2023 from MakeImport; only nine
    // requirements belong to an imported Baustein, because X.9 is not in the list. SYS.1.1.A10
    // keeps its title in both catalogs, so the title text alone does not remove a requirement.
    return MakeImport({MakeBaustein(u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS.1 Server"_s),
                       MakeBaustein(u"APP.1.1"_s, u"Office-Produkte"_s, u"APP.1 Client-Anwendungen"_s),
                       MakeBaustein(u"OLD.1"_s, u"Veraltet"_s, u"OLD"_s),
                       MakeBaustein(u"OLD.2"_s, u"Veraltet mit Maßnahme"_s, u"OLD"_s),
                       MakeBaustein(u"UNUSED.1"_s, u"Ungenutzt"_s, u"OLD"_s)},
                      {MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"Zugriffsschutz"_s),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A2"_s, u"Authentisierung"_s, rlStandard),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A10"_s, u"ENTFALLEN"_s, rlErhoeht),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A8"_s, u"Bewertet, später entfallen"_s),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A9"_s, u"Unbenutzt, später entfallen"_s),
                       MakeRequirement(u"APP.1.1"_s, u"APP.1.1.A1"_s, u"Sicherstellen"_s),
                       MakeRequirement(u"OLD.1"_s, u"OLD.1.A1"_s, u"Alt"_s),
                       MakeRequirement(u"OLD.2"_s, u"OLD.2.A1"_s, u"Alt mit Maßnahme"_s),
                       MakeRequirement(u"UNUSED.1"_s, u"UNUSED.1.A1"_s, u"Alt, unbenutzt"_s),
                       MakeRequirement(u"X.9"_s, u"X.9.A1"_s, u"Ohne Baustein"_s)});
}

// Compared with FirstCatalog, this drops OLD.1, OLD.2, UNUSED.1, SYS.1.1.A8 and SYS.1.1.A9, adds
// NEW.1, NEW.1.A1 and SYS.1.1.A3, and changes the titles of SYS.1.1 and SYS.1.1.A1. The version
// stays 2023, so importing it replaces the first catalog instead of adding a second version.
TGrundschutzImportResult SecondCatalog()
{
    return MakeImport({MakeBaustein(u"SYS.1.1"_s, u"Allgemeiner Server (neu)"_s, u"SYS.1 Server"_s),
                       MakeBaustein(u"APP.1.1"_s, u"Office-Produkte"_s, u"APP.1 Client-Anwendungen"_s),
                       MakeBaustein(u"NEW.1"_s, u"Neu"_s, u"NEW"_s)},
                      {MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"Zugriffsschutz (neu)"_s),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A2"_s, u"Authentisierung"_s, rlStandard),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A10"_s, u"ENTFALLEN"_s, rlErhoeht),
                       MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A3"_s, u"Neu hinzugekommen"_s),
                       MakeRequirement(u"APP.1.1"_s, u"APP.1.1.A1"_s, u"Sicherstellen"_s),
                       MakeRequirement(u"NEW.1"_s, u"NEW.1.A1"_s, u"Neu"_s)});
}

// Row ids by identifier over both tables.
QHash<QString, int> RowIds(const QSqlDatabase &AConnection)
{
    // Both tables go into one hash, so an identifier that occurs twice (in both tables or in two
    // versions) keeps the id of the row read last, because insert overwrites.
    QHash<QString, int> ids;
    for (const QString &row : QueryRows(AConnection, u"SELECT external_id, id FROM bausteine UNION ALL "
                                                     "SELECT external_id, id FROM requirements"_s)) {
        // Relies on the external id holding no '|', which QueryRows uses to join the columns.
        const QStringList parts = row.split(u'|');
        ids.insert(parts.at(0), parts.at(1).toInt());
    }
    return ids;
}

QStringList CatalogAndProjectRows(const QSqlDatabase &AConnection)
{
    QStringList rows;
    // Each table name is followed by all its rows ordered by the first column, so two snapshots
    // compare equal only when every listed catalog and project table is unchanged.
    for (const QString &table :
         {u"catalog_meta"_s, u"bausteine"_s, u"requirements"_s, u"baustein_applicability"_s,
          u"baustein_deviations"_s, u"requirement_assessments"_s, u"measures"_s})
        rows << table << QueryRows(AConnection, u"SELECT * FROM %1 ORDER BY 1"_s.arg(table));
    return rows;
}

// The stored Bausteine and requirements of one catalog version and all project data.
QStringList VersionAndProjectRows(const QSqlDatabase &AConnection, const QString &AVersion)
{
    // The version is pasted into the SQL text; requirements are selected through the version of
    // their Baustein, since they carry none of their own here.
    QStringList rows = QueryRows(
        AConnection, u"SELECT * FROM bausteine WHERE catalog_version = '%1' ORDER BY id"_s.arg(AVersion));
    rows << QueryRows(AConnection, u"SELECT r.* FROM requirements r JOIN bausteine b ON r.baustein_id = b.id "
                                   "WHERE b.catalog_version = '%1' ORDER BY r.id"_s.arg(AVersion));
    // Project tables are taken whole, not filtered by version, so any change to project data made
    // by another version shows up.
    for (const QString &table :
         {u"baustein_applicability"_s, u"baustein_deviations"_s, u"requirement_assessments"_s, u"measures"_s})
        rows << table << QueryRows(AConnection, u"SELECT * FROM %1 ORDER BY 1"_s.arg(table));
    return rows;
}

} // namespace

class TestCatalogRepository : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Each test gets a new database file: init deletes it first, while FDir lives as long as the
    // test object and so keeps the directory across tests.
    void init();
    void cleanup();

    void loadsImportedCatalog();
    void reimportKeepsProjectData();
    void replaceIsAllOrNothing_data();
    void replaceIsAllOrNothing();
    void removalsNeedConfirmation_data();
    void removalsNeedConfirmation();
    void duplicateIdentifiersLaterWins();
    void importWaitsForAnotherWriter();
    void versionsLiveSideBySide();

  private:
    void AddProjectData();
    // Queries the ids afresh on each call; an unknown identifier yields 0, the QHash default.
    int IdOf(const QString &AExternalId) const { return RowIds(FDatabase->Connection()).value(AExternalId); }

    QTemporaryDir FDir;
    // FCatalog is built on FDatabase's connection, so it must be destroyed before FDatabase, which
    // cleanup does in that order.
    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TCatalogRepository> FCatalog;
};

void TestCatalogRepository::init()
{
    QFile::remove(FDir.filePath(u"isms.db"_s));
    FDatabase = std::make_unique<TIsmsDatabase>(FDir.filePath(u"isms.db"_s));
    QVERIFY2(FDatabase->Open(), qPrintable(FDatabase->LastError()));
    FCatalog = std::make_unique<TCatalogRepository>(FDatabase->Connection());
}

void TestCatalogRepository::cleanup()
{
    FCatalog.reset();
    FDatabase.reset();
}

void TestCatalogRepository::loadsImportedCatalog()
{
    // A new, empty database holds no catalog of any version.
    QVERIFY(!FCatalog->HasGrundschutzCatalog(u"2023"_s));

    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()),
             qPrintable(FCatalog->GetLastError()));

    QVERIFY(FCatalog->HasGrundschutzCatalog(u"2023"_s));
    QVERIFY(!FCatalog->HasGrundschutzCatalog(u"2024"_s));
    // The import records its version in catalog_meta under the key grundschutz_version.
    QCOMPARE(QueryRows(FDatabase->Connection(), u"SELECT key, value FROM catalog_meta"_s),
             QStringList{u"grundschutz_version|2023"_s});

    QStringList bausteine;
    for (const TBaustein &baustein : FCatalog->LoadBausteine(stITGrundschutz, u"2023"_s)) {
        QCOMPARE(baustein.CatalogVersion, u"2023"_s);
        bausteine << baustein.ExternalId;
    }
    // The expected order matches sorting by group name, then by identifier: the APP.1 group, the
    // three OLD Bausteine, then the SYS.1 group.
    QCOMPARE(bausteine, QStringList({u"APP.1.1"_s, u"OLD.1"_s, u"OLD.2"_s, u"UNUSED.1"_s, u"SYS.1.1"_s}));

    const QVector<TRequirement> requirements = FCatalog->LoadRequirements(IdOf(u"SYS.1.1"_s));
    QStringList ids;
    for (const TRequirement &requirement : requirements)
        ids << requirement.ExternalId;
    // Plain text order: A10 before A2.
    QCOMPARE(ids, QStringList({u"SYS.1.1.A1"_s, u"SYS.1.1.A10"_s, u"SYS.1.1.A2"_s, u"SYS.1.1.A8"_s,
                               u"SYS.1.1.A9"_s}));
    // Index 1 is SYS.1.1.A10 because of the text order above; it is the one requirement imported
    // with level rlErhoeht.
    const TRequirement elevated = requirements.at(1);
    QCOMPARE(elevated.BausteinDbId, IdOf(u"SYS.1.1"_s));
    QCOMPARE(elevated.BausteinExternalId, u"SYS.1.1"_s);
    QCOMPARE(elevated.Standard, stITGrundschutz);
    QCOMPARE(elevated.Level, rlErhoeht);
    QCOMPARE(elevated.Text, u"ENTFALLEN – Text"_s);

    // The requirement of the Baustein that was not imported is left out.
    QCOMPARE(FCatalog->LoadAllRequirements(stITGrundschutz, u"2023"_s).size(), 9);
    // An unknown Baustein id gives an empty list and sets no error.
    QVERIFY(FCatalog->LoadRequirements(9999).isEmpty());
    QVERIFY(FCatalog->GetLastError().isEmpty());
}

// Project data on catalog rows of every kind: kept ones, obsolete ones and obsolete
// ones whose Baustein is referenced only through a measure of its requirement.
void TestCatalogRepository::AddProjectData()
{
    // All three repositories share the test's connection, so their rows are visible to FCatalog at
    // once.
    TProjectRepository projects(FDatabase->Connection());
    TTargetObjectRepository targets(FDatabase->Connection());
    TMeasureRepository measures(FDatabase->Connection());
    const TProject project = projects.CreateProject(u"Werk Nord"_s, QString(), u"2023"_s, QString());
    const TTargetObject scope = targets.CreateDefaultScope(project.Id, project.Name);
    QVERIFY(scope.Id > 0);
    // SYS.1.1 stays in the second catalog, while OLD.1 disappears from it; both now have project
    // data through applicability.
    QVERIFY(targets.SaveApplicability({project.Id, scope.Id, IdOf(u"SYS.1.1"_s), apRequired}));
    QVERIFY(targets.SaveApplicability({project.Id, scope.Id, IdOf(u"OLD.1"_s), apPossible}));
    QVERIFY(targets.SaveDeviation(project.Id, scope.Id, IdOf(u"SYS.1.1"_s), u"Abweichung"_s));
    // SYS.1.1.A8 is an obsolete requirement of a kept Baustein; OLD.1.A1 belongs to an obsolete
    // Baustein.
    for (const QString &requirement : {u"SYS.1.1.A1"_s, u"SYS.1.1.A8"_s, u"OLD.1.A1"_s}) {
        TRequirementAssessment assessment;
        assessment.ProjectId = project.Id;
        assessment.TargetObjectId = scope.Id;
        assessment.RequirementDbId = IdOf(requirement);
        assessment.Status = asFulfilled;
        QCOMPARE(projects.SaveAssessment(assessment).Status, assOk);
    }
    // OLD.2 gets no row of its own; only a measure on its requirement OLD.2.A1 references it.
    // UNUSED.1 and SYS.1.1.A9 get no project data at all.
    for (const QString &requirement : {u"SYS.1.1.A2"_s, u"OLD.2.A1"_s}) {
        TMeasure measure;
        measure.ProjectId = project.Id;
        measure.TargetObjectId = scope.Id;
        measure.RequirementDbId = IdOf(requirement);
        measure.Title = u"Maßnahme"_s;
        QVERIFY(measures.CreateMeasure(measure).Id > 0);
    }
}

void TestCatalogRepository::reimportKeepsProjectData()
{
    QVERIFY(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()));
    AddProjectData();
    const QHash<QString, int> idsBefore = RowIds(FDatabase->Connection());
    // Four columns from each of the four project tables, so the union has 2 applicability + 1
    // deviation + 3 assessment + 2 measure rows = 8.
    const QString projectRows =
        u"SELECT project_id, target_object_id, baustein_id, status FROM baustein_applicability UNION ALL "
        "SELECT project_id, target_object_id, baustein_id, note FROM baustein_deviations UNION ALL SELECT "
        "project_id, target_object_id, requirement_id, status FROM requirement_assessments UNION ALL SELECT "
        "project_id, target_object_id, requirement_id, title FROM measures ORDER BY 1, 2, 3, 4"_s;
    const QStringList projectDataBefore = QueryRows(FDatabase->Connection(), projectRows);
    QCOMPARE(projectDataBefore.size(), 8);
    const QStringList rowsBefore = CatalogAndProjectRows(FDatabase->Connection());

    // Of the three Bausteine gone, only the one without project data is deleted; asking reads only.
    const TCatalogReplacementPreview preview = FCatalog->PreviewReplacement(SecondCatalog());
    // StoredBausteine counts what is stored now, 5 from FirstCatalog. OLD.1 and OLD.2 are gone
    // from the new catalog but are held by project data, so only UNUSED.1 would be deleted.
    QCOMPARE(preview.StoredBausteine, 5);
    QCOMPARE(preview.RemovedBausteinIds, QStringList{u"UNUSED.1"_s});
    QCOMPARE(CatalogAndProjectRows(FDatabase->Connection()), rowsBefore);

    // The third argument confirms one removal, which matches the preview's single removed
    // Baustein.
    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(SecondCatalog(), QString(), 1),
             qPrintable(FCatalog->GetLastError()));

    // The project rows read back identically, ids included, so every referenced catalog row kept
    // its id.
    QCOMPARE(QueryRows(FDatabase->Connection(), projectRows), projectDataBefore);
    const QHash<QString, int> idsAfter = RowIds(FDatabase->Connection());
    for (const QString &unchanged :
         {u"SYS.1.1"_s, u"APP.1.1"_s, u"SYS.1.1.A1"_s, u"SYS.1.1.A2"_s, u"SYS.1.1.A10"_s, u"APP.1.1.A1"_s})
        QCOMPARE(idsAfter.value(unchanged), idsBefore.value(unchanged));
    for (const QString &added : {u"NEW.1"_s, u"NEW.1.A1"_s, u"SYS.1.1.A3"_s})
        QVERIFY2(idsAfter.value(added) > 0, qPrintable(added));
    // Deleted are exactly the rows without project data that the new catalog lacks: UNUSED.1 with
    // its requirement, and SYS.1.1.A9. SYS.1.1.A8 survives because it was assessed.
    for (const QString &deleted : {u"UNUSED.1"_s, u"UNUSED.1.A1"_s, u"SYS.1.1.A9"_s})
        QVERIFY2(!idsAfter.contains(deleted), qPrintable(deleted));
    // The kept obsolete rows come back as one sorted list of identifiers, Bausteine and
    // requirements mixed.
    QCOMPARE(FCatalog->KeptObsoleteIds(),
             QStringList({u"OLD.1"_s, u"OLD.1.A1"_s, u"OLD.2"_s, u"OLD.2.A1"_s, u"SYS.1.1.A8"_s}));

    // Updated in place, and the kept requirement is still reachable through its Baustein.
    QCOMPARE(
        QueryValue(FDatabase->Connection(), u"SELECT title FROM bausteine WHERE external_id = 'SYS.1.1'"_s),
        QVariant(u"Allgemeiner Server (neu)"_s));
    QStringList sysRequirements;
    for (const TRequirement &requirement : FCatalog->LoadRequirements(idsAfter.value(u"SYS.1.1"_s)))
        sysRequirements << requirement.ExternalId + u' ' + requirement.Title;
    // SYS.1.1.A8 is absent from the second catalog yet still listed for its Baustein, next to the
    // new SYS.1.1.A3.
    QCOMPARE(sysRequirements, QStringList({u"SYS.1.1.A1 Zugriffsschutz (neu)"_s, u"SYS.1.1.A10 ENTFALLEN"_s,
                                           u"SYS.1.1.A2 Authentisierung"_s, u"SYS.1.1.A3 Neu hinzugekommen"_s,
                                           u"SYS.1.1.A8 Bewertet, später entfallen"_s}));
}

void TestCatalogRepository::replaceIsAllOrNothing_data()
{
    QTest::addColumn<bool>("Success");
    QTest::addColumn<QString>("ExpectedError");

    // An import marked unsuccessful is refused without any error text.
    QTest::newRow("import-not-successful") << false << QString();
    // The trigger fires on the last requirement of the import, after every other row was written.
    QTest::newRow("failure-half-way") << true << u"Testfehler"_s;
}

void TestCatalogRepository::replaceIsAllOrNothing()
{
    QFETCH(bool, Success);
    QFETCH(QString, ExpectedError);
    QVERIFY(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()));
    AddProjectData();
    // The trigger aborts the insert of NEW.1.A1, the last requirement of SecondCatalog, so the
    // failure comes after every other row was written. The RAISE text Testfehler becomes the
    // repository's error.
    ExecSql(FDatabase->Connection(),
            {u"CREATE TRIGGER fail_late BEFORE INSERT ON requirements WHEN NEW.external_id = 'NEW.1.A1' "
             "BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"_s});
    const QStringList before = CatalogAndProjectRows(FDatabase->Connection());
    // The version is changed to 2024 below, so the import would add a second version instead of
    // replacing the first.
    TGrundschutzImportResult import = SecondCatalog();
    import.CatalogVersion = u"2024"_s;
    import.Success = Success;

    // One removal is confirmed, so a missing confirmation is not the reason for the refusal in
    // either row.
    QVERIFY(!FCatalog->ReplaceGrundschutzCatalog(import, QString(), 1));

    // An unchanged snapshot shows that the rows written before the failure were rolled back.
    QCOMPARE(CatalogAndProjectRows(FDatabase->Connection()), before);
    QCOMPARE(FCatalog->GetLastError(), ExpectedError);
    // A failed replacement reports no kept obsolete rows.
    QVERIFY(FCatalog->KeptObsoleteIds().isEmpty());
    // The connection is usable afterwards: no transaction was left open.
    QVERIFY(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()));
    // The later successful replacement leaves the previous error text in place; the test expects
    // it unchanged.
    QCOMPARE(FCatalog->GetLastError(), ExpectedError);
}

// The replacement counts again under its own lock: what was confirmed is the most it deletes.
void TestCatalogRepository::removalsNeedConfirmation_data()
{
    QTest::addColumn<bool>("catalog");
    QTest::addColumn<int>("confirmed");
    QTest::addColumn<QString>("error");

    // The numbers follow from AddProjectData: 5 stored Bausteine, of which only UNUSED.1 has no
    // project data and is missing from SecondCatalog.
    const QString removal = u"Der neue Katalog entfernt 1 von 5 Bausteinen aus dem gespeicherten Katalog "
                            "(Bausteine mit Projektdaten bleiben erhalten). Das Entfernen wurde nicht "
                            "bestätigt; der gespeicherte Katalog bleibt unverändert."_s;
    QTest::newRow("unconfirmed") << true << 0 << removal;
    QTest::newRow("confirmed") << true << 1 << QString();
    QTest::newRow("more-confirmed-than-needed") << true << 3 << QString();
    // An import without Bausteine is refused with its own message, however many removals were
    // confirmed.
    QTest::newRow("no-catalog-whatever-is-confirmed")
        << false << 99
        << u"Die Datei enthält keinen IT-Grundschutz-Katalog: Es wurden keine Bausteine gefunden."_s;
}

void TestCatalogRepository::removalsNeedConfirmation()
{
    QFETCH(bool, catalog);
    QFETCH(int, confirmed);
    QFETCH(QString, error);
    QVERIFY(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()));
    AddProjectData();
    const QStringList before = CatalogAndProjectRows(FDatabase->Connection());
    // MakeImport({}, {}) marks the result successful, so only the empty Baustein list leads to the
    // refusal.
    const TGrundschutzImportResult import = catalog ? SecondCatalog() : MakeImport({}, {});

    // Inside a transaction of the caller's, as the server runs every writing request: a
    // refusal must leave it able to commit.
    bool replaced = false;
    QString outerError;
    // RunReported returns whether the lambda finished, and outerError carries its error text for
    // the QVERIFY2 below.
    const bool outerCommitted = RunReported(outerError, [&] {
        // The outer transaction is on the same connection as FCatalog, so the replacement runs
        // nested inside it.
        TSqlTransaction request(FDatabase->Connection());
        replaced = FCatalog->ReplaceGrundschutzCatalog(import, QString(), confirmed);
        request.Commit();
    });

    QVERIFY2(outerCommitted, qPrintable(outerError));
    // The replacement succeeds exactly in the rows that expect no error.
    QCOMPARE(replaced, error.isEmpty());
    if (replaced) {
        // On success UNUSED.1 is gone; the return skips the snapshot comparison, which holds only
        // for refusals.
        QVERIFY(!RowIds(FDatabase->Connection()).contains(u"UNUSED.1"_s));
        return;
    }
    QCOMPARE(FCatalog->GetLastError(), error);
    QCOMPARE(CatalogAndProjectRows(FDatabase->Connection()), before);
}

void TestCatalogRepository::duplicateIdentifiersLaterWins()
{
    // Each identifier appears twice in the same import, with different titles.
    const TGrundschutzImportResult import =
        MakeImport({MakeBaustein(u"SYS.1.1"_s, u"Erster"_s, u"SYS"_s),
                    MakeBaustein(u"SYS.1.1"_s, u"Zweiter"_s, u"SYS"_s)},
                   {MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"alt"_s),
                    MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"neu"_s)});

    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(import, QString()), qPrintable(FCatalog->GetLastError()));
    const QHash<QString, int> idsFirst = RowIds(FDatabase->Connection());
    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(import, QString()), qPrintable(FCatalog->GetLastError()));

    // One row each remains, carrying the title of the later entry.
    QCOMPARE(QueryRows(FDatabase->Connection(), u"SELECT title FROM bausteine"_s), QStringList{u"Zweiter"_s});
    QCOMPARE(QueryRows(FDatabase->Connection(), u"SELECT title FROM requirements"_s), QStringList{u"neu"_s});
    // Replacing with the same import a second time keeps every row id.
    QCOMPARE(RowIds(FDatabase->Connection()), idsFirst);
}

// Another connection to the same file writes while the import starts. The import must
// wait for the other's commit: a transaction that reads first and asks for the write lock
// afterwards fails at once with "database is locked" instead.
void TestCatalogRepository::importWaitsForAnotherWriter()
{
    const QString path = FDir.filePath(u"isms.db"_s);
    // The promise tells the main thread that the other writer has made its attempt, whether or not
    // it got the lock.
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    bool otherCommitted = false;
    std::thread otherWriter([&] {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other-writer"_s);
            other.setDatabaseName(path);
            const bool opened = other.open();
            QSqlQuery query(other);
            // BEGIN IMMEDIATE takes SQLite's write lock right away, and the insert makes the other
            // transaction hold a real change.
            const bool locked =
                opened && query.exec(u"BEGIN IMMEDIATE"_s) &&
                query.exec(u"INSERT INTO catalog_meta (key, value) VALUES ('anderer', 'Schreiber')"_s);
            // The promise is set in every case, so held.wait() returns even when opening or
            // locking failed.
            holding.set_value();
            if (locked) {
                // The lock is held for 300 ms while the main thread starts the import.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                otherCommitted = query.exec(u"COMMIT"_s);
            }
            other.close();
        }
        // removeDatabase runs after the inner block has destroyed the QSqlDatabase and QSqlQuery
        // objects, since Qt expects no live handles to the connection at that point.
        QSqlDatabase::removeDatabase(u"other-writer"_s);
    });
    held.wait();

    // This call starts while the other connection still holds the write lock, and the test expects
    // it to succeed.
    const bool replaced = FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString());
    otherWriter.join();

    QVERIFY(otherCommitted);
    QVERIFY2(replaced, qPrintable(FCatalog->GetLastError()));
    // Both writers' rows are present: the other writer's committed key and the import's version
    // key.
    QCOMPARE(QueryRows(FDatabase->Connection(), u"SELECT key FROM catalog_meta ORDER BY key"_s),
             QStringList({u"anderer"_s, u"grundschutz_version"_s}));
    // All five Bausteine of FirstCatalog arrived despite the concurrent writer.
    QCOMPARE(CountRows(FDatabase->Connection(), u"bausteine"_s), 5);
}

// A second catalog version with the same identifiers neither updates nor removes a
// row of the first, nor the project data on it, also when it is replaced itself.
void TestCatalogRepository::versionsLiveSideBySide()
{
    QVERIFY(FCatalog->ReplaceGrundschutzCatalog(FirstCatalog(), QString()));
    AddProjectData();
    const QStringList kompendium = VersionAndProjectRows(FDatabase->Connection(), u"2023"_s);
    // The same identifiers under another version string make the two catalogs share identifiers
    // but not rows.
    TGrundschutzImportResult gspp = SecondCatalog();
    gspp.CatalogVersion = u"GSPP-2026-07-29"_s;

    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(gspp, QString()), qPrintable(FCatalog->GetLastError()));
    // Dropping the last Baustein removes NEW.1 from the new version's import.
    gspp.Bausteine.removeLast();
    // Only the Baustein of its own version counts as deleted.
    QCOMPARE(FCatalog->PreviewReplacement(gspp).RemovedBausteinIds, QStringList{u"NEW.1"_s});
    // One removal is confirmed, matching the preview.
    QVERIFY2(FCatalog->ReplaceGrundschutzCatalog(gspp, QString(), 1), qPrintable(FCatalog->GetLastError()));

    // The 2023 rows and all project data are exactly as before both imports of the other version.
    QCOMPARE(VersionAndProjectRows(FDatabase->Connection(), u"2023"_s), kompendium);
    QCOMPARE(FCatalog->LoadCatalogVersions(), (QStringList{u"2023"_s, u"GSPP-2026-07-29"_s}));
    QStringList gsppBausteine;
    for (const TBaustein &baustein : FCatalog->LoadBausteine(stITGrundschutz, u"GSPP-2026-07-29"_s))
        gsppBausteine << baustein.ExternalId;
    // NEW.1 is gone, and the remaining two follow the group-name order.
    QCOMPARE(gsppBausteine, (QStringList{u"APP.1.1"_s, u"SYS.1.1"_s}));
    // Five requirements remain: SYS.1.1.A1, A2, A3, A10 and APP.1.1.A1; NEW.1.A1 went with its
    // Baustein.
    QCOMPARE(FCatalog->LoadAllRequirements(stITGrundschutz, u"GSPP-2026-07-29"_s).size(), 5);
    // The 2023 version still has its nine requirements.
    QCOMPARE(FCatalog->LoadAllRequirements(stITGrundschutz, u"2023"_s).size(), 9);
}

// The tests need no GUI, so the test main creates no application window.
QTEST_GUILESS_MAIN(TestCatalogRepository)
#include "tst_catalog_repository.moc"
