// The project session without a window, on a real local database with the Kompendium: what
// each command changes, what it announces, and what it refuses.

#include "LocalSession.h"
#include "TargetObjects.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestProjectSession : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Prepares the catalog template once for the whole test run, before any test opens a session.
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

    TLocalSession FLocal;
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
    // Each test gets a freshly opened local session, so projects and selections from earlier tests
    // are gone.
    FLocal.Open();
    FBausteine = FLocal.Session->State().CatalogBausteine;
    QVERIFY(FBausteine.size() > 2);
    // The old spies watch the previous session. They are dropped and new ones attached, so every
    // count starts at zero for this test.
    FSpies.clear();
    for (const char *signal :
         {SIGNAL(activeTargetChanged()), SIGNAL(activeBausteinChanged()), SIGNAL(activeRequirementChanged()),
          SIGNAL(reviewChanged()), SIGNAL(progressChanged())})
        FSpies.push_back(std::make_unique<QSignalSpy>(FLocal.Session.get(), signal));
}

int TestProjectSession::CountOf(const char *ASignal) const
{
    for (const auto &spy : FSpies) {
        // SIGNAL() prefixes the signature with a code character, which mid(1) strips before
        // comparing with the spy's signature.
        if (spy->signal() == QByteArray(ASignal).mid(1))
            return static_cast<int>(spy->count());
    }
    // An unwatched signal yields -1, which no expected count matches.
    return -1;
}

TTargetObject TestProjectSession::Store(int AParentId, TTargetObjectType AType, const QString &AName)
{
    // Id 0 makes the repository create a new target object in the current project.
    return FLocal.Context->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, AParentId, AType, AName, FProject.Id));
}

void TestProjectSession::Assign(int ATargetId, int ABausteinIndex)
{
    // Index into the catalog's Baustein list as read in init. The assignment is always required.
    QVERIFY(FLocal.Context->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, ATargetId, FBausteine.at(ABausteinIndex).Id, apRequired}));
}

TTargetObject TestProjectSession::OpenNewProject()
{
    FProject = FLocal.Context->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope =
        FLocal.Context->TargetObjectRepository()->CreateDefaultScope(FProject.Id, u"P"_s);
    (void)FLocal.Session->OpenProject(FProject, false);
    return scope;
}

void TestProjectSession::openingAProjectResumesOrForgetsTheSelection()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FLocal.Session->LoadProjectAssignments();
    const TTargetObjectList objects = FLocal.Session->State().LoadTargets();
    QVERIFY(FLocal.Session->SelectTarget(objects, scope.Id, false).Selected);
    FLocal.Session->SelectBaustein(FBausteine.at(0).Id);
    // The stored selection remembers the scope as target and Baustein 0 as its last Baustein.
    FLocal.Session->SaveSelection();
    FLocal.Session->CloseProject();
    QVERIFY(!FLocal.Session->State().HasProject());

    // Resuming returns the stored target and restores the per-target memory, yet no Baustein
    // becomes active.
    QCOMPARE(FLocal.Session->OpenProject(FProject, true), scope.Id);
    QCOMPARE(FLocal.Session->State().LastBausteinByTarget.value(scope.Id), FBausteine.at(0).Id);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, 0);
    // Opening without resume selects no target and clears the per-target memory.
    QCOMPARE(FLocal.Session->OpenProject(FProject, false), 0);
    QVERIFY(FLocal.Session->State().LastBausteinByTarget.isEmpty());
    // Counted since init, so OpenNewProject's opening is included along with the later steps.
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
    // Differs from server only in letter case and has no assignments of its own.
    const TTargetObject namesake = Store(scope.Id, totITSystem, u"server"_s);
    Assign(server.Id, 0);
    Assign(server.Id, 1);
    FLocal.Session->LoadProjectAssignments();
    const TTargetObjectList objects = FLocal.Session->State().LoadTargets();

    const TTargetSelection selection = FLocal.Session->SelectTarget(objects, namesake.Id, allowSwitch);
    QVERIFY(selection.Selected);
    QCOMPARE(selection.SwitchedToSource, allowSwitch);
    QCOMPARE(selection.ActiveTargetId, allowSwitch ? server.Id : namesake.Id);
    QCOMPARE(FLocal.Session->State().ActiveTarget.Id, selection.ActiveTargetId);
    // Handed over, the selection reports the server's two assignments; without a switch, the
    // namesake's none.
    QCOMPARE(selection.AssignedCount, allowSwitch ? 2 : 0);
    // One announcement for the target that became active, none for the one it handed over from.
    QCOMPARE(CountOf(SIGNAL(activeTargetChanged())), 2);

    // An unknown id is refused, and afterwards no target is active.
    QVERIFY(!FLocal.Session->SelectTarget(objects, 999999, true).Selected);
    QVERIFY(!FLocal.Session->State().HasTarget());
}

void TestProjectSession::onlyAnAssignedBausteinBecomesActive()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FLocal.Session->LoadProjectAssignments();
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);

    // Baustein 1 is not assigned to the scope, so nothing changes and nothing is announced.
    FLocal.Session->SelectBaustein(FBausteine.at(1).Id);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, 0);
    QCOMPARE(CountOf(SIGNAL(activeBausteinChanged())), 0);

    FLocal.Session->SelectBaustein(FBausteine.at(0).Id);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, FBausteine.at(0).Id);
    QCOMPARE(FLocal.Session->State().LastBausteinByTarget.value(scope.Id), FBausteine.at(0).Id);
    FLocal.Session->SelectRequirement(
        FLocal.Session->State().RequirementsOfBaustein(FBausteine.at(0).Id).constFirst().Id);
    QVERIFY(FLocal.Session->State().ActiveRequirementId > 0);
    QCOMPARE(CountOf(SIGNAL(activeRequirementChanged())), 1);

    // Leaving the Baustein leaves its requirement too.
    FLocal.Session->SelectBaustein(0);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, 0);
    QCOMPARE(FLocal.Session->State().ActiveRequirementId, 0);
    QCOMPARE(CountOf(SIGNAL(activeBausteinChanged())), 2);
}

void TestProjectSession::storingAnAssignmentActivatesTheBausteinAndCountsItsRequirements()
{
    const TTargetObject scope = OpenNewProject();
    FLocal.Session->LoadProjectAssignments();
    // Loads the summaries first, so the scope's total is 0 before any assignment exists.
    QVERIFY(FLocal.Session->RefreshProgress());
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);
    QCOMPARE(FLocal.Session->State().SummariesByTarget.value(scope.Id).TotalRequirements, 0);
    const int progressBefore = CountOf(SIGNAL(progressChanged()));

    QString error;
    const int bausteinId = FBausteine.at(0).Id;
    // Storing a required assignment makes that Baustein active, marks it assigned and raises the
    // scope's total, with exactly one progress announcement.
    QVERIFY2(FLocal.Session->SetApplicability(bausteinId, apRequired, error), qPrintable(error));
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, bausteinId);
    QVERIFY(FLocal.Session->State().IsAssignedBaustein(bausteinId));
    QVERIFY(FLocal.Session->State().SummariesByTarget.value(scope.Id).TotalRequirements > 0);
    QCOMPARE(CountOf(SIGNAL(progressChanged())), progressBefore + 1);

    // Not applicable: stored, but it does not become the active Baustein.
    QVERIFY2(FLocal.Session->SetApplicability(FBausteine.at(1).Id, apNotApplicable, error),
             qPrintable(error));
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, bausteinId);
    QCOMPARE(FLocal.Session->State().StatusOf(FBausteine.at(1).Id), apNotApplicable);
}

void TestProjectSession::savingAnAssessmentMovesTheProgressByItsChange()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FLocal.Session->LoadProjectAssignments();
    QVERIFY(FLocal.Session->RefreshProgress());
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);
    const int bausteinId = FBausteine.at(0).Id;
    FLocal.Session->SelectBaustein(bausteinId);
    QString error;
    const auto rows = FLocal.Session->LoadRequirementRows(bausteinId, {}, error);
    QVERIFY2(rows && !rows->isEmpty(), qPrintable(error));
    FLocal.Session->SelectRequirement(rows->constFirst().Requirement.Id);
    // The assessment as shown before editing; SaveAssessment receives it beside the typed one.
    const TRequirementAssessment shown = rows->constFirst().Assessment;
    FLocal.Session->ShowAssessment(shown);
    const int fulfilledBefore = FLocal.Session->State().ProjectSummary.FulfilledCount;

    TRequirementAssessment typed;
    typed.Status = asFulfilled;
    typed.Responsible = u"ISB"_s;
    const TAssessmentSaveOutcome outcome = FLocal.Session->SaveAssessment(typed, shown);
    QCOMPARE(outcome.Kind, askSaved);
    QCOMPARE(outcome.Stored.Status, asFulfilled);
    QCOMPARE(outcome.Stored.TargetObjectId, scope.Id);
    QCOMPARE(outcome.Stored.RequirementDbId, rows->constFirst().Requirement.Id);
    // The scope is the only target, so project and target fulfilled counts both grow by one.
    QCOMPARE(FLocal.Session->State().ProjectSummary.FulfilledCount, fulfilledBefore + 1);
    QCOMPARE(FLocal.Session->State().SummariesByTarget.value(scope.Id).FulfilledCount, fulfilledBefore + 1);
    // At least the RefreshProgress announcement and the one from the save.
    QVERIFY(CountOf(SIGNAL(progressChanged())) >= 2);
}

void TestProjectSession::aSaveWithoutAnActiveRequirementStoresNothing()
{
    const TTargetObject scope = OpenNewProject();
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);
    TRequirementAssessment typed;
    typed.Status = asFulfilled;
    // No Baustein or requirement is active, so the save is refused as askNothing and progress is
    // not announced.
    QCOMPARE(FLocal.Session->SaveAssessment(typed, {}).Kind, askNothing);
    QCOMPARE(CountOf(SIGNAL(progressChanged())), 0);
}

void TestProjectSession::reviewCommandsNeedTheWorkflow()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FLocal.Session->LoadProjectAssignments();
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);
    FLocal.Session->SelectBaustein(FBausteine.at(0).Id);
    QString error;
    // Both review commands return coNothing, announce nothing and leave error empty, so the
    // refusal is not reported as an error.
    QCOMPARE(FLocal.Session->AssignReviewer(1, error), coNothing);
    QCOMPARE(FLocal.Session->ApplyReviewAction(u"submit"_s, QString(), {}, error), coNothing);
    QCOMPARE(CountOf(SIGNAL(reviewChanged())), 0);
    QVERIFY(error.isEmpty());
}

void TestProjectSession::typingInTheNoteAsksForOneSaveAndEveryWayOutCancelsIt()
{
    QSignalSpy due(FLocal.Session.get(), &TProjectSession::noteSaveDue);
    // Two quick edits must produce a single noteSaveDue within five seconds.
    FLocal.Session->NoteEdited();
    FLocal.Session->NoteEdited();
    QVERIFY(due.wait(5000));
    QCOMPARE(due.count(), 1);

    FLocal.Session->NoteEdited();
    // Cancelling after an edit means no further request arrives within a second, and the count
    // stays at one.
    FLocal.Session->CancelNoteSave();
    QVERIFY(!due.wait(1000));
    QCOMPARE(due.count(), 1);
}

void TestProjectSession::keptInputIsAnnouncedWithWhereItBelongs()
{
    const TTargetObject scope = OpenNewProject();
    Assign(scope.Id, 0);
    FLocal.Session->LoadProjectAssignments();
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), scope.Id, false).Selected);
    const int bausteinId = FBausteine.at(0).Id;
    FLocal.Session->SelectBaustein(bausteinId);
    QString error;
    const auto rows = FLocal.Session->LoadRequirementRows(bausteinId, {}, error);
    QVERIFY2(rows && !rows->isEmpty(), qPrintable(error));
    const TRequirement requirement = rows->constFirst().Requirement;

    QSignalSpy kept(FLocal.Session.get(), &TProjectSession::inputKept);
    QSignalSpy forgotten(FLocal.Session.get(), &TProjectSession::keptInputForgotten);
    TKeptInput input;
    input.BausteinId = bausteinId;
    input.Input.RequirementDbId = requirement.Id;
    input.Input.Note = u"getippt"_s;
    // The first announced argument names the requirement's external id, the second is the reason
    // passed through unchanged.
    FLocal.Session->KeepInput(input, u"Nicht gespeichert"_s, u"Grund"_s);
    QCOMPARE(kept.count(), 1);
    QCOMPARE(kept.constFirst().at(0).toString(),
             u"Nicht gespeichert – Ihre Eingabe zu %1 ist aufbewahrt."_s.arg(requirement.ExternalId));
    QCOMPARE(kept.constFirst().at(1).toString(), u"Grund"_s);
    QCOMPARE(FLocal.Session->KeptInput()->Input.Note, u"getippt"_s);

    // For a deviation text the message names the Baustein's external id instead of the
    // requirement.
    input.IsDeviation = true;
    FLocal.Session->KeepInput(input, u"Nicht gespeichert"_s, u"Grund"_s);
    QCOMPARE(kept.constLast().at(0).toString(),
             u"Nicht gespeichert – Ihre Eingabe zum Abweichungstext von %1 ist aufbewahrt."_s.arg(
                 FBausteine.at(0).ExternalId));
    // Forgetting clears the kept input and announces it exactly once.
    FLocal.Session->ForgetKeptInput();
    QVERIFY(!FLocal.Session->KeptInput());
    QCOMPARE(forgotten.count(), 1);
}

QTEST_MAIN(TestProjectSession)
#include "tst_projectsession.moc"
