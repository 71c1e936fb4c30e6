// The target-object tree panel on its own, bound to a project session on a local database,
// without a main window: the node the user chooses becomes the session's active target
// through the gate, and the tree shows whatever target the session makes active.

#include "LocalSession.h"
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

    TLocalSession FLocal;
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
    FGate = TRecordingGate();
    FLocal.Open();
    FPanel = std::make_unique<TTargetTreePanel>();
    FPanel->SetSession(FLocal.Session.get(), &FGate);
    const TProject project = FLocal.CreateProject(FScope);
    TTargetObjectRepositoryBase *targets = FLocal.Context->TargetObjectRepository();
    FServer =
        targets->CreateTargetObject(MakeTargetObject(0, FScope.Id, totITSystem, u"Server"_s, project.Id));
    FProcess =
        targets->CreateTargetObject(MakeTargetObject(0, FScope.Id, totProcess, u"Einkauf"_s, project.Id));
    (void)FLocal.Session->OpenProject(project, false);
    FLocal.Session->LoadProjectAssignments();
    FPanel->Reload(0);
    QVERIFY(Tree()->topLevelItemCount() > 0);
    FGate.Commands = 0;
}

void TestTargetTreePanel::cleanup()
{
    FPanel.reset();
    FLocal.Close();
}

void TestTargetTreePanel::chosenNodeBecomesTheActiveTarget()
{
    SelectNodeWithData(Tree(), FServer.Id);
    QCOMPARE(FLocal.Session->State().ActiveTarget.Id, FServer.Id);
    QCOMPARE(FGate.Commands, 1);
    SelectNodeWithData(Tree(), FProcess.Id);
    QCOMPARE(FLocal.Session->State().ActiveTarget.Id, FProcess.Id);
    QCOMPARE(FGate.Commands, 2);
}

void TestTargetTreePanel::layerNodeChoosesNothing()
{
    SelectNodeWithData(Tree(), FServer.Id);
    SelectNodeWithData(Tree(), LayerNodeData(totITSystem));
    QCOMPARE(FLocal.Session->State().ActiveTarget.Id, FServer.Id);
    QCOMPARE(FGate.Commands, 1);
}

void TestTargetTreePanel::treeFollowsTheSession()
{
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), FProcess.Id, false).Selected);
    QCOMPARE(FPanel->SelectedData(), FProcess.Id);
    // Showing the session's choice is no choice of the user's.
    QCOMPARE(FGate.Commands, 0);
}

QTEST_MAIN(TestTargetTreePanel)
#include "tst_targettreepanel.moc"
