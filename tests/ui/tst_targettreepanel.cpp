// The target-object tree panel on its own, bound to a project session on a local database,
// without a main window: the node the user chooses becomes the session's active target
// through the gate, and the tree shows whatever target the session makes active.

#include "LocalCatalogTemplate.h"
#include "ProjectSession.h"
#include "RecordingGate.h"
#include "TargetObjects.h"
#include "TargetTreePanel.h"
#include "WidgetLookup.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestTargetTreePanel : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chosenNodeBecomesTheActiveTarget();
    void layerNodeChoosesNothing();
    void treeFollowsTheSession();

  private:
    QTreeWidget *Tree() const { return Find<QTreeWidget>(FPanel.get(), u"tvTargets"_s); }

    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TProjectSession> FSession;
    std::unique_ptr<TTargetTreePanel> FPanel;
    TRecordingGate FGate;
    TTargetObject FScope;
    TTargetObject FServer;
    TTargetObject FProcess;
};

void TestTargetTreePanel::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogTemplate::PrepareTemplate(error), qPrintable(error));
}

void TestTargetTreePanel::init()
{
    QVERIFY(TLocalCatalogTemplate::Reset());
    FGate = TRecordingGate();
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeLocal(), qPrintable(FContext->LastError()));
    FSession = std::make_unique<TProjectSession>();
    FSession->Bind(FContext.get());
    FSession->LoadCatalog();
    FPanel = std::make_unique<TTargetTreePanel>();
    FPanel->SetSession(FSession.get(), &FGate);
    const TProject project =
        FContext->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    TTargetObjectRepositoryBase *targets = FContext->TargetObjectRepository();
    FScope = targets->CreateDefaultScope(project.Id, u"Verbund"_s);
    FServer =
        targets->CreateTargetObject(MakeTargetObject(0, FScope.Id, totITSystem, u"Server"_s, project.Id));
    FProcess =
        targets->CreateTargetObject(MakeTargetObject(0, FScope.Id, totProcess, u"Einkauf"_s, project.Id));
    (void)FSession->OpenProject(project, false);
    FSession->LoadProjectAssignments();
    FPanel->Reload(0);
    QVERIFY(Tree()->topLevelItemCount() > 0);
    FGate.Commands = 0;
}

void TestTargetTreePanel::cleanup()
{
    FPanel.reset();
    FSession.reset();
    FContext.reset();
}

void TestTargetTreePanel::chosenNodeBecomesTheActiveTarget()
{
    SelectNodeWithData(Tree(), FServer.Id);
    QCOMPARE(FSession->State().ActiveTarget.Id, FServer.Id);
    QCOMPARE(FGate.Commands, 1);
    SelectNodeWithData(Tree(), FProcess.Id);
    QCOMPARE(FSession->State().ActiveTarget.Id, FProcess.Id);
    QCOMPARE(FGate.Commands, 2);
}

void TestTargetTreePanel::layerNodeChoosesNothing()
{
    SelectNodeWithData(Tree(), FServer.Id);
    SelectNodeWithData(Tree(), LayerNodeData(totITSystem));
    QCOMPARE(FSession->State().ActiveTarget.Id, FServer.Id);
    QCOMPARE(FGate.Commands, 1);
}

void TestTargetTreePanel::treeFollowsTheSession()
{
    QVERIFY(FSession->SelectTarget(FSession->State().LoadTargets(), FProcess.Id, false).Selected);
    QCOMPARE(FPanel->SelectedData(), FProcess.Id);
    // Showing the session's choice is no choice of the user's.
    QCOMPARE(FGate.Commands, 0);
}

QTEST_MAIN(TestTargetTreePanel)
#include "tst_targettreepanel.moc"
