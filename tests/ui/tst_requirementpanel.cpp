// The requirement panel on its own, bound to a project session on a local database with the
// Kompendium, without a main window: it lists the active Baustein's requirements, the fields
// store themselves, and the list of assigned Bausteine chooses through the session.

#include "LocalSession.h"
#include "ModalSeam.h"
#include "RecordingGate.h"
#include "RequirementPanel.h"
#include "WidgetLookup.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each slot runs between init and cleanup. Those two give it a fresh local session, a panel bound
// to that session, and a recording gate whose command count starts at zero.
class TestRequirementPanel : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheActiveBausteinsRequirements();
    void chosenStatusIsStoredAtOnceAndMovesTheProgress();
    void typedNoteIsStoredWhenTheIntervalEnds();
    void assignedListChoosesTheActiveBaustein();

  private:
    // Finds the requirement table by object name under the panel. It can only be used while FPanel
    // holds a panel, which is from init until cleanup.
    QTableWidget *Grid() const { return Find<QTableWidget>(FPanel.get(), u"sgRequirements"_s); }
    // Reads the assessment back from the repository, so a test checks what reached the database
    // and not what the widget shows.
    TRequirementAssessment StoredAssessment() const;

    TLocalSession FLocal;
    std::unique_ptr<TRequirementPanel> FPanel;
    // Counts the commands the panel sends through it. init resets Commands after its own setup, so
    // each test counts only the commands its own actions cause.
    TRecordingGate FGate;
    TProject FProject;
    // Handed to CreateProject, after which its Id names the target used for applicability, target
    // selection and stored assessments.
    TTargetObject FScope;
    // Holds the ids of the first two catalogue Bausteine, in catalogue order. Entry 0 is the one
    // init makes active and lists.
    QVector<int> FAssigned;
};

void TestRequirementPanel::initTestCase()
{
    QString error;
    // The catalogue template is prepared once for the whole run. On failure the returned error
    // text becomes the failure message.
    QVERIFY2(TLocalCatalogTemplate::PrepareTemplate(error), qPrintable(error));
}

// Two Bausteine assigned to the information domain, the first one active and listed.
void TestRequirementPanel::init()
{
    // Scripting starts before any widget exists, so any modal the setup might open is caught.
    // cleanup then requires that no scripted answer is left over.
    TModalSeam::StartScript();
    FGate = TRecordingGate();
    FLocal.Open();
    FPanel = std::make_unique<TRequirementPanel>();
    // The panel gets a raw session pointer and the gate before the project is opened or any
    // Baustein is selected.
    FPanel->SetSession(FLocal.Session.get(), &FGate);
    FProject = FLocal.CreateProject(FScope);
    const QVector<TBaustein> &bausteine = FLocal.Session->State().CatalogBausteine;
    FAssigned = {bausteine.at(0).Id, bausteine.at(1).Id};
    // Each assigned Baustein is saved as required for the scope. A failed save ends init through
    // QVERIFY.
    for (const int id : FAssigned)
        QVERIFY(FLocal.Context->TargetObjectRepository()->SaveApplicability(
            {FProject.Id, FScope.Id, id, apRequired}));
    TProjectSession &session = *FLocal.Session;
    (void)session.OpenProject(FProject, false);
    session.LoadProjectAssignments();
    QVERIFY(session.RefreshProgress());
    // Selecting the target must succeed before a Baustein can be made active on it.
    QVERIFY(session.SelectTarget(session.State().LoadTargets(), FScope.Id, false).Selected);
    session.SelectBaustein(FAssigned.at(0));
    // The panel is told to load the active Baustein explicitly, so the grid is filled before any
    // test looks at it.
    FPanel->LoadRequirements(FAssigned.at(0));
    FGate.Commands = 0;
}

void TestRequirementPanel::cleanup()
{
    // The panel goes first because it holds a raw pointer to the session that FLocal.Close tears
    // down.
    FPanel.reset();
    FLocal.Close();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

// Keys the lookup on the project, the scope and whichever requirement the session currently marks
// as active.
TRequirementAssessment TestRequirementPanel::StoredAssessment() const
{
    return FLocal.Context->ProjectRepository()->LoadAssessment(FProject.Id, FScope.Id,
                                                               FLocal.Session->State().ActiveRequirementId);
}

void TestRequirementPanel::listsTheActiveBausteinsRequirements()
{
    // The levels the protection need calls for, not every requirement of the Baustein.
    QVERIFY(Grid()->rowCount() > 0);
    // The grid may show fewer rows than CurrentRequirements, but never more.
    QVERIFY(Grid()->rowCount() <= FLocal.Session->State().CurrentRequirements.size());
    QVERIFY(FLocal.Session->State().ActiveRequirementId > 0);
    QCOMPARE(Grid()->currentRow(), 0);
}

void TestRequirementPanel::chosenStatusIsStoredAtOnceAndMovesTheProgress()
{
    const int fulfilledBefore = FLocal.Session->State().ProjectSummary.FulfilledCount;
    // The status enum value serves directly as the combo index, so this relies on the items
    // following the enum order.
    Find<QComboBox>(FPanel.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asFulfilled);
    QCOMPARE(StoredAssessment().Status, asFulfilled);
    QCOMPARE(FLocal.Session->State().ProjectSummary.FulfilledCount, fulfilledBefore + 1);
    // A single status change sends exactly one command through the gate.
    QCOMPARE(FGate.Commands, 1);
    // No message box was raised while storing.
    QVERIFY(MessageTexts().isEmpty());
}

void TestRequirementPanel::typedNoteIsStoredWhenTheIntervalEnds()
{
    // The note is not stored on each keystroke. The spy waits for the session's noteSaveDue
    // signal, allowing up to 5000 ms.
    QSignalSpy due(FLocal.Session.get(), &TProjectSession::noteSaveDue);
    Find<QPlainTextEdit>(FPanel.get(), u"memAssessmentNote"_s)->setPlainText(u"Richtlinie liegt vor."_s);
    QVERIFY(due.wait(5000));
    QCOMPARE(StoredAssessment().Note, u"Richtlinie liegt vor."_s);
}

void TestRequirementPanel::assignedListChoosesTheActiveBaustein()
{
    auto *list = Find<QComboBox>(FPanel.get(), u"cboAssignedBausteine"_s);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentData().toInt(), FAssigned.at(0));
    // Choosing the second Baustein in the list must switch the session's active Baustein and send
    // exactly one command.
    list->setCurrentIndex(list->findData(FAssigned.at(1)));
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, FAssigned.at(1));
    QCOMPARE(FGate.Commands, 1);
    // The session's own change shows without being taken as a choice.
    FLocal.Session->SelectBaustein(FAssigned.at(0));
    QCOMPARE(list->currentData().toInt(), FAssigned.at(0));
    // Still one command: the list follows the session's own SelectBaustein without sending a
    // choice of its own.
    QCOMPARE(FGate.Commands, 1);
}

QTEST_MAIN(TestRequirementPanel)
#include "tst_requirementpanel.moc"
