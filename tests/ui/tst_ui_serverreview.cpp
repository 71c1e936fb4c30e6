// The review workflow, notifications and the server session in the main window against
// a real ismsd: an editor and a reviewer walk a Baustein through submit, return with
// two requirements, resubmit and accept, each in a window of their own; a role change
// shows after a refresh; an expired session is renewed without losing the open
// project; switching the user leads back to local mode, and a cancelled switch leaves no
// stored session behind.

#include "AppContextRemote.h"
#include "AppPaths.h"
#include "HttpTeamService.h"
#include "KompendiumServer.h"
#include "ProjectDialogAnswers.h"
#include "RemoteSignIn.h"
#include "ReviewTeam.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_login.h"
#include "f_main.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// Short names bound by reference to the ReviewTeam constants; FUserIds is keyed by these emails,
// so looking up any other spelling yields 0.
const QString &CAdminEmail = ReviewTeam::AdminEmail;
const QString &CEditorEmail = ReviewTeam::EditorEmail;
const QString &CReviewerEmail = ReviewTeam::ReviewerEmail;
const QString &CPassword = ReviewTeam::Password;
} // namespace

// Each test function gets a fresh project from init, then signs in through OpenWindowAs as one
// team member after another; cleanup destroys the window and its context and fails the test if a
// scripted dialog answer was never used.
class TestUiServerReview : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void bausteinWalksThroughSubmitReturnAndAccept();
    void roleChangeShowsAfterRefresh();
    void expiredSessionIsRenewedByTheMinuteCheck();
    void switchingTheUserLeadsBackToLocalMode();
    void cancelledSwitchForgetsTheStoredSessionQuietly();

  private:
    // A window of its own for AEmail with the project open and ISMS.1 of the process shown.
    void OpenWindowAs(const QString &AEmail);
    // Looks the requirement up in the catalog through the admin context, not the window's; an
    // unknown external id yields 0.
    int RequirementId(const QString &AExternalId) const;
    // Selects the grid row whose first column holds AExternalId, then checks that the window's
    // state now names that requirement.
    void SelectRequirementRow(const QString &AExternalId);
    // isVisible is false while any parent is hidden, so this reports what the user could actually
    // see.
    bool IsShown(const QString &AName) const { return Find<QWidget>(FWindow.get(), AName)->isVisible(); }
    QString Text(const QString &ALabel) const { return Find<QLabel>(FWindow.get(), ALabel)->text(); }

    // Temporary folder handed to StartKompendiumServer; it lives as long as the test object, so it
    // outlasts every test function.
    QTemporaryDir FDir;
    // One ismsd process shared by all test functions, started in initTestCase.
    TIsmsdProcess FServer;
    // Admin context used to set up members and projects and to read server state back
    // independently of the window under test.
    std::unique_ptr<TAppContext> FOwner;
    // Context of the member currently signed in; OpenWindowAs replaces it, and FWindow keeps a raw
    // pointer to it.
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    // User ids of the team members, filled by CreateMembers and keyed by email.
    QHash<QString, int> FUserIds;
    // Project and process object created anew by init for each test function, so the tests do not
    // see each other's reviews.
    TProject FProject;
    TTargetObject FProcess;
    // Database id of the ISMS.1 Baustein, looked up once in initTestCase.
    int FIsms = 0;
};

// Runs once for all test functions: one server, one admin session and one set of members serve
// every test.
void TestUiServerReview::initTestCase()
{
    QVERIFY(FDir.isValid());
    FOwner = StartKompendiumServer(FServer, FDir, CAdminEmail, CPassword);
    QVERIFY(FOwner);
    ReviewTeam::CreateMembers(*FOwner, FUserIds);
    FIsms = BausteinIdOf(*FOwner, u"ISMS.1"_s);
}

void TestUiServerReview::init()
{
    // Dialog answers for this test are queued from here until StopScript in cleanup.
    TModalSeam::StartScript();
    // The project is named after the running test function, so each test has a project of its own
    // on the shared server.
    ReviewTeam::CreateProject(*FOwner, QString::fromLatin1(QTest::currentTestFunction()), FIsms, FProject,
                              FProcess);
}

void TestUiServerReview::cleanup()
{
    // The window goes before the context because it holds only a raw pointer to it.
    FWindow.reset();
    FContext.reset();
    // An answer queued but never taken by a dialog means an expected dialog did not appear, and
    // the test fails here.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

// Gives the same result whoever signed in before: the old window and context are destroyed first,
// and the new ones reach the same project, process and Baustein.
void TestUiServerReview::OpenWindowAs(const QString &AEmail)
{
    FWindow.reset();
    FContext.reset();
    const TAppSettings settings = SignedInSettings(FServer.Url(), AEmail, CPassword);
    // Stored as well as used, so code that reads the token store later sees this member's session.
    TTokenStore::SaveSettings(settings);
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeRemote(settings), qPrintable(FContext->LastError()));
    // Lets the context ask for the password again through the login form when the session has
    // expired.
    FContext->SetLoginPrompter(&TLoginForm::PromptLogin);
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    FWindow->show();
    // Queued before the trigger, because the open dialog runs modally inside Trigger and only a
    // waiting answer can close it.
    AnswerOpenDialogWith(FProject.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), FIsms);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
}

int TestUiServerReview::RequirementId(const QString &AExternalId) const
{
    for (const TRequirement &requirement : FOwner->CatalogRepository()->LoadRequirements(FIsms)) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

void TestUiServerReview::SelectRequirementRow(const QString &AExternalId)
{
    auto *grid = Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s);
    // No break: if several rows carry the text, the last one stays selected; if none does, the
    // comparison below fails, because RequirementId then yields 0 or an id that was never
    // selected.
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, 0)->text() == AExternalId)
            grid->setCurrentCell(row, 0);
    }
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(AExternalId));
}

void TestUiServerReview::bausteinWalksThroughSubmitReturnAndAccept()
{
    OpenWindowAs(CEditorEmail);
    QVERIFY(IsShown(u"FReviewPanel"_s));
    // A fixed size gives the clipping check below a definite layout to measure.
    FWindow->resize(1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    QCOMPARE(UnnamedControls(*FWindow).join(u", "_s), QString());
    QCOMPARE(ClippedControls(*FWindow).join(u", "_s), QString());
    QCOMPARE(Text(u"lblReview"_s), u"Laufzettel: In Bearbeitung"_s);
    QVERIFY(IsShown(u"btnReviewSubmit"_s));
    QVERIFY(!IsShown(u"btnReviewReturn"_s) && !IsShown(u"btnReviewAccept"_s));
    auto *reviewers = Find<QComboBox>(FWindow.get(), u"cboReviewer"_s);
    QCOMPARE(reviewers->itemText(0), u"Kein Prüfer"_s);
    // Index 0 is the "Kein Prüfer" entry, so a positive index means the reviewer is offered; the
    // editor must not be offered as their own reviewer.
    const int rita = reviewers->findData(FUserIds.value(CReviewerEmail));
    QVERIFY(rita > 0);
    QVERIFY(reviewers->findData(FUserIds.value(CEditorEmail)) < 0);
    reviewers->setCurrentIndex(rita);
    // setCurrentIndex alone does not emit activated, which only user interaction sends, so the
    // signal is emitted by hand to run the window's assignment.
    Q_EMIT reviewers->activated(rita);
    QCOMPARE(Text(u"lblReview"_s), u"Laufzettel: In Bearbeitung · Prüfer: rita"_s);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Prüfer zugewiesen"_s);

    Click(FWindow.get(), u"btnReviewSubmit"_s);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Baustein zur Prüfung eingereicht."_s);
    QCOMPARE(Text(u"lblReview"_s), u"Laufzettel: Zur Prüfung · Prüfer: rita"_s);
    QVERIFY(!Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    QVERIFY(Find<QPlainTextEdit>(FWindow.get(), u"memAssessmentNote"_s)->isReadOnly());
    QVERIFY(!IsShown(u"btnReviewSubmit"_s));

    // The reviewer sees the submitted Baustein in a window of their own; submit and reviewer
    // choice are hidden from this role.
    OpenWindowAs(CReviewerEmail);
    QVERIFY(IsShown(u"btnReviewReturn"_s) && IsShown(u"btnReviewAccept"_s));
    QVERIFY(!IsShown(u"btnReviewSubmit"_s) && !IsShown(u"cboReviewer"_s));
    // Checks A1 and A2 by the requirement id stored in each list item, not by row position.
    TModalSeam::AnswerNextDialog([this](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, u"lstRequirements"_s);
        for (int row = 0; row < list->count(); ++row) {
            const int id = list->item(row)->data(Qt::UserRole).toInt();
            if (id == RequirementId(u"ISMS.1.A1"_s) || id == RequirementId(u"ISMS.1.A2"_s))
                list->item(row)->setCheckState(Qt::Checked);
        }
        // Blanks around the reason; the tooltip and the history below show it trimmed.
        Find<QPlainTextEdit>(&ADialog, u"memReason"_s)->setPlainText(u"  Bitte Nachweise ergänzen "_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnReviewReturn"_s);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Baustein zurückgegeben."_s);
    QCOMPARE(Text(u"lblReview"_s), u"Laufzettel: Zurückgegeben · Prüfer: rita"_s);
    QCOMPARE(Find<QLabel>(FWindow.get(), u"lblReview"_s)->toolTip(), u"Rückgabe: Bitte Nachweise ergänzen"_s);

    // Back with the editor: only the two returned requirements may be changed.
    OpenWindowAs(CEditorEmail);
    // A3 was not returned, so its assessment stays locked while A2 becomes editable.
    SelectRequirementRow(u"ISMS.1.A3"_s);
    QVERIFY(!Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    SelectRequirementRow(u"ISMS.1.A2"_s);
    auto *status = Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s);
    QVERIFY(status->isEnabled());
    // Changing the combo is enough to store the status; the admin context reads it back from the
    // server to prove that.
    status->setCurrentIndex(asFulfilled);
    QCOMPARE(FOwner->ProjectRepository()
                 ->LoadAssessment(FProject.Id, FProcess.Id, RequirementId(u"ISMS.1.A2"_s))
                 .Status,
             asFulfilled);
    Click(FWindow.get(), u"btnReviewSubmit"_s);
    QCOMPARE(Text(u"lblReview"_s), u"Laufzettel: Zur Prüfung · Prüfer: rita"_s);

    OpenWindowAs(CReviewerEmail);
    Click(FWindow.get(), u"btnReviewAccept"_s);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Baustein abgenommen."_s);
    QVERIFY(Text(u"lblReview"_s).startsWith(u"Laufzettel: Abgenommen"_s));
    // Row order is not assumed: the return entry is found by its action text, and its note column
    // holds the trimmed reason, then a CRLF and the list of returned requirements.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *history = Find<QTableWidget>(&ADialog, u"sgHistory"_s);
        QCOMPARE(history->rowCount(), 4);
        QStringList actions;
        for (int row = 0; row < history->rowCount(); ++row)
            actions.append(history->item(row, 1)->text());
        QVERIFY2(actions.contains(u"Zurückgegeben"_s) && actions.contains(u"Abgenommen"_s),
                 qPrintable(actions.join(u", "_s)));
        const int returned = actions.indexOf(u"Zurückgegeben"_s);
        QCOMPARE(history->item(returned, 3)->text(),
                 u"Bitte Nachweise ergänzen\r\nTeilrückgabe: ISMS.1.A1, ISMS.1.A2"_s);
        Click(&ADialog, u"btnClose"_s);
    });
    Click(FWindow.get(), u"btnReviewHistory"_s);

    // The editor learns of the return and the acceptance, and the notice leads to the Baustein.
    OpenWindowAs(CEditorEmail);
    // Moves the selection away from ISMS.1 first, so the checks after the dialog show that opening
    // the notice selected the Baustein again.
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), 0);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *notifications = Find<QTableWidget>(&ADialog, u"sgNotifications"_s);
        QCOMPARE(notifications->rowCount(), 2);
        // The two notices are sorted before comparing, because their order in the table is not
        // fixed.
        QStringList kinds{notifications->item(0, 1)->text(), notifications->item(1, 1)->text()};
        kinds.sort();
        QCOMPARE(kinds, QStringList({u"Abgenommen"_s, u"Zurückgegeben"_s}));
        notifications->setCurrentCell(0, 0);
        Click(&ADialog, u"btnOpen"_s);
    });
    Trigger(FWindow.get(), u"mnuNotifications"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
    // No message text may have been recorded during the whole walk.
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServerReview::roleChangeShowsAfterRefresh()
{
    OpenWindowAs(CEditorEmail);
    QVERIFY(Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    // The role is changed through the admin's own client, so the editor's window learns of it only
    // through the refresh below.
    THttpTeamService team(RemoteClientOf(*FOwner));
    // A positive UserId in the answer shows that the server accepted the change.
    QVERIFY2(team.UpdateMemberRole(FProject.Id, FUserIds.value(CEditorEmail), u"viewer"_s).UserId > 0,
             qPrintable(team.GetLastError()));
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    QVERIFY(!Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    QVERIFY(Text(u"pnlStatusProject"_s).endsWith(u" — Nur Lesen"_s));
    QVERIFY(!IsShown(u"btnReviewSubmit"_s));
}

void TestUiServerReview::expiredSessionIsRenewedByTheMinuteCheck()
{
    OpenWindowAs(CEditorEmail);
    // Marks the editor's token as already expired without waiting for it to run out.
    RemoteClientOf(*FContext)->SetTokenExpiresAt(Now() - 1);
    // The check runs every minute; here every few milliseconds, stopped once it has asked.
    auto *timer = Find<QTimer>(FWindow.get(), u"FSessionTimer"_s);
    // Each answer stops the timer itself, so the next tick cannot ask again while the test checks
    // the result.
    bool cancelled = false;
    TModalSeam::AnswerNextDialog([&cancelled, timer](QDialog &ADialog) {
        cancelled = true;
        timer->stop();
        Click(&ADialog, u"btnCancel"_s);
    });
    timer->start(20);
    // QTRY_VERIFY keeps the event loop running until the timer has fired and the dialog was
    // answered.
    QTRY_VERIFY(cancelled);
    // Cancelling the renewal leaves the session expired and produces exactly one message.
    QCOMPARE(MessageTexts(),
             QStringList(u"Die Server-Sitzung ist abgelaufen. Bitte melden Sie sich erneut an, "
                         "bevor Sie weiterarbeiten."_s));

    bool renewed = false;
    // The second tick asks again; this time the password is given and the session is renewed.
    TModalSeam::AnswerNextDialog([&renewed, timer](QDialog &ADialog) {
        renewed = true;
        timer->stop();
        Find<QLineEdit>(&ADialog, u"edtPassword"_s)->setText(CPassword);
        Click(&ADialog, u"btnOk"_s);
    });
    timer->start(20);
    QTRY_VERIFY(renewed);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Sitzung erneuert"_s);
    QVERIFY(!RemoteClientOf(*FContext)->IsTokenExpired());
    // The renewal kept the project and the selected Baustein open.
    QCOMPARE(FWindow->ActiveProject().Id, FProject.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServerReview::switchingTheUserLeadsBackToLocalMode()
{
    // The shipped Kompendium fills the empty local catalog after the switch.
    QDir().mkpath(SpecialFolderPath(sfDocuments));
    // QFile::copy does not overwrite an existing file, so the old Kompendium is removed first.
    QFile::remove(DefaultKompendiumPath());
    QVERIFY(
        QFile::copy(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"), DefaultKompendiumPath()));
    OpenWindowAs(CEditorEmail);
    // Taken before the switch so the probe below can try the token that was left behind.
    const QString leftToken = RemoteClientOf(*FContext)->GetAccessToken();
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // Clicking the remote box turns remote mode off before confirming.
        Click(&ADialog, u"chkRemote"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuSwitchUser"_s);
    QCOMPARE(MessageTexts(), QStringList(u"Das aktuell geöffnete Projekt wird geschlossen."_s));
    QVERIFY(!FContext->IsRemote());
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Text(u"pnlStatusMode"_s), u"Lokaler Modus"_s);
    QCOMPARE(Text(u"pnlStatusMessage"_s), u"Lokal-Modus aktiv"_s);
    QVERIFY(!IsShown(u"FReviewPanel"_s));
    QVERIFY(!TTokenStore::LoadSettings().UseRemote);
    // Signed out on the server too, which the switch did not wait for: the token left behind
    // opens nothing.
    TApiClient probe(FServer.Url());
    probe.SetAccessToken(leftToken);
    QString error;
    // Retried with QTRY_VERIFY because the sign-out on the server may still be on its way.
    QTRY_VERIFY(!probe.ValidateSession(error));
}

// An earlier failure stays the context's last error; a cancel is no failure to report.
void TestUiServerReview::cancelledSwitchForgetsTheStoredSessionQuietly()
{
    OpenWindowAs(CEditorEmail);
    // Provokes a failed import so that the context holds a last error, which the cancelled switch
    // below must not show.
    QVERIFY(!FContext->ImportCatalogFile(FDir.filePath(u"fehlt.xml"_s)));
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnCancel"_s); });
    Trigger(FWindow.get(), u"mnuSwitchUser"_s);
    QCOMPARE(MessageTexts(), QStringList(u"Das aktuell geöffnete Projekt wird geschlossen."_s));
    // The cancel keeps remote mode but still closes the project and clears the stored token.
    QVERIFY(FContext->IsRemote());
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QVERIFY(TTokenStore::LoadSettings().AccessToken.isEmpty());
    TLoginForm nextStart;
    // Without a stored token, a fresh login form cannot sign in on its own.
    QVERIFY2(!nextStart.TrySilentLogin(), "the next start asks who signs in");
}

QTEST_MAIN(TestUiServerReview)
#include "tst_ui_serverreview.moc"
