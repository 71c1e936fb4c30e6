#pragma once

// The commands on target objects - add, edit, move, delete and lock the model - for the menu
// bar, the tool bar and the tree's context menu alike, with the rule that enables each, and
// moving by drag and drop. They act on the project session's active target (or the layer node
// chosen in the tree) and reload the tree panel they belong to; the window's command gate
// runs them.

#include "IsmsDomain.h"
#include "TargetTreeView.h"

#include <QObject>

class QAction;
class TCommandGate;
class TProjectSession;
class TTargetObjectRepositoryBase;
class TTargetTreePanel;

// Which of the commands the state allows now, for the menu bar and the tool bar.
struct TTargetCommandEnabling
{
    bool Add = false;
    // Editing and taking over Baustein recommendations.
    bool Edit = false;
    bool MoveOrDelete = false;
    bool Lock = false;
    // "Modell lösen" for a locked target, else "Modell festziehen".
    QString LockCaption;
};

class TTargetCommands : public QObject
{
    Q_OBJECT

  public:
    TTargetCommands(TTargetTreePanel *APanel, TProjectSession *ASession, TCommandGate *AGate);

    // AAction runs ACommand through the gate.
    void Bind(QAction *AAction, void (TTargetCommands::*ACommand)());
    TTargetCommandEnabling Enabling() const;

    void AddTarget();
    void EditTarget();
    void MoveTarget();
    void DeleteTarget();
    void ToggleModelLock();

    // Right click at a position of the tree's viewport; the menu opens without blocking.
    void ContextPopup(const QPoint &APosition);
    // The tree's drag and drop: a drag starts, the pointer is over a node, the node is dropped.
    // Whether the selected node may be dragged.
    bool StartDrag();
    bool DragOver(const TTargetTreeView::TDropTarget &ATarget);
    void Drop(const TTargetTreeView::TDropTarget &ATarget);

  private:
    QWidget *Owner() const;
    TTargetObjectRepositoryBase *Targets() const;
    // Not allowed: the model-lock message for a locked target, else the missing right.
    bool ConfirmStructureEditable();
    bool RequireActiveTarget();
    TTargetObject NewTargetBelow(const TTargetObject &AParent, int ALayerData) const;
    bool MoveTargetTo(int ATargetId, int ANewParentId);
    // Which items the context menu offers, for the selected node (ALayerData of a layer node, or 0).
    void PrepareMenu(int ALayerData);

    TTargetTreePanel *FPanel;
    TProjectSession *FSession;
    TCommandGate *FGate;
    int FDragSourceId = 0;
    TTargetObjectList FDragObjects;
    // The message panel's text when the drag started, shown again off refused drop positions.
    QString FStatusBeforeDrag;
};
