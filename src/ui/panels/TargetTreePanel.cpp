/*
 * Keeps a tree of the open project's target objects in step with a project session. Reload fetches
 * the objects and their progress from the session, Rebuild lays them out by parent id with layer
 * group nodes under the first scope root, and the session's active target is then selected. A
 * user's choice flows from the tree's signals through ChooseTarget into the command gate, while
 * the session's activeTargetChanged flows back in through ShowActiveTarget. FBlockSelection is
 * raised around every programmatic change of the tree and keeps those two paths from feeding each
 * other. SetSession has to run before Reload and before the commands are used.
 */
#include "TargetTreePanel.h"

#include "CommandGate.h"
#include "ControlBuilders.h"
#include "ProjectSession.h"
#include "ReportService.h"
#include "TargetCommands.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Stores AData under Qt::UserRole in column 0, where TTargetTreeView::NodeData reads it back.
QTreeWidgetItem *NewNode(const QString &ACaption, int AData)
{
    auto *item = new QTreeWidgetItem(QStringList{ACaption});
    item->setData(0, Qt::UserRole, AData);
    return item;
}

} // namespace

TTargetTreePanel::TTargetTreePanel(QWidget *AParent) : QGroupBox(u"Zielobjekte"_s, AParent)
{
    setObjectName(u"grpTargets"_s);
    lblProjectProgress = NewLabel(u"lblProjectProgress"_s, u"Kein Projekt geöffnet"_s, this);
    lblProjectProgress->setWordWrap(true);
    pbProjectProgress = NewProgressBar(u"pbProjectProgress"_s, u"Projektfortschritt"_s, this);
    tvTargets = Named(new TTargetTreeView(this), u"tvTargets"_s);
    tvTargets->setAccessibleName(u"Zielobjekte"_s);
    ShowWholeCaptions(tvTargets);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProjectProgress);
    layout->addWidget(pbProjectProgress);
    // Stretch 1 gives the tree all spare height, while the label and the bar keep their size
    // hints.
    layout->addWidget(tvTargets, 1);
    // The described 280 px are the least height; the splitter gives more when there is room.
    setMinimumHeight(280);
    // currentItemChanged fires for mouse and keyboard alike, but not for a click on the node that
    // is already current; NodeReselected covers that case.
    connect(tvTargets, &QTreeWidget::currentItemChanged, this, &TTargetTreePanel::CurrentNodeChanged);
    connect(tvTargets, &TTargetTreeView::NodeReselected, this, &TTargetTreePanel::NodeReselected);
    BuildMenu();
}

void TTargetTreePanel::SetSession(TProjectSession *ASession, TCommandGate *AGate)
{
    FSession = ASession;
    FGate = AGate;
    // The menu items are bound to these commands only in ConnectCommands, which runs right after.
    FCommands = new TTargetCommands(this, ASession, AGate);
    connect(FSession, &TProjectSession::activeTargetChanged, this, &TTargetTreePanel::ShowActiveTarget);
    ConnectCommands();
}

void TTargetTreePanel::ConnectCommands()
{
    // Every user action is wrapped in FGate->RunCommand instead of calling the commands directly.
    connect(tvTargets, &QWidget::customContextMenuRequested, this, [this](const QPoint &APosition) {
        FGate->RunCommand([this, APosition] { FCommands->ContextPopup(APosition); });
    });
    connect(tvTargets, &TTargetTreeView::DropRequested, this,
            [this](const TTargetTreeView::TDropTarget &ATarget) {
                FGate->RunCommand([this, ATarget] { FCommands->Drop(ATarget); });
            });
    // Called directly, not through the gate, because the view needs a yes or no at once while the
    // drag is under way.
    tvTargets->SetDragHandlers(
        [this] { return FCommands->StartDrag(); },
        [this](const TTargetTreeView::TDropTarget &ATarget) { return FCommands->DragOver(ATarget); });
    FCommands->Bind(mniTargetAdd, &TTargetCommands::AddTarget);
    FCommands->Bind(mniTargetEdit, &TTargetCommands::EditTarget);
    FCommands->Bind(mniTargetMove, &TTargetCommands::MoveTarget);
    FCommands->Bind(mniTargetDelete, &TTargetCommands::DeleteTarget);
    FCommands->Bind(mniTargetLock, &TTargetCommands::ToggleModelLock);
    connect(mniTargetRecommendations, &QAction::triggered, this, &TTargetTreePanel::RecommendationsRequested);
}

// Clear comes first, so without a project the tree stays empty. Progress is refreshed before
// Rebuild, whose captions read SummariesByTarget. A selection is made only when the tree has
// nodes, and the first top-level node's data is passed to ChooseInitialTarget as a further
// candidate.
void TTargetTreePanel::Reload(int APreferredId)
{
    Clear();
    const TSessionState &state = FSession->State();
    if (!state.HasProject())
        return;
    FSession->LoadProjectAssignments();
    (void)FSession->RefreshProgress();
    const TTargetObjectList objects = state.LoadTargets();
    if (Rebuild(objects))
        (void)FSession->SelectTarget(objects,
                                     state.ChooseInitialTarget(objects, APreferredId, FirstNodeData()), true);
}

QString TTargetTreePanel::NodeCaption(const TTargetObject &AObject) const
{
    QString caption = TargetObjectCaption(AObject);
    const QHash<int, TReportSummary> &summaries = FSession->State().SummariesByTarget;
    // Without a summary for AObject.Id the caption stays bare; the suffix is added only for
    // targets the session has counted.
    if (const auto summary = summaries.constFind(AObject.Id); summary != summaries.constEnd())
        caption += TReportService::FormatTreeProgressSuffix(summary.value());
    return caption;
}

void TTargetTreePanel::ShowActiveTargetProgress()
{
    const TTargetObject &active = FSession->State().ActiveTarget;
    // Walks every node, layer nodes included, and updates only the first whose data matches; with
    // an active Id of 0 or less nothing changes.
    for (QTreeWidgetItemIterator it(tvTargets); *it; ++it) {
        if (active.Id > 0 && TTargetTreeView::NodeData(*it) == active.Id) {
            (*it)->setText(0, NodeCaption(active));
            return;
        }
    }
}

void TTargetTreePanel::ShowActiveTarget()
{
    // SelectNode blocks the selection signal, so following the session here never loops back into
    // ChooseTarget.
    if (const int active = FSession->State().ActiveTarget.Id; active > 0)
        SelectNode(active);
}

void TTargetTreePanel::BuildMenu()
{
    // Parented to the tree, so the menu is deleted along with it.
    mnuTargets = Named(new QMenu(tvTargets), u"mnuTargets"_s);
    mniTargetAdd = NewMenuItem(mnuTargets, u"mniTargetAdd"_s, u"Zielobjekt hinzufügen…"_s);
    mniTargetEdit = NewMenuItem(mnuTargets, u"mniTargetEdit"_s, u"Zielobjekt bearbeiten…"_s);
    mniTargetMove = NewMenuItem(mnuTargets, u"mniTargetMove"_s, u"Verschieben…"_s);
    mniTargetDelete = NewMenuItem(mnuTargets, u"mniTargetDelete"_s, u"Zielobjekt löschen…"_s);
    mniTargetLock = NewMenuItem(mnuTargets, u"mniTargetLock"_s, u"Modell festziehen"_s);
    // The separator is named as well, so tests find it like the items.
    mniTargetSep = Named(mnuTargets->addSeparator(), u"mniTargetSep"_s);
    mniTargetRecommendations =
        NewMenuItem(mnuTargets, u"mniTargetRecommendations"_s, u"Baustein-Empfehlungen übernehmen…"_s);
}

bool TTargetTreePanel::Rebuild(const TTargetObjectList &AObjects)
{
    // FBlockSelection stays true until Rebuild returns, so clear() and the inserts, which move the
    // current item, never reach ChooseTarget. Updates are off so the tree is not repainted once
    // per node.
    const QScopedValueRollback block(FBlockSelection, true);
    tvTargets->setUpdatesEnabled(false);
    tvTargets->clear();
    QHash<int, QTreeWidgetItem *> nodes;
    // Layer nodes, keyed by object type, exist only under the first scope root found.
    QHash<TTargetObjectType, QTreeWidgetItem *> layers;
    int scopeId = 0;
    const auto insert = [&](const TTargetObject &AObject, QTreeWidgetItem *AParent) {
        QTreeWidgetItem *node = NewNode(NodeCaption(AObject), AObject.Id);
        if (AParent)
            AParent->addChild(node);
        else
            tvTargets->addTopLevelItem(node);
        nodes.insert(AObject.Id, node);
        // Only the first scope root gets layer nodes; any later one is a plain node.
        if (IsScopeRoot(AObject) && scopeId == 0) {
            scopeId = AObject.Id;
            for (TTargetObjectType type : LayerTypes()) {
                QTreeWidgetItem *layer = NewNode(LayerCaption(type), LayerNodeData(type));
                node->addChild(layer);
                layers.insert(type, layer);
            }
        }
    };
    // A direct child of the scope root whose type has a layer goes under that layer node. Any
    // other object goes under its parent's node, or to the top level when nodes has no entry and
    // value() gives nullptr.
    const auto parentNode = [&](const TTargetObject &AObject) {
        if (scopeId > 0 && AObject.ParentId == scopeId && layers.contains(AObject.ObjType))
            return layers.value(AObject.ObjType);
        return nodes.value(AObject.ParentId);
    };
    // Parents may come after their children in the list: insert in passes.
    bool inserted = true;
    // Each pass inserts every object whose parent is already placed and stops after a pass that
    // inserts nothing; size+1 passes is the most that can help. Example: [child 2 of 1, root 1]
    // places 1 in pass 0 and 2 in pass 1, and pass 2 ends the loop.
    for (int pass = 0; inserted && pass <= AObjects.size(); ++pass) {
        inserted = false;
        for (const TTargetObject &object : AObjects) {
            // An Id that is already in nodes is skipped, so an object with a duplicate Id shows
            // once.
            if (!nodes.contains(object.Id) && (object.ParentId == 0 || nodes.contains(object.ParentId))) {
                insert(object, parentNode(object));
                inserted = true;
            }
        }
    }
    // Objects whose parent is missing still show up, below the first root.
    for (const TTargetObject &object : AObjects) {
        // Objects with an unknown ParentId or in a parent cycle land here. With no top-level item,
        // topLevelItem(0) is nullptr and insert makes them top-level.
        if (!nodes.contains(object.Id))
            insert(object, tvTargets->topLevelItem(0));
    }
    tvTargets->expandAll();
    tvTargets->setUpdatesEnabled(true);
    return tvTargets->topLevelItemCount() > 0;
}

void TTargetTreePanel::Clear()
{
    // Blocked like Rebuild, so emptying the tree never counts as a user's choice.
    const QScopedValueRollback block(FBlockSelection, true);
    tvTargets->clear();
}

int TTargetTreePanel::FirstNodeData() const
{
    // 0 for an empty tree, since NodeData maps a null item to 0.
    return TTargetTreeView::NodeData(tvTargets->topLevelItem(0));
}

void TTargetTreePanel::SelectNode(int ATargetId)
{
    // Blocked so that the session's own change of target is not sent back as a user's choice.
    // Nodes with data 0 are skipped, and without a match the selection stays as it was.
    const QScopedValueRollback block(FBlockSelection, true);
    for (QTreeWidgetItemIterator it(tvTargets); *it; ++it) {
        const int data = TTargetTreeView::NodeData(*it);
        if (data != 0 && data == ATargetId) {
            tvTargets->setCurrentItem(*it);
            tvTargets->setFocus();
            return;
        }
    }
}

int TTargetTreePanel::SelectedData() const
{
    return TTargetTreeView::NodeData(tvTargets->currentItem());
}

bool TTargetTreePanel::SelectNodeAt(const QPoint &APosition)
{
    // Not blocked: changing the current item here fires currentItemChanged and so ChooseTarget, as
    // a user's click would.
    QTreeWidgetItem *item = tvTargets->itemAt(APosition);
    if (!item)
        return false;
    tvTargets->setCurrentItem(item);
    tvTargets->setFocus();
    return true;
}

void TTargetTreePanel::ShowProjectProgress(const QString &AText, int APercent, bool ABarVisible)
{
    lblProjectProgress->setText(AText);
    // The bar's range is 0–100 from NewProgressBar; QProgressBar ignores a value outside it and
    // keeps the last one.
    pbProjectProgress->setValue(APercent);
    pbProjectProgress->setVisible(ABarVisible);
}

void TTargetTreePanel::CurrentNodeChanged(QTreeWidgetItem *ACurrent)
{
    // A null item arrives when the tree is emptied; blocked calls come from Rebuild, Clear and
    // SelectNode.
    if (FBlockSelection || !ACurrent)
        return;
    ChooseTarget(TTargetTreeView::NodeData(ACurrent));
}

// Showing the active target anew reloads what was changed meanwhile.
void TTargetTreePanel::NodeReselected(int AData)
{
    // A reclick on a current node that is not the session's active target does nothing.
    if (FSession && AData > 0 && AData == FSession->State().ActiveTarget.Id)
        ChooseTarget(AData);
}

// A layer node chooses nothing.
void TTargetTreePanel::ChooseTarget(int AData)
{
    // Data of 0 or less never reaches the session, and neither does any call before SetSession;
    // the session call itself runs inside the gate.
    if (AData <= 0 || !FSession || !FGate)
        return;
    FGate->RunCommand([this, AData] { FSession->ChooseTarget(AData); });
}
