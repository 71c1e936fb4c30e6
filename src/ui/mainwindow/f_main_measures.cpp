// The measures planned for the active requirement: listed below its assessment, added,
// edited or shown, and deleted. A change of their number moves the grid row and the
// summaries by one.

#include "f_main.h"

#include "AppContext.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "f_measure.h"

using namespace Qt::Literals::StringLiterals;

// Each panel request is joined to the matching TMainForm method through a member pointer.
void TMainForm::ConnectMeasureCommands()
{
    TRequirementPanel *panel = FRequirementPanel;
    for (const auto &[signal, command] :
         {std::pair{&TRequirementPanel::AddMeasureRequested, &TMainForm::DoAddMeasure},
          std::pair{&TRequirementPanel::EditMeasureRequested, &TMainForm::DoEditMeasure},
          std::pair{&TRequirementPanel::DeleteMeasureRequested, &TMainForm::DoDeleteMeasure}}) {
        // The init-capture copies the member pointer, because a structured binding cannot be
        // captured directly before C++20; the call then goes through RunCommand.
        connect(panel, signal, this,
                [this, command = command] { RunCommand([this, command] { (this->*command)(); }); });
    }
}

// The session fills State().CurrentMeasures first, and only then does the panel show that list, so
// the order of the two calls matters.
void TMainForm::LoadMeasures()
{
    FSession->LoadMeasures();
    FRequirementPanel->ShowMeasures(State().CurrentMeasures);
}

// The pointer points into State().CurrentMeasures and holds only until the next LoadMeasures
// replaces that list; an id of 0 or less never matches and yields null.
const TMeasure *TMainForm::FindCurrentMeasure(int AMeasureId) const
{
    for (const TMeasure &measure : State().CurrentMeasures) {
        if (AMeasureId > 0 && measure.Id == AMeasureId)
            return &measure;
    }
    return nullptr;
}

void TMainForm::DoAddMeasure()
{
    // Without an active requirement, on an inherited Baustein, on a locked requirement or without
    // edit rights the command does nothing and says nothing.
    if (State().ActiveRequirementId <= 0 || State().IsInheritedBaustein(State().ActiveBausteinId) ||
        State().IsRequirementLocked() || !State().CanEditProject())
        return;
    TMeasure measure;
    measure.ProjectId = State().ActiveProject.Id;
    measure.TargetObjectId = State().ActiveTarget.Id;
    measure.RequirementDbId = State().ActiveRequirementId;
    // A new measure belongs to the active project, target and requirement, and it always starts as
    // open.
    measure.Status = msOpen;
    if (!TMeasureForm::ExecuteCreate(measure))
        return;
    TMeasureRepositoryBase *measures = State().Context->MeasureRepository();
    // An id of 0 or less from CreateMeasure means nothing was stored, so counts and list stay as
    // they are.
    if (measures->CreateMeasure(measure).Id <= 0) {
        TModalSeam::ShowError(this, u"Maßnahme konnte nicht erstellt werden: "_s + measures->GetLastError());
        return;
    }
    // The count goes up by one before reloading, so RefreshRequirementRow shows the grid row with
    // the new number.
    FSession->ApplyMeasureCountChange(1);
    LoadMeasures();
    RefreshRequirementRow(FShownAssessment);
}

void TMainForm::DoEditMeasure()
{
    const TMeasure *selected = FindCurrentMeasure(FRequirementPanel->SelectedMeasureId());
    if (!selected)
        return;
    // Where editing is not allowed the measure opens read-only instead of being refused.
    if (State().IsInheritedBaustein(State().ActiveBausteinId) || !State().CanEditProject() ||
        State().IsRequirementLocked()) {
        TMeasureForm::ExecuteView(*selected);
        return;
    }
    // The form works on a copy, so cancelling leaves the entry in CurrentMeasures unchanged.
    TMeasure edited = *selected;
    if (!TMeasureForm::ExecuteEdit(edited))
        return;
    TMeasureRepositoryBase *measures = State().Context->MeasureRepository();
    // Title, responsible person, due date and status do not count in the progress summaries.
    switch (measures->UpdateMeasure(edited).Status) {
    case mssOk: LoadMeasures(); break;
    case mssVersionConflict:
        TModalSeam::ShowWarning(
            this,
            u"Ein anderer Benutzer hat diese Maßnahme zwischenzeitlich geändert. Die Liste wurde neu geladen."_s);
        LoadMeasures();
        break;
    // A review lock reloads the reviews and re-evaluates which details are enabled before the
    // warning, so the window shows the lock that caused it.
    case mssReviewLocked:
        FSession->ReloadReviews();
        UpdateDetailEnabling();
        TModalSeam::ShowWarning(this, measures->GetLastError());
        break;
    default: TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s + measures->GetLastError()); break;
    }
}

void TMainForm::DoDeleteMeasure()
{
    const int measureId = FRequirementPanel->SelectedMeasureId();
    if (measureId <= 0 || State().IsInheritedBaustein(State().ActiveBausteinId) ||
        State().IsRequirementLocked())
        return;
    if (!TModalSeam::Confirm(this, u"Maßnahme wirklich löschen?"_s))
        return;
    TMeasureRepositoryBase *measures = State().Context->MeasureRepository();
    if (!measures->DeleteMeasure(measureId)) {
        TModalSeam::ShowError(this, u"Löschen fehlgeschlagen: "_s + measures->GetLastError());
        return;
    }
    // The count drops by one only when the active requirement has an entry in MeasureCounts.
    if (State().MeasureCounts.contains(State().ActiveRequirementId))
        FSession->ApplyMeasureCountChange(-1);
    LoadMeasures();
    RefreshRequirementRow(FShownAssessment);
}
