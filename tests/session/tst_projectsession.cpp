// The project session without a window, on a real local database with the Kompendium: what
// each command changes, what it announces, and what it refuses.

#include "LocalCatalogTemplate.h"
#include "ProjectSession.h"
#include "TargetObjects.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestProjectSession : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void openingAProjectResumesOrForgetsTheSelection();
    void selectingATargetWithoutAssignmentsHandsOverToTheirSource_data();
    void selectingATargetWithoutAssignmentsHandsOverToTheirSource();
    void onlyAnAssignedBausteinBecomesActive();
    void storingAnAssignmentActivatesTheBausteinAndCountsItsRequirements();
    void savingAnAssessmentMovesTheProgressByItsChange();
    void aSaveWithoutAnActiveRequirementStoresNothing();
    void reviewCommandsNeedTheWorkflow();
    void typingInTheNoteAsksForOneSaveAndEveryWayOutCancelsIt();
    void keptInputIsAnnouncedWithWhereItBelongs();

  private:
    TTargetObject Store(int AParentId, TTargetObjectType AType, const QString &AName);
    void Assign(int ATargetId, int ABausteinIndex);
    // Opens a new project in the session; its information domain is returned.
    TTargetObject OpenNewProject();
    int CountOf(const char *ASignal) const;

    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TProjectSession> FSession;
    QVector<TBaustein> FBausteine;
    TProject FProject;
    std::vector<std::unique_ptr<QSignalSpy>> FSpies;
};

void TestProjectSession::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogTemplate::PrepareTemplate(error), qPrintable(error));
}

void TestProjectSession::init()
{
    QVERIFY(TLocalCatalogTemplate::Reset());
    FSession.reset();
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeLocal(), qPrintable(FContext->LastError()));
    FSession = std::make_unique<TProjectSession>();
    FSession->Bind(FContext.get());
    FSession->LoadCatalog();
    FBausteine = FSession->State().CatalogBausteine;
    QVERIFY(FBausteine.size() > 2);
    FSpies.clear();
    for (const char *signal :
         {SIGNAL(activeTargetChanged()), SIGNAL(activeBausteinChanged()), SIGNAL(activeRequirementChanged()),
          SIGNAL(reviewChanged()), SIGNAL(progressChanged())})
        FSpies.push_back(std::make_unique<QSignalSpy>(FSession.get(), signal));
}

int TestProjectSession::CountOf(const char *ASignal) const
{
    for (const auto &spy : FSpies) {
        if (spy->signal() == QByteArray(ASignal).mid(1))
            return static_cast<int>(spy->count());
    }
    return -1;
}

TTargetObject TestProjectSession::Store(int AParentId, TTargetObjectType AType, const QString &AName)
{
    return FContext->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, AParentId, AType, AName, FProject.Id));
}

void TestProjectSession::Assign(int ATargetId, int ABausteinIndex)
{
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, ATargetId, FBausteine.at(ABausteinIndex).Id, apRequired}));
}

TTargetObject TestProjectSession::OpenNewProject()
{
    FProject = FContext->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope = FContext->TargetObjectRepository()->CreateDefaultScope(FProject.Id, u"P"_s);
    (void)FSession->OpenProject(FProject, false);
    return scope;
}

void TestProjectSession::openingAProjectResumesOrForgetsTheSelection()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FSession->LoadProjectAssignments();
    const TTargetObjectList objects = FSession->State().LoadTargets();
    QVERIFY(FSession->SelectTarget(objects, scope.Id, false).Selected);
    FSession->SelectBaustein(FBausteine.at(0).Id);
    FSession->SaveSelection();
    FSession->CloseProject();
    QVERIFY(!FSession->State().HasProject());

    QCOMPARE(FSession->OpenProject(FProject, true), scope.Id);
    QCOMPARE(FSession->State().LastBausteinByTarget.value(scope.Id), FBausteine.at(0).Id);
    QCOMPARE(FSession->State().ActiveBausteinId, 0);
    QCOMPARE(FSession->OpenProject(FProject, false), 0);
    QVERIFY(FSession->State().LastBausteinByTarget.isEmpty());
    QCOMPARE(CountOf(SIGNAL(activeTargetChanged())), 5);
}

void TestProjectSession::selectingATargetWithoutAssignmentsHandsOverToTheirSource_data()
{
    QTest::addColumn<bool>("allowSwitch");
    QTest::newRow("switch allowed") << true;
    QTest::newRow("switch not allowed") << false;
}

void TestProjectSession::selectingATargetWithoutAssignmentsHandsOverToTheirSource()
{
    QFETCH(bool, allowSwitch);
    const TTargetObject scope = OpenNewProject();
    const TTargetObject server = Store(scope.Id, totITSystem, u"Server"_s);
    const TTargetObject namesake = Store(scope.Id, totITSystem, u"server"_s);
    Assign(server.Id, 0);
    Assign(server.Id, 1);
    FSession->LoadProjectAssignments();
    const TTargetObjectList objects = FSession->State().LoadTargets();

    const TTargetSelection selection = FSession->SelectTarget(objects, namesake.Id, allowSwitch);
    QVERIFY(selection.Selected);
    QCOMPARE(selection.SwitchedToSource, allowSwitch);
    QCOMPARE(selection.ActiveTargetId, allowSwitch ? server.Id : namesake.Id);
    QCOMPARE(FSession->State().ActiveTarget.Id, selection.ActiveTargetId);
    QCOMPARE(selection.AssignedCount, allowSwitch ? 2 : 0);
    // One announcement for the target that became active, none for the one it handed over from.
    QCOMPARE(CountOf(SIGNAL(activeTargetChanged())), 2);

    QVERIFY(!FSession->SelectTarget(objects, 999999, true).Selected);
    QVERIFY(!FSession->State().HasTarget());
}

void TestProjectSession::onlyAnAssignedBausteinBecomesActive()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);

    FSession->SelectBaustein(FBausteine.at(1).Id);
    QCOMPARE(FSession->State().ActiveBausteinId, 0);
    QCOMPARE(CountOf(SIGNAL(activeBausteinChanged())), 0);

    FSession->SelectBaustein(FBausteine.at(0).Id);
    QCOMPARE(FSession->State().ActiveBausteinId, FBausteine.at(0).Id);
    QCOMPARE(FSession->State().LastBausteinByTarget.value(scope.Id), FBausteine.at(0).Id);
    FSession->SelectRequirement(
        FSession->State().RequirementsOfBaustein(FBausteine.at(0).Id).constFirst().Id);
    QVERIFY(FSession->State().ActiveRequirementId > 0);
    QCOMPARE(CountOf(SIGNAL(activeRequirementChanged())), 1);

    // Leaving the Baustein leaves its requirement too.
    FSession->SelectBaustein(0);
    QCOMPARE(FSession->State().ActiveBausteinId, 0);
    QCOMPARE(FSession->State().ActiveRequirementId, 0);
    QCOMPARE(CountOf(SIGNAL(activeBausteinChanged())), 2);
}

void TestProjectSession::storingAnAssignmentActivatesTheBausteinAndCountsItsRequirements()
{
    const TTargetObject scope = OpenNewProject();
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->RefreshProgress());
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);
    QCOMPARE(FSession->State().SummariesByTarget.value(scope.Id).TotalRequirements, 0);
    const int progressBefore = CountOf(SIGNAL(progressChanged()));

    QString error;
    const int bausteinId = FBausteine.at(0).Id;
    QVERIFY2(FSession->SetApplicability(bausteinId, apRequired, error), qPrintable(error));
    QCOMPARE(FSession->State().ActiveBausteinId, bausteinId);
    QVERIFY(FSession->State().IsAssignedBaustein(bausteinId));
    QVERIFY(FSession->State().SummariesByTarget.value(scope.Id).TotalRequirements > 0);
    QCOMPARE(CountOf(SIGNAL(progressChanged())), progressBefore + 1);

    // Not applicable: stored, but it does not become the active Baustein.
    QVERIFY2(FSession->SetApplicability(FBausteine.at(1).Id, apNotApplicable, error), qPrintable(error));
    QCOMPARE(FSession->State().ActiveBausteinId, bausteinId);
    QCOMPARE(FSession->State().StatusOf(FBausteine.at(1).Id), apNotApplicable);
}

void TestProjectSession::savingAnAssessmentMovesTheProgressByItsChange()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->RefreshProgress());
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);
    const int bausteinId = FBausteine.at(0).Id;
    FSession->SelectBaustein(bausteinId);
    QString error;
    const auto rows = FSession->LoadRequirementRows(bausteinId, {}, error);
    QVERIFY2(rows && !rows->isEmpty(), qPrintable(error));
    FSession->SelectRequirement(rows->constFirst().Requirement.Id);
    const TRequirementAssessment shown = rows->constFirst().Assessment;
    FSession->ShowAssessment(shown);
    const int fulfilledBefore = FSession->State().ProjectSummary.FulfilledCount;

    TRequirementAssessment typed;
    typed.Status = asFulfilled;
    typed.Responsible = u"ISB"_s;
    const TAssessmentSaveOutcome outcome = FSession->SaveAssessment(typed, shown);
    QCOMPARE(outcome.Kind, askSaved);
    QCOMPARE(outcome.Stored.Status, asFulfilled);
    QCOMPARE(outcome.Stored.TargetObjectId, scope.Id);
    QCOMPARE(outcome.Stored.RequirementDbId, rows->constFirst().Requirement.Id);
    QCOMPARE(FSession->State().ProjectSummary.FulfilledCount, fulfilledBefore + 1);
    QCOMPARE(FSession->State().SummariesByTarget.value(scope.Id).FulfilledCount, fulfilledBefore + 1);
    QVERIFY(CountOf(SIGNAL(progressChanged())) >= 2);
}

void TestProjectSession::aSaveWithoutAnActiveRequirementStoresNothing()
{
    const TTargetObject scope = OpenNewProject();
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);
    TRequirementAssessment typed;
    typed.Status = asFulfilled;
    QCOMPARE(FSession->SaveAssessment(typed, {}).Kind, askNothing);
    QCOMPARE(CountOf(SIGNAL(progressChanged())), 0);
}

void TestProjectSession::reviewCommandsNeedTheWorkflow()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);
    FSession->SelectBaustein(FBausteine.at(0).Id);
    QString error;
    QCOMPARE(FSession->AssignReviewer(1, error), coNothing);
    QCOMPARE(FSession->ApplyReviewAction(u"submit"_s, QString(), {}, error), coNothing);
    QCOMPARE(CountOf(SIGNAL(reviewChanged())), 0);
    QVERIFY(error.isEmpty());
}

void TestProjectSession::typingInTheNoteAsksForOneSaveAndEveryWayOutCancelsIt()
{
    QSignalSpy due(FSession.get(), &TProjectSession::noteSaveDue);
    FSession->NoteEdited();
    FSession->NoteEdited();
    QVERIFY(due.wait(5000));
    QCOMPARE(due.count(), 1);

    FSession->NoteEdited();
    FSession->CancelNoteSave();
    QVERIFY(!due.wait(1000));
    QCOMPARE(due.count(), 1);
}

void TestProjectSession::keptInputIsAnnouncedWithWhereItBelongs()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), scope.Id, false).Selected);
    const int bausteinId = FBausteine.at(0).Id;
    FSession->SelectBaustein(bausteinId);
    QString error;
    const auto rows = FSession->LoadRequirementRows(bausteinId, {}, error);
    QVERIFY2(rows && !rows->isEmpty(), qPrintable(error));
    const TRequirement requirement = rows->constFirst().Requirement;

    QSignalSpy kept(FSession.get(), &TProjectSession::inputKept);
    QSignalSpy forgotten(FSession.get(), &TProjectSession::keptInputForgotten);
    TKeptInput input;
    input.BausteinId = bausteinId;
    input.Input.RequirementDbId = requirement.Id;
    input.Input.Note = u"getippt"_s;
    FSession->KeepInput(input, u"Nicht gespeichert"_s, u"Grund"_s);
    QCOMPARE(kept.count(), 1);
    QCOMPARE(kept.constFirst().at(0).toString(),
             u"Nicht gespeichert – Ihre Eingabe zu %1 ist aufbewahrt."_s.arg(requirement.ExternalId));
    QCOMPARE(kept.constFirst().at(1).toString(), u"Grund"_s);
    QCOMPARE(FSession->KeptInput()->Input.Note, u"getippt"_s);

    input.IsDeviation = true;
    FSession->KeepInput(input, u"Nicht gespeichert"_s, u"Grund"_s);
    QCOMPARE(kept.constLast().at(0).toString(),
             u"Nicht gespeichert – Ihre Eingabe zum Abweichungstext von %1 ist aufbewahrt."_s.arg(
                 FBausteine.at(0).ExternalId));
    FSession->ForgetKeptInput();
    QVERIFY(!FSession->KeptInput());
    QCOMPARE(forgotten.count(), 1);
}

QTEST_MAIN(TestProjectSession)
#include "tst_projectsession.moc"
