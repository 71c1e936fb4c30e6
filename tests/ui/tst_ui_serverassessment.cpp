// The assessment detail of the main window in server mode against a real ismsd: a
// second client of the same server changes what the window shows, so saves meet newer
// versions; the review workflow locks a submitted Baustein; measures are stored on the
// server; typed input that cannot be stored is kept instead of vanishing; and an editor
// cannot type a deviation text that the locked model would not let them store.

#include "AppContextRemote.h"
#include "HttpTeamService.h"
#include "KompendiumServer.h"
#include "ProjectDialogAnswers.h"
#include "RemoteSignIn.h"
#include "ReviewRules.h"
#include "TargetObjects.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_main.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// Account that StartKompendiumServer creates with CPassword. The other client and the
// administrator's window both sign in with it, so they are the same user in two programs.
const QString CAdminEmail = u"admin@example.org"_s;
// Created in initTestCase as a non-administrator (last argument false). Only the locked-model test
// opens a window with it, after adding it to that test's project as editor.
const QString CEditorEmail = u"emil@example.org"_s;
const QString CPassword = u"geheim-und-lang"_s;
// Status line text expected when leaving the note meets a newer version. The silent-conflict test
// compares it exactly to check that only the first conflict on a requirement sets it.
const QString CConflictText =
    u"Konflikt: Bewertung wurde von einem anderen Benutzer geändert und neu geladen."_s;
} // namespace

// Each test builds its own project through the other client, opens a window against the shared
// server and drives it. initTestCase starts the server once for the whole run. init and cleanup
// bracket every test with the modal script, so each queued dialog answer must be used.
class TestUiServerAssessment : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void conflictShowsTheStoredStateAndKeepsTheTypedInput();
    void silentConflictIsAnnouncedOncePerRequirement();
    void submittedBausteinLocksEveryField();
    void reviewLockFromTheServerDisablesTheFields();
    void measuresAreStoredOnTheServer();
    void inputThatCannotBeStoredIsKept();
    void deviationOnALockedModelIsReadOnlyAndNeverDropped();

  private:
    // A project of the other client with a process that needs ISMS.1.
    void CreateProcessWithIsms(bool AWorkflow);
    // The same, shown in the administrator's window.
    void OpenProcessWithIsms(bool AWorkflow);
    // The window of AEmail with the project open.
    void OpenWindowAs(const QString &AEmail);
    // Reads the ISMS.1 requirements from the server through the other client on each call and
    // returns the id matching the external id, or 0 when none matches.
    int RequirementId(const QString &AExternalId) const;
    // Reads the assessment of the current project and process as the server holds it now, through
    // the other client, so checks do not depend on what the window shows.
    TRequirementAssessment Stored(const QString &AExternalId) const;
    // The other client stores a note on the requirement, making the window's version stale.
    void OtherClientWrites(const QString &AExternalId, const QString &ANote,
                           TAssessmentStatus AStatus = asFulfilled);
    QPlainTextEdit *Note() const { return Find<QPlainTextEdit>(FWindow.get(), u"memAssessmentNote"_s); }
    // Text of the status panel label, which save failures and conflicts write into.
    QString StatusMessage() const { return Find<QLabel>(FWindow.get(), u"pnlStatusMessage"_s)->text(); }
    // Leaves the note field, which stores what was typed.
    void LeaveNote();

    // Members are destroyed in reverse order, so the window goes before its context and the other
    // client before the server.
    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TAppContext> FOther;
    // Context of the window under test. OpenWindowAs rebuilds it, and the window only gets its raw
    // pointer.
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    // Set anew by each test through CreateProcessWithIsms.
    TProject FProject;
    TTargetObject FProcess;
    // Catalog id of ISMS.1, looked up once. It stays 0 if initTestCase failed.
    int FIsms = 0;
};

// Starts one server for the whole run and keeps FOther signed in as administrator. It also creates
// the editor account, reporting the team service's last error if no positive id comes back.
void TestUiServerAssessment::initTestCase()
{
    QVERIFY(FDir.isValid());
    // A second client of its own, as another user's program would be.
    FOther = StartKompendiumServer(FServer, FDir, CAdminEmail, CPassword);
    QVERIFY(FOther);
    FIsms = BausteinIdOf(*FOther, u"ISMS.1"_s);
    QVERIFY(FIsms > 0);
    THttpTeamService team(RemoteClientOf(*FOther));
    QVERIFY2(team.CreateUser(CEditorEmail, u"Emil"_s, CPassword, false).Id > 0,
             qPrintable(team.GetLastError()));
}

void TestUiServerAssessment::init()
{
    // Every test starts with an empty dialog script, so answers queued by one test cannot reach
    // another.
    TModalSeam::StartScript();
}

void TestUiServerAssessment::cleanup()
{
    // The window is reset before the context because it holds the context's raw pointer.
    FWindow.reset();
    FContext.reset();
    // An answer that is queued but never used means an expected dialog never appeared, and the
    // test fails here.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestUiServerAssessment::CreateProcessWithIsms(bool AWorkflow)
{
    // The project is named after the running test function, so every test works in a fresh project
    // on the shared server.
    FProject = FOther->ProjectRepository()->CreateProject(QString::fromLatin1(QTest::currentTestFunction()),
                                                          QString(), u"2023"_s, u"private"_s);
    QVERIFY(FProject.Id > 0);
    // Only the review-lock tests pass true. The workflow flag is stored by a second update after
    // the project is created.
    if (AWorkflow) {
        FProject.WorkflowEnabled = true;
        QVERIFY(FOther->ProjectRepository()->UpdateProject(FProject));
    }
    TTargetObjectRepositoryBase *targets = FOther->TargetObjectRepository();
    const TTargetObject scope = targets->CreateDefaultScope(FProject.Id, u"Verbund"_s);
    FProcess =
        targets->CreateTargetObject(MakeTargetObject(0, scope.Id, totProcess, u"Einkauf"_s, FProject.Id));
    // Marks ISMS.1 as required for the process, so the window can select that Baustein for this
    // target.
    QVERIFY(targets->SaveApplicability({FProject.Id, FProcess.Id, FIsms, apRequired}));
}

void TestUiServerAssessment::OpenProcessWithIsms(bool AWorkflow)
{
    CreateProcessWithIsms(AWorkflow);
    OpenWindowAs(CAdminEmail);
    // Opening the project must make the new process the active target. Selecting ISMS.1 must then
    // activate A1, the requirement the tests edit.
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), FIsms);
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(u"ISMS.1.A1"_s));
}

void TestUiServerAssessment::OpenWindowAs(const QString &AEmail)
{
    // The settings for the given user are saved to the token store before the context initialises
    // from them. A failed initialisation reports the context's last error.
    const TAppSettings settings = SignedInSettings(FServer.Url(), AEmail, CPassword);
    TTokenStore::SaveSettings(settings);
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeRemote(settings), qPrintable(FContext->LastError()));
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    FWindow->show();
    // The answer to the open dialog is queued before the menu action fires, because the script
    // must already hold it when the dialog runs.
    AnswerOpenDialogWith(FProject.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
}

int TestUiServerAssessment::RequirementId(const QString &AExternalId) const
{
    // When no requirement matches, the loop falls through to the final return of 0.
    for (const TRequirement &requirement : FOther->CatalogRepository()->LoadRequirements(FIsms)) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

TRequirementAssessment TestUiServerAssessment::Stored(const QString &AExternalId) const
{
    return FOther->ProjectRepository()->LoadAssessment(FProject.Id, FProcess.Id, RequirementId(AExternalId));
}

void TestUiServerAssessment::OtherClientWrites(const QString &AExternalId, const QString &ANote,
                                               TAssessmentStatus AStatus)
{
    // Starts from the stored record, so only the note and status change. The window's loaded copy
    // is left one version behind.
    TRequirementAssessment assessment = Stored(AExternalId);
    assessment.Note = ANote;
    assessment.Status = AStatus;
    // Must report assOk. Any other status means the other client's save itself was refused.
    QCOMPARE(FOther->ProjectRepository()->SaveAssessment(assessment).Status, assOk);
}

void TestUiServerAssessment::LeaveNote()
{
    // Focus changes only take effect in the active window, so the window is activated and awaited
    // first. Moving focus from the note to the requirements grid then makes the window store the
    // note.
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    Note()->setFocus();
    Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s)->setFocus();
}

void TestUiServerAssessment::conflictShowsTheStoredStateAndKeepsTheTypedInput()
{
    // Trace: the other client stores its note as fulfilled; the window then types a note and sets
    // the status to partial. The status change saves against the old version, so the test expects
    // one message and the server's note and status in the fields. The typed note is expected in
    // the replaced-input panel.
    OpenProcessWithIsms(false);
    OtherClientWrites(u"ISMS.1.A1"_s, u"Von Bernd"_s);
    QTest::keyClicks(Note(), u"Meine Notiz"_s);
    // Changing the combo saves while the typed note is still unsaved, and this save meets the
    // newer version.
    Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asPartial);

    QCOMPARE(MessageTexts(),
             QStringList(u"Ein anderer Benutzer hat diese Bewertung zwischenzeitlich geändert. Die "
                         "aktuelle Server-Version wurde geladen."_s));
    QCOMPARE(Note()->toPlainText(), u"Von Bernd"_s);
    QCOMPARE(Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->currentIndex(), int(asFulfilled));
    QCOMPARE(Stored(u"ISMS.1.A1"_s).Note, u"Von Bernd"_s);
    QVERIFY(StatusMessage().startsWith(u"Speichern fehlgeschlagen: "_s));
    // The replaced words are not gone: they can be copied or put back.
    QVERIFY(Find<QWidget>(FWindow.get(), u"pnlReplacedInput"_s)->isVisible());
    QVERIFY(Find<QLabel>(FWindow.get(), u"lblReplacedInput"_s)->text().contains(u"ISMS.1.A1"_s));
    // At 1366 by 768, the shown panel must leave no control clipped and none unnamed.
    FWindow->resize(1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    QCOMPARE(ClippedControls(*FWindow).join(u"; "_s), QString());
    QCOMPARE(UnnamedControls(*FWindow), QStringList());
    Click(FWindow.get(), u"btnCopyInput"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Meine Notiz"_s);
    // Restoring puts the typed note back and stores it with status partial against the reloaded
    // version. Afterwards the server holds both values, the panel is hidden and no message was
    // shown.
    Click(FWindow.get(), u"btnRestoreInput"_s);
    QCOMPARE(Note()->toPlainText(), u"Meine Notiz"_s);
    QCOMPARE(Stored(u"ISMS.1.A1"_s).Note, u"Meine Notiz"_s);
    QCOMPARE(Stored(u"ISMS.1.A1"_s).Status, asPartial);
    QVERIFY(!Find<QWidget>(FWindow.get(), u"pnlReplacedInput"_s)->isVisible());
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServerAssessment::silentConflictIsAnnouncedOncePerRequirement()
{
    OpenProcessWithIsms(false);
    OtherClientWrites(u"ISMS.1.A1"_s, u"Erste fremde Fassung"_s);
    // One letter is enough to make the note differ from the loaded one, so leaving the field
    // attempts a save, and this save meets the other client's version.
    QTest::keyClicks(Note(), u"a"_s);
    LeaveNote();
    QCOMPARE(StatusMessage(), CConflictText);
    QCOMPARE(Note()->toPlainText(), u"Erste fremde Fassung"_s);

    // A 60-second status text lets the test see whether the second conflict overwrites the status
    // line. It must not.
    FWindow->ShowTransientStatus(u"Zwischentext"_s, 60000);
    // Second conflict on the same requirement: the field still reloads the newer note, but the
    // status line keeps the interim text.
    OtherClientWrites(u"ISMS.1.A1"_s, u"Zweite fremde Fassung"_s);
    QTest::keyClicks(Note(), u"b"_s);
    LeaveNote();
    QCOMPARE(Note()->toPlainText(), u"Zweite fremde Fassung"_s);
    QCOMPARE(StatusMessage(), u"Zwischentext"_s);

    // A successful save of the requirement lets the next conflict be announced again.
    QTest::keyClicks(Note(), u"c"_s);
    LeaveNote();
    // The appended c is stored on top of the second version, a successful save that lets the third
    // conflict set CConflictText again.
    QCOMPARE(Stored(u"ISMS.1.A1"_s).Note, u"Zweite fremde Fassungc"_s);
    OtherClientWrites(u"ISMS.1.A1"_s, u"Dritte fremde Fassung"_s);
    QTest::keyClicks(Note(), u"d"_s);
    LeaveNote();
    QCOMPARE(StatusMessage(), CConflictText);
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServerAssessment::submittedBausteinLocksEveryField()
{
    // After the other client submits the Baustein and the window refreshes, every editing control
    // must be disabled and the note read-only. The measure edit button must read Anzeigen instead
    // of offering an edit.
    OpenProcessWithIsms(true);
    QCOMPARE(FOther->TargetObjectRepository()
                 ->ApplyReview(FProject.Id, FProcess.Id, FIsms, u"submit"_s, QString(), {})
                 .Status,
             rssOk);
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    for (const QString &name : {u"cboAssessmentStatus"_s, u"edtResponsible"_s, u"chkHasDueDate"_s,
                                u"dtpDueDate"_s, u"btnAddMeasure"_s, u"btnDeleteMeasure"_s})
        QVERIFY2(!Find<QWidget>(FWindow.get(), name)->isEnabled(), qPrintable(name));
    QVERIFY(Note()->isReadOnly());
    QCOMPARE(Find<QPushButton>(FWindow.get(), u"btnEditMeasure"_s)->text(), u"Anzeigen"_s);
}

void TestUiServerAssessment::reviewLockFromTheServerDisablesTheFields()
{
    // No refresh here: the window learns of the lock only when the status change is saved. That
    // save must bring exactly one review-lock message, leave the stored status open and disable
    // the fields afterwards.
    OpenProcessWithIsms(true);
    // Submitted by someone else after the window loaded the Baustein.
    QCOMPARE(FOther->TargetObjectRepository()
                 ->ApplyReview(FProject.Id, FProcess.Id, FIsms, u"submit"_s, QString(), {})
                 .Status,
             rssOk);
    Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asFulfilled);
    const QStringList messages = MessageTexts();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), ReviewLockMessage(QString()));
    QCOMPARE(Stored(u"ISMS.1.A1"_s).Status, asOpen);
    QVERIFY(!Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    QVERIFY(Note()->isReadOnly());
}

void TestUiServerAssessment::measuresAreStoredOnTheServer()
{
    OpenProcessWithIsms(false);
    // The answer is queued before the click. It fills in the title and confirms the measure
    // dialog.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"Leitlinie abstimmen"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnAddMeasure"_s);
    const QVector<TMeasure> stored =
        FOther->MeasureRepository()->LoadMeasures(FProject.Id, FProcess.Id, RequirementId(u"ISMS.1.A1"_s));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().Title, u"Leitlinie abstimmen"_s);
    auto *grid = Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s);
    // Column 6 of the first requirements row shows how many measures ISMS.1.A1 has: one after the
    // add.
    QCOMPARE(grid->item(0, 6)->text(), u"1"_s);

    // Changed by the other client meanwhile: the edit meets a newer version.
    TMeasure changed = stored.first();
    changed.Responsible = u"Bernd"_s;
    // The other client's update leaves the window's copy of the measure stale before the edit.
    QCOMPARE(FOther->MeasureRepository()->UpdateMeasure(changed).Status, mssOk);
    auto *measures = Find<QTableWidget>(FWindow.get(), u"sgMeasures"_s);
    measures->setCurrentCell(0, 0);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"Leitlinie beschließen"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnEditMeasure"_s);
    QCOMPARE(MessageTexts(),
             QStringList(u"Ein anderer Benutzer hat diese Maßnahme zwischenzeitlich geändert. Die "
                         "Liste wurde neu geladen."_s));
    // Column 1 of the measure grid shows the responsible person, so the reloaded list shows the
    // other client's change, not the typed title.
    QCOMPARE(measures->item(0, 1)->text(), u"Bernd"_s);

    measures->setCurrentCell(0, 0);
    // Confirms the delete question; the message list below proves the question was asked.
    TModalSeam::AnswerNextConfirmation(true);
    Click(FWindow.get(), u"btnDeleteMeasure"_s);
    QCOMPARE(MessageTexts(), QStringList(u"Maßnahme wirklich löschen?"_s));
    QCOMPARE(measures->rowCount(), 0);
    // With no measures left, the count cell is empty rather than 0.
    QCOMPARE(grid->item(0, 6)->text(), QString());
    QVERIFY(FOther->MeasureRepository()
                ->LoadMeasures(FProject.Id, FProcess.Id, RequirementId(u"ISMS.1.A1"_s))
                .isEmpty());
}

void TestUiServerAssessment::inputThatCannotBeStoredIsKept()
{
    OpenProcessWithIsms(false);
    QTest::keyClicks(Note(), u"Wichtige Begruendung"_s);
    // The project disappears on the server before the note is stored.
    QVERIFY(FOther->ProjectRepository()->DeleteProject(FProject.Id));
    // Moving to the second row leaves A1 and triggers the save. The failed save must put the typed
    // note into the panel.
    Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s)->setCurrentCell(1, 0);
    QVERIFY(Find<QWidget>(FWindow.get(), u"pnlReplacedInput"_s)->isVisible());
    auto *notice = Find<QLabel>(FWindow.get(), u"lblReplacedInput"_s);
    QCOMPARE(notice->text(), u"Nicht gespeichert – Ihre Eingabe zu ISMS.1.A1 ist aufbewahrt."_s);
    QVERIFY(notice->toolTip().startsWith(u"Ihre Eingabe konnte nicht gespeichert werden: "_s));
    QVERIFY(StatusMessage().startsWith(u"Speichern fehlgeschlagen: "_s));
    Click(FWindow.get(), u"btnCopyInput"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Wichtige Begruendung"_s);
    // Clears the recorded messages without checking their content.
    MessageTexts();
}

// The owner locked the model of the application, which inherits ISMS.1 from the process.
void TestUiServerAssessment::deviationOnALockedModelIsReadOnlyAndNeverDropped()
{
    // The application is created under the process so that it inherits ISMS.1. Its model is locked
    // through the administrator client before the editor's window opens.
    CreateProcessWithIsms(false);
    THttpTeamService team(RemoteClientOf(*FOther));
    QVERIFY2(team.AddMember(FProject.Id, CEditorEmail, u"editor"_s).UserId > 0,
             qPrintable(team.GetLastError()));
    TTargetObjectRepositoryBase *targets = FOther->TargetObjectRepository();
    TTargetObject application = targets->CreateTargetObject(
        MakeTargetObject(0, FProcess.Id, totApplication, u"Bestellwesen"_s, FProject.Id));
    application.ModelLocked = true;
    QVERIFY(targets->UpdateTargetObject(application));
    OpenWindowAs(CEditorEmail);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), application.Id);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), FIsms);
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(u"ISMS.1.A1"_s));
    // On this target the note field edits the deviation text of the Baustein, and its label says
    // so.
    QCOMPARE(Find<QLabel>(FWindow.get(), u"lblAssessmentNote"_s)->text(), u"Abweichungstext"_s);
    QVERIFY2(Note()->isReadOnly(), "only the owner may change what the locked model says");

    // Text that reaches the field all the same (a script, a tool that ignores the read-only
    // state) is not reported as stored: it is kept, not dropped at the next row.
    Note()->setPlainText(u"Gilt hier nicht"_s);
    Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s)->setCurrentCell(1, 0);
    QVERIFY(Find<QWidget>(FWindow.get(), u"pnlReplacedInput"_s)->isVisible());
    auto *notice = Find<QLabel>(FWindow.get(), u"lblReplacedInput"_s);
    QCOMPARE(notice->text(),
             u"Nicht gespeichert – Ihre Eingabe zum Abweichungstext von ISMS.1 ist aufbewahrt."_s);
    QCOMPARE(notice->toolTip(), u"Ihre Eingabe konnte nicht gespeichert werden: "_s + ModelLockedMessage());
    QCOMPARE(StatusMessage(), u"Speichern fehlgeschlagen: "_s + ModelLockedMessage());
    // The server still has no deviation text for the application and ISMS.1, so nothing was
    // stored.
    QCOMPARE(targets->LoadDeviation(FProject.Id, application.Id, FIsms), QString());
    Click(FWindow.get(), u"btnCopyInput"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Gilt hier nicht"_s);
    QVERIFY(MessageTexts().isEmpty());
}

// QTEST_MAIN creates the application object that the window, focus and clipboard checks need.
QTEST_MAIN(TestUiServerAssessment)
#include "tst_ui_serverassessment.moc"
