#pragma once

// The open project as the main window works on it: which target object, Baustein and
// requirement are active, what is loaded for them, and what a change of one of them or a
// save means for the others. The session decides and announces the change; the window and
// its panels show it. Every write to the state goes through a command here, so the state's
// rules hold wherever it is changed. No widgets: the session runs and is tested without a
// window. Local load failures propagate as EDatabaseError, as the repositories throw them.

#include "SessionState.h"

#include <QObject>

class QTimer;

#include <optional>

// What became of a save of the typed assessment fields.
enum TAssessmentSaveKind {
    // Nothing to store: no requirement, a suppressed or forbidden save.
    askNothing,
    askSaved,
    // Another user stored a newer version; Stored is that one.
    askConflict,
    // The routing slip changed meanwhile and forbids it; the reviews are loaded anew.
    askReviewLocked,
    askFailed
};

struct TAssessmentSaveOutcome
{
    TAssessmentSaveKind Kind = askNothing;
    // The stored assessment (saved) or the newer one (conflict), with its measure count.
    TRequirementAssessment Stored;
    // The assessment the window showed before, for the summaries.
    TRequirementAssessment Before;
    // The repository's reason of a locked or failed save.
    QString Error;
    // A conflict of the active requirement, so that the window replaces its fields.
    bool ConflictOnActive = false;
    // A conflict not announced before for this requirement.
    bool AnnounceConflict = false;
};

// What became of a command the state may not allow: nothing done (the state does not
// offer it), done, or refused by the store with its reason.
enum TCommandOutcome { coNothing, coDone, coRefused };

// What selecting a target object did: the target that became active, which may be the
// source of the assignments instead of the chosen one.
struct TTargetSelection
{
    bool Selected = false;
    int ActiveTargetId = 0;
    // The chosen target had no assignments; its source became active instead.
    bool SwitchedToSource = false;
    int AssignedCount = 0;
};

class TProjectSession : public QObject
{
    Q_OBJECT

  public:
    explicit TProjectSession(QObject *AParent = nullptr);

    const TSessionState &State() const { return FState; }
    TAppContext *Context() const { return FState.Context; }

    // Binds the session to the context (never owned) and its current mode.
    void Bind(TAppContext *AContext);

    // The project.
    // Opens AProject; unless AResumeSelection, the selections remembered for it are dropped
    // (a new project). Returns the target to activate: the last active one, or 0.
    int OpenProject(const TProject &AProject, bool AResumeSelection);
    void CloseProject();
    // The open project's record as edited and stored; the workflow may have been switched.
    void ReplaceProject(const TProject &AEdited);
    // The open project's record as stored now (others may have changed it).
    void ReloadProject();
    // The catalog the open project (or else the context) works on, when another one is loaded.
    void LoadCatalog();

    // Target objects.
    void LoadProjectAssignments();
    void ClearActiveTarget();
    // Makes ATargetId of AObjects the active target, with its assignments and recommendations;
    // with AAllowSwitch a target without assignments hands over to the one they come from.
    TTargetSelection SelectTarget(const TTargetObjectList &AObjects, int ATargetId, bool AAllowSwitch);
    // The user chose ATargetId in the tree: the selection on the target being left is
    // remembered, then the chosen one becomes active as it is (no hand-over).
    void ChooseTarget(int ATargetId);
    // What the latest change of the active target did; not Selected when there is none.
    const TTargetSelection &LastTargetSelection() const { return FLastSelection; }
    // The active target's record after it was moved or edited.
    void UpdateActiveTarget(const TTargetObject &ATarget);

    // Bausteine.
    // Makes an assigned Baustein active (its requirement none yet), or none with 0.
    void SelectBaustein(int ABausteinId);
    // The user chose ABausteinId in a list (0: a group or nothing): an assigned one becomes
    // active, the active one is shown anew with its requirement, an unassigned one is only
    // announced so that its hint shows while the active Baustein stays.
    void ChooseBaustein(int ABausteinId);
    // Stores the assignment of ABausteinId to the active target; an assigned one becomes
    // active. False with the repository's reason in AError.
    bool SetApplicability(int ABausteinId, TApplicabilityStatus AStatus, QString &AError);
    // Stores each selection; one that fails is skipped. Returns how many were stored.
    int StoreRecommendations(const QVector<TBausteinRecommendationSelection> &ASelections);
    void RefreshRecommendations();

    // Requirements.
    std::optional<QVector<TRequirementGridRow>>
    LoadRequirementRows(int ABausteinId, const QSet<TAssessmentStatus> &AFilter, QString &AError);
    void SelectRequirement(int ARequirementId);
    // No requirement active and none listed.
    void ClearRequirements();
    // The item a cockpit entry or a notification names becomes the remembered selection of
    // its target, and its requirement the active one once its Baustein shows.
    void RememberItem(int ATargetId, int ABausteinId, int ARequirementId);
    // The assessment and the version the next save sends, as the fields show it now.
    void ShowAssessment(const TRequirementAssessment &AAssessment);
    // Stores ATyped (the fields' values on the active requirement) with the shown version;
    // AShown is what the fields showed before, by which the summaries move.
    TAssessmentSaveOutcome SaveAssessment(const TRequirementAssessment &ATyped,
                                          const TRequirementAssessment &AShown);
    // A save conflict of the active requirement was explained in a dialog; the next one is announced.
    void ForgetConflictAnnouncement();
    // The active target's deviation text for the active Baustein: nothing done when the state
    // does not let it be stored, refused when the store fails; AError says why in both cases.
    TCommandOutcome SaveDeviation(const QString &AText, QString &AError);

    // Typing in the note stores at most once per interval: the first keystroke starts the
    // interval, at its end noteSaveDue asks for the save. Every way out stores at once and
    // cancels the pending one.
    void NoteEdited();
    void CancelNoteSave();

    // Input the fields had to give up (a newer stored version, a save that failed), kept
    // until it is restored or discarded; announced with the notice that offers it back.
    void KeepInput(const TKeptInput &AInput, const QString &AShortReason, const QString &AReason);
    const std::optional<TKeptInput> &KeptInput() const { return FKeptInput; }
    void ForgetKeptInput();

    // The measures of the active requirement, on the target its assessments come from.
    void LoadMeasures();
    // One measure more or less on the active requirement.
    void ApplyMeasureCountChange(int ADelta);

    // The routing slips and the members with them, after the workflow or a slip may have changed.
    void ReloadReviews();
    // The active Baustein's routing slip: a reviewer (0: none), or an action ("submit",
    // "return" with its reason and requirements, "accept"). Only with the workflow on.
    TCommandOutcome AssignReviewer(int AUserId, QString &AError);
    TCommandOutcome ApplyReviewAction(const QString &AAction, const QString &AReason,
                                      const QVector<int> &ARequirementIds, QString &AError);
    // Who submitted, returned or accepted the active Baustein when; not for an inherited one.
    TCommandOutcome LoadReviewHistory(QVector<TBausteinReviewEvent> &AEvents, QString &AError) const;

    // Progress of every target object; false with State().ProgressError on failure.
    bool RefreshProgress();

    // The selection per target and the project's last selection, for the next start.
    void RememberActiveSelection();
    void SaveSelection();

  Q_SIGNALS:
    void activeTargetChanged();
    // Also when the active Baustein is to be shown anew.
    void activeBausteinChanged();
    // A Baustein the active target has not assigned was chosen; AStatus is its status there.
    void unassignedBausteinChosen(TApplicabilityStatus AStatus);
    // The active target's assignments were stored.
    void assignmentsChanged();
    // Another catalog was loaded.
    void catalogChanged();
    void activeRequirementChanged();
    // The routing slips or the members changed.
    void reviewChanged();
    // The summaries changed.
    void progressChanged();
    // The deferred save of the note is due.
    void noteSaveDue();
    // Input was kept: ANotice names it and where it belongs, AReason says why.
    void inputKept(const QString &ANotice, const QString &AReason);
    void keptInputForgotten();

  private:
    void LoadTarget(const TTargetObjectList &AObjects, const TTargetObject &ATarget);
    TTargetSelection ActivateLoadedTarget(bool ASwitchedToSource);
    void SetActiveBaustein(int ABausteinId);
    void SetActiveRequirement(int ARequirementId);
    bool OffersReview() const;
    TCommandOutcome AdoptReview(const TReviewSaveResult &AResult, QString &AError);
    TAssessmentSaveOutcome ConflictOutcome(const TRequirementAssessment &AStored,
                                           const TRequirementAssessment &AShown);

    TSessionState FState;
    TTargetSelection FLastSelection;
    QTimer *FNoteSaveTimer = nullptr;
    std::optional<TKeptInput> FKeptInput;
};
