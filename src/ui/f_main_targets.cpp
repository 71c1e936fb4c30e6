// The target-object tree: the information domain at the root, one layer node per type
// below it, and every target object below its parent. Choosing a node makes its target
// object the active one; a target without assignments may hand over to one that has some.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "ReportService.h"
#include "TargetTreePanel.h"

using namespace Qt::Literals::StringLiterals;

QString TMainForm::TargetNodeCaption(const TTargetObject &AObject) const
{
    QString caption = TargetObjectCaption(AObject);
    const auto summary = State().SummariesByTarget.constFind(AObject.Id);
    if (summary != State().SummariesByTarget.constEnd())
        caption += TReportService::FormatTreeProgressSuffix(summary.value());
    return caption;
}

void TMainForm::LoadTargetTree(int APreferredId)
{
    FTargetPanel->Clear();
    if (!State().HasProject())
        return;
    FSession->LoadProjectAssignments();
    (void)FSession->RefreshProgress();
    const TTargetObjectList objects = State().LoadTargets();
    const bool hasNodes = FTargetPanel->Rebuild(
        objects, [this](const TTargetObject &AObject) { return TargetNodeCaption(AObject); });
    if (hasNodes)
        (void)FSession->SelectTarget(
            objects, State().ChooseInitialTarget(objects, APreferredId, FTargetPanel->FirstNodeData()), true);
}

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
    FillAssignedBausteine();
    if (!selection.Selected) {
        ClearRequirementView();
        UpdateUiState();
        return;
    }
    LoadRequirements(State().ActiveBausteinId);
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
