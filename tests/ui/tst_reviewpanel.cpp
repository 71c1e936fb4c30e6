// The routing-slip panel on its own, bound to a project session against a real ismsd (the
// workflow exists only there), without a main window: it follows the session and carries out
// its commands through the gate it was given.

#include "AppContextRemote.h"
#include "KompendiumServer.h"
#include "ModalSeam.h"
#include "ProjectSession.h"
#include "RecordingGate.h"
#include "RemoteSignIn.h"
#include "ReviewPanel.h"
#include "ReviewTeam.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString &CAdminEmail = ReviewTeam::AdminEmail;
const QString &CEditorEmail = ReviewTeam::EditorEmail;
const QString &CReviewerEmail = ReviewTeam::ReviewerEmail;
const QString &CPassword = ReviewTeam::Password;
} // namespace

class TestReviewPanel : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void hiddenWithoutTheWorkflow();
    void editorAssignsAReviewerAndSubmits();
    void refusedActionIsExplainedAndTheSlipStays();
    void reviewerListIsNamedByItsLabel();

  private:
    // A session of AEmail on the project with ISMS.1 of the process active, and the panel bound to it.
    void BindAs(const QString &AEmail);
    QString Caption() const { return Find<QLabel>(FPanel.get(), u"lblReview"_s)->text(); }
    bool IsShown(const QString &AName) const { return !Find<QWidget>(FPanel.get(), AName)->isHidden(); }

    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TAppContext> FOwner;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TProjectSession> FSession;
    std::unique_ptr<TReviewPanel> FPanel;
    TRecordingGate FGate;
    QHash<QString, int> FUserIds;
    TProject FProject;
    TTargetObject FProcess;
    int FIsms = 0;
};

void TestReviewPanel::initTestCase()
{
    QVERIFY(FDir.isValid());
    FOwner = StartKompendiumServer(FServer, FDir, CAdminEmail, CPassword);
    QVERIFY(FOwner);
    ReviewTeam::CreateMembers(*FOwner, FUserIds);
    FIsms = BausteinIdOf(*FOwner, u"ISMS.1"_s);
}

void TestReviewPanel::init()
{
    TModalSeam::StartScript();
    FGate = TRecordingGate();
    ReviewTeam::CreateProject(*FOwner, QString::fromLatin1(QTest::currentTestFunction()), FIsms, FProject,
                              FProcess);
}

void TestReviewPanel::cleanup()
{
    FPanel.reset();
    FSession.reset();
    FContext.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestReviewPanel::BindAs(const QString &AEmail)
{
    FPanel.reset();
    FSession.reset();
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeRemote(SignedInSettings(FServer.Url(), AEmail, CPassword)),
             qPrintable(FContext->LastError()));
    FSession = std::make_unique<TProjectSession>();
    FSession->Bind(FContext.get());
    FSession->LoadCatalog();
    FPanel = std::make_unique<TReviewPanel>();
    FPanel->SetSession(FSession.get(), &FGate);
    TProject project = FProject;
    project.Role = AEmail == CEditorEmail ? u"editor"_s : u"reviewer"_s;
    project.IsMember = true;
    (void)FSession->OpenProject(project, false);
    FSession->LoadProjectAssignments();
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), FProcess.Id, false).Selected);
    FSession->SelectBaustein(FIsms);
    QCOMPARE(FSession->State().ActiveBausteinId, FIsms);
}

void TestReviewPanel::hiddenWithoutTheWorkflow()
{
    FProject.WorkflowEnabled = false;
    QVERIFY(FOwner->ProjectRepository()->UpdateProject(FProject));
    BindAs(CEditorEmail);
    QVERIFY(FPanel->isHidden());
    // The workflow switched on: the panel follows the session's announcement alone.
    FProject.WorkflowEnabled = true;
    FProject.Role = u"editor"_s;
    FProject.IsMember = true;
    FSession->ReplaceProject(FProject);
    QVERIFY(!FPanel->isHidden());
    QCOMPARE(Caption(), u"Laufzettel: In Bearbeitung"_s);
}

void TestReviewPanel::editorAssignsAReviewerAndSubmits()
{
    BindAs(CEditorEmail);
    QVERIFY(!FPanel->isHidden());
    QVERIFY(IsShown(u"btnReviewSubmit"_s) && !IsShown(u"btnReviewAccept"_s));
    auto *reviewers = Find<QComboBox>(FPanel.get(), u"cboReviewer"_s);
    const int rita = reviewers->findData(FUserIds.value(CReviewerEmail));
    QVERIFY(rita > 0);
    reviewers->setCurrentIndex(rita);
    Q_EMIT reviewers->activated(rita);
    QCOMPARE(Caption(), u"Laufzettel: In Bearbeitung · Prüfer: rita"_s);

    Click(FPanel.get(), u"btnReviewSubmit"_s);
    QCOMPARE(Caption(), u"Laufzettel: Zur Prüfung · Prüfer: rita"_s);
    QVERIFY(!IsShown(u"btnReviewSubmit"_s));
    QVERIFY(FSession->State().IsRequirementLocked() || FSession->State().ActiveRequirementId == 0);
    QCOMPARE(FGate.Messages, QStringList({u"Prüfer zugewiesen"_s, u"Baustein zur Prüfung eingereicht."_s}));
    QCOMPARE(FGate.Commands, 2);
}

void TestReviewPanel::refusedActionIsExplainedAndTheSlipStays()
{
    BindAs(CEditorEmail);
    // Submitted meanwhile by the owner: the editor's second submit is refused by the server.
    QVERIFY(FOwner->TargetObjectRepository()
                ->ApplyReview(FProject.Id, FProcess.Id, FIsms, u"submit"_s, QString(), {})
                .Status == rssOk);
    Click(FPanel.get(), u"btnReviewSubmit"_s);
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.constFirst().Kind, mkWarning);
    QVERIFY2(!messages.constFirst().Text.isEmpty(), "the refusal is explained");
    QVERIFY(FGate.Messages.isEmpty());
    QCOMPARE(Caption(), u"Laufzettel: In Bearbeitung"_s);
}

// Like the status list: the label before the reviewer list names it, and goes with it.
void TestReviewPanel::reviewerListIsNamedByItsLabel()
{
    BindAs(CEditorEmail);
    auto *reviewers = Find<QComboBox>(FPanel.get(), u"cboReviewer"_s);
    auto *label = Find<QLabel>(FPanel.get(), u"lblReviewer"_s);
    QCOMPARE(label->buddy(), reviewers);
    // A screen reader learns the list's name from the label relation (its own name on Linux is
    // the chosen entry).
    const auto labels = QAccessible::queryAccessibleInterface(reviewers)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), label);
    QVERIFY(!label->isHidden());
    QCOMPARE(UnnamedControls(*FPanel), QStringList());

    // A reviewer assigns nobody: list and label go together.
    BindAs(CReviewerEmail);
    label = Find<QLabel>(FPanel.get(), u"lblReviewer"_s);
    QVERIFY(label->isHidden());
    QVERIFY(Find<QComboBox>(FPanel.get(), u"cboReviewer"_s)->isHidden());
}

QTEST_MAIN(TestReviewPanel)
#include "tst_reviewpanel.moc"
