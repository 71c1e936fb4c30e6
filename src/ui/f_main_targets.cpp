// The target-object tree: the information domain at the root, one layer node per type
// below it, and every target object below its parent. Choosing a node makes its target
// object the active one; a target without assignments may hand over to one that has some.

#include "f_main.h"

#include "AppContext.h"
#include "ReportService.h"
#include "TargetTreePanel.h"

using namespace Qt::Literals::StringLiterals;

QString TMainForm::TargetNodeCaption(const TTargetObject &AObject) const
{
    QString caption = TargetObjectCaption(AObject);
    const auto summary = FState.SummariesByTarget.constFind(AObject.Id);
    if (summary != FState.SummariesByTarget.constEnd())
        caption += TReportService::FormatTreeProgressSuffix(summary.value());
    return caption;
}

void TMainForm::LoadTargetTree(int APreferredId)
{
    FTargetPanel->Clear();
    if (!FState.HasProject())
        return;
    FState.LoadProjectAssignments();
    RefreshProjectProgress();
    const TTargetObjectList objects = FState.LoadTargets();
    const bool hasNodes = FTargetPanel->Rebuild(
        objects, [this](const TTargetObject &AObject) { return TargetNodeCaption(AObject); });
    if (hasNodes)
        SelectTargetAmong(
            objects, FState.ChooseInitialTarget(objects, APreferredId, FTargetPanel->FirstNodeData()), true);
}

void TMainForm::SelectTarget(int ATargetId, bool AAllowSwitch)
{
    if (!FState.HasProject() || ATargetId <= 0) {
        FState.ClearActiveTarget();
        LoadBausteinTree();
        FillAssignedBausteine();
        ClearRequirementView();
        UpdateUiState();
        return;
    }
    SelectTargetAmong(FState.LoadTargets(), ATargetId, AAllowSwitch);
}

// AObjects are the project's target objects as just loaded, so that they are not loaded twice.
void TMainForm::SelectTargetAmong(const TTargetObjectList &AObjects, int ATargetId, bool AAllowSwitch)
{
    FState.ActiveTarget = TTargetObject();
    const TTargetObjectList &objects = AObjects;
    const TTargetObject target = FindTargetObject(objects, ATargetId);
    if (target.Id == 0)
        return;
    FState.ActiveTarget = target;
    FTargetPanel->SelectNode(ATargetId);
    FState.LoadAssignments(objects);
    FState.RefreshRecommendations();
    const int assigned = FState.AssignedCount();
    if (AAllowSwitch && assigned == 0) {
        if (const int source = FState.FindAssignmentSource(objects, target); source > 0) {
            SwitchToAssignmentSource(source, objects);
            return;
        }
    }
    FState.RestoreRememberedBaustein();
    LoadBausteinTree();
    FillAssignedBausteine();
    LoadRequirements(FState.ActiveBausteinId);
    UpdateUiState();
    FState.SaveSessionState();
    ShowAssignmentStatus(assigned);
    // After the assignment status, so that this message is seen and the status returns after it.
    AutoClearStatusFilter();
}

void TMainForm::SwitchToAssignmentSource(int ASourceId, const TTargetObjectList &AObjects)
{
    SelectTargetAmong(AObjects, ASourceId, false);
    const TTargetObject source = FindTargetObject(AObjects, ASourceId);
    // Set after the switch, so that this explanation is what stays visible.
    SetStatusMessage(u"Wechsle zu „%1 – %2 [%3]\" (dort liegen die Zuweisungen)."_s.arg(
        TargetObjectTypeToText(source.ObjType), source.Name, ProtectionNeedToText(source.ProtectionNeed)));
}

void TMainForm::ShowAssignmentStatus(int AAssignedCount)
{
    const TTargetObject &target = FState.ActiveTarget;
    const QString type = TargetObjectTypeToText(target.ObjType);
    if (AAssignedCount > 0) {
        SetStatusMessage(u"%1 – %2: %3 Baustein(e) zugewiesen"_s.arg(type, target.Name).arg(AAssignedCount));
        return;
    }
    const QString error = FState.Context->TargetObjectRepository()->GetLastError().trimmed();
    if (!error.isEmpty()) {
        SetStatusMessage(u"%1 – %2: Zuweisungen nicht geladen – %3"_s.arg(type, target.Name, error));
        return;
    }
    SetStatusMessage(u"Projekt #%1 – %2 – %3: keine Bausteine zugewiesen"_s.arg(
        QString::number(FState.ActiveProject.Id), type, target.Name));
}

void TMainForm::tvTargetsChange(int ANodeData)
{
    if (ANodeData <= 0)
        return;
    ReloadTargetKeepingSelection(ANodeData);
}

void TMainForm::tvTargetsReselect(int ANodeData)
{
    if (ANodeData > 0 && ANodeData == FState.ActiveTarget.Id)
        ReloadTargetKeepingSelection(ANodeData);
}

// The Baustein and requirement of the target being left are remembered before the switch.
void TMainForm::ReloadTargetKeepingSelection(int ATargetId)
{
    FState.RememberActiveSelection();
    SelectTarget(ATargetId, false);
}
