// The requirement panel's own behaviour: the requirements grid of the active Baustein with its
// status filter, the active requirement with its text, assessment and, for an inherited
// Baustein, the active target's deviation text, and the measures planned for it.
//
// The assessment fields store themselves as the user edits them, without a save button.
// Typing in the note stores at most once per interval; every way out of the field, the
// requirement, the Baustein, the target, the project or the window stores at once first. A
// save that meets a newer version shows the stored state; the replaced input stays
// recoverable, as does input that could not be stored. A change of the number of measures
// moves the grid row and the summaries by one.

#include "RequirementPanel.h"

#include "AppContext.h"
#include "CommandGate.h"
#include "ModalSeam.h"
#include "ProjectSession.h"
#include "f_measure.h"
#include "f_texteditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

namespace {
// Compares only the four fields the user can type: status, responsible person, due date and note.
// Other fields are ignored, so a stored copy and the typed copy of the same input count as equal.
bool SameInput(const TRequirementAssessment &A, const TRequirementAssessment &B)
{
    return A.Status == B.Status && A.Responsible == B.Responsible && A.DueDate == B.DueDate &&
           A.Note == B.Note;
}
} // namespace

// Recomputes enabling from the state and from whether the due-date box is ticked, then runs
// RefreshReview. It is called after each activation, load, due-date toggle and review-lock
// outcome.
void TRequirementPanel::UpdateDetailEnabling()
{
    ApplyDetailEnabling(FSession->State().DetailEnabling(DueDateTicked()));
    RefreshReview();
}

void TRequirementPanel::LoadRequirements(int ABausteinId)
{
    // A call made while a load is still running is dropped, so the grid is filled by one load at a
    // time.
    if (FLoadingRequirements)
        return;
    // A missing project, target or Baustein empties the view instead of leaving rows from an
    // earlier context.
    if (!FSession->State().HasProject() || !FSession->State().HasTarget() || ABausteinId <= 0) {
        ClearRequirementView();
        return;
    }
    // Declared first, so that it runs after both flags are restored, also on an exception.
    const auto enableDetail = qScopeGuard([this] { UpdateDetailEnabling(); });
    const QScopedValueRollback loading(FLoadingRequirements, true);
    // Selecting and showing rows changes the assessment widgets. With saving suppressed, those
    // changes are not stored back as user input.
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    // The active requirement before the load is kept, so ListRequirementRows can select it again
    // if it is still among the new rows.
    const int previousRequirementId = FSession->State().ActiveRequirementId;
    QString error;
    const std::optional<QVector<TRequirementGridRow>> rows =
        FSession->LoadRequirementRows(ABausteinId, StatusFilter(), error);
    if (!rows) {
        // Without assessments every row would read as open.
        ClearRequirementView();
        FGate->ShowStatus(u"Bewertungen nicht geladen: "_s + error);
        return;
    }
    ListRequirementRows(*rows, previousRequirementId);
}

void TRequirementPanel::ListRequirementRows(const QVector<TRequirementGridRow> &ARows,
                                            int APreviousRequirementId)
{
    if (ARows.isEmpty()) {
        ClearRequirementView();
        return;
    }
    ShowRequirementRows(ARows);
    // Example: if the status filter now hides the previous requirement, RowOfRequirement returns a
    // negative row and row 0 is taken instead.
    const int previousRow = RowOfRequirement(APreviousRequirementId);
    const int row = previousRow >= 0 ? previousRow : 0;
    SelectRequirementRow(row);
    ActivateRequirementRow(row);
}

// Makes the row's requirement active in the session, then fills the detail area in order: text,
// stored assessment, deviation text for an inherited Baustein, measures, and finally enabling,
// which depends on all of these.
void TRequirementPanel::ActivateRequirementRow(int ARow)
{
    const int requirementId = RequirementIdAt(ARow);
    if (ARow < 0 || requirementId <= 0)
        return;
    FSession->SelectRequirement(requirementId);
    const TRequirement *requirement = FSession->State().FindCurrentRequirement(requirementId);
    if (!requirement)
        return;
    ShowRequirementText(requirement->Text);
    // For an inherited Baustein, the assessment is loaded for the target the assignment comes
    // from, not for the active target.
    const int source = FSession->State().AssignmentSourceTarget(FSession->State().ActiveBausteinId);
    ShowStoredAssessment(FSession->State().Context->ProjectRepository()->LoadAssessment(
        FSession->State().ActiveProject.Id, source, requirementId));
    // The deviation replaces the note that ShowStoredAssessment just showed; for an inherited
    // Baustein, the note field holds the deviation text.
    if (FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId))
        LoadDeviationText();
    LoadMeasures();
    UpdateDetailEnabling();
}

// A requirement that is not in the grid, for example because the status filter hides it, leaves
// the selection unchanged. RestoreKeptInput checks for this afterwards.
void TRequirementPanel::SelectRequirementById(int ARequirementId)
{
    const int row = RowOfRequirement(ARequirementId);
    if (row < 0)
        return;
    SelectRequirementRow(row);
    ActivateRequirementRow(row);
}

// An empty filter already shows every status. Otherwise the given status is ticked, so its
// requirement stays visible.
void TRequirementPanel::ShowRequirementStatus(TAssessmentStatus AStatus)
{
    const QSet<TAssessmentStatus> filter = StatusFilter();
    if (!filter.isEmpty() && !filter.contains(AStatus))
        TickStatusFilter(AStatus);
}

void TRequirementPanel::ClearRequirementView()
{
    // The shown copies are reset along with the widgets, so empty fields never count as unsaved
    // input against old values.
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    FSession->ClearRequirements();
    ClearRequirementWidgets();
    FShownAssessment = TRequirementAssessment();
    FShownDeviation.clear();
}

void TRequirementPanel::ShowStoredAssessment(const TRequirementAssessment &AAssessment)
{
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    // The due date is editable only where the assessment itself can be stored: there is an edit
    // right, the Baustein is not inherited and the requirement is not locked.
    const bool dueDateEditable = FSession->State().CanEditProject() &&
                                 !FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId) &&
                                 !FSession->State().IsRequirementLocked();
    ShowAssessment(AAssessment, dueDateEditable);
    FSession->ShowAssessment(AAssessment);
    // Later saves compare typed input against this stored version and pass it on as the version
    // the input was based on.
    FShownAssessment = AAssessment;
}

// The deviation text belongs to the active target and Baustein, not to the source target.
void TRequirementPanel::LoadDeviationText()
{
    const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
    FShownDeviation = FSession->State().Context->TargetObjectRepository()->LoadDeviation(
        FSession->State().ActiveProject.Id, FSession->State().ActiveTarget.Id,
        FSession->State().ActiveBausteinId);
    ShowNote(FShownDeviation);
}

void TRequirementPanel::chkReqFilterStatusClick()
{
    if (FSession->State().ActiveBausteinId > 0)
        LoadRequirements(FSession->State().ActiveBausteinId);
}

void TRequirementPanel::ConnectAssessmentFields()
{
    // The session signals when the note's save interval has passed. The save then runs as a field
    // event through the gate.
    connect(FSession, &TProjectSession::noteSaveDue, this,
            [this] { FGate->RunFieldEvent([this] { AutoSaveAssessment(); }); });
    connect(FSession, &TProjectSession::inputKept, this, &TRequirementPanel::ShowReplacedInput);
    connect(FSession, &TProjectSession::keptInputForgotten, this, &TRequirementPanel::HideReplacedInput);
    // Wraps a member handler so that the field signal runs it through the gate's RunFieldEvent.
    const auto field = [this](void (TRequirementPanel::*AHandler)()) {
        return [this, AHandler] { FGate->RunFieldEvent([this, AHandler] { (this->*AHandler)(); }); };
    };
    connect(this, &TRequirementPanel::AssessmentStatusChosen, this,
            field(&TRequirementPanel::cboAssessmentStatusChange));
    connect(this, &TRequirementPanel::ResponsibleLeft, this, field(&TRequirementPanel::StoreTypedInput));
    connect(this, &TRequirementPanel::DueDateBoxToggled, this, field(&TRequirementPanel::chkHasDueDateClick));
    // A changed due date is stored at once without dialogs, and the result is not used here.
    connect(this, &TRequirementPanel::DueDateChanged, this,
            [this] { FGate->RunFieldEvent([this] { (void)SaveCurrentAssessment(false); }); });
    // Each keystroke in the note only tells the session. The save itself follows from noteSaveDue
    // or from leaving the field.
    connect(this, &TRequirementPanel::NoteEdited, this, &TRequirementPanel::memAssessmentNoteChange);
    connect(this, &TRequirementPanel::NoteLeft, this, field(&TRequirementPanel::StoreTypedInput));
    connect(this, &TRequirementPanel::CopyInputRequested, this, field(&TRequirementPanel::CopyKeptInput));
    // Discarding kept input needs no panel work, so it goes to the session directly.
    connect(this, &TRequirementPanel::DiscardInputRequested, FSession, &TProjectSession::ForgetKeptInput);
    // Expanding the note and restoring kept input run through RunCommand, like the measure
    // commands, and not as field events.
    connect(this, &TRequirementPanel::ExpandNoteRequested, this,
            [this] { FGate->RunCommand([this] { btnExpandNoteClick(); }); });
    connect(this, &TRequirementPanel::RestoreInputRequested, this,
            [this] { FGate->RunCommand([this] { RestoreKeptInput(); }); });
}

// Returns true when nothing needs storing or the store succeeded. It also returns true when saving
// is impossible (suppressed, no project or target, no edit right, locked), so callers keep no
// input in those cases. AWithDialogs chooses dialogs over transient status messages.
bool TRequirementPanel::SaveCurrentAssessment(bool AWithDialogs)
{
    if (FSuppressAssessmentSave || !FSession->State().HasProject() || !FSession->State().HasTarget() ||
        !FSession->State().CanEditProject() || FSession->State().IsRequirementLocked())
        return true;
    if (FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId))
        return SaveDeviationText();
    if (FSession->State().ActiveRequirementId <= 0)
        return true;
    // Any pending timed note save is cancelled, because this save covers the note too.
    FSession->CancelNoteSave();
    // FShownAssessment goes along as the version the input was made on, so the session can
    // recognise a save that meets a newer version (askConflict).
    const TAssessmentSaveOutcome outcome = FSession->SaveAssessment(EnteredAssessment({}), FShownAssessment);
    switch (outcome.Kind) {
    case askNothing: return true;
    case askSaved: StoreAssessmentResult(outcome.Stored); return true;
    case askConflict: HandleAssessmentConflict(outcome, AWithDialogs); return false;
    case askReviewLocked:
        // The routing slip changed since it was loaded; the fields follow the stored one.
        UpdateDetailEnabling();
        if (AWithDialogs)
            TModalSeam::ShowWarning(window(), outcome.Error);
        else
            FGate->ShowTransientStatus(outcome.Error, 8000);
        return false;
    // Without dialogs, a failure returns false silently; AutoSaveAssessment and StoreTypedInput
    // report it themselves with SaveFailureReason.
    case askFailed:
        if (AWithDialogs)
            TModalSeam::ShowError(window(), u"Speichern fehlgeschlagen: "_s + outcome.Error);
        return false;
    }
    return false;
}

// The stored assessment moves the summaries by this one change and refreshes its grid
// row; a row that the status filter now hides leaves the grid with a new load.
void TRequirementPanel::StoreAssessmentResult(const TRequirementAssessment &AStored)
{
    FShownAssessment = AStored;
    RefreshRequirementRow(AStored);
}

// Example: with the filter set to one status, a save that changes the status to another makes the
// row fail the filter, so the grid reloads without it instead of updating the row in place.
void TRequirementPanel::RefreshRequirementRow(const TRequirementAssessment &AAssessment)
{
    const QSet<TAssessmentStatus> filter = StatusFilter();
    if (!filter.isEmpty() && !filter.contains(AAssessment.Status)) {
        LoadRequirements(FSession->State().ActiveBausteinId);
        return;
    }
    const int row = RowOfRequirement(AAssessment.RequirementDbId);
    const TRequirement *requirement = FSession->State().FindCurrentRequirement(AAssessment.RequirementDbId);
    // If the row or the requirement cannot be found, there is nothing to update.
    if (row >= 0 && requirement)
        ShowRequirementRow(row, FSession->State().GridRow(*requirement, AAssessment));
}

void TRequirementPanel::HandleAssessmentConflict(const TAssessmentSaveOutcome &AOutcome, bool AWithDialogs)
{
    const TRequirementAssessment &stored = AOutcome.Stored;
    // The typed input is read before ShowStoredAssessment overwrites the widgets. Otherwise it
    // would already equal the stored version and nothing would be kept.
    const TRequirementAssessment typed = EnteredAssessment(FShownAssessment);
    if (AOutcome.ConflictOnActive) {
        ShowStoredAssessment(stored);
        if (!SameInput(typed, stored))
            FSession->KeepInput(
                {typed, FSession->State().ActiveBausteinId, false}, u"Von anderem Benutzer geändert"_s,
                u"Ein anderer Benutzer hat diese Bewertung zwischenzeitlich geändert; Ihre Eingabe wurde "
                "durch die aktuelle Server-Version ersetzt."_s);
    }
    // The grid is reloaded, so its rows show the stored state too.
    if (FSession->State().ActiveBausteinId > 0)
        LoadRequirements(FSession->State().ActiveBausteinId);
    if (AWithDialogs) {
        TModalSeam::ShowWarning(window(),
                                u"Ein anderer Benutzer hat diese Bewertung zwischenzeitlich geändert. Die "
                                "aktuelle Server-Version wurde geladen."_s);
        // A dialog has already told the user, so no later announcement is needed.
        FSession->ForgetConflictAnnouncement();
        return;
    }
    // Without dialogs, the status message appears only when the outcome asks for it through
    // AnnounceConflict.
    if (AOutcome.AnnounceConflict)
        FGate->ShowTransientStatus(
            u"Konflikt: Bewertung wurde von einem anderen Benutzer geändert und neu geladen."_s, 10000);
}

// A text the state does not let the user store is not stored and not reported as stored,
// so that the caller keeps it instead of letting it vanish at the next row.
bool TRequirementPanel::SaveDeviationText()
{
    // Without a project, target or Baustein there is nothing to attach the text to. Returning true
    // keeps callers from treating it as failed input.
    if (!FSession->State().HasProject() || !FSession->State().HasTarget() ||
        FSession->State().ActiveBausteinId <= 0)
        return true;
    const QString text = NoteText();
    // Only coDone updates FShownDeviation, so after any other outcome HasUnsavedInput still sees
    // the text as unsaved.
    switch (FSession->SaveDeviation(text, FDeviationSaveError)) {
    case coNothing: return false;
    case coRefused: FGate->ShowStatus(FDeviationSaveError); return false;
    case coDone: FShownDeviation = text; return true;
    }
    return false;
}

// Picks the error source that matches the path SaveCurrentAssessment took: the deviation save's
// error for an inherited Baustein, otherwise the project repository's last error.
QString TRequirementPanel::SaveFailureReason() const
{
    return FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId)
               ? FDeviationSaveError
               : FSession->State().Context->ProjectRepository()->GetLastError();
}

// HasUnsavedInput is checked first, so a timer tick without changes makes no save call. A failure
// shows for five seconds and leaves the input in the fields.
void TRequirementPanel::AutoSaveAssessment()
{
    if (FSuppressAssessmentSave || !FSession->State().CanEditProject() ||
        FSession->State().IsRequirementLocked() || !HasUnsavedInput())
        return;
    if (!SaveCurrentAssessment(false))
        FGate->ShowTransientStatus(u"Speichern fehlgeschlagen: "_s + SaveFailureReason(), 5000);
}

bool TRequirementPanel::HasUnsavedInput() const
{
    if (FSession->State().ActiveRequirementId <= 0)
        return false;
    if (FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId))
        return NoteText() != FShownDeviation;
    return !SameInput(EnteredAssessment(FShownAssessment), FShownAssessment);
}

void TRequirementPanel::StoreTypedInput()
{
    FSession->CancelNoteSave();
    // The condition means: nothing to store, or the save worked, or nothing is unsaved after a
    // failed save (as when a conflict replaced the fields with the stored version). Only input
    // still present after a failed save is kept in the session, with its reason.
    if (!HasUnsavedInput() || SaveCurrentAssessment(false) || !HasUnsavedInput())
        return;
    const TKeptInput typed = TypedInput();
    const QString error = SaveFailureReason();
    FSession->KeepInput(typed, u"Nicht gespeichert"_s,
                        u"Ihre Eingabe konnte nicht gespeichert werden: "_s + error);
    FGate->ShowTransientStatus(u"Speichern fehlgeschlagen: "_s + error, 5000);
}

TKeptInput TRequirementPanel::TypedInput() const
{
    // The ids come from the active context, so RestoreKeptInput can tell whether the kept input
    // belongs to what is shown.
    TKeptInput kept;
    kept.BausteinId = FSession->State().ActiveBausteinId;
    kept.IsDeviation = FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId);
    kept.Input = EnteredAssessment(FShownAssessment);
    kept.Input.ProjectId = FSession->State().ActiveProject.Id;
    kept.Input.TargetObjectId = FSession->State().ActiveTarget.Id;
    kept.Input.RequirementDbId = FSession->State().ActiveRequirementId;
    return kept;
}

// Puts the kept input back into the fields of its requirement and stores it over the
// stored version: the user has seen the other version and chosen theirs.
void TRequirementPanel::RestoreKeptInput()
{
    if (!FSession->KeptInput())
        return;
    const TKeptInput kept = *FSession->KeptInput();
    if (kept.Input.ProjectId != FSession->State().ActiveProject.Id ||
        kept.Input.TargetObjectId != FSession->State().ActiveTarget.Id ||
        kept.BausteinId != FSession->State().ActiveBausteinId) {
        TModalSeam::ShowInformation(window(),
                                    u"Die aufbewahrte Eingabe gehört zu einem anderen Zielobjekt oder "
                                    "Baustein. Bitte diesen zuerst wählen."_s);
        return;
    }
    // Selecting the requirement fails when the filter hides it; the second check catches that
    // case.
    if (kept.Input.RequirementDbId != FSession->State().ActiveRequirementId)
        SelectRequirementById(kept.Input.RequirementDbId);
    if (kept.Input.RequirementDbId != FSession->State().ActiveRequirementId) {
        TModalSeam::ShowInformation(window(),
                                    u"Die Anforderung der aufbewahrten Eingabe wird nicht angezeigt. Bitte "
                                    "den Statusfilter lösen."_s);
        return;
    }
    {
        // The widgets are filled with saving suppressed, and then one explicit save with dialogs
        // stores them. The kept copy is forgotten only after that save succeeds, so a failed
        // restore keeps it.
        const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
        if (kept.IsDeviation)
            ShowNote(kept.Input.Note);
        else
            ShowAssessment(kept.Input,
                           FSession->State().DetailEnabling(IsValidDate(kept.Input.DueDate)).DueDate);
    }
    if (!SaveCurrentAssessment(true))
        return;
    FSession->ForgetKeptInput();
}

void TRequirementPanel::CopyKeptInput()
{
    // Only the note of the kept input is copied.
    if (FSession->KeptInput())
        QGuiApplication::clipboard()->setText(FSession->KeptInput()->Input.Note);
}

void TRequirementPanel::cboAssessmentStatusChange()
{
    if (!SaveCurrentAssessment(true))
        FGate->ShowTransientStatus(u"Speichern fehlgeschlagen: "_s +
                                       FSession->State().Context->ProjectRepository()->GetLastError(),
                                   5000);
}

void TRequirementPanel::chkHasDueDateClick()
{
    // The date editor's enabling follows the box before the save runs with dialogs.
    EnableDueDate(FSession->State().DetailEnabling(DueDateTicked()).DueDate);
    (void)SaveCurrentAssessment(true);
}

void TRequirementPanel::memAssessmentNoteChange()
{
    if (!FSuppressAssessmentSave)
        FSession->NoteEdited();
}

void TRequirementPanel::btnExpandNoteClick()
{
    if (FSession->State().ActiveRequirementId <= 0)
        return;
    QString text = NoteText();
    // DetailEnabling(false) is asked here only for the note's caption. A cancelled editor changes
    // nothing; otherwise the returned text is shown and stored as an automatic save would store
    // it.
    if (!TTextEditorForm::Execute(window(), FSession->State().DetailEnabling(false).NoteCaption, text,
                                  IsNoteReadOnly()))
        return;
    ShowNote(text);
    AutoSaveAssessment();
}

void TRequirementPanel::ConnectMeasureCommands()
{
    // Each measure signal runs its member command through the gate's RunCommand. Here, command =
    // command copies the structured binding so the lambda can capture it.
    for (const auto &[signal, command] :
         {std::pair{&TRequirementPanel::AddMeasureRequested, &TRequirementPanel::AddMeasure},
          std::pair{&TRequirementPanel::EditMeasureRequested, &TRequirementPanel::EditMeasure},
          std::pair{&TRequirementPanel::DeleteMeasureRequested, &TRequirementPanel::DeleteMeasure}}) {
        connect(this, signal, this,
                [this, command = command] { FGate->RunCommand([this, command] { (this->*command)(); }); });
    }
}

void TRequirementPanel::LoadMeasures()
{
    FSession->LoadMeasures();
    ShowMeasures(FSession->State().CurrentMeasures);
}

// Returns a pointer into the session state's CurrentMeasures, so EditMeasure copies the measure
// before anything reloads the list. An id of 0 or below never matches.
const TMeasure *TRequirementPanel::FindCurrentMeasure(int AMeasureId) const
{
    for (const TMeasure &measure : FSession->State().CurrentMeasures) {
        if (AMeasureId > 0 && measure.Id == AMeasureId)
            return &measure;
    }
    return nullptr;
}

void TRequirementPanel::AddMeasure()
{
    // A measure is added only under the same conditions as an assessment can be edited; under an
    // inherited Baustein, none is added here.
    if (FSession->State().ActiveRequirementId <= 0 ||
        FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId) ||
        FSession->State().IsRequirementLocked() || !FSession->State().CanEditProject())
        return;
    TMeasure measure;
    measure.ProjectId = FSession->State().ActiveProject.Id;
    measure.TargetObjectId = FSession->State().ActiveTarget.Id;
    measure.RequirementDbId = FSession->State().ActiveRequirementId;
    measure.Status = msOpen;
    if (!TMeasureForm::ExecuteCreate(measure))
        return;
    TMeasureRepositoryBase *measures = FSession->State().Context->MeasureRepository();
    if (measures->CreateMeasure(measure).Id <= 0) {
        TModalSeam::ShowError(window(),
                              u"Maßnahme konnte nicht erstellt werden: "_s + measures->GetLastError());
        return;
    }
    // The session's count rises by one before the list reloads. RefreshRequirementRow then redraws
    // the grid row with the unchanged FShownAssessment.
    FSession->ApplyMeasureCountChange(1);
    LoadMeasures();
    RefreshRequirementRow(FShownAssessment);
}

void TRequirementPanel::EditMeasure()
{
    const TMeasure *selected = FindCurrentMeasure(SelectedMeasureId());
    if (!selected)
        return;
    // Where the user may not edit, the same form opens for viewing only.
    if (FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId) ||
        !FSession->State().CanEditProject() || FSession->State().IsRequirementLocked()) {
        TMeasureForm::ExecuteView(*selected);
        return;
    }
    TMeasure edited = *selected;
    if (!TMeasureForm::ExecuteEdit(edited))
        return;
    TMeasureRepositoryBase *measures = FSession->State().Context->MeasureRepository();
    // Title, responsible person, due date and status do not count in the progress summaries.
    switch (measures->UpdateMeasure(edited).Status) {
    case mssOk: LoadMeasures(); break;
    case mssVersionConflict:
        TModalSeam::ShowWarning(
            window(),
            u"Ein anderer Benutzer hat diese Maßnahme zwischenzeitlich geändert. Die Liste wurde neu geladen."_s);
        LoadMeasures();
        break;
    // A review lock found at save time reloads the reviews, so the fields' enabling follows it.
    case mssReviewLocked:
        FSession->ReloadReviews();
        UpdateDetailEnabling();
        TModalSeam::ShowWarning(window(), measures->GetLastError());
        break;
    default:
        TModalSeam::ShowError(window(), u"Speichern fehlgeschlagen: "_s + measures->GetLastError());
        break;
    }
}

void TRequirementPanel::DeleteMeasure()
{
    const int measureId = SelectedMeasureId();
    if (measureId <= 0 || FSession->State().IsInheritedBaustein(FSession->State().ActiveBausteinId) ||
        FSession->State().IsRequirementLocked())
        return;
    if (!TModalSeam::Confirm(window(), u"Maßnahme wirklich löschen?"_s))
        return;
    TMeasureRepositoryBase *measures = FSession->State().Context->MeasureRepository();
    if (!measures->DeleteMeasure(measureId)) {
        TModalSeam::ShowError(window(), u"Löschen fehlgeschlagen: "_s + measures->GetLastError());
        return;
    }
    // The count is lowered only if the session holds a count for the active requirement, so a
    // requirement without an entry gets no change.
    if (FSession->State().MeasureCounts.contains(FSession->State().ActiveRequirementId))
        FSession->ApplyMeasureCountChange(-1);
    LoadMeasures();
    RefreshRequirementRow(FShownAssessment);
}
