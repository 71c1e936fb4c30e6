// The requirements grid of the active Baustein: loading it with the status filter, the
// active requirement with its text, assessment and, for an inherited Baustein, the
// active target's deviation text.

#include "f_main.h"

#include "AppContext.h"
#include "RequirementPanel.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

// Hands the session to the panel, then routes the panel's row choice and status filter change
// through RunCommand instead of calling the handlers directly; the assessment fields and measure
// commands are connected last.
void TMainForm::ConnectRequirementPanel()
{
    TRequirementPanel *panel = FRequirementPanel;
    panel->SetSession(FSession, this);
    connect(panel, &TRequirementPanel::RequirementRowChosen, this,
            [this](int ARow) { RunCommand([this, ARow] { sgRequirementsSelectCell(ARow); }); });
    connect(panel, &TRequirementPanel::StatusFilterChanged, this,
            [this] { RunCommand([this] { chkReqFilterStatusClick(); }); });
    ConnectAssessmentFields();
    ConnectMeasureCommands();
}

// A call made while a load is running is ignored. Without a project, a target or a positive
// Baustein id, the view is cleared instead of loaded.
void TMainForm::LoadRequirements(int ABausteinId)
{
    if (FLoadingRequirements)
        return;
    if (!State().HasProject() || !State().HasTarget() || ABausteinId <= 0) {
        ClearRequirementView();
        return;
    }
    // Declared first, so that it runs after both flags are restored, also on an exception.
    const auto enableDetail = qScopeGuard([this] { UpdateDetailEnabling(); });
    // Both flags stay true for the whole load and get back their previous values on every return
    // path, the error path included.
    const QScopedValueRollback loading(FLoadingRequirements, true);
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    // Read before loading, so that the same requirement can be chosen again if it is still among
    // the filtered rows.
    const int previousRequirementId = State().ActiveRequirementId;
    QString error;
    // An empty optional means the load failed, with the reason written into error.
    const std::optional<QVector<TRequirementGridRow>> rows =
        FSession->LoadRequirementRows(ABausteinId, FRequirementPanel->StatusFilter(), error);
    if (!rows) {
        // Without assessments every row would read as open.
        ClearRequirementView();
        SetStatusMessage(u"Bewertungen nicht geladen: "_s + error);
        return;
    }
    ShowRequirementRows(*rows, previousRequirementId);
}

// If the previous requirement is no longer in the rows, for example because the filter now hides
// it, RowOfRequirement gives a negative row and the first row is chosen instead.
void TMainForm::ShowRequirementRows(const QVector<TRequirementGridRow> &ARows, int APreviousRequirementId)
{
    if (ARows.isEmpty()) {
        ClearRequirementView();
        return;
    }
    FRequirementPanel->ShowRequirementRows(ARows);
    const int previousRow = FRequirementPanel->RowOfRequirement(APreviousRequirementId);
    const int row = previousRow >= 0 ? previousRow : 0;
    // Marks the row in the panel first, because SelectRequirementRow only loads the details and
    // does not touch the panel's selection.
    FRequirementPanel->SelectRequirementRow(row);
    SelectRequirementRow(row);
}

// The id is read before the row is checked, and a negative row or an id of 0 or less leaves
// everything as it is. The session learns of the choice before State() is asked for the
// requirement.
void TMainForm::SelectRequirementRow(int ARow)
{
    const int requirementId = FRequirementPanel->RequirementIdAt(ARow);
    if (ARow < 0 || requirementId <= 0)
        return;
    FSession->SelectRequirement(requirementId);
    const TRequirement *requirement = State().FindCurrentRequirement(requirementId);
    if (!requirement)
        return;
    FRequirementPanel->ShowRequirementText(requirement->Text);
    // The assessment is read under the target that AssignmentSourceTarget returns for the active
    // Baustein, while the deviation text below uses the active target.
    const int source = State().AssignmentSourceTarget(State().ActiveBausteinId);
    ShowAssessment(State().Context->ProjectRepository()->LoadAssessment(State().ActiveProject.Id, source,
                                                                        requirementId));
    if (State().IsInheritedBaustein(State().ActiveBausteinId))
        LoadDeviationText();
    LoadMeasures();
    UpdateDetailEnabling();
}

// An id that has no row in the grid leaves the current selection unchanged.
void TMainForm::SelectRequirementById(int ARequirementId)
{
    const int row = FRequirementPanel->RowOfRequirement(ARequirementId);
    if (row < 0)
        return;
    FRequirementPanel->SelectRequirementRow(row);
    SelectRequirementRow(row);
}

// An empty filter is left untouched, as is one that already contains the status; otherwise the
// status is ticked so that a row with it can appear.
void TMainForm::ShowRequirementStatus(TAssessmentStatus AStatus)
{
    const QSet<TAssessmentStatus> filter = FRequirementPanel->StatusFilter();
    if (!filter.isEmpty() && !filter.contains(AStatus))
        FRequirementPanel->TickStatusFilter(AStatus);
}

// The window's copies of the assessment and deviation are reset as well, so they keep nothing of
// the last requirement.
void TMainForm::ClearRequirementView()
{
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    FSession->ClearRequirements();
    FRequirementPanel->ClearRequirementView();
    FShownAssessment = TRequirementAssessment();
    FShownDeviation.clear();
}

// The due date can be edited only when the project may be edited, the Baustein is not inherited
// and the requirement is not locked. The panel and the session both get the same assessment.
void TMainForm::ShowAssessment(const TRequirementAssessment &AAssessment)
{
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    const bool dueDateEditable = State().CanEditProject() &&
                                 !State().IsInheritedBaustein(State().ActiveBausteinId) &&
                                 !State().IsRequirementLocked();
    FRequirementPanel->ShowAssessment(AAssessment, dueDateEditable);
    FSession->ShowAssessment(AAssessment);
    FShownAssessment = AAssessment;
}

// The deviation text belongs to the active target and Baustein, not to the source target.
void TMainForm::LoadDeviationText()
{
    // The deviation is keyed by project, active target and active Baustein.
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    FShownDeviation = State().Context->TargetObjectRepository()->LoadDeviation(
        State().ActiveProject.Id, State().ActiveTarget.Id, State().ActiveBausteinId);
    FRequirementPanel->ShowNote(FShownDeviation);
}

void TMainForm::sgRequirementsSelectCell(int ARow)
{
    SelectRequirementRow(ARow);
}

void TMainForm::chkReqFilterStatusClick()
{
    // With no active Baustein, a filter change reloads nothing.
    if (State().ActiveBausteinId > 0)
        LoadRequirements(State().ActiveBausteinId);
}
