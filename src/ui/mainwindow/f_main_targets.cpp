// The active target as the session announces it: its Bausteine, its requirements and the
// status message that says what it has, or that it handed over to where its assignments are.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "RequirementPanel.h"
#include "TargetTreePanel.h"

using namespace Qt::Literals::StringLiterals;

void TMainForm::SelectTarget(int ATargetId, bool AAllowSwitch)
{
    if (!State().HasProject() || ATargetId <= 0)
        FSession->ClearActiveTarget();
    else
        (void)FSession->SelectTarget(State().LoadTargets(), ATargetId, AAllowSwitch);
}

// The session's active target, with its Bausteine and requirements: for the tree's choice,
// a rebuilt tree, a new project or a jump to an item alike.
void TMainForm::ShowActiveTarget()
{
    const TTargetSelection &selection = FSession->LastTargetSelection();
    if (!selection.Selected) {
        FRequirementPanel->ClearRequirementView();
        UpdateUiState();
        return;
    }
    FRequirementPanel->LoadRequirements(State().ActiveBausteinId);
    UpdateUiState();
    ShowAssignmentStatus(selection.AssignedCount);
    // After the assignment status, so that this message is seen and the status returns after it.
    FBausteinPanel->ClearFilterWhenNothingPasses();
    if (selection.SwitchedToSource)
        ExplainSwitchToSource();
}

void TMainForm::ExplainSwitchToSource()
{
    const TTargetObject &source = State().ActiveTarget;
    // Set after the switch, so that this explanation is what stays visible.
    SetStatusMessage(u"Wechsle zu „%1 – %2 [%3]\" (dort liegen die Zuweisungen)."_s.arg(
        TargetObjectTypeToText(source.ObjType), source.Name, ProtectionNeedToText(source.ProtectionNeed)));
}

void TMainForm::ShowAssignmentStatus(int AAssignedCount)
{
    const TTargetObject &target = State().ActiveTarget;
    const QString type = TargetObjectTypeToText(target.ObjType);
    if (AAssignedCount > 0) {
        SetStatusMessage(u"%1 – %2: %3 Baustein(e) zugewiesen"_s.arg(type, target.Name).arg(AAssignedCount));
        return;
    }
    const QString error = State().Context->TargetObjectRepository()->GetLastError().trimmed();
    if (!error.isEmpty()) {
        SetStatusMessage(u"%1 – %2: Zuweisungen nicht geladen – %3"_s.arg(type, target.Name, error));
        return;
    }
    SetStatusMessage(u"Projekt #%1 – %2 – %3: keine Bausteine zugewiesen"_s.arg(
        QString::number(State().ActiveProject.Id), type, target.Name));
}
