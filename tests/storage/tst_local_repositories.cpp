/*
 * Tests the local repositories for projects, target objects and measures against a fresh database
 * file for each test. init() opens the database in a temporary directory and imports a catalog
 * with one Baustein and one requirement. It then creates a project with its default scope and
 * keeps the ids that every test builds on. cleanup() resets the repositories before the database,
 * the reverse of the order init() made them. The tests check stored columns directly with SQL
 * helpers, next to the repositories' own loads. Error cases check return values, GetLastError()
 * text and exceptions thrown by loads.
 */
#include "CatalogRepository.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "StorageTestSupport.h"
#include "TargetObjectRepository.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Message the repositories report when a write breaks a foreign key, as with a project or Baustein
// id that has no row; tests compare GetLastError() against it word for word.
const QString ForeignKeyFailure = u"Ein verknüpfter Eintrag fehlt oder wird noch verwendet."_s;

// Builds an unsaved child of AParent in the parent's project, with no Id set, so
// CreateTargetObject assigns one. AInherit defaults to true, so the child takes its protection
// levels from the chain above it; false keeps its own levels.
TTargetObject MakeTarget(const TTargetObject &AParent, TTargetObjectType AType, const QString &AName,
                         bool AInherit = true)
{
    TTargetObject object;
    object.ProjectId = AParent.ProjectId;
    object.ParentId = AParent.Id;
    object.ObjType = AType;
    object.Name = AName;
    object.InheritProtectionNeed = AInherit;
    return object;
}

// Keeps the vector's order, so ordering tests can compare the whole sequence at once.
QStringList MeasureTitles(const QVector<TMeasure> &AMeasures)
{
    QStringList titles;
    for (const TMeasure &measure : AMeasures)
        titles << measure.Title;
    return titles;
}

} // namespace

class TestLocalRepositories : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void createProjectReturnsStoredRecord_data();
    void createProjectReturnsStoredRecord();
    void projectsOrderedByLastChange();
    void assessmentIsUpserted();
    void deleteProjectRemovesEverything();
    void writeFailuresAreReported();
    void loadsThrowOnDatabaseError();

    void defaultScopeIsStored();
    void elevatedRowLoadsWithHighLevels();
    void updateRefreshesInheritedLevelsAlongChain();
    void deleteRemovesSubtreeWithItsData();
    void deleteRefusesInvalidId_data();
    void deleteRefusesInvalidId();
    void deleteStopsOnParentCycle();
    void applicabilityIsSavedAndRemoved();
    void deviationIsSavedAndRemoved();
    void reviewsAreServerOnly();

    void measuresOrderedByDueDateThenTitle();
    void measureUpdateAndDelete();

  private:
    QSqlDatabase Connection() const { return FDatabase->Connection(); }
    // An assessment, a measure, an assignment and a deviation for the target object.
    void AddTargetData(const TTargetObject &ATarget);
    TTargetObject CreateTarget(const TTargetObject &AObject);
    TMeasure AddMeasure(const QString &ATitle, TDateTime ADueDate);

    // Lives for the whole test run, so init() must delete the previous test's database file inside
    // it.
    QTemporaryDir FDir;
    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TProjectRepository> FProjects;
    std::unique_ptr<TTargetObjectRepository> FTargets;
    std::unique_ptr<TMeasureRepository> FMeasures;
    TProject FProject;
    TTargetObject FScope;
    // Ids of the only Baustein and requirement in the imported catalog, set in each init().
    int FBausteinId = 0;
    int FRequirementId = 0;
};

void TestLocalRepositories::init()
{
    // Without this the file from the previous test would keep its rows, and id or count checks
    // would drift.
    QFile::remove(FDir.filePath(u"isms.db"_s));
    FDatabase = std::make_unique<TIsmsDatabase>(FDir.filePath(u"isms.db"_s));
    QVERIFY2(FDatabase->Open(), qPrintable(FDatabase->LastError()));
    TCatalogRepository catalog(Connection());
    QVERIFY(catalog.ReplaceGrundschutzCatalog(
        MakeImport({MakeBaustein(u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS.1 Server"_s)},
                   {MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"Zugriffsschutz"_s)}),
        QString()));
    // value(0) picks the single Baustein of the 2023 catalog that the fixture project also uses.
    FBausteinId = catalog.LoadBausteine(stITGrundschutz, u"2023"_s).value(0).Id;
    FRequirementId = catalog.LoadRequirements(FBausteinId).value(0).Id;
    FProjects = std::make_unique<TProjectRepository>(Connection());
    FTargets = std::make_unique<TTargetObjectRepository>(Connection());
    FMeasures = std::make_unique<TMeasureRepository>(Connection());
    // The empty visibility is stored as private, as the data rows of
    // createProjectReturnsStoredRecord show.
    FProject = FProjects->CreateProject(u"Werk Nord"_s, u"Standort"_s, u"2023"_s, QString());
    // The default scope is the root target object of the project, with parent_id 0, as
    // defaultScopeIsStored checks.
    FScope = FTargets->CreateDefaultScope(FProject.Id, FProject.Name);
    QVERIFY(FProject.Id > 0 && FScope.Id > 0);
}

void TestLocalRepositories::cleanup()
{
    FMeasures.reset();
    FTargets.reset();
    FProjects.reset();
    FDatabase.reset();
}

// Writes exactly one row into each of baustein_applicability, baustein_deviations,
// requirement_assessments and measures for ATarget; the delete tests count on that single row per
// table.
void TestLocalRepositories::AddTargetData(const TTargetObject &ATarget)
{
    QVERIFY(FTargets->SaveApplicability({ATarget.ProjectId, ATarget.Id, FBausteinId, apRequired}));
    QVERIFY(FTargets->SaveDeviation(ATarget.ProjectId, ATarget.Id, FBausteinId, u"Abweichung"_s));
    TRequirementAssessment assessment;
    assessment.ProjectId = ATarget.ProjectId;
    assessment.TargetObjectId = ATarget.Id;
    assessment.RequirementDbId = FRequirementId;
    QCOMPARE(FProjects->SaveAssessment(assessment).Status, assOk);
    TMeasure measure;
    measure.ProjectId = ATarget.ProjectId;
    measure.TargetObjectId = ATarget.Id;
    measure.RequirementDbId = FRequirementId;
    measure.Title = u"Maßnahme"_s;
    QVERIFY(FMeasures->CreateMeasure(measure).Id > 0);
}

// Logs the repository message when no id came back, so a failed setup names its cause instead of
// only surfacing as a later mismatch.
TTargetObject TestLocalRepositories::CreateTarget(const TTargetObject &AObject)
{
    const TTargetObject created = FTargets->CreateTargetObject(AObject);
    if (created.Id <= 0)
        qWarning() << "CreateTargetObject:" << FTargets->GetLastError();
    return created;
}

// Returns CreateMeasure's result unchanged, so a failed insert shows up as Id 0 in the caller.
TMeasure TestLocalRepositories::AddMeasure(const QString &ATitle, TDateTime ADueDate)
{
    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FScope.Id;
    measure.RequirementDbId = FRequirementId;
    measure.Title = ATitle;
    measure.DueDate = ADueDate;
    return FMeasures->CreateMeasure(measure);
}

// CreateProject trims and ignores case for "public"; any other value, empty included, becomes
// "private".
void TestLocalRepositories::createProjectReturnsStoredRecord_data()
{
    QTest::addColumn<QString>("Visibility");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("public") << u"public"_s << u"public"_s;
    QTest::newRow("public-any-case-with-blanks") << u" PUBLIC "_s << u"public"_s;
    QTest::newRow("empty-is-private") << QString() << u"private"_s;
    QTest::newRow("unknown-is-private") << u"team"_s << u"private"_s;
}

void TestLocalRepositories::createProjectReturnsStoredRecord()
{
    QFETCH(QString, Visibility);
    QFETCH(QString, Expected);
    // Time stamps have whole seconds; the fixture's project must be older to sort behind.
    ExecSql(Connection(), {u"UPDATE projects SET updated_at = '2020-01-01T00:00:00Z'"_s});

    const TProject created = FProjects->CreateProject(u"Werk Süd"_s, QString(), u"2023"_s, Visibility);

    // A second project added after the fixture gets the higher id.
    QVERIFY(created.Id > FProject.Id);
    QCOMPARE(created.Visibility, Expected);
    QCOMPARE(created.CreatedAt, created.UpdatedAt);
    // LoadProjects puts the most recent updated_at first; the fixture project was pushed to 2020,
    // so the new one leads.
    const TProject loaded = FProjects->LoadProjects().value(0);
    QCOMPARE(loaded.Id, created.Id);
    QCOMPARE(loaded.Name, u"Werk Süd"_s);
    QCOMPARE(loaded.CatalogVersion, u"2023"_s);
    // LoadProjects does not fill Visibility, unlike the record that CreateProject returns.
    QVERIFY(loaded.Visibility.isEmpty());
    // Stored to the second.
    QVERIFY(qAbs(loaded.CreatedAt - created.CreatedAt) < 1.0 / 86400);
    QCOMPARE(loaded.UpdatedAt, loaded.CreatedAt);
}

// Checks three things in turn: order by updated_at, that saving an assessment touches its project,
// and that UpdateProject touches the project it changes.
void TestLocalRepositories::projectsOrderedByLastChange()
{
    const TProject second = FProjects->CreateProject(u"Werk Süd"_s, QString(), u"2023"_s, QString());
    ExecSql(Connection(),
            {u"UPDATE projects SET updated_at = '2020-01-01T00:00:00Z' WHERE id = %1"_s.arg(FProject.Id),
             u"UPDATE projects SET updated_at = '2021-01-01T00:00:00Z' WHERE id = %1"_s.arg(second.Id)});
    QCOMPARE(FProjects->LoadProjects().value(0).Id, second.Id);

    TRequirementAssessment assessment;
    assessment.ProjectId = FProject.Id;
    assessment.TargetObjectId = FScope.Id;
    assessment.RequirementDbId = FRequirementId;
    // After this save the fixture project is first again, although it was set to 2020 and the
    // second project to 2021.
    QCOMPARE(FProjects->SaveAssessment(assessment).Status, assOk);
    QCOMPARE(FProjects->LoadProjects().value(0).Id, FProject.Id);

    // Set the fixture back to 2020, so the next check depends only on UpdateProject refreshing the
    // second project's time stamp.
    ExecSql(Connection(),
            {u"UPDATE projects SET updated_at = '2020-01-01T00:00:00Z' WHERE id = %1"_s.arg(FProject.Id)});
    TProject renamed = second;
    renamed.Name = u"Werk Ost"_s;
    renamed.CatalogVersion = u"2099"_s;
    QVERIFY(FProjects->UpdateProject(renamed));
    const TProject loaded = FProjects->LoadProjects().value(0);
    QCOMPARE(loaded.Id, second.Id);
    QCOMPARE(loaded.Name, u"Werk Ost"_s);
    // The name follows the update but CatalogVersion does not: 2099 was passed and 2023 is still
    // stored.
    QCOMPARE(loaded.CatalogVersion, u"2023"_s);
}

void TestLocalRepositories::assessmentIsUpserted()
{
    // With no stored row the load still returns a record: Id 0, status asOpen and the three keys
    // filled in, so it can be saved directly.
    const TRequirementAssessment empty = FProjects->LoadAssessment(FProject.Id, FScope.Id, FRequirementId);
    QCOMPARE(empty.Id, 0);
    QCOMPARE(empty.Status, asOpen);
    QCOMPARE(empty.ProjectId, FProject.Id);
    QCOMPARE(empty.TargetObjectId, FScope.Id);
    QCOMPARE(empty.RequirementDbId, FRequirementId);

    TRequirementAssessment assessment = empty;
    assessment.Status = asFulfilled;
    // Leading and trailing blanks of the note are kept as given, as the next checks show.
    assessment.Note = u"  umgesetzt  "_s;
    const TAssessmentSaveResult first = FProjects->SaveAssessment(assessment);
    QCOMPARE(first.Status, assOk);
    QVERIFY(first.Assessment.Id > 0);
    QCOMPARE(first.Assessment.Note, u"  umgesetzt  "_s);
    const QString dueQuery = u"SELECT due_date FROM requirement_assessments"_s;
    // An assessment without a due date stores SQL NULL in due_date, which QueryRows shows as NULL.
    QCOMPARE(QueryRows(Connection(), dueQuery), QStringList{u"NULL"_s});

    assessment.Status = asPartial;
    assessment.DueDate = EncodeDate(2024, 3, 14);
    // Same project, target and requirement as the first save, so the row is updated in place and
    // keeps its Id.
    const TAssessmentSaveResult second = FProjects->SaveAssessment(assessment);

    QCOMPARE(second.Status, assOk);
    QCOMPARE(second.Assessment.Id, first.Assessment.Id);
    QCOMPARE(second.Assessment.Status, asPartial);
    QCOMPARE(second.Assessment.DueDate, EncodeDate(2024, 3, 14));
    // Due dates are stored as ISO date text, 2024-03-14 here.
    QCOMPARE(QueryRows(Connection(), dueQuery), QStringList{u"2024-03-14"_s});

    // The bulk load sees the same stored state, and only this target object's rows.
    const TTargetObject process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const std::optional<QHash<int, TRequirementAssessment>> ofProcess =
        FProjects->LoadAssessments(FProject.Id, process.Id, {FRequirementId});
    // The new process has no rows, so the result is an engaged optional holding an empty hash.
    QVERIFY(ofProcess && ofProcess->isEmpty());
    const std::optional<QHash<int, TRequirementAssessment>> all =
        FProjects->LoadAssessments(FProject.Id, FScope.Id, {FRequirementId});
    QVERIFY(all);
    QCOMPARE(all->size(), 1);
    // The bulk result is keyed by requirement id.
    const TRequirementAssessment bulk = all->value(FRequirementId);
    QCOMPARE(bulk.Id, second.Assessment.Id);
    QCOMPARE(bulk.Status, asPartial);
    QCOMPARE(bulk.Note, u"  umgesetzt  "_s);
    QCOMPARE(bulk.DueDate, EncodeDate(2024, 3, 14));
    QCOMPARE(bulk.TargetObjectId, FScope.Id);
}

void TestLocalRepositories::deleteProjectRemovesEverything()
{
    AddTargetData(FScope);
    const TTargetObject process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    AddTargetData(process);
    // A second project with one row in every table serves as a control: the delete must not reach
    // it.
    const TProject other = FProjects->CreateProject(u"Andere"_s, QString(), u"2023"_s, QString());
    AddTargetData(FTargets->CreateDefaultScope(other.Id, other.Name));
    const QStringList tables = {u"target_objects"_s, u"baustein_applicability"_s, u"baustein_deviations"_s,
                                u"requirement_assessments"_s, u"measures"_s};

    QVERIFY(FProjects->DeleteProject(FProject.Id));

    // CountRows takes the table name followed by an optional WHERE clause.
    QCOMPARE(CountRows(Connection(), u"projects WHERE id = %1"_s.arg(FProject.Id)), 0);
    for (const QString &table : tables) {
        QVERIFY2(CountRows(Connection(), u"%1 WHERE project_id = %2"_s.arg(table).arg(FProject.Id)) == 0,
                 qPrintable(table));
        // The other project keeps exactly one row per table: its own scope in target_objects and
        // AddTargetData's row in the others.
        QVERIFY2(CountRows(Connection(), u"%1 WHERE project_id = %2"_s.arg(table).arg(other.Id)) == 1,
                 qPrintable(table));
    }
    // A second delete finds nothing and returns false, but that is not a database error, so
    // GetLastError() stays empty.
    QVERIFY(!FProjects->DeleteProject(FProject.Id));
    QVERIFY(FProjects->GetLastError().isEmpty());
}

// Each repository keeps the database's message, and a later success does not clear it.
void TestLocalRepositories::writeFailuresAreReported()
{
    TRequirementAssessment orphan;
    // No project has this id, so the insert breaks the foreign key.
    orphan.ProjectId = 9999;
    orphan.TargetObjectId = FScope.Id;
    orphan.RequirementDbId = FRequirementId;
    const TAssessmentSaveResult saved = FProjects->SaveAssessment(orphan);
    QCOMPARE(saved.Status, assFailed);
    QCOMPARE(saved.Assessment.Id, 0);
    // On failure the returned assessment is reset, not an echo of the input: ProjectId is 0
    // although 9999 was passed.
    QCOMPARE(saved.Assessment.ProjectId, 0);
    QCOMPARE(FProjects->GetLastError(), ForeignKeyFailure);

    TTargetObject homeless = MakeTarget(FScope, totProcess, u"Einkauf"_s);
    homeless.ProjectId = 9999;
    const TTargetObject created = FTargets->CreateTargetObject(homeless);
    QCOMPARE(created.Id, 0);
    QVERIFY(created.Name.isEmpty());
    QCOMPARE(FTargets->GetLastError(), ForeignKeyFailure);
    // Baustein 9999 does not exist; these two writes are checked only for their false result.
    QVERIFY(!FTargets->SaveDeviation(FProject.Id, FScope.Id, 9999, u"Grund"_s));
    QVERIFY(!FTargets->SaveApplicability({FProject.Id, FScope.Id, 9999, apRequired}));

    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FScope.Id;
    measure.RequirementDbId = 9999;
    measure.Title = u"Maßnahme"_s;
    QCOMPARE(FMeasures->CreateMeasure(measure).Id, 0);
    QCOMPARE(FMeasures->GetLastError(), ForeignKeyFailure);

    // This makes successful writes through all three repositories.
    AddTargetData(FScope);
    QCOMPARE(FProjects->GetLastError(), ForeignKeyFailure);
    QCOMPARE(FTargets->GetLastError(), ForeignKeyFailure);
    QCOMPARE(FMeasures->GetLastError(), ForeignKeyFailure);
}

void TestLocalRepositories::loadsThrowOnDatabaseError()
{
    // Two dropped tables make loads fail with EDatabaseError, and a created_at that is not a time
    // stamp makes LoadProjects fail with EConvertError.
    ExecSql(Connection(), {u"DROP TABLE measures"_s, u"DROP TABLE baustein_applicability"_s,
                           u"UPDATE projects SET created_at = 'gestern'"_s});

    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FMeasures->LoadMeasures(FProject.Id, FScope.Id, FRequirementId));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FMeasures->MeasureCounts(FProject.Id, FScope.Id));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId));
    QVERIFY_THROWS_EXCEPTION(EConvertError, FProjects->LoadProjects());
    try {
        FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id);
        QFAIL("no exception");
    } catch (const EDatabaseError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"Der Datenbank fehlt die Tabelle „baustein_applicability“."_s);
    }
}

void TestLocalRepositories::defaultScopeIsStored()
{
    // QueryRows joins a row's columns with "|". The scope has parent_id 0, all three levels
    // normal, no inheritance, the project name as its name and its type as its description.
    QCOMPARE(QueryRows(Connection(), u"SELECT parent_id, type, protection_need, confidentiality, integrity, "
                                     "availability, inherit_protection_need, name, description, model_locked "
                                     "FROM target_objects WHERE id = %1"_s.arg(FScope.Id)),
             QStringList{u"0|Informationsverbund|Normal (Basis + Standard)|normal|normal|normal|0|Werk "
                         "Nord|Informationsverbund|0"_s});
    QCOMPARE(FScope.ProtectionNeed, pnNormal);
}

void TestLocalRepositories::elevatedRowLoadsWithHighLevels()
{
    // Only protection_need is changed; the three level columns still say normal.
    ExecSql(Connection(),
            {u"UPDATE target_objects SET protection_need = 'Erhöht (Basis + Standard + Erhöht)'"_s});

    const TTargetObject loaded = FTargets->LoadTargetObjects(FProject.Id).value(0);

    QCOMPARE(loaded.Id, FScope.Id);
    // The levels load as high although their columns were not touched, so for this row they follow
    // protection_need.
    QCOMPARE(loaded.Confidentiality, clHigh);
    QCOMPARE(loaded.Integrity, clHigh);
    QCOMPARE(loaded.Availability, clHigh);
    QCOMPARE(loaded.ProtectionNeed, pnElevated);
}

void TestLocalRepositories::updateRefreshesInheritedLevelsAlongChain()
{
    // Chain: scope, then process, then ERP, which inherits; Mail is also under the process but
    // keeps its own levels.
    const TTargetObject process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const TTargetObject application = CreateTarget(MakeTarget(process, totApplication, u"ERP"_s));
    const TTargetObject own = CreateTarget(MakeTarget(process, totApplication, u"Mail"_s, false));
    const QString levelsQuery = u"SELECT confidentiality, integrity, availability, protection_need FROM "
                                "target_objects WHERE id = %1"_s;
    // Snapshot of Mail's levels before the update, for comparison afterwards.
    const QStringList ownLevels = QueryRows(Connection(), levelsQuery.arg(own.Id));
    TTargetObject scope = FScope;
    // Only confidentiality is raised; integrity and availability stay normal.
    scope.Confidentiality = clVeryHigh;

    QVERIFY2(FTargets->UpdateTargetObject(scope), qPrintable(FTargets->GetLastError()));

    // After the update the scope's row and the rows of both inheriting descendants equal this
    // string; Mail's row is unchanged.
    const QString elevated = u"sehr hoch|normal|normal|Erhöht (Basis + Standard + Erhöht)"_s;
    QCOMPARE(QueryRows(Connection(), levelsQuery.arg(FScope.Id)), QStringList{elevated});
    QCOMPARE(QueryRows(Connection(), levelsQuery.arg(process.Id)), QStringList{elevated});
    QCOMPARE(QueryRows(Connection(), levelsQuery.arg(application.Id)), QStringList{elevated});
    QCOMPARE(QueryRows(Connection(), levelsQuery.arg(own.Id)), ownLevels);
}

void TestLocalRepositories::deleteRemovesSubtreeWithItsData()
{
    const TTargetObject process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const TTargetObject application = CreateTarget(MakeTarget(process, totApplication, u"ERP"_s));
    const TTargetObject sibling = CreateTarget(MakeTarget(FScope, totProcess, u"Vertrieb"_s));
    // Each of the four objects gets one row in each of the four data tables.
    for (const TTargetObject &target : {FScope, process, application, sibling})
        AddTargetData(target);

    QVERIFY2(FTargets->DeleteTargetObject(process.Id), qPrintable(FTargets->GetLastError()));

    // Lists the target id of every remaining data row plus every remaining target id. Once the
    // process and its ERP child are gone, the scope and the sibling each appear five times: four
    // data rows and their own row.
    const QString remaining =
        u"SELECT target_object_id FROM baustein_applicability UNION ALL SELECT target_object_id FROM "
        "baustein_deviations UNION ALL SELECT target_object_id FROM requirement_assessments UNION ALL SELECT "
        "target_object_id FROM measures UNION ALL SELECT id FROM target_objects ORDER BY 1"_s;
    const QString scopeId = QString::number(FScope.Id);
    const QString siblingId = QString::number(sibling.Id);
    // The scope's id sorts first because it was created before the sibling.
    QCOMPARE(QueryRows(Connection(), remaining),
             QStringList({scopeId, scopeId, scopeId, scopeId, scopeId, siblingId, siblingId, siblingId,
                          siblingId, siblingId}));
}

void TestLocalRepositories::deleteRefusesInvalidId_data()
{
    QTest::addColumn<int>("Id");
    QTest::addColumn<QString>("ExpectedError");

    // The error text ends with the id as passed, 0 or -3.
    QTest::newRow("zero") << 0 << u"Ungültige Zielobjekt-ID: 0"_s;
    QTest::newRow("negative") << -3 << u"Ungültige Zielobjekt-ID: -3"_s;
}

// Parent id 0 marks the roots, so a delete of id 0 would take every project's tree.
void TestLocalRepositories::deleteRefusesInvalidId()
{
    QFETCH(int, Id);
    QFETCH(QString, ExpectedError);
    // The seeded rows make any wrongful delete visible in the counts below.
    AddTargetData(FScope);

    QVERIFY(!FTargets->DeleteTargetObject(Id));

    QCOMPARE(FTargets->GetLastError(), ExpectedError);
    // Nothing was removed: the scope is still the only target object and its assessment is still
    // there.
    QCOMPARE(CountRows(Connection(), u"target_objects"_s), 1);
    QCOMPARE(CountRows(Connection(), u"requirement_assessments"_s), 1);
}

void TestLocalRepositories::deleteStopsOnParentCycle()
{
    const TTargetObject first = CreateTarget(MakeTarget(FScope, totProcess, u"A"_s));
    const TTargetObject second = CreateTarget(MakeTarget(first, totApplication, u"B"_s));
    AddTargetData(second);
    // A's parent becomes B while B's parent is A, so the parent links form a cycle A, B, A; the
    // delete must still finish.
    ExecSql(Connection(),
            {u"UPDATE target_objects SET parent_id = %1 WHERE id = %2"_s.arg(second.Id).arg(first.Id)});

    QVERIFY2(FTargets->DeleteTargetObject(first.Id), qPrintable(FTargets->GetLastError()));

    // Both objects of the cycle are gone, and so is B's assessment; only the scope remains.
    QCOMPARE(QueryRows(Connection(), u"SELECT id FROM target_objects"_s),
             QStringList{QString::number(FScope.Id)});
    QCOMPARE(CountRows(Connection(), u"requirement_assessments"_s), 0);
}

void TestLocalRepositories::applicabilityIsSavedAndRemoved()
{
    // With no stored row the status reads apUndefined and the map is empty.
    QCOMPARE(FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId), apUndefined);
    QVERIFY(FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id).isEmpty());

    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apRequired}));
    // The second save replaces the first, leaving one row with the newer status.
    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apPossible}));

    QCOMPARE(FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId), apPossible);
    QCOMPARE(FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id),
             (QHash<int, TApplicabilityStatus>{{FBausteinId, apPossible}}));
    // The status is stored as a German label text, not as a number.
    QCOMPARE(QueryRows(Connection(), u"SELECT status FROM baustein_applicability"_s),
             QStringList{u"Möglicherweise"_s});

    // Saving apUndefined deletes the row instead of storing it. Saving it again with no row left
    // still returns true and sets no error.
    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apUndefined}));
    QCOMPARE(CountRows(Connection(), u"baustein_applicability"_s), 0);
    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apUndefined}));
    QVERIFY(FTargets->GetLastError().isEmpty());
}

void TestLocalRepositories::deviationIsSavedAndRemoved()
{
    QCOMPARE(FTargets->LoadDeviation(FProject.Id, FScope.Id, FBausteinId), QString());

    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u"erst"_s));
    // This overwrites the single row and keeps the surrounding blanks, unlike the whitespace-only
    // case below.
    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u"  mit Rand  "_s));
    QCOMPARE(FTargets->LoadDeviation(FProject.Id, FScope.Id, FBausteinId), u"  mit Rand  "_s);
    QCOMPARE(CountRows(Connection(), u"baustein_deviations"_s), 1);

    // Text made only of whitespace deletes the deviation row.
    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u" \t "_s));
    QCOMPARE(CountRows(Connection(), u"baustein_deviations"_s), 0);
}

void TestLocalRepositories::reviewsAreServerOnly()
{
    // The local repository has no review workflow: review loads return empty, and review writes
    // fail with this message.
    const QString expected = u"Prüfkreislauf nur im Server-Modus verfügbar."_s;
    QVERIFY(FTargets->LoadReviews(FProject.Id, FScope.Id).isEmpty());
    QVERIFY(FTargets->LoadProjectReviews(FProject.Id).isEmpty());
    QVERIFY(FTargets->LoadReviewHistory(FProject.Id, FScope.Id, FBausteinId).isEmpty());

    const TReviewSaveResult applied =
        FTargets->ApplyReview(FProject.Id, FScope.Id, FBausteinId, u"submit"_s, QString(), {});
    QCOMPARE(applied.Status, rssFailed);
    // The failed result carries a reset review, not one built from the arguments.
    QCOMPARE(applied.Review.ProjectId, 0);
    QCOMPARE(FTargets->GetLastError(), expected);
    QCOMPARE(FTargets->AssignReviewer(FProject.Id, FScope.Id, FBausteinId, 7).Status, rssFailed);
}

void TestLocalRepositories::measuresOrderedByDueDateThenTitle()
{
    // Inserted out of order, so the load order must come from sorting, not from insertion.
    AddMeasure(u"Mai"_s, EncodeDate(2024, 5, 1));
    // DueDate 0 means no due date; such measures come after all dated ones and are ordered by
    // title among themselves.
    AddMeasure(u"Ohne B"_s, 0);
    AddMeasure(u"April"_s, EncodeDate(2024, 4, 1));
    AddMeasure(u"Ohne A"_s, 0);
    const QStringList expected = {u"April"_s, u"Mai"_s, u"Ohne A"_s, u"Ohne B"_s};

    const QVector<TMeasure> measures = FMeasures->LoadMeasures(FProject.Id, FScope.Id, FRequirementId);
    QCOMPARE(MeasureTitles(measures), expected);
    QCOMPARE(measures.at(0).DueDate, EncodeDate(2024, 4, 1));
    QCOMPARE(measures.at(0).RequirementDbId, FRequirementId);
    // An undated measure loads back with DueDate 0.
    QCOMPARE(measures.at(3).DueDate, 0.0);

    // The project-wide load uses the same order as the load for one target and requirement.
    const QVector<TMeasure> projectMeasures = FMeasures->LoadProjectMeasures(FProject.Id);
    QCOMPARE(MeasureTitles(projectMeasures), expected);
    QCOMPARE(projectMeasures.at(1).TargetObjectId, FScope.Id);

    // Counts are keyed by requirement id; all four measures hang on the one requirement.
    QCOMPARE(FMeasures->MeasureCounts(FProject.Id, FScope.Id), (QHash<int, int>{{FRequirementId, 4}}));
    // No target object has this id in this test, so the count map is empty.
    QVERIFY(FMeasures->MeasureCounts(FProject.Id, FScope.Id + 1).isEmpty());
}

void TestLocalRepositories::measureUpdateAndDelete()
{
    TMeasure measure = AddMeasure(u"Patchen"_s, EncodeDate(2024, 4, 1));
    measure.Title = u"Patchen (monatlich)"_s;
    // Setting DueDate to 0 clears the stored due date to NULL, as the query below shows.
    measure.DueDate = 0;
    measure.Status = msInProgress;

    const TMeasureSaveResult updated = FMeasures->UpdateMeasure(measure);

    QCOMPARE(updated.Status, mssOk);
    QCOMPARE(updated.Measure.Title, u"Patchen (monatlich)"_s);
    // The status is stored as a German label, In Bearbeitung for msInProgress.
    QCOMPARE(QueryRows(Connection(), u"SELECT title, due_date, status FROM measures"_s),
             QStringList{u"Patchen (monatlich)|NULL|In Bearbeitung"_s});

    TMeasure gone = measure;
    gone.Id = measure.Id + 100;
    // An update of an id with no row still reports mssOk.
    QCOMPARE(FMeasures->UpdateMeasure(gone).Status, mssOk);

    QVERIFY(FMeasures->DeleteMeasure(measure.Id));
    // The second delete finds no row and returns false with an empty error, as DeleteProject does.
    QVERIFY(!FMeasures->DeleteMeasure(measure.Id));
    QVERIFY(FMeasures->GetLastError().isEmpty());
}

// Q_OBJECT in this .cpp needs the moc output included at the end of the file.
QTEST_GUILESS_MAIN(TestLocalRepositories)
#include "tst_local_repositories.moc"
