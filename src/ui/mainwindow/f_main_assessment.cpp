// The assessment fields of the active requirement store themselves as the user edits
// them, without a save button. Typing in the note stores at most once per interval;
// every way out of the field, the requirement, the Baustein, the target, the project or
// the window stores at once first. A save that meets a newer version shows the stored
// state; the replaced input stays recoverable, as does input that could not be stored.

#include "f_main.h"

#include "AppContext.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "f_texteditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

namespace {
// Compares only the four fields the user types; ids and any other fields play no part, so a typed
// assessment that matches the stored one in these four counts as unchanged.
bool SameInput(const TRequirementAssessment &A, const TRequirementAssessment &B)
{
    return A.Status == B.Status && A.Responsible == B.Responsible && A.DueDate == B.DueDate &&
           A.Note == B.Note;
}
} // namespace

// Field events run through RunFieldEvent, because each stores its own change, while expanding the
// note and restoring kept input go through RunCommand, which stores typed input first. NoteEdited
// and the discard request bypass the gate: the first only passes the edit on to the session's
// timed save, the second goes straight to the session.
void TMainForm::ConnectAssessmentFields()
{
    TRequirementPanel *panel = FRequirementPanel;
    connect(FSession, &TProjectSession::noteSaveDue, this,
            [this] { RunFieldEvent([this] { AutoSaveAssessment(); }); });
    connect(FSession, &TProjectSession::inputKept, panel, &TRequirementPanel::ShowReplacedInput);
    connect(FSession, &TProjectSession::keptInputForgotten, panel, &TRequirementPanel::HideReplacedInput);
    // Wraps a member handler into a slot that runs it through RunFieldEvent.
    const auto field = [this](void (TMainForm::*AHandler)()) {
        return [this, AHandler] { RunFieldEvent([this, AHandler] { (this->*AHandler)(); }); };
    };
    connect(panel, &TRequirementPanel::AssessmentStatusChosen, this,
            field(&TMainForm::cboAssessmentStatusChange));
    connect(panel, &TRequirementPanel::ResponsibleLeft, this, field(&TMainForm::StoreTypedInput));
    connect(panel, &TRequirementPanel::DueDateBoxToggled, this, field(&TMainForm::chkHasDueDateClick));
    // A changed date saves without dialogs, while ticking the date box saves with them.
    connect(panel, &TRequirementPanel::DueDateChanged, this,
            [this] { RunFieldEvent([this] { (void)SaveCurrentAssessment(false); }); });
    connect(panel, &TRequirementPanel::NoteEdited, this, &TMainForm::memAssessmentNoteChange);
    connect(panel, &TRequirementPanel::NoteLeft, this, field(&TMainForm::StoreTypedInput));
    connect(panel, &TRequirementPanel::CopyInputRequested, this, field(&TMainForm::CopyKeptInput));
    connect(panel, &TRequirementPanel::DiscardInputRequested, FSession, &TProjectSession::ForgetKeptInput);
    connect(panel, &TRequirementPanel::ExpandNoteRequested, this,
            [this] { RunCommand([this] { btnExpandNoteClick(); }); });
    connect(panel, &TRequirementPanel::RestoreInputRequested, this,
            [this] { RunCommand([this] { RestoreKeptInput(); }); });
}

// True means there was nothing to store or it was stored; false means the input is not stored.
// With no project or target, no edit right, a locked requirement or suppression switched on it
// returns true without storing anything.
bool TMainForm::SaveCurrentAssessment(bool AWithDialogs)
{
    if (FSuppressAssessmentSave || !State().HasProject() || !State().HasTarget() ||
        !State().CanEditProject() || State().IsRequirementLocked())
        return true;
    // On an inherited Baustein the note field holds the deviation text, which is stored by its own
    // path.
    if (State().IsInheritedBaustein(State().ActiveBausteinId))
        return SaveDeviationText();
    if (State().ActiveRequirementId <= 0)
        return true;
    // Stops a pending timed note save, so the same input is not stored a second time.
    FSession->CancelNoteSave();
    const TAssessmentSaveOutcome outcome =
        FSession->SaveAssessment(FRequirementPanel->EnteredAssessment({}), FShownAssessment);
    switch (outcome.Kind) {
    case askNothing: return true;
    case askSaved: StoreAssessmentResult(outcome.Stored); return true;
    case askConflict: HandleAssessmentConflict(outcome, AWithDialogs); return false;
    // With dialogs the user gets a warning; without them the reason shows for 8 seconds in the
    // status bar.
    case askReviewLocked:
        // The routing slip changed since it was loaded; the fields follow the stored one.
        UpdateDetailEnabling();
        if (AWithDialogs)
            TModalSeam::ShowWarning(this, outcome.Error);
        else
            ShowTransientStatus(outcome.Error, 8000);
        return false;
    // Without dialogs nothing is shown here; AutoSaveAssessment, StoreTypedInput and
    // cboAssessmentStatusChange show their own message.
    case askFailed:
        if (AWithDialogs)
            TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s + outcome.Error);
        return false;
    }
    return false;
}

// The stored assessment moves the summaries by this one change and refreshes its grid
// row; a row that the status filter now hides leaves the grid with a new load.
void TMainForm::StoreAssessmentResult(const TRequirementAssessment &AStored)
{
    FShownAssessment = AStored;
    RefreshRequirementRow(AStored);
}

void TMainForm::RefreshRequirementRow(const TRequirementAssessment &AAssessment)
{
    // An empty filter shows every status. With a filter that holds only status X, saving status Y
    // reloads the grid, so the row disappears.
    const QSet<TAssessmentStatus> filter = FRequirementPanel->StatusFilter();
    if (!filter.isEmpty() && !filter.contains(AAssessment.Status)) {
        LoadRequirements(State().ActiveBausteinId);
        return;
    }
    const int row = FRequirementPanel->RowOfRequirement(AAssessment.RequirementDbId);
    const TRequirement *requirement = State().FindCurrentRequirement(AAssessment.RequirementDbId);
    // A row that is not shown (-1) or a requirement that is not found updates nothing.
    if (row >= 0 && requirement)
        FRequirementPanel->ShowRequirementRow(row, State().GridRow(*requirement, AAssessment));
}

void TMainForm::HandleAssessmentConflict(const TAssessmentSaveOutcome &AOutcome, bool AWithDialogs)
{
    const TRequirementAssessment &stored = AOutcome.Stored;
    const TRequirementAssessment typed = FRequirementPanel->EnteredAssessment(FShownAssessment);
    // Only a conflict on the active requirement replaces the fields; the typed version is kept
    // only when it differs from the stored one, and the session then tells the panel to offer it.
    if (AOutcome.ConflictOnActive) {
        ShowAssessment(stored);
        if (!SameInput(typed, stored))
            FSession->KeepInput(
                {typed, State().ActiveBausteinId, false}, u"Von anderem Benutzer geändert"_s,
                u"Ein anderer Benutzer hat diese Bewertung zwischenzeitlich geändert; Ihre Eingabe wurde "
                "durch die aktuelle Server-Version ersetzt."_s);
    }
    // Reloads the grid so that it shows the stored versions.
    if (State().ActiveBausteinId > 0)
        LoadRequirements(State().ActiveBausteinId);
    if (AWithDialogs) {
        TModalSeam::ShowWarning(this,
                                u"Ein anderer Benutzer hat diese Bewertung zwischenzeitlich geändert. Die "
                                "aktuelle Server-Version wurde geladen."_s);
        // The warning has already told the user, so the session drops its pending announcement.
        FSession->ForgetConflictAnnouncement();
        return;
    }
    // Without dialogs, the transient status appears only when the outcome asks for an
    // announcement.
    if (AOutcome.AnnounceConflict)
        ShowTransientStatus(
            u"Konflikt: Bewertung wurde von einem anderen Benutzer geändert und neu geladen."_s, 10000);
}

// A text the state does not let the user store is not stored and not reported as stored,
// so that the caller keeps it instead of letting it vanish at the next row.
bool TMainForm::SaveDeviationText()
{
    // With no project, target or Baustein there is nothing to store, which counts as success.
    if (!State().HasProject() || !State().HasTarget() || State().ActiveBausteinId <= 0)
        return true;
    const QString text = FRequirementPanel->NoteText();
    switch (FSession->SaveDeviation(text, FDeviationSaveError)) {
    case coNothing: return false;
    case coRefused: SetStatusMessage(FDeviationSaveError); return false;
    // FShownDeviation changes only here, so after a refusal HasUnsavedInput still reports the text
    // as unsaved.
    case coDone: FShownDeviation = text; return true;
    }
    return false;
}

// Takes the error from the save path that was tried: the deviation error for an inherited
// Baustein, the repository error otherwise.
QString TMainForm::SaveFailureReason() const
{
    return State().IsInheritedBaustein(State().ActiveBausteinId)
               ? FDeviationSaveError
               : State().Context->ProjectRepository()->GetLastError();
}

void TMainForm::AutoSaveAssessment()
{
    // Runs from the note timer and after the expanded editor; it saves only when the fields differ
    // from what is shown, and a failure shows for 5 seconds without a dialog.
    if (FSuppressAssessmentSave || !State().CanEditProject() || State().IsRequirementLocked() ||
        !HasUnsavedInput())
        return;
    if (!SaveCurrentAssessment(false))
        ShowTransientStatus(u"Speichern fehlgeschlagen: "_s + SaveFailureReason(), 5000);
}

bool TMainForm::HasUnsavedInput() const
{
    if (State().ActiveRequirementId <= 0)
        return false;
    if (State().IsInheritedBaustein(State().ActiveBausteinId))
        return FRequirementPanel->NoteText() != FShownDeviation;
    // The entered values are completed from FShownAssessment and then compared with it.
    return !SameInput(FRequirementPanel->EnteredAssessment(FShownAssessment), FShownAssessment);
}

void TMainForm::StoreTypedInput()
{
    FSession->CancelNoteSave();
    // Returns when nothing is unsaved or the save worked. The second check returns as well when a
    // failed save has already changed the fields, as a conflict does by showing the stored version
    // and keeping the typed one itself.
    if (!HasUnsavedInput() || SaveCurrentAssessment(false) || !HasUnsavedInput())
        return;
    const TKeptInput typed = TypedInput();
    const QString error = SaveFailureReason();
    FSession->KeepInput(typed, u"Nicht gespeichert"_s,
                        u"Ihre Eingabe konnte nicht gespeichert werden: "_s + error);
    ShowTransientStatus(u"Speichern fehlgeschlagen: "_s + error, 5000);
}

TKeptInput TMainForm::TypedInput() const
{
    // Records the active project, target, Baustein and requirement, so that RestoreKeptInput can
    // check it is put back where it was typed.
    TKeptInput kept;
    kept.BausteinId = State().ActiveBausteinId;
    kept.IsDeviation = State().IsInheritedBaustein(State().ActiveBausteinId);
    kept.Input = FRequirementPanel->EnteredAssessment(FShownAssessment);
    kept.Input.ProjectId = State().ActiveProject.Id;
    kept.Input.TargetObjectId = State().ActiveTarget.Id;
    kept.Input.RequirementDbId = State().ActiveRequirementId;
    return kept;
}

// Puts the kept input back into the fields of its requirement and stores it over the
// stored version: the user has seen the other version and chosen theirs.
void TMainForm::RestoreKeptInput()
{
    if (!FSession->KeptInput())
        return;
    const TKeptInput kept = *FSession->KeptInput();
    // Project, target and Baustein must match; only the requirement is chosen here.
    if (kept.Input.ProjectId != State().ActiveProject.Id ||
        kept.Input.TargetObjectId != State().ActiveTarget.Id || kept.BausteinId != State().ActiveBausteinId) {
        TModalSeam::ShowInformation(this, u"Die aufbewahrte Eingabe gehört zu einem anderen Zielobjekt oder "
                                          "Baustein. Bitte diesen zuerst wählen."_s);
        return;
    }
    if (kept.Input.RequirementDbId != State().ActiveRequirementId)
        SelectRequirementById(kept.Input.RequirementDbId);
    // Checked again, because selecting fails while the status filter hides that requirement.
    if (kept.Input.RequirementDbId != State().ActiveRequirementId) {
        TModalSeam::ShowInformation(this,
                                    u"Die Anforderung der aufbewahrten Eingabe wird nicht angezeigt. Bitte "
                                    "den Statusfilter lösen."_s);
        return;
    }
    {
        // Keeps the fields' change events from storing while they are being filled; the flag
        // returns to its old value at the end of the block.
        const QScopedValueRollback suppress(FSuppressAssessmentSave, true);
        if (kept.IsDeviation)
            FRequirementPanel->ShowNote(kept.Input.Note);
        else
            FRequirementPanel->ShowAssessment(
                kept.Input, State().DetailEnabling(IsValidDate(kept.Input.DueDate)).DueDate);
    }
    // On failure the kept input stays, so the user can try again; it is dropped only after a
    // successful save.
    if (!SaveCurrentAssessment(true))
        return;
    FSession->ForgetKeptInput();
}

void TMainForm::CopyKeptInput()
{
    // Copies only the note of the kept input.
    if (FSession->KeptInput())
        QGuiApplication::clipboard()->setText(FSession->KeptInput()->Input.Note);
}

void TMainForm::cboAssessmentStatusChange()
{
    if (!SaveCurrentAssessment(true))
        ShowTransientStatus(
            u"Speichern fehlgeschlagen: "_s + State().Context->ProjectRepository()->GetLastError(), 5000);
}

void TMainForm::chkHasDueDateClick()
{
    // Enables the date field to match the tick before saving, so the date field and the stored
    // record agree.
    FRequirementPanel->EnableDueDate(State().DetailEnabling(FRequirementPanel->DueDateTicked()).DueDate);
    (void)SaveCurrentAssessment(true);
}

void TMainForm::memAssessmentNoteChange()
{
    // Hands the edit to the session, which later emits noteSaveDue and so leads to
    // AutoSaveAssessment.
    if (!FSuppressAssessmentSave)
        FSession->NoteEdited();
}

void TMainForm::btnExpandNoteClick()
{
    if (State().ActiveRequirementId <= 0)
        return;
    QString text = FRequirementPanel->NoteText();
    // Cancelling the editor leaves the note unchanged; the read-only flag is passed on to the
    // editor.
    if (!TTextEditorForm::Execute(this, State().DetailEnabling(false).NoteCaption, text,
                                  FRequirementPanel->IsNoteReadOnly()))
        return;
    FRequirementPanel->ShowNote(text);
    // Saves at once instead of waiting for the note interval.
    AutoSaveAssessment();
}
