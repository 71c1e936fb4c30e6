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

const QString ForeignKeyFailure = u"FOREIGN KEY constraint failed"_s;

TTargetObject MakeTarget(const TTargetObject &AParent, TTargetObjectType AType, const QString &AName,
                         bool AInherit = true)
{
    TTargetObject Object;
    Object.ProjectId = AParent.ProjectId;
    Object.ParentId = AParent.Id;
    Object.ObjType = AType;
    Object.Name = AName;
    Object.InheritProtectionNeed = AInherit;
    return Object;
}

QStringList MeasureTitles(const QVector<TMeasure> &AMeasures)
{
    QStringList Titles;
    for (const TMeasure &Measure : AMeasures)
        Titles << Measure.Title;
    return Titles;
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

    QTemporaryDir FDir;
    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TProjectRepository> FProjects;
    std::unique_ptr<TTargetObjectRepository> FTargets;
    std::unique_ptr<TMeasureRepository> FMeasures;
    TProject FProject;
    TTargetObject FScope;
    int FBausteinId = 0;
    int FRequirementId = 0;
};

void TestLocalRepositories::init()
{
    QFile::remove(FDir.filePath(u"isms.db"_s));
    FDatabase = std::make_unique<TIsmsDatabase>(FDir.filePath(u"isms.db"_s));
    QVERIFY2(FDatabase->Open(), qPrintable(FDatabase->LastError()));
    TCatalogRepository Catalog(Connection());
    QVERIFY(Catalog.ReplaceGrundschutzCatalog(
        MakeImport({MakeBaustein(u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS.1 Server"_s)},
                   {MakeRequirement(u"SYS.1.1"_s, u"SYS.1.1.A1"_s, u"Zugriffsschutz"_s)}),
        QString()));
    FBausteinId = Catalog.LoadBausteine(stITGrundschutz, u"2023"_s).value(0).Id;
    FRequirementId = Catalog.LoadRequirements(FBausteinId).value(0).Id;
    FProjects = std::make_unique<TProjectRepository>(Connection());
    FTargets = std::make_unique<TTargetObjectRepository>(Connection());
    FMeasures = std::make_unique<TMeasureRepository>(Connection());
    FProject = FProjects->CreateProject(u"Werk Nord"_s, u"Standort"_s, u"2023"_s, QString());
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

void TestLocalRepositories::AddTargetData(const TTargetObject &ATarget)
{
    QVERIFY(FTargets->SaveApplicability({ATarget.ProjectId, ATarget.Id, FBausteinId, apRequired}));
    QVERIFY(FTargets->SaveDeviation(ATarget.ProjectId, ATarget.Id, FBausteinId, u"Abweichung"_s));
    TRequirementAssessment Assessment;
    Assessment.ProjectId = ATarget.ProjectId;
    Assessment.TargetObjectId = ATarget.Id;
    Assessment.RequirementDbId = FRequirementId;
    QCOMPARE(FProjects->SaveAssessment(Assessment).Status, assOk);
    TMeasure Measure;
    Measure.ProjectId = ATarget.ProjectId;
    Measure.TargetObjectId = ATarget.Id;
    Measure.RequirementDbId = FRequirementId;
    Measure.Title = u"Maßnahme"_s;
    QVERIFY(FMeasures->CreateMeasure(Measure).Id > 0);
}

TTargetObject TestLocalRepositories::CreateTarget(const TTargetObject &AObject)
{
    const TTargetObject Created = FTargets->CreateTargetObject(AObject);
    if (Created.Id <= 0)
        qWarning() << "CreateTargetObject:" << FTargets->GetLastError();
    return Created;
}

TMeasure TestLocalRepositories::AddMeasure(const QString &ATitle, TDateTime ADueDate)
{
    TMeasure Measure;
    Measure.ProjectId = FProject.Id;
    Measure.TargetObjectId = FScope.Id;
    Measure.RequirementDbId = FRequirementId;
    Measure.Title = ATitle;
    Measure.DueDate = ADueDate;
    return FMeasures->CreateMeasure(Measure);
}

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

    const TProject Created = FProjects->CreateProject(u"Werk Süd"_s, QString(), u"2023"_s, Visibility);

    QVERIFY(Created.Id > FProject.Id);
    QCOMPARE(Created.Visibility, Expected);
    QCOMPARE(Created.CreatedAt, Created.UpdatedAt);
    const TProject Loaded = FProjects->LoadProjects().value(0);
    QCOMPARE(Loaded.Id, Created.Id);
    QCOMPARE(Loaded.Name, u"Werk Süd"_s);
    QCOMPARE(Loaded.CatalogVersion, u"2023"_s);
    QVERIFY(Loaded.Visibility.isEmpty());
    // Stored to the second.
    QVERIFY(qAbs(Loaded.CreatedAt - Created.CreatedAt) < 1.0 / 86400);
    QCOMPARE(Loaded.UpdatedAt, Loaded.CreatedAt);
}

void TestLocalRepositories::projectsOrderedByLastChange()
{
    const TProject Second = FProjects->CreateProject(u"Werk Süd"_s, QString(), u"2023"_s, QString());
    ExecSql(Connection(),
            {u"UPDATE projects SET updated_at = '2020-01-01T00:00:00Z' WHERE id = %1"_s.arg(FProject.Id),
             u"UPDATE projects SET updated_at = '2021-01-01T00:00:00Z' WHERE id = %1"_s.arg(Second.Id)});
    QCOMPARE(FProjects->LoadProjects().value(0).Id, Second.Id);

    TRequirementAssessment Assessment;
    Assessment.ProjectId = FProject.Id;
    Assessment.TargetObjectId = FScope.Id;
    Assessment.RequirementDbId = FRequirementId;
    QCOMPARE(FProjects->SaveAssessment(Assessment).Status, assOk);
    QCOMPARE(FProjects->LoadProjects().value(0).Id, FProject.Id);

    ExecSql(Connection(),
            {u"UPDATE projects SET updated_at = '2020-01-01T00:00:00Z' WHERE id = %1"_s.arg(FProject.Id)});
    TProject Renamed = Second;
    Renamed.Name = u"Werk Ost"_s;
    Renamed.CatalogVersion = u"2099"_s;
    QVERIFY(FProjects->UpdateProject(Renamed));
    const TProject Loaded = FProjects->LoadProjects().value(0);
    QCOMPARE(Loaded.Id, Second.Id);
    QCOMPARE(Loaded.Name, u"Werk Ost"_s);
    QCOMPARE(Loaded.CatalogVersion, u"2023"_s);
}

void TestLocalRepositories::assessmentIsUpserted()
{
    const TRequirementAssessment Empty = FProjects->LoadAssessment(FProject.Id, FScope.Id, FRequirementId);
    QCOMPARE(Empty.Id, 0);
    QCOMPARE(Empty.Status, asOpen);
    QCOMPARE(Empty.ProjectId, FProject.Id);
    QCOMPARE(Empty.TargetObjectId, FScope.Id);
    QCOMPARE(Empty.RequirementDbId, FRequirementId);

    TRequirementAssessment Assessment = Empty;
    Assessment.Status = asFulfilled;
    Assessment.Note = u"  umgesetzt  "_s;
    const TAssessmentSaveResult First = FProjects->SaveAssessment(Assessment);
    QCOMPARE(First.Status, assOk);
    QVERIFY(First.Assessment.Id > 0);
    QCOMPARE(First.Assessment.Note, u"  umgesetzt  "_s);
    const QString DueQuery = u"SELECT due_date FROM requirement_assessments"_s;
    QCOMPARE(QueryRows(Connection(), DueQuery), QStringList{u"NULL"_s});

    Assessment.Status = asPartial;
    Assessment.DueDate = EncodeDate(2024, 3, 14);
    const TAssessmentSaveResult Second = FProjects->SaveAssessment(Assessment);

    QCOMPARE(Second.Status, assOk);
    QCOMPARE(Second.Assessment.Id, First.Assessment.Id);
    QCOMPARE(Second.Assessment.Status, asPartial);
    QCOMPARE(Second.Assessment.DueDate, EncodeDate(2024, 3, 14));
    QCOMPARE(QueryRows(Connection(), DueQuery), QStringList{u"2024-03-14"_s});

    // The bulk load sees the same stored state, and only this target object's rows.
    const TTargetObject Process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const std::optional<QHash<int, TRequirementAssessment>> ofProcess =
        FProjects->LoadAssessments(FProject.Id, Process.Id, {FRequirementId});
    QVERIFY(ofProcess && ofProcess->isEmpty());
    const std::optional<QHash<int, TRequirementAssessment>> All =
        FProjects->LoadAssessments(FProject.Id, FScope.Id, {FRequirementId});
    QVERIFY(All);
    QCOMPARE(All->size(), 1);
    const TRequirementAssessment Bulk = All->value(FRequirementId);
    QCOMPARE(Bulk.Id, Second.Assessment.Id);
    QCOMPARE(Bulk.Status, asPartial);
    QCOMPARE(Bulk.Note, u"  umgesetzt  "_s);
    QCOMPARE(Bulk.DueDate, EncodeDate(2024, 3, 14));
    QCOMPARE(Bulk.TargetObjectId, FScope.Id);
}

void TestLocalRepositories::deleteProjectRemovesEverything()
{
    AddTargetData(FScope);
    const TTargetObject Process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    AddTargetData(Process);
    const TProject Other = FProjects->CreateProject(u"Andere"_s, QString(), u"2023"_s, QString());
    AddTargetData(FTargets->CreateDefaultScope(Other.Id, Other.Name));
    const QStringList Tables = {u"target_objects"_s, u"baustein_applicability"_s, u"baustein_deviations"_s,
                                u"requirement_assessments"_s, u"measures"_s};

    QVERIFY(FProjects->DeleteProject(FProject.Id));

    QCOMPARE(CountRows(Connection(), u"projects WHERE id = %1"_s.arg(FProject.Id)), 0);
    for (const QString &Table : Tables) {
        QVERIFY2(CountRows(Connection(), u"%1 WHERE project_id = %2"_s.arg(Table).arg(FProject.Id)) == 0,
                 qPrintable(Table));
        QVERIFY2(CountRows(Connection(), u"%1 WHERE project_id = %2"_s.arg(Table).arg(Other.Id)) == 1,
                 qPrintable(Table));
    }
    QVERIFY(!FProjects->DeleteProject(FProject.Id));
    QVERIFY(FProjects->GetLastError().isEmpty());
}

// Each repository keeps the database's message, and a later success does not clear it.
void TestLocalRepositories::writeFailuresAreReported()
{
    TRequirementAssessment Orphan;
    Orphan.ProjectId = 9999;
    Orphan.TargetObjectId = FScope.Id;
    Orphan.RequirementDbId = FRequirementId;
    const TAssessmentSaveResult Saved = FProjects->SaveAssessment(Orphan);
    QCOMPARE(Saved.Status, assFailed);
    QCOMPARE(Saved.Assessment.Id, 0);
    QCOMPARE(Saved.Assessment.ProjectId, 0);
    QCOMPARE(FProjects->GetLastError(), ForeignKeyFailure);

    TTargetObject Homeless = MakeTarget(FScope, totProcess, u"Einkauf"_s);
    Homeless.ProjectId = 9999;
    const TTargetObject Created = FTargets->CreateTargetObject(Homeless);
    QCOMPARE(Created.Id, 0);
    QVERIFY(Created.Name.isEmpty());
    QCOMPARE(FTargets->GetLastError(), ForeignKeyFailure);
    QVERIFY(!FTargets->SaveDeviation(FProject.Id, FScope.Id, 9999, u"Grund"_s));
    QVERIFY(!FTargets->SaveApplicability({FProject.Id, FScope.Id, 9999, apRequired}));

    TMeasure Measure;
    Measure.ProjectId = FProject.Id;
    Measure.TargetObjectId = FScope.Id;
    Measure.RequirementDbId = 9999;
    Measure.Title = u"Maßnahme"_s;
    QCOMPARE(FMeasures->CreateMeasure(Measure).Id, 0);
    QCOMPARE(FMeasures->GetLastError(), ForeignKeyFailure);

    AddTargetData(FScope);
    QCOMPARE(FProjects->GetLastError(), ForeignKeyFailure);
    QCOMPARE(FTargets->GetLastError(), ForeignKeyFailure);
    QCOMPARE(FMeasures->GetLastError(), ForeignKeyFailure);
}

void TestLocalRepositories::loadsThrowOnDatabaseError()
{
    ExecSql(Connection(), {u"DROP TABLE measures"_s, u"DROP TABLE baustein_applicability"_s,
                           u"UPDATE projects SET created_at = 'gestern'"_s});

    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FMeasures->LoadMeasures(FProject.Id, FScope.Id, FRequirementId));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FMeasures->MeasureCounts(FProject.Id, FScope.Id));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId));
    QVERIFY_THROWS_EXCEPTION(EConvertError, FProjects->LoadProjects());
    try {
        FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id);
        QFAIL("no exception");
    } catch (const EDatabaseError &E) {
        QCOMPARE(QString::fromUtf8(E.what()), u"no such table: baustein_applicability"_s);
    }
}

void TestLocalRepositories::defaultScopeIsStored()
{
    QCOMPARE(QueryRows(Connection(), u"SELECT parent_id, type, protection_need, confidentiality, integrity, "
                                     "availability, inherit_protection_need, name, description, model_locked "
                                     "FROM target_objects WHERE id = %1"_s.arg(FScope.Id)),
             QStringList{u"0|Informationsverbund|Normal (Basis + Standard)|normal|normal|normal|0|Werk "
                         "Nord|Informationsverbund|0"_s});
    QCOMPARE(FScope.ProtectionNeed, pnNormal);
}

void TestLocalRepositories::elevatedRowLoadsWithHighLevels()
{
    ExecSql(Connection(),
            {u"UPDATE target_objects SET protection_need = 'Erhöht (Basis + Standard + Erhöht)'"_s});

    const TTargetObject Loaded = FTargets->LoadTargetObjects(FProject.Id).value(0);

    QCOMPARE(Loaded.Id, FScope.Id);
    QCOMPARE(Loaded.Confidentiality, clHigh);
    QCOMPARE(Loaded.Integrity, clHigh);
    QCOMPARE(Loaded.Availability, clHigh);
    QCOMPARE(Loaded.ProtectionNeed, pnElevated);
}

void TestLocalRepositories::updateRefreshesInheritedLevelsAlongChain()
{
    const TTargetObject Process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const TTargetObject Application = CreateTarget(MakeTarget(Process, totApplication, u"ERP"_s));
    const TTargetObject Own = CreateTarget(MakeTarget(Process, totApplication, u"Mail"_s, false));
    const QString LevelsQuery = u"SELECT confidentiality, integrity, availability, protection_need FROM "
                                "target_objects WHERE id = %1"_s;
    const QStringList OwnLevels = QueryRows(Connection(), LevelsQuery.arg(Own.Id));
    TTargetObject Scope = FScope;
    Scope.Confidentiality = clVeryHigh;

    QVERIFY2(FTargets->UpdateTargetObject(Scope), qPrintable(FTargets->GetLastError()));

    const QString Elevated = u"sehr hoch|normal|normal|Erhöht (Basis + Standard + Erhöht)"_s;
    QCOMPARE(QueryRows(Connection(), LevelsQuery.arg(FScope.Id)), QStringList{Elevated});
    QCOMPARE(QueryRows(Connection(), LevelsQuery.arg(Process.Id)), QStringList{Elevated});
    QCOMPARE(QueryRows(Connection(), LevelsQuery.arg(Application.Id)), QStringList{Elevated});
    QCOMPARE(QueryRows(Connection(), LevelsQuery.arg(Own.Id)), OwnLevels);
}

void TestLocalRepositories::deleteRemovesSubtreeWithItsData()
{
    const TTargetObject Process = CreateTarget(MakeTarget(FScope, totProcess, u"Einkauf"_s));
    const TTargetObject Application = CreateTarget(MakeTarget(Process, totApplication, u"ERP"_s));
    const TTargetObject Sibling = CreateTarget(MakeTarget(FScope, totProcess, u"Vertrieb"_s));
    for (const TTargetObject &Target : {FScope, Process, Application, Sibling})
        AddTargetData(Target);

    QVERIFY2(FTargets->DeleteTargetObject(Process.Id), qPrintable(FTargets->GetLastError()));

    const QString Remaining =
        u"SELECT target_object_id FROM baustein_applicability UNION ALL SELECT target_object_id FROM "
        "baustein_deviations UNION ALL SELECT target_object_id FROM requirement_assessments UNION ALL SELECT "
        "target_object_id FROM measures UNION ALL SELECT id FROM target_objects ORDER BY 1"_s;
    const QString ScopeId = QString::number(FScope.Id);
    const QString SiblingId = QString::number(Sibling.Id);
    QCOMPARE(QueryRows(Connection(), Remaining),
             QStringList({ScopeId, ScopeId, ScopeId, ScopeId, ScopeId, SiblingId, SiblingId, SiblingId,
                          SiblingId, SiblingId}));
}

void TestLocalRepositories::deleteRefusesInvalidId_data()
{
    QTest::addColumn<int>("Id");
    QTest::addColumn<QString>("ExpectedError");

    QTest::newRow("zero") << 0 << u"Ungültige Zielobjekt-ID: 0"_s;
    QTest::newRow("negative") << -3 << u"Ungültige Zielobjekt-ID: -3"_s;
}

// Parent id 0 marks the roots, so a delete of id 0 would take every project's tree.
void TestLocalRepositories::deleteRefusesInvalidId()
{
    QFETCH(int, Id);
    QFETCH(QString, ExpectedError);
    AddTargetData(FScope);

    QVERIFY(!FTargets->DeleteTargetObject(Id));

    QCOMPARE(FTargets->GetLastError(), ExpectedError);
    QCOMPARE(CountRows(Connection(), u"target_objects"_s), 1);
    QCOMPARE(CountRows(Connection(), u"requirement_assessments"_s), 1);
}

void TestLocalRepositories::deleteStopsOnParentCycle()
{
    const TTargetObject First = CreateTarget(MakeTarget(FScope, totProcess, u"A"_s));
    const TTargetObject Second = CreateTarget(MakeTarget(First, totApplication, u"B"_s));
    AddTargetData(Second);
    ExecSql(Connection(),
            {u"UPDATE target_objects SET parent_id = %1 WHERE id = %2"_s.arg(Second.Id).arg(First.Id)});

    QVERIFY2(FTargets->DeleteTargetObject(First.Id), qPrintable(FTargets->GetLastError()));

    QCOMPARE(QueryRows(Connection(), u"SELECT id FROM target_objects"_s),
             QStringList{QString::number(FScope.Id)});
    QCOMPARE(CountRows(Connection(), u"requirement_assessments"_s), 0);
}

void TestLocalRepositories::applicabilityIsSavedAndRemoved()
{
    QCOMPARE(FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId), apUndefined);
    QVERIFY(FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id).isEmpty());

    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apRequired}));
    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apPossible}));

    QCOMPARE(FTargets->Applicability(FProject.Id, FScope.Id, FBausteinId), apPossible);
    QCOMPARE(FTargets->LoadApplicabilityMap(FProject.Id, FScope.Id),
             (QHash<int, TApplicabilityStatus>{{FBausteinId, apPossible}}));
    QCOMPARE(QueryRows(Connection(), u"SELECT status FROM baustein_applicability"_s),
             QStringList{u"Möglicherweise"_s});

    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apUndefined}));
    QCOMPARE(CountRows(Connection(), u"baustein_applicability"_s), 0);
    QVERIFY(FTargets->SaveApplicability({FProject.Id, FScope.Id, FBausteinId, apUndefined}));
    QVERIFY(FTargets->GetLastError().isEmpty());
}

void TestLocalRepositories::deviationIsSavedAndRemoved()
{
    QCOMPARE(FTargets->LoadDeviation(FProject.Id, FScope.Id, FBausteinId), QString());

    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u"erst"_s));
    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u"  mit Rand  "_s));
    QCOMPARE(FTargets->LoadDeviation(FProject.Id, FScope.Id, FBausteinId), u"  mit Rand  "_s);
    QCOMPARE(CountRows(Connection(), u"baustein_deviations"_s), 1);

    QVERIFY(FTargets->SaveDeviation(FProject.Id, FScope.Id, FBausteinId, u" \t "_s));
    QCOMPARE(CountRows(Connection(), u"baustein_deviations"_s), 0);
}

void TestLocalRepositories::reviewsAreServerOnly()
{
    const QString Expected = u"Prüfkreislauf nur im Server-Modus verfügbar."_s;
    QVERIFY(FTargets->LoadReviews(FProject.Id, FScope.Id).isEmpty());
    QVERIFY(FTargets->LoadProjectReviews(FProject.Id).isEmpty());
    QVERIFY(FTargets->LoadReviewHistory(FProject.Id, FScope.Id, FBausteinId).isEmpty());

    const TReviewSaveResult Applied =
        FTargets->ApplyReview(FProject.Id, FScope.Id, FBausteinId, u"submit"_s, QString(), {});
    QCOMPARE(Applied.Status, rssFailed);
    QCOMPARE(Applied.Review.ProjectId, 0);
    QCOMPARE(FTargets->GetLastError(), Expected);
    QCOMPARE(FTargets->AssignReviewer(FProject.Id, FScope.Id, FBausteinId, 7).Status, rssFailed);
}

void TestLocalRepositories::measuresOrderedByDueDateThenTitle()
{
    AddMeasure(u"Mai"_s, EncodeDate(2024, 5, 1));
    AddMeasure(u"Ohne B"_s, 0);
    AddMeasure(u"April"_s, EncodeDate(2024, 4, 1));
    AddMeasure(u"Ohne A"_s, 0);
    const QStringList Expected = {u"April"_s, u"Mai"_s, u"Ohne A"_s, u"Ohne B"_s};

    const QVector<TMeasure> Measures = FMeasures->LoadMeasures(FProject.Id, FScope.Id, FRequirementId);
    QCOMPARE(MeasureTitles(Measures), Expected);
    QCOMPARE(Measures.at(0).DueDate, EncodeDate(2024, 4, 1));
    QCOMPARE(Measures.at(0).RequirementDbId, FRequirementId);
    QCOMPARE(Measures.at(3).DueDate, 0.0);

    const QVector<TMeasure> ProjectMeasures = FMeasures->LoadProjectMeasures(FProject.Id);
    QCOMPARE(MeasureTitles(ProjectMeasures), Expected);
    QCOMPARE(ProjectMeasures.at(1).TargetObjectId, FScope.Id);

    QCOMPARE(FMeasures->MeasureCounts(FProject.Id, FScope.Id), (QHash<int, int>{{FRequirementId, 4}}));
    QVERIFY(FMeasures->MeasureCounts(FProject.Id, FScope.Id + 1).isEmpty());
}

void TestLocalRepositories::measureUpdateAndDelete()
{
    TMeasure Measure = AddMeasure(u"Patchen"_s, EncodeDate(2024, 4, 1));
    Measure.Title = u"Patchen (monatlich)"_s;
    Measure.DueDate = 0;
    Measure.Status = msInProgress;

    const TMeasureSaveResult Updated = FMeasures->UpdateMeasure(Measure);

    QCOMPARE(Updated.Status, mssOk);
    QCOMPARE(Updated.Measure.Title, u"Patchen (monatlich)"_s);
    QCOMPARE(QueryRows(Connection(), u"SELECT title, due_date, status FROM measures"_s),
             QStringList{u"Patchen (monatlich)|NULL|In Bearbeitung"_s});

    TMeasure Gone = Measure;
    Gone.Id = Measure.Id + 100;
    QCOMPARE(FMeasures->UpdateMeasure(Gone).Status, mssOk);

    QVERIFY(FMeasures->DeleteMeasure(Measure.Id));
    QVERIFY(!FMeasures->DeleteMeasure(Measure.Id));
    QVERIFY(FMeasures->GetLastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestLocalRepositories)
#include "tst_local_repositories.moc"
