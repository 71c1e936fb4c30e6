// The commands on target objects — add, edit, move, delete, lock the model — from the
// menu, the tool bar and the tree's context menu, and moving by drag and drop.

#include "f_main.h"

#include "AppContext.h"
#include "Mnemonics.h"
#include "ModalSeam.h"
#include "StatusPanel.h"
#include "TargetTreePanel.h"
#include "f_movetarget.h"
#include "f_targetobject.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared warning for commands refused for lack of edit rights.
const QString noPermission = u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s;

// Shortcut to the target object repository of the state's context.
TTargetObjectRepositoryBase *Targets(const TSessionState &AState)
{
    return AState.Context->TargetObjectRepository();
}
} // namespace

// Not allowed: the model-lock message for a locked target, else the missing right.
bool TMainForm::ConfirmStructureEditable()
{
    if (State().CanEditStructure())
        return true;
    if (State().ActiveTarget.ModelLocked)
        TModalSeam::ShowInformation(this, ModelLockedMessage());
    else
        TModalSeam::ShowWarning(this, noPermission);
    return false;
}

// Reports the missing selection itself, so callers only return on false.
bool TMainForm::RequireActiveTarget()
{
    if (State().HasTarget())
        return true;
    TModalSeam::ShowInformation(this, u"Bitte zuerst ein Zielobjekt auswählen."_s);
    return false;
}

// Builds an unsaved object under AParent. A layer node's data fixes its type; otherwise the parent
// type's default child type is used. Protection need starts normal with inheritance on, and the
// CIA values are copied from the parent.
TTargetObject TMainForm::NewTargetBelow(const TTargetObject &AParent, int ALayerData) const
{
    TTargetObject object;
    object.ProjectId = State().ActiveProject.Id;
    object.ParentId = AParent.Id;
    object.ProtectionNeed = pnNormal;
    object.ObjType =
        IsLayerNodeData(ALayerData) ? LayerTypeOfNodeData(ALayerData) : DefaultChildType(AParent.ObjType);
    object.InheritProtectionNeed = true;
    CopyCiaFrom(object, AParent);
    return object;
}

void TMainForm::DoAddTarget()
{
    if (!State().HasProject()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Projekt öffnen."_s);
        return;
    }
    if (!State().CanEditProject()) {
        TModalSeam::ShowWarning(this, noPermission);
        return;
    }
    const TTargetObjectList objects = State().LoadTargets();
    const int selected = FTargetPanel->SelectedData();
    // A selected layer node puts the new object under the root scope with that layer's type. Any
    // other selection leaves the parent to DefaultParentForNewTarget.
    const int layerData = IsLayerNodeData(selected) ? selected : 0;
    const TTargetObject parent =
        layerData != 0 ? FindRootScope(objects) : State().DefaultParentForNewTarget(objects);
    // A parent with Id 0 means the project has no scope to hang objects on.
    if (parent.Id == 0) {
        TModalSeam::ShowWarning(this,
                                u"Kein Informationsverbund vorhanden. Bitte das Projekt neu anlegen."_s);
        return;
    }
    // A locked parent can refuse the new child, depending on the role and on server mode.
    if (!CanChangeTargetModel(parent.ModelLocked, State().EffectiveRole(), State().IsRemote())) {
        TModalSeam::ShowInformation(this, ModelLockedMessage());
        return;
    }
    if (!CanHaveChildren(parent.ObjType)) {
        TModalSeam::ShowInformation(this,
                                    u"Unter diesem Zielobjekt können keine Unterobjekte angelegt werden."_s);
        return;
    }
    TTargetObject created = NewTargetBelow(parent, layerData);
    if (!TTargetObjectForm::ExecuteCreate(created, parent))
        return;
    // The stored object comes back with its new Id; 0 means the repository refused. On success the
    // tree reloads with the new object selected.
    const TTargetObject stored = Targets(State())->CreateTargetObject(created);
    if (stored.Id == 0) {
        TModalSeam::ShowError(this, u"Zielobjekt konnte nicht erstellt werden: "_s +
                                        Targets(State())->GetLastError());
        return;
    }
    LoadTargetTree(stored.Id);
}

void TMainForm::DoEditTarget()
{
    if (!State().HasProject() || !ConfirmStructureEditable() || !RequireActiveTarget())
        return;
    // The parent is looked up in a fresh load of the targets and handed to the form along with a
    // copy of the active target.
    const TTargetObject parent = FindTargetObject(State().LoadTargets(), State().ActiveTarget.ParentId);
    TTargetObject edited = State().ActiveTarget;
    if (!TTargetObjectForm::ExecuteEdit(edited, parent))
        return;
    if (!Targets(State())->UpdateTargetObject(edited)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s + Targets(State())->GetLastError());
        return;
    }
    LoadTargetTree(edited.Id);
}

void TMainForm::DoToggleModelLock()
{
    if (!State().HasProject() || !State().HasTarget())
        return;
    if (!State().CanLockModel()) {
        TModalSeam::ShowWarning(this, u"Nur der Besitzer kann das Modell festziehen."_s);
        return;
    }
    TTargetObject toggled = State().ActiveTarget;
    // The flag is flipped on a copy, and the tree reload after a successful save brings the new
    // state into view.
    toggled.ModelLocked = !toggled.ModelLocked;
    if (!Targets(State())->UpdateTargetObject(toggled)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s + Targets(State())->GetLastError());
        return;
    }
    LoadTargetTree(toggled.Id);
    ShowTransientStatus(toggled.ModelLocked ? u"Modell festgezogen"_s : u"Modell wieder geöffnet"_s, 5000);
}

void TMainForm::DoMoveTarget()
{
    if (!State().CanMoveOrDeleteTarget())
        return;
    // newParentId stays 0 unless the dialog is confirmed. The moving id is taken before the move
    // is applied.
    int newParentId = 0;
    if (!TMoveTargetForm::Execute(State().LoadTargets(), State().ActiveTarget, newParentId))
        return;
    const int movingId = State().ActiveTarget.Id;
    if (!MoveTargetTo(movingId, newParentId))
        return;
    LoadTargetTree(movingId);
    ShowTransientStatus(u"Zielobjekt verschoben"_s, 5000);
}

// Shared by the move dialog and drag and drop. Ids of 0 or below and missing edit rights fail
// without a message. Both the moved object and the new parent must allow model changes for this
// role and mode. ValidateMove returns a non-empty text when the move is refused.
bool TMainForm::MoveTargetTo(int ATargetId, int ANewParentId)
{
    if (!State().CanEditProject() || ATargetId <= 0 || ANewParentId <= 0)
        return false;
    const TTargetObjectList objects = State().LoadTargets();
    TTargetObject moving = FindTargetObject(objects, ATargetId);
    const TTargetObject newParent = FindTargetObject(objects, ANewParentId);
    const QString role = State().EffectiveRole();
    if (!CanChangeTargetModel(moving.ModelLocked, role, State().IsRemote()) ||
        !CanChangeTargetModel(newParent.ModelLocked, role, State().IsRemote())) {
        TModalSeam::ShowInformation(this, ModelLockedMessage());
        return false;
    }
    if (const QString refusal = ValidateMove(objects, moving, ANewParentId); !refusal.isEmpty()) {
        TModalSeam::ShowInformation(this, refusal);
        return false;
    }
    // Dropping under the current parent counts as success without a write.
    if (moving.ParentId == ANewParentId)
        return true;
    moving.ParentId = ANewParentId;
    // Protection is adjusted to the new parent before saving, and after saving the session
    // receives the moved object.
    ApplyParentProtection(moving, newParent);
    if (!Targets(State())->UpdateTargetObject(moving)) {
        TModalSeam::ShowError(this, u"Verschieben fehlgeschlagen: "_s + Targets(State())->GetLastError());
        return false;
    }
    FSession->UpdateActiveTarget(moving);
    return true;
}

void TMainForm::DoDeleteTarget()
{
    if (!State().HasProject() || !ConfirmStructureEditable() || !RequireActiveTarget())
        return;
    const TTargetObject target = State().ActiveTarget;
    // The scope root cannot be deleted. Any other target is deleted together with its descendants
    // after confirmation.
    if (IsScopeRoot(target)) {
        TModalSeam::ShowInformation(
            this,
            u"Der Informationsverbund ist die Wurzel der Modellierung und kann nicht gelöscht werden."_s);
        return;
    }
    if (!TModalSeam::Confirm(
            this,
            u"Das Zielobjekt \"%1\" und alle untergeordneten Objekte wirklich löschen?"_s.arg(target.Name)))
        return;
    if (!Targets(State())->DeleteTargetObject(target.Id)) {
        TModalSeam::ShowError(this, u"Löschen fehlgeschlagen: "_s + Targets(State())->GetLastError());
        return;
    }
    // The deleted target is no longer active: the tree reloads with no selection and the
    // requirement view is emptied.
    FSession->ClearActiveTarget();
    LoadTargetTree(0);
    ClearRequirementView();
    UpdateUiState();
}

void TMainForm::tvTargetsContextPopup(const QPoint &APosition)
{
    if (!State().HasProject() || !State().CanEditProject())
        return;
    // The node under the pointer is selected first, so the menu and its commands act on it.
    FTargetPanel->SelectNodeAt(APosition);
    const int selected = FTargetPanel->SelectedData();
    PrepareTargetMenu(IsLayerNodeData(selected) ? selected : 0);
    FTargetPanel->mnuTargets->popup(FTargetPanel->tvTargets->viewport()->mapToGlobal(APosition));
}

// Which items the context menu offers, for the selected node (ALayerData of a layer node, or 0).
void TMainForm::PrepareTargetMenu(int ALayerData)
{
    const bool layer = ALayerData != 0;
    const bool onTarget = State().HasTarget() && !layer;
    const bool structure = State().CanEditStructure();
    const TTargetTreePanel &panel = *FTargetPanel;

    // Adding stays available on a layer node even without structure rights. The label names the
    // layer's type, a child when the active target can have children, and otherwise a plain target
    // object.
    panel.mniTargetAdd->setEnabled(structure || layer);
    if (layer)
        panel.mniTargetAdd->setText(TargetObjectTypeToText(LayerTypeOfNodeData(ALayerData)) +
                                    u" hinzufügen…"_s);
    else if (State().HasTarget() && CanHaveChildren(State().ActiveTarget.ObjType))
        panel.mniTargetAdd->setText(u"Unterobjekt hinzufügen…"_s);
    else
        panel.mniTargetAdd->setText(u"Zielobjekt hinzufügen…"_s);
    // Edit, delete, lock, the separator and recommendations show only on a target node. Delete is
    // enabled by the move rule, not by a target being chosen.
    panel.mniTargetEdit->setVisible(onTarget);
    panel.mniTargetEdit->setEnabled(onTarget && structure);
    const bool movable = State().CanMoveOrDeleteTarget() && !layer;
    panel.mniTargetMove->setVisible(movable);
    panel.mniTargetMove->setEnabled(movable && structure);
    panel.mniTargetDelete->setVisible(onTarget);
    panel.mniTargetDelete->setEnabled(movable && structure);
    const bool lockable = onTarget && State().CanLockModel();
    panel.mniTargetLock->setVisible(lockable);
    panel.mniTargetLock->setEnabled(lockable);
    // The lock label follows the active target's current lock state.
    panel.mniTargetLock->setText(State().ActiveTarget.ModelLocked ? u"Modell lösen"_s
                                                                  : u"Modell festziehen"_s);
    panel.mniTargetSep->setVisible(onTarget);
    panel.mniTargetRecommendations->setVisible(onTarget);
    panel.mniTargetRecommendations->setEnabled(onTarget && structure);
    // Accelerator keys are redistributed because the labels may have changed.
    AssignMnemonics(panel.mnuTargets);
}

void TMainForm::tvTargetsStartDrag()
{
    FDragSourceId = 0;
    FDragObjects.clear();
    // A refused drop position puts its reason into the message panel while the drag lasts.
    if (FStatusTimer->isActive())
        StatusTimerFired();
    FStatusBeforeDrag = FStatusMessage->text();
    const int selected = FTargetPanel->SelectedData();
    // Only project editors can drag, and never an empty selection or a layer node. The target
    // snapshot is loaded only with structure rights; without it DragOver finds no object and
    // refuses.
    if (!State().CanEditProject() || selected == 0 || IsLayerNodeData(selected))
        return;
    FDragSourceId = selected;
    if (FDragSourceId > 0 && State().CanEditStructure())
        FDragObjects = State().LoadTargets();
}

bool TMainForm::tvTargetsDragOver(const TTargetTreeView::TDropTarget &ATarget)
{
    if (FDragSourceId <= 0)
        return false;
    // An Id of 0 means the source is not in the snapshot, e.g. when no snapshot was loaded.
    const TTargetObject moving = FindTargetObject(FDragObjects, FDragSourceId);
    if (moving.Id == 0)
        return false;
    const TDropDecision decision =
        TSessionState::ValidateDrop(ATarget.NodeData, ATarget.HasNode, FDragObjects, moving);
    // Qt delivers no drop where the drag was refused, so the reason shows while the pointer
    // is there and stays when the object is let go there. Over its own node nothing needs saying.
    const bool explained = !decision.Accepted && ATarget.NodeData != moving.Id;
    SetStatusMessage(explained ? decision.Message : FStatusBeforeDrag);
    // Accepts only a drop that changes the parent. An accepted decision whose NewParentId equals
    // the current ParentId still returns false.
    return decision.Accepted && decision.NewParentId != moving.ParentId;
}

void TMainForm::tvTargetsDragDrop(const TTargetTreeView::TDropTarget &ATarget)
{
    if (FDragSourceId <= 0)
        return;
    const TTargetObject moving = FindTargetObject(FDragObjects, FDragSourceId);
    // The drop is checked again against the same snapshot. A refusal with a message is shown as a
    // notice; one without a message stays silent.
    const TDropDecision decision =
        TSessionState::ValidateDrop(ATarget.NodeData, ATarget.HasNode, FDragObjects, moving);
    if (!decision.Accepted) {
        if (!decision.Message.isEmpty())
            TModalSeam::ShowInformation(this, decision.Message);
        return;
    }
    // MoveTargetTo repeats the rights, lock and validity checks on freshly loaded targets before
    // saving.
    if (!MoveTargetTo(moving.Id, decision.NewParentId))
        return;
    LoadTargetTree(moving.Id);
    ShowTransientStatus(u"Zielobjekt verschoben"_s, 5000);
}
