/*
 * Carries out the target-object commands for one tree panel. Each command checks the session
 * state, asks the user through a dialog or confirmation where needed, and writes through the
 * context's target-object repository. On success it reloads the panel with the affected id. Bind
 * sends each action's command through the gate, and Enabling and PrepareMenu derive from the same
 * session state which commands are offered. Dragging keeps state across three calls: StartDrag
 * records the source id, a snapshot of the targets and the status text; DragOver validates and
 * explains; Drop validates again and moves through MoveTargetTo, the same path the move dialog
 * uses.
 */
#include "TargetCommands.h"

#include "AppContext.h"
#include "CommandGate.h"
#include "Mnemonics.h"
#include "ModalSeam.h"
#include "ProjectSession.h"
#include "ReviewRules.h"
#include "TargetTreePanel.h"
#include "f_movetarget.h"
#include "f_targetobject.h"

#include <QAction>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {
// This message is shared by AddTarget and ConfirmStructureEditable.
const QString noPermission = u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s;
} // namespace

TTargetCommands::TTargetCommands(TTargetTreePanel *APanel, TProjectSession *ASession, TCommandGate *AGate)
    : QObject(APanel), FPanel(APanel), FSession(ASession), FGate(AGate)
{
}

void TTargetCommands::Bind(QAction *AAction, void (TTargetCommands::*ACommand)())
{
    // The member pointer is captured by value and called on this inside the gate, so any
    // parameterless command can be bound, for example Bind(action, &TTargetCommands::AddTarget).
    connect(AAction, &QAction::triggered, this,
            [this, ACommand] { FGate->RunCommand([this, ACommand] { (this->*ACommand)(); }); });
}

TTargetCommandEnabling TTargetCommands::Enabling() const
{
    const TSessionState &state = FSession->State();
    // Add needs a project and structure rights; Edit additionally needs an active target.
    // MoveOrDelete does not check HasProject here and relies on CanMoveOrDeleteTarget.
    const bool structure = state.HasProject() && state.CanEditStructure();
    TTargetCommandEnabling enabling;
    enabling.Add = structure;
    enabling.Edit = structure && state.HasTarget();
    enabling.MoveOrDelete = state.CanMoveOrDeleteTarget() && state.CanEditStructure();
    enabling.Lock = state.HasProject() && state.CanLockModel() && state.HasTarget();
    enabling.LockCaption = state.ModelLockCaption();
    return enabling;
}

QWidget *TTargetCommands::Owner() const
{
    return FPanel->window();
}

TTargetObjectRepositoryBase *TTargetCommands::Targets() const
{
    return FSession->Context()->TargetObjectRepository();
}

// Not allowed: the model-lock message for a locked target, else the missing right.
bool TTargetCommands::ConfirmStructureEditable()
{
    if (FSession->State().CanEditStructure())
        return true;
    if (FSession->State().ActiveTarget.ModelLocked)
        TModalSeam::ShowInformation(Owner(), ModelLockedMessage());
    else
        TModalSeam::ShowWarning(Owner(), noPermission);
    return false;
}

bool TTargetCommands::RequireActiveTarget()
{
    if (FSession->State().HasTarget())
        return true;
    TModalSeam::ShowInformation(Owner(), u"Bitte zuerst ein Zielobjekt auswählen."_s);
    return false;
}

TTargetObject TTargetCommands::NewTargetBelow(const TTargetObject &AParent, int ALayerData) const
{
    TTargetObject object;
    // The new object is prefilled before the dialog: the project and parent ids, a normal
    // protection need inherited from the parent, and the type of the chosen layer node, or else
    // DefaultChildType of the parent's type.
    object.ProjectId = FSession->State().ActiveProject.Id;
    object.ParentId = AParent.Id;
    object.ProtectionNeed = pnNormal;
    object.ObjType =
        IsLayerNodeData(ALayerData) ? LayerTypeOfNodeData(ALayerData) : DefaultChildType(AParent.ObjType);
    object.InheritProtectionNeed = true;
    CopyCiaFrom(object, AParent);
    return object;
}

void TTargetCommands::AddTarget()
{
    // The checks run in a fixed order: project, edit right, a parent found, the parent's model
    // lock, and whether the parent's type allows children. The first failure shows its message and
    // stops. Unlike edit and delete, this command checks CanEditProject and the parent's lock
    // rather than CanEditStructure.
    if (!FSession->State().HasProject()) {
        TModalSeam::ShowInformation(Owner(), u"Bitte zuerst ein Projekt öffnen."_s);
        return;
    }
    if (!FSession->State().CanEditProject()) {
        TModalSeam::ShowWarning(Owner(), noPermission);
        return;
    }
    const TTargetObjectList objects = FSession->State().LoadTargets();
    const int selected = FPanel->SelectedData();
    // A selected layer node makes the root scope the parent and the layer's type the new type; any
    // other selection leaves the parent to DefaultParentForNewTarget. A parent id of 0 means none
    // was found.
    const int layerData = IsLayerNodeData(selected) ? selected : 0;
    const TTargetObject parent =
        layerData != 0 ? FindRootScope(objects) : FSession->State().DefaultParentForNewTarget(objects);
    if (parent.Id == 0) {
        TModalSeam::ShowWarning(Owner(),
                                u"Kein Informationsverbund vorhanden. Bitte das Projekt neu anlegen."_s);
        return;
    }
    if (!CanChangeTargetModel(parent.ModelLocked, FSession->State().EffectiveRole(),
                              FSession->State().IsRemote())) {
        TModalSeam::ShowInformation(Owner(), ModelLockedMessage());
        return;
    }
    if (!CanHaveChildren(parent.ObjType)) {
        TModalSeam::ShowInformation(Owner(),
                                    u"Unter diesem Zielobjekt können keine Unterobjekte angelegt werden."_s);
        return;
    }
    TTargetObject created = NewTargetBelow(parent, layerData);
    // The dialog edits created in place; cancelling ends without storing. A stored id of 0 means
    // the repository failed, and GetLastError gives the reason.
    if (!TTargetObjectForm::ExecuteCreate(created, parent))
        return;
    const TTargetObject stored = Targets()->CreateTargetObject(created);
    if (stored.Id == 0) {
        TModalSeam::ShowError(Owner(),
                              u"Zielobjekt konnte nicht erstellt werden: "_s + Targets()->GetLastError());
        return;
    }
    FPanel->Reload(stored.Id);
}

void TTargetCommands::EditTarget()
{
    if (!FSession->State().HasProject() || !ConfirmStructureEditable() || !RequireActiveTarget())
        return;
    const TTargetObject parent =
        FindTargetObject(FSession->State().LoadTargets(), FSession->State().ActiveTarget.ParentId);
    // edited is a copy of the active target, so a cancelled or failed save leaves the session's
    // target as it was.
    TTargetObject edited = FSession->State().ActiveTarget;
    if (!TTargetObjectForm::ExecuteEdit(edited, parent))
        return;
    if (!Targets()->UpdateTargetObject(edited)) {
        TModalSeam::ShowError(Owner(), u"Speichern fehlgeschlagen: "_s + Targets()->GetLastError());
        return;
    }
    FPanel->Reload(edited.Id);
}

void TTargetCommands::ToggleModelLock()
{
    if (!FSession->State().HasProject() || !FSession->State().HasTarget())
        return;
    if (!FSession->State().CanLockModel()) {
        TModalSeam::ShowWarning(Owner(), u"Nur der Besitzer kann das Modell festziehen."_s);
        return;
    }
    TTargetObject toggled = FSession->State().ActiveTarget;
    // The lock is flipped on a copy and stored; the status text follows the new value, so a target
    // that becomes locked reports "Modell festgezogen".
    toggled.ModelLocked = !toggled.ModelLocked;
    if (!Targets()->UpdateTargetObject(toggled)) {
        TModalSeam::ShowError(Owner(), u"Speichern fehlgeschlagen: "_s + Targets()->GetLastError());
        return;
    }
    FPanel->Reload(toggled.Id);
    FGate->ShowTransientStatus(toggled.ModelLocked ? u"Modell festgezogen"_s : u"Modell wieder geöffnet"_s,
                               5000);
}

void TTargetCommands::MoveTarget()
{
    // Unlike edit and delete, this command ends silently when it is not allowed. The dialog fills
    // newParentId only when it is accepted.
    if (!FSession->State().CanMoveOrDeleteTarget())
        return;
    int newParentId = 0;
    if (!TMoveTargetForm::Execute(FSession->State().LoadTargets(), FSession->State().ActiveTarget,
                                  newParentId))
        return;
    const int movingId = FSession->State().ActiveTarget.Id;
    if (!MoveTargetTo(movingId, newParentId))
        return;
    FPanel->Reload(movingId);
    FGate->ShowTransientStatus(u"Zielobjekt verschoben"_s, 5000);
}

bool TTargetCommands::MoveTargetTo(int ATargetId, int ANewParentId)
{
    // Missing rights or ids at or below 0 return false without any message. Both the moved object
    // and its new parent must pass the model-lock rule, and ValidateMove returns an empty text
    // when the move is allowed.
    if (!FSession->State().CanEditProject() || ATargetId <= 0 || ANewParentId <= 0)
        return false;
    const TTargetObjectList objects = FSession->State().LoadTargets();
    TTargetObject moving = FindTargetObject(objects, ATargetId);
    const TTargetObject newParent = FindTargetObject(objects, ANewParentId);
    const QString role = FSession->State().EffectiveRole();
    if (!CanChangeTargetModel(moving.ModelLocked, role, FSession->State().IsRemote()) ||
        !CanChangeTargetModel(newParent.ModelLocked, role, FSession->State().IsRemote())) {
        TModalSeam::ShowInformation(Owner(), ModelLockedMessage());
        return false;
    }
    if (const QString refusal = ValidateMove(objects, moving, ANewParentId); !refusal.isEmpty()) {
        TModalSeam::ShowInformation(Owner(), refusal);
        return false;
    }
    // Moving a target under the parent it already has counts as success without a write, so the
    // caller still reloads. For example, target 7 whose ParentId is 3, moved to 3, returns true.
    if (moving.ParentId == ANewParentId)
        return true;
    moving.ParentId = ANewParentId;
    // The parent's protection is applied to the moved object before the single update. Only after
    // a successful write does the session receive the moved object.
    ApplyParentProtection(moving, newParent);
    if (!Targets()->UpdateTargetObject(moving)) {
        TModalSeam::ShowError(Owner(), u"Verschieben fehlgeschlagen: "_s + Targets()->GetLastError());
        return false;
    }
    FSession->UpdateActiveTarget(moving);
    return true;
}

void TTargetCommands::DeleteTarget()
{
    if (!FSession->State().HasProject() || !ConfirmStructureEditable() || !RequireActiveTarget())
        return;
    const TTargetObject target = FSession->State().ActiveTarget;
    // The scope root can never be deleted. The confirmation names the target and warns that its
    // subordinate objects go with it.
    if (IsScopeRoot(target)) {
        TModalSeam::ShowInformation(
            Owner(),
            u"Der Informationsverbund ist die Wurzel der Modellierung und kann nicht gelöscht werden."_s);
        return;
    }
    if (!TModalSeam::Confirm(
            Owner(),
            u"Das Zielobjekt \"%1\" und alle untergeordneten Objekte wirklich löschen?"_s.arg(target.Name)))
        return;
    if (!Targets()->DeleteTargetObject(target.Id)) {
        TModalSeam::ShowError(Owner(), u"Löschen fehlgeschlagen: "_s + Targets()->GetLastError());
        return;
    }
    // The active target is cleared before the tree reloads with id 0, so the session no longer
    // refers to the deleted object.
    FSession->ClearActiveTarget();
    FPanel->Reload(0);
}

void TTargetCommands::ContextPopup(const QPoint &APosition)
{
    // Without a project or the edit right, no menu opens at all. The node under the pointer is
    // selected first, so SelectedData and the menu items refer to that node.
    if (!FSession->State().HasProject() || !FSession->State().CanEditProject())
        return;
    FPanel->SelectNodeAt(APosition);
    const int selected = FPanel->SelectedData();
    PrepareMenu(IsLayerNodeData(selected) ? selected : 0);
    // The position is in viewport coordinates and is mapped to global coordinates for popup.
    FPanel->mnuTargets->popup(FPanel->tvTargets->viewport()->mapToGlobal(APosition));
}

// Which items the context menu offers, for the selected node (ALayerData of a layer node, or 0).
void TTargetCommands::PrepareMenu(int ALayerData)
{
    const bool layer = ALayerData != 0;
    const bool onTarget = FSession->State().HasTarget() && !layer;
    const bool structure = FSession->State().CanEditStructure();
    const TTargetTreePanel &panel = *FPanel;

    // On a layer node, adding stays enabled even without structure rights, and its text names the
    // layer's type; otherwise the text says Unterobjekt when the active target can have children.
    panel.mniTargetAdd->setEnabled(structure || layer);
    if (layer)
        panel.mniTargetAdd->setText(TargetObjectTypeToText(LayerTypeOfNodeData(ALayerData)) +
                                    u" hinzufügen…"_s);
    else if (FSession->State().HasTarget() && CanHaveChildren(FSession->State().ActiveTarget.ObjType))
        panel.mniTargetAdd->setText(u"Unterobjekt hinzufügen…"_s);
    else
        panel.mniTargetAdd->setText(u"Zielobjekt hinzufügen…"_s);
    panel.mniTargetEdit->setVisible(onTarget);
    panel.mniTargetEdit->setEnabled(onTarget && structure);
    const bool movable = FSession->State().CanMoveOrDeleteTarget() && !layer;
    panel.mniTargetMove->setVisible(movable);
    panel.mniTargetMove->setEnabled(movable && structure);
    panel.mniTargetDelete->setVisible(onTarget);
    // Delete is shown for any target node but enabled by the same rule as move.
    panel.mniTargetDelete->setEnabled(movable && structure);
    const bool lockable = onTarget && FSession->State().CanLockModel();
    panel.mniTargetLock->setVisible(lockable);
    panel.mniTargetLock->setEnabled(lockable);
    panel.mniTargetLock->setText(FSession->State().ActiveTarget.ModelLocked ? u"Modell lösen"_s
                                                                            : u"Modell festziehen"_s);
    panel.mniTargetSep->setVisible(onTarget);
    panel.mniTargetRecommendations->setVisible(onTarget);
    panel.mniTargetRecommendations->setEnabled(onTarget && structure);
    // Mnemonics are assigned again each time because the add and lock texts change with the
    // selection.
    AssignMnemonics(panel.mnuTargets);
}

bool TTargetCommands::StartDrag()
{
    // Both fields are reset before any check, so after a refused drag DragOver and Drop find
    // source 0 and do nothing.
    FDragSourceId = 0;
    FDragObjects.clear();
    // A refused drop position puts its reason into the message panel while the drag lasts.
    FStatusBeforeDrag = FGate->SettledStatus();
    const int selected = FPanel->SelectedData();
    if (!FSession->State().CanEditProject() || selected == 0 || IsLayerNodeData(selected))
        return false;
    FDragSourceId = selected;
    // The snapshot is loaded only with structure rights; otherwise it stays empty, and DragOver
    // returns false when the source's lookup yields id 0.
    if (FDragSourceId > 0 && FSession->State().CanEditStructure())
        FDragObjects = FSession->State().LoadTargets();
    return FDragSourceId > 0;
}

bool TTargetCommands::DragOver(const TTargetTreeView::TDropTarget &ATarget)
{
    if (FDragSourceId <= 0)
        return false;
    const TTargetObject moving = FindTargetObject(FDragObjects, FDragSourceId);
    if (moving.Id == 0)
        return false;
    const TDropDecision decision =
        TSessionState::ValidateDrop(ATarget.NodeData, ATarget.HasNode, FDragObjects, moving);
    // Qt delivers no drop where the drag was refused, so the reason shows while the pointer
    // is there and stays when the object is let go there. Over its own node nothing needs saying.
    const bool explained = !decision.Accepted && ATarget.NodeData != moving.Id;
    FGate->ShowStatus(explained ? decision.Message : FStatusBeforeDrag);
    // Only a drop that changes the parent is accepted. For example, with moving.ParentId 3 and
    // NewParentId 3, the result is false.
    return decision.Accepted && decision.NewParentId != moving.ParentId;
}

void TTargetCommands::Drop(const TTargetTreeView::TDropTarget &ATarget)
{
    if (FDragSourceId <= 0)
        return;
    const TTargetObject moving = FindTargetObject(FDragObjects, FDragSourceId);
    // Drop checks again against the same snapshot. MoveTargetTo then reloads the targets and
    // checks rights and model locks once more before writing.
    const TDropDecision decision =
        TSessionState::ValidateDrop(ATarget.NodeData, ATarget.HasNode, FDragObjects, moving);
    if (!decision.Accepted) {
        if (!decision.Message.isEmpty())
            TModalSeam::ShowInformation(Owner(), decision.Message);
        return;
    }
    if (!MoveTargetTo(moving.Id, decision.NewParentId))
        return;
    FPanel->Reload(moving.Id);
    FGate->ShowTransientStatus(u"Zielobjekt verschoben"_s, 5000);
}
