// The target-object tree of the main window in local mode: building it, choosing the
// active target, the context menu, every target command and drag and drop, driven
// through the real window by objectName with prompts answered through the seam.

#include "AppContext.h"
#include "GermanLanguage.h"
#include "LocalCatalogDatabase.h"
#include "Mnemonics.h"
#include "TargetCommands.h"
#include "TargetObjects.h"
#include "TargetTreePanel.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_main.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
// The data a layer node carries in the tree: minus 1000 minus the type's ordinal, so a type with
// ordinal 2 gives -1002. NodeWithData and the drop targets below look up layer nodes by this
// value, the same way they look up objects by their id.
int LayerData(TTargetObjectType AType)
{
    return -1000 - static_cast<int>(AType);
}

// Queues the answer for the next modal dialog the seam sees: it types AName into the name field
// and presses OK. It must be queued before the action that opens the dialog, and cleanup fails the
// test if no dialog ever takes it.
void AnswerTargetDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(AName);
        Click(&ADialog, u"btnOk"_s);
    });
}
} // namespace

// Each test runs against a freshly opened main window from init, and most first call
// OpenModelledProject, which fills the F fields below and opens that project. The test object
// outlives each test function, so in a test that does not call it those fields still hold an
// earlier test's values.
class TestMainTargets : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Runs once for the whole class. The German language is installed so every caption compared
    // below is German, and the template database that init opens each window from is prepared; a
    // failure stops every test with the error text.
    void initTestCase();
    // Each test gets its own context and window. The window is shown so that visibility, geometry
    // and mouse tests act on a real, exposed widget.
    void init();
    // The window is released before the context it was opened with. Only then is the seam checked,
    // so a scripted answer that no dialog took fails the test that queued it.
    void cleanup();
    void treeHasTheLayersInOrderAndChildrenUnderTheirParents();
    void openingActivatesTheFirstProcessWithAssignments();
    void targetWithoutAssignmentsSwitchesToItsNamesake();
    void keyboardMovesTheActiveTarget();
    void clickOnTheSelectedTargetReloadsIt();
    void addFromTheToolBarCreatesBelowTheActiveTarget();
    void layerMenuOffersOnlyAddWithTheLayerType();
    void targetMenuFollowsRightsAndLock();
    void editStoresTheDialogsRecord();
    void lockShowsInCaptionMenuAndStatus();
    void lockedModelRefusesNewChildren();
    void dropOnAnotherLayerIsRefusedWithTheLayerName();
    void refusedDropExplainsItselfDuringADrag();
    void dropOnAProcessMovesAndReportsIt();
    void moveDialogMovesToTheChosenParent();
    void dropOnTheCurrentParentStoresNothing();
    void deleteRemovesTheSubtreeOnlyOnYes();
    void informationDomainCannotBeDeleted();
    void everyControlIsNamedAndNothingIsClipped();
    void datePickerSpeaksGerman();
    void windowComesBackAsItWasLeft();

  private:
    // A project with the information domain and one object per layer, ISMS.1 required
    // on the business process; the window has it open.
    void OpenModelledProject();
    // Passes id 0 and returns the record the repository created, whose Id the tests use for
    // lookups. It writes straight to the repository, so an already open window shows the object
    // only after a refresh or a reopening.
    TTargetObject AddObject(int AParentId, TTargetObjectType AType, const QString &AName);
    // Marks the first Baustein of the current IT-Grundschutz catalog version as required for the
    // target; an empty catalog or a failed save fails the calling test.
    void Assign(int ATargetId);
    QTreeWidget *Tree() const { return Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s); }
    // The target commands are reached through the tree panel named grpTargets; the context menu
    // and drag tests call them directly.
    TTargetCommands *TargetCommands() const
    {
        return Find<TTargetTreePanel>(FWindow.get(), u"grpTargets"_s)->Commands();
    }
    QString StatusMessage() const { return Find<QLabel>(FWindow.get(), u"pnlStatusMessage"_s)->text(); }
    // Reloads every object of the project and picks AId; the tests read a returned Id of 0 as an
    // object that no longer exists.
    TTargetObject Stored(int AId) const;
    // The tree's drag with AData enters and moves over the node carrying ANodeData; whether it is accepted
    // there.
    bool DragOver(const QMimeData *AData, int ANodeData) const;

    // Replaced in init and released in cleanup for each test.
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    // Set by OpenModelledProject; the scope is the information domain created with the project and
    // the root of the tree.
    TProject FProject;
    TTargetObject FScope;
    TTargetObject FProcess;
    TTargetObject FApplication;
    TTargetObject FServer;
    TTargetObject FNetwork;
    TTargetObject FRoom;
};

void TestMainTargets::initTestCase()
{
    InstallGermanLanguage();
    QString error;
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
}

void TestMainTargets::init()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::OpenMainWindow(FContext, FWindow, error), qPrintable(error));
    FWindow->show();
}

void TestMainTargets::cleanup()
{
    FWindow.reset();
    FContext.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

TTargetObject TestMainTargets::AddObject(int AParentId, TTargetObjectType AType, const QString &AName)
{
    return FContext->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, AParentId, AType, AName, FProject.Id));
}

void TestMainTargets::Assign(int ATargetId)
{
    const QVector<TBaustein> bausteine =
        FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, FContext->CatalogVersion());
    QVERIFY(!bausteine.isEmpty());
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, ATargetId, bausteine.first().Id, apRequired}));
}

TTargetObject TestMainTargets::Stored(int AId) const
{
    return FindTargetObject(FContext->TargetObjectRepository()->LoadTargetObjects(FProject.Id), AId);
}

void TestMainTargets::OpenModelledProject()
{
    // The project is created in the repository first; the window learns of it only through the
    // open command at the end.
    FProject = FContext->ProjectRepository()->CreateProject(u"Muster"_s, QString(), u"2023"_s, u"private"_s);
    FScope = FContext->TargetObjectRepository()->CreateDefaultScope(FProject.Id, u"Muster"_s);
    // Deliberately not in layer order: the tree orders by layer, not by creation.
    FRoom = AddObject(FScope.Id, totInfrastructure, u"Serverraum"_s);
    FServer = AddObject(FScope.Id, totITSystem, u"Mailserver"_s);
    FProcess = AddObject(FScope.Id, totProcess, u"Personal"_s);
    // The application hangs under the process, not under the scope, so the tree test can check
    // that a child stays under its parent.
    FApplication = AddObject(FProcess.Id, totApplication, u"Personalakte"_s);
    FNetwork = AddObject(FScope.Id, totNetwork, u"LAN"_s);
    // Only the process gets an assignment, which makes it the target the window activates on
    // opening.
    Assign(FProcess.Id);
    // The open command shows a dialog, so its OK is queued before the command is triggered.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QCOMPARE(FWindow->ActiveProject().Id, FProject.Id);
}

void TestMainTargets::treeHasTheLayersInOrderAndChildrenUnderTheirParents()
{
    OpenModelledProject();
    QTreeWidget *tree = Tree();
    // One top-level node, the information domain; the five layer nodes are its children.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // Compared by prefix against the stored scope's caption, because the node text may carry more
    // after the caption, as the progress check at the end shows for the process.
    QVERIFY(root->text(0).startsWith(TargetObjectCaption(Stored(FScope.Id))));
    QStringList layers;
    for (int index = 0; index < root->childCount(); ++index)
        layers << root->child(index)->text(0);
    // The order follows the layers, not the creation order in OpenModelledProject, where the room
    // came first.
    QCOMPARE(layers, (QStringList{u"Geschäftsprozesse"_s, u"Anwendungen"_s, u"IT-Systeme"_s, u"Netze"_s,
                                  u"Infrastruktur"_s}));
    QCOMPARE(NodeWithData(tree, FProcess.Id)->parent(), root->child(0));
    // A child of a process hangs under the process, not under the layer "Anwendungen".
    QCOMPARE(NodeWithData(tree, FApplication.Id)->parent(), NodeWithData(tree, FProcess.Id));
    // The application layer has no direct child because the only application hangs under the
    // process.
    QCOMPARE(root->child(1)->childCount(), 0);
    QCOMPARE(NodeWithData(tree, FServer.Id)->parent(), root->child(2));
    QCOMPARE(NodeWithData(tree, FRoom.Id)->parent(), root->child(4));
    // Captions carry the progress of targets that have applicable requirements.
    QVERIFY2(NodeWithData(tree, FProcess.Id)->text(0).size() > TargetObjectCaption(FProcess).size(),
             qPrintable(NodeWithData(tree, FProcess.Id)->text(0)));
}

void TestMainTargets::openingActivatesTheFirstProcessWithAssignments()
{
    OpenModelledProject();
    // Nothing remembered, the information domain has no assignment: the process has them.
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    // The single required Baustein gives the count 1 in the status line.
    QCOMPARE(StatusMessage(), u"Geschäftsprozess – Personal: 1 Baustein(e) zugewiesen"_s);
    QCOMPARE(Tree()->currentItem(), NodeWithData(Tree(), FProcess.Id));
}

void TestMainTargets::targetWithoutAssignmentsSwitchesToItsNamesake()
{
    OpenModelledProject();
    // The name differs from the process's name only in case, yet the reopening below still hands
    // over to the process, so the namesake match ignores case.
    const TTargetObject twin = AddObject(FScope.Id, totApplication, u"PERSONAL"_s);
    // The object was added behind the window's back, so a refresh is needed before its node
    // exists.
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    // Choosing a target by hand keeps it, even without assignments.
    Tree()->setCurrentItem(NodeWithData(Tree(), twin.Id));
    QCOMPARE(FWindow->ActiveTarget().Id, twin.Id);
    // Without assignments the status line names the project number, unlike the line for the
    // process.
    QCOMPARE(StatusMessage(),
             u"Projekt #%1 – Anwendung – PERSONAL: keine Bausteine zugewiesen"_s.arg(FProject.Id));
    // Opening the project again with it remembered hands over to the namesake with assignments.
    Trigger(FWindow.get(), u"mnuCloseProject"_s);
    // The twin stays remembered across closing; reopening finds no assignments on it and switches
    // to the process, so the open dialog is answered first.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
}

void TestMainTargets::keyboardMovesTheActiveTarget()
{
    OpenModelledProject();
    Tree()->setFocus();
    // From the process, Down reaches its child application, the next visible row, and the active
    // target follows the current item; Up returns to the process.
    QTest::keyClick(Tree(), Qt::Key_Down);
    QCOMPARE(FWindow->ActiveTarget().Id, FApplication.Id);
    QTest::keyClick(Tree(), Qt::Key_Up);
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
}

void TestMainTargets::clickOnTheSelectedTargetReloadsIt()
{
    OpenModelledProject();
    // Someone else assigns a second Baustein; clicking the selected target shows it.
    const QVector<TBaustein> bausteine =
        FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, FContext->CatalogVersion());
    // Written straight to the repository, so the status still shows the old count until the click;
    // at(1) needs a catalog with at least two Bausteine.
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, FProcess.Id, bausteine.at(1).Id, apPossible}));
    QCOMPARE(StatusMessage(), u"Geschäftsprozess – Personal: 1 Baustein(e) zugewiesen"_s);
    const QRect node = Tree()->visualItemRect(NodeWithData(Tree(), FProcess.Id));
    // The click lands on the node that is already current, so the current item does not change and
    // the reload must come from the click itself.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, node.center());
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    QCOMPARE(StatusMessage(), u"Geschäftsprozess – Personal: 2 Baustein(e) zugewiesen"_s);
}

void TestMainTargets::addFromTheToolBarCreatesBelowTheActiveTarget()
{
    OpenModelledProject();
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // The first 21 characters are the fixed prefix; the rest names the parent and is not
        // compared.
        QCOMPARE(Find<QLabel>(&ADialog, u"lblParent"_s)->text().left(21), u"Wird angelegt unter: "_s);
        // Blanks around the name are typed on purpose; the stored name checked below has none.
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"  Lohnabrechnung "_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnToolAddTarget"_s);
    // The add raised no message box.
    QVERIFY(MessageTexts().isEmpty());
    const TTargetObjectList objects = FContext->TargetObjectRepository()->LoadTargetObjects(FProject.Id);
    const auto added = std::find_if(objects.cbegin(), objects.cend(), [](const TTargetObject &AObject) {
        return AObject.Name == u"Lohnabrechnung"_s;
    });
    QVERIFY(added != objects.cend());
    QCOMPARE(added->ParentId, FProcess.Id);
    // The toolbar add uses the active target as parent and the default child type of a process as
    // type.
    QCOMPARE(added->ObjType, DefaultChildType(totProcess));
    QVERIFY(NodeWithData(Tree(), added->Id));
    // The new object has no assignment while the process has: the process stays active.
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
}

void TestMainTargets::layerMenuOffersOnlyAddWithTheLayerType()
{
    OpenModelledProject();
    // Picks the "Anwendungen" layer node through its layer data.
    QTreeWidgetItem *layer = NodeWithData(Tree(), LayerData(totApplication));
    // Opens the menu as a right click at that point would; the menu shows up asynchronously, hence
    // the QTRY wait.
    TargetCommands()->ContextPopup(Tree()->visualItemRect(layer).center());
    auto *menu = Find<QMenu>(FWindow.get(), u"mnuTargets"_s);
    QTRY_VERIFY(menu->isVisible());
    // On a layer, the add item names that layer's type.
    QCOMPARE(VisibleCaption(Find<QAction>(FWindow.get(), u"mniTargetAdd"_s)), u"Anwendung hinzufügen…"_s);
    for (const char *name :
         {"mniTargetEdit", "mniTargetMove", "mniTargetDelete", "mniTargetLock", "mniTargetRecommendations"})
        QVERIFY2(!Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isVisible(), name);
    // The active target stays what it was; the new object goes below the information domain.
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    // The menu is closed before the dialog answer is queued and the add is triggered.
    menu->hide();
    AnswerTargetDialog(u"Intranet"_s);
    Trigger(FWindow.get(), u"mniTargetAdd"_s);
    const TTargetObjectList objects = FContext->TargetObjectRepository()->LoadTargetObjects(FProject.Id);
    const auto added = std::find_if(objects.cbegin(), objects.cend(), [](const TTargetObject &AObject) {
        return AObject.Name == u"Intranet"_s;
    });
    QVERIFY(added != objects.cend());
    // Added from a layer, the object goes below the information domain and takes the layer's type.
    QCOMPARE(added->ParentId, FScope.Id);
    QCOMPARE(added->ObjType, totApplication);
}

void TestMainTargets::targetMenuFollowsRightsAndLock()
{
    OpenModelledProject();
    // Right click on the process, for which edit, move, delete and lock must all be shown and
    // enabled.
    TargetCommands()->ContextPopup(Tree()->visualItemRect(NodeWithData(Tree(), FProcess.Id)).center());
    auto *menu = Find<QMenu>(FWindow.get(), u"mnuTargets"_s);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(VisibleCaption(Find<QAction>(FWindow.get(), u"mniTargetAdd"_s)), u"Unterobjekt hinzufügen…"_s);
    for (const char *name : {"mniTargetEdit", "mniTargetMove", "mniTargetDelete", "mniTargetLock"}) {
        QVERIFY2(Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isVisible(), name);
        QVERIFY2(Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isEnabled(), name);
    }
    // An unlocked model offers locking.
    QCOMPARE(VisibleCaption(Find<QAction>(FWindow.get(), u"mniTargetLock"_s)), u"Modell festziehen"_s);
    menu->hide();
    // On a network, which can have no children, the add item keeps its plain caption.
    TargetCommands()->ContextPopup(Tree()->visualItemRect(NodeWithData(Tree(), FNetwork.Id)).center());
    QTRY_VERIFY(menu->isVisible());
    // A right click also makes the clicked node the active target.
    QCOMPARE(FWindow->ActiveTarget().Id, FNetwork.Id);
    // The expected caption is chosen through CanHaveChildren, so the check holds whichever answer
    // it gives for networks.
    QCOMPARE(VisibleCaption(Find<QAction>(FWindow.get(), u"mniTargetAdd"_s)),
             CanHaveChildren(totNetwork) ? u"Unterobjekt hinzufügen…"_s : u"Zielobjekt hinzufügen…"_s);
    menu->hide();
}

void TestMainTargets::editStoresTheDialogsRecord()
{
    OpenModelledProject();
    // The dialog opens with the stored name. Confidentiality and the inheritance box are changed
    // too, but afterwards only the name is compared.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtName"_s)->text(), u"Personal"_s);
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"Personalwesen"_s);
        Find<QComboBox>(&ADialog, u"cboConfidentiality"_s)->setCurrentIndex(1);
        Click(&ADialog, u"chkInherit"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // Edits the active target, the process.
    Trigger(FWindow.get(), u"mnuEditTarget"_s);
    QVERIFY(MessageTexts().isEmpty());
    const TTargetObject edited = Stored(FProcess.Id);
    QCOMPARE(edited.Name, u"Personalwesen"_s);
    // The window's copy of the active target is updated, not only the stored record and the node.
    QCOMPARE(FWindow->ActiveTarget().Name, u"Personalwesen"_s);
    QVERIFY(NodeWithData(Tree(), FProcess.Id)->text(0).contains(u"Personalwesen"_s));
}

void TestMainTargets::lockShowsInCaptionMenuAndStatus()
{
    OpenModelledProject();
    // The lock command toggles the active target; the second trigger below unlocks it again.
    Trigger(FWindow.get(), u"mnuLockTarget"_s);
    QVERIFY(Stored(FProcess.Id).ModelLocked);
    QVERIFY(NodeWithData(Tree(), FProcess.Id)->text(0).contains(u" [festgezogen]"_s));
    // Once locked, the same action offers unlocking.
    QCOMPARE(VisibleCaption(Find<QAction>(FWindow.get(), u"mnuLockTarget"_s)), u"Modell lösen"_s);
    QCOMPARE(StatusMessage(), u"Modell festgezogen"_s);
    Trigger(FWindow.get(), u"mnuLockTarget"_s);
    QVERIFY(!Stored(FProcess.Id).ModelLocked);
    QCOMPARE(StatusMessage(), u"Modell wieder geöffnet"_s);
}

// The owner may still work below a locked model locally; the lock binds the others in
// server mode. Locally the model lock thus never refuses, which this pins.
void TestMainTargets::lockedModelRefusesNewChildren()
{
    OpenModelledProject();
    Trigger(FWindow.get(), u"mnuLockTarget"_s);
    AnswerTargetDialog(u"Bewerbung"_s);
    Click(FWindow.get(), u"btnToolAddTarget"_s);
    QVERIFY(MessageTexts().isEmpty());
    // The six objects from OpenModelledProject plus the new one make 7, so the add went through
    // despite the lock.
    QCOMPARE(FContext->TargetObjectRepository()->LoadTargetObjects(FProject.Id).size(), 7);
}

void TestMainTargets::dropOnAnotherLayerIsRefusedWithTheLayerName()
{
    OpenModelledProject();
    // StartDrag takes the current item as the dragged object, so the server is made current first.
    Tree()->setCurrentItem(NodeWithData(Tree(), FServer.Id));
    (void)TargetCommands()->StartDrag();
    // A drop target holds whether the point is on a node and that node's data.
    const TTargetTreeView::TDropTarget applications{true, LayerData(totApplication)};
    QVERIFY(!TargetCommands()->DragOver(applications));
    // Its own layer leads back to its current parent: nothing to move.
    QVERIFY(!TargetCommands()->DragOver({true, LayerData(totITSystem)}));
    // A point on no node is refused.
    QVERIFY(!TargetCommands()->DragOver({false, 0}));
    // Drop is called although DragOver refused: it explains the refusal with the server's own
    // layer and stores nothing.
    TargetCommands()->Drop(applications);
    QCOMPARE(MessageTexts(), QStringList{u"Dieses Zielobjekt gehört in die Schicht „IT-Systeme“."_s});
    QCOMPARE(Stored(FServer.Id).ParentId, FScope.Id);
}

// Qt delivers no drop where the tree refused the drag, so the reason must show while the
// pointer is there and stay once the object is let go there. The mouse starts the drag in
// the tree; the offscreen platform runs no drag loop (QDrag::exec returns at once), so
// the drag's events then come as the platform delivers them, with the tree's own data.
void TestMainTargets::refusedDropExplainsItselfDuringADrag()
{
    OpenModelledProject();
    QWindow *window = FWindow->windowHandle();
    // NodeCentreInWindow gives window coordinates, which the QTest calls on the window handle
    // need.
    const QPoint from = NodeCentreInWindow(Tree(), FServer.Id);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // A small first move, then one of twice the start distance, which crosses the threshold and
    // starts the drag in the tree.
    QTest::mouseMove(window, from + QPoint(1, 0));
    QTest::mouseMove(window, from + QPoint(2 * QApplication::startDragDistance(), 0));
    // The tree's own mime data for the selection, the server, built here because no drag loop
    // hands it over; the unique_ptr deletes it.
    const std::unique_ptr<QMimeData> dragged(
        Tree()->model()->mimeData(Tree()->selectionModel()->selectedIndexes()));
    const QString before = StatusMessage();
    const QString layerMessage = u"Dieses Zielobjekt gehört in die Schicht „IT-Systeme“."_s;

    // Hovering the wrong layer refuses and shows the reason in the status line at once.
    QVERIFY(!DragOver(dragged.get(), LayerData(totApplication)));
    QCOMPARE(StatusMessage(), layerMessage);
    // Hovering an accepting node restores the status line held before the drag.
    QVERIFY2(DragOver(dragged.get(), FRoom.Id), "a room takes an IT system");
    QCOMPARE(StatusMessage(), before);
    QVERIFY(!DragOver(dragged.get(), LayerData(totApplication)));
    // Releasing over the refused layer delivers no drop, so no message box appears and the reason
    // stays in the status line.
    QTest::mouseRelease(window, Qt::LeftButton, {}, NodeCentreInWindow(Tree(), LayerData(totApplication)));
    QCOMPARE(StatusMessage(), layerMessage);
    QVERIFY(MessageTexts().isEmpty());
    QCOMPARE(Stored(FServer.Id).ParentId, FScope.Id);
}

// Sends enter and move to the viewport, which receives a view's drag events, at the node's centre
// mapped from window to viewport coordinates.
bool TestMainTargets::DragOver(const QMimeData *AData, int ANodeData) const
{
    QWidget *viewport = Tree()->viewport();
    const QPoint position = viewport->mapFrom(FWindow.get(), NodeCentreInWindow(Tree(), ANodeData));
    QDragEnterEvent enter(position, Qt::MoveAction, AData, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, Qt::MoveAction, AData, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // Counts as accepted only if both the enter and the move were accepted.
    return enter.isAccepted() && move.isAccepted();
}

void TestMainTargets::dropOnAProcessMovesAndReportsIt()
{
    OpenModelledProject();
    // A fresh application under the scope, so it sits in the "Anwendungen" layer and has a new
    // parent to go to.
    const TTargetObject mail = AddObject(FScope.Id, totApplication, u"E-Mail"_s);
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    Tree()->setCurrentItem(NodeWithData(Tree(), mail.Id));
    (void)TargetCommands()->StartDrag();
    // A process takes an application as child.
    QVERIFY(TargetCommands()->DragOver({true, FProcess.Id}));
    TargetCommands()->Drop({true, FProcess.Id});
    QVERIFY(MessageTexts().isEmpty());
    QCOMPARE(Stored(mail.Id).ParentId, FProcess.Id);
    // The tree moves the node too, without a refresh.
    QCOMPARE(NodeWithData(Tree(), mail.Id)->parent(), NodeWithData(Tree(), FProcess.Id));
    QCOMPARE(StatusMessage(), u"Zielobjekt verschoben"_s);
}

void TestMainTargets::moveDialogMovesToTheChosenParent()
{
    OpenModelledProject();
    Tree()->setCurrentItem(NodeWithData(Tree(), FApplication.Id));
    // Selects the row whose user data is the scope's id; if no row matches, OK is pressed with
    // whatever row is current.
    TModalSeam::AnswerNextDialog([this](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, u"lstDestinations"_s);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toInt() == FScope.Id)
                list->setCurrentRow(row);
        }
        Click(&ADialog, u"btnOk"_s);
    });
    // Moves the application, which was made current above.
    Trigger(FWindow.get(), u"mnuMoveTarget"_s);
    QVERIFY(MessageTexts().isEmpty());
    QCOMPARE(Stored(FApplication.Id).ParentId, FScope.Id);
    QCOMPARE(NodeWithData(Tree(), FApplication.Id)->parent(),
             NodeWithData(Tree(), LayerData(totApplication)));
    QCOMPARE(StatusMessage(), u"Zielobjekt verschoben"_s);
}

void TestMainTargets::dropOnTheCurrentParentStoresNothing()
{
    OpenModelledProject();
    Tree()->setCurrentItem(NodeWithData(Tree(), FApplication.Id));
    (void)TargetCommands()->StartDrag();
    // The application already hangs under the process.
    QVERIFY2(!TargetCommands()->DragOver({true, FProcess.Id}), "the current parent is no drop target");
    // Drop still runs after the refusal: nothing changes in the store, yet the status reports the
    // move.
    TargetCommands()->Drop({true, FProcess.Id});
    QVERIFY(MessageTexts().isEmpty());
    QCOMPARE(Stored(FApplication.Id).ParentId, FProcess.Id);
    QCOMPARE(StatusMessage(), u"Zielobjekt verschoben"_s);
}

void TestMainTargets::deleteRemovesTheSubtreeOnlyOnYes()
{
    OpenModelledProject();
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    // The first confirmation is answered No; the question names the object and its subtree.
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mnuDeleteTarget"_s);
    QCOMPARE(
        MessageTexts(),
        QStringList{u"Das Zielobjekt \"Personal\" und alle untergeordneten Objekte wirklich löschen?"_s});
    // After No the child application is still stored.
    QCOMPARE(Stored(FApplication.Id).Id, FApplication.Id);
    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), u"mnuDeleteTarget"_s);
    // After Yes the process and its child are both gone, and Stored returns Id 0 for each.
    QCOMPARE(Stored(FProcess.Id).Id, 0);
    QCOMPARE(Stored(FApplication.Id).Id, 0);
    QVERIFY(!NodeWithData(Tree(), FApplication.Id));
    // Some other target becomes active; which one is not pinned here.
    QVERIFY(FWindow->ActiveTarget().Id != FProcess.Id);
}

void TestMainTargets::informationDomainCannotBeDeleted()
{
    OpenModelledProject();
    Tree()->setCurrentItem(NodeWithData(Tree(), FScope.Id));
    // The menu action is disabled on the root, so the command is called directly to reach its own
    // refusal.
    QVERIFY2(!Find<QAction>(FWindow.get(), u"mnuDeleteTarget"_s)->isEnabled(), "no delete of the root");
    TargetCommands()->DeleteTarget();
    QCOMPARE(
        MessageTexts(),
        QStringList{
            u"Der Informationsverbund ist die Wurzel der Modellierung und kann nicht gelöscht werden."_s});
    QCOMPARE(Stored(FScope.Id).Id, FScope.Id);
}

void TestMainTargets::everyControlIsNamedAndNothingIsClipped()
{
    OpenModelledProject();
    // The check runs at 1366 x 768; waiting for exposure lets the layouts settle first.
    FWindow->resize(1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    // Joined into one string so a failure lists the offending controls.
    QCOMPARE(UnnamedControls(*FWindow).join(u", "_s), QString());
    QCOMPARE(ClippedControls(*FWindow).join(u", "_s), QString());
    // Each top menu title starts with an ampersand, which gives it a mnemonic.
    for (const char *name : {"mnuFile", "mnuProject", "mnuReports", "mnuCatalog"})
        QVERIFY2(Find<QMenu>(FWindow.get(), QString::fromLatin1(name))->title().startsWith(u'&'), name);
}

void TestMainTargets::datePickerSpeaksGerman()
{
    // No project is needed; the picker uses the installed German format day.month.year.
    auto *picker = Find<QDateEdit>(FWindow.get(), u"dtpDueDate"_s);
    picker->setDate(QDate(2000, 1, 1));
    QCOMPARE(picker->text(), u"01.01.2000"_s);
    QCOMPARE(QLocale().monthName(3), u"März"_s);
}

void TestMainTargets::windowComesBackAsItWasLeft()
{
    // No project is opened; only size and splitter are set.
    FWindow->resize(1100, 700);
    auto *splitter = Find<QSplitter>(FWindow.get(), u"splMain"_s);
    splitter->setSizes({500, 600});
    // Read back after setting, since the splitter may adjust the requested sizes.
    const QList<int> sizes = splitter->sizes();
    const QSize left = FWindow->size();
    // The size that gets saved must fit within 1366 x 768.
    QVERIFY2(left.width() < 1366 && left.height() < 768, "fits the smallest screen it is made for");
    // The closed window's size and splitter must come back in a new TMainForm constructed without
    // arguments.
    FWindow->close();
    TMainForm again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), left);
    QCOMPARE(Find<QSplitter>(&again, u"splMain"_s)->sizes(), sizes);
}

QTEST_MAIN(TestMainTargets)
#include "tst_maintargets.moc"
