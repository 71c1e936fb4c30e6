#pragma once

// The centre of the main window: above, the requirements of the active Baustein
// ("Anforderungen") with the target's progress, the assigned Bausteine, the status
// filter, the routing slip and the grid; below, the detail of the active requirement
// with its text, assessment fields and measures. The panel is the splitter between the
// two and owns their widgets. Bound to a project session, it keeps the list of assigned
// Bausteine and the routing slip in step with the session itself; the window fills the rest.

#include "ProjectSession.h"
#include "RequirementView.h"

#include <QSet>
#include <QSplitter>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextEdit;
class TCommandGate;
class TProjectSession;
class TReviewPanel;

class TRequirementPanel : public QSplitter
{
    Q_OBJECT

  public:
    explicit TRequirementPanel(QWidget *AParent = nullptr);

    // Neither is owned; both outlive the panel.
    void SetSession(TProjectSession *ASession, TCommandGate *AGate);
    // The list of assigned Bausteine takes choices only where the model may be changed.
    void EnableAssignedList(bool AStructureEditable);

    // The requirements of ABausteinId for the active target, with the status filter; the
    // requirement active before stays active where it is listed, else the first one.
    void LoadRequirements(int ABausteinId);
    // No requirement active and none listed; the fields and measures empty.
    void ClearRequirementView();
    void SelectRequirementById(int ARequirementId);
    // Ticks AStatus in the status filter when the filter would hide it.
    void ShowRequirementStatus(TAssessmentStatus AStatus);
    // Which detail controls the session allows now.
    void UpdateDetailEnabling();
    // Stores typed input before the window leaves it; input that cannot be stored is kept.
    void StoreTypedInput();

    void ShowTargetProgress(const QString &AText, int APercent, bool ABarVisible);
    QList<QWidget *> FilterControls() const;
    // A hint in place of the requirement text, as plain text.
    void ShowHint(const QString &AText);

  Q_SIGNALS:
    // The user chose a row of the grid.
    void RequirementRowChosen(int ARow);
    void StatusFilterChanged();
    // The user changed a field; the program's own filling reports nothing.
    void AssessmentStatusChosen();
    void ResponsibleLeft();
    void DueDateBoxToggled();
    void DueDateChanged();
    void NoteEdited();
    void NoteLeft();
    void ExpandNoteRequested();
    void AddMeasureRequested();
    void EditMeasureRequested();
    void DeleteMeasureRequested();
    void RestoreInputRequested();
    void CopyInputRequested();
    void DiscardInputRequested();

  protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

  private:
    void ConnectControls();
    // The routing slip as the session has it now.
    void RefreshReview();
    // The requirements grid. Rows count from 0; each carries its requirement id and overdue flag.
    void ShowRequirementRows(const QVector<TRequirementGridRow> &ARows);
    void ShowRequirementRow(int ARow, const TRequirementGridRow &AData);
    // -1 when no row carries the id.
    int RowOfRequirement(int ARequirementId) const;
    // 0 for a row without requirement.
    int RequirementIdAt(int ARow) const;
    bool IsRowOverdue(int ARow) const;
    void SelectRequirementRow(int ARow);
    // The ticked status boxes; empty when none is ticked.
    QSet<TAssessmentStatus> StatusFilter() const;
    // Ticks a status box; its change is reported as the user's.
    void TickStatusFilter(TAssessmentStatus AStatus);

    // The detail of the active requirement.
    void ShowRequirementText(const QString &AText);
    QString NoteText() const;
    bool IsNoteReadOnly() const;
    void ShowAssessment(const TRequirementAssessment &AAssessment, bool ADueDateEditable);
    void ShowNote(const QString &AText);
    // AAssessment with status, responsible person, due date and note as entered.
    TRequirementAssessment EnteredAssessment(const TRequirementAssessment &AAssessment) const;
    void ApplyDetailEnabling(const TDetailEnabling &AEnabling);
    bool DueDateTicked() const;
    void EnableDueDate(bool AEnabled);
    void ShowMeasures(const QVector<TMeasure> &AMeasures);
    // 0 without a selected measure row.
    int SelectedMeasureId() const;
    // The notice that keeps input the window had to replace, with the buttons to get it
    // back; the full reason is its tool tip.
    void ShowReplacedInput(const QString &AText, const QString &AReason);
    void HideReplacedInput();
    // Empties the grid, the requirement text, the assessment fields and the measures.
    // Filling the controls by program never reports a user's change.
    void ClearRequirementWidgets();
    // RequirementEditor.cpp
    void ListRequirementRows(const QVector<TRequirementGridRow> &ARows, int APreviousRequirementId);
    void ActivateRequirementRow(int ARow);
    void ShowStoredAssessment(const TRequirementAssessment &AAssessment);
    void LoadDeviationText();
    void chkReqFilterStatusClick();
    void ConnectAssessmentFields();
    bool SaveCurrentAssessment(bool AWithDialogs);
    void StoreAssessmentResult(const TRequirementAssessment &AStored);
    void RefreshRequirementRow(const TRequirementAssessment &AAssessment);
    void HandleAssessmentConflict(const TAssessmentSaveOutcome &AOutcome, bool AWithDialogs);
    // False, with the reason in FDeviationSaveError, also when the state forbids storing it.
    bool SaveDeviationText();
    // Why the latest save of the fields failed: the deviation's reason or the project store's.
    QString SaveFailureReason() const;
    void AutoSaveAssessment();
    // What the detail fields hold differs from what was last shown or stored.
    bool HasUnsavedInput() const;
    // What the fields hold, as an assessment or a deviation text.
    TKeptInput TypedInput() const;
    void RestoreKeptInput();
    void CopyKeptInput();
    void cboAssessmentStatusChange();
    void chkHasDueDateClick();
    void memAssessmentNoteChange();
    void btnExpandNoteClick();
    void ConnectMeasureCommands();
    void LoadMeasures();
    const TMeasure *FindCurrentMeasure(int AMeasureId) const;
    void AddMeasure();
    void EditMeasure();
    void DeleteMeasure();
    void FillAssignedBausteine();
    // Shows ABausteinId (0: the first entry) without taking it as the user's choice.
    void SelectInAssignedList(int ABausteinId);
    void cboAssignedBausteineChange(int AIndex);
    QWidget *BuildReplacedInputNotice();
    QGroupBox *BuildRequirementGroup();
    QLayout *BuildBausteinRow();
    QWidget *BuildDetailPanel();
    QLayout *BuildAssessmentFields();
    QGroupBox *BuildMeasureGroup();

    TProjectSession *FSession = nullptr;
    TCommandGate *FGate = nullptr;
    // The program fills the list of assigned Bausteine; its changes are no choice meanwhile.
    bool FFillingAssigned = false;
    // The program fills the detail fields; their events store nothing meanwhile.
    bool FSuppressAssessmentSave = false;
    bool FLoadingRequirements = false;
    // What the detail fields showed or stored last, to tell typed input from it.
    TRequirementAssessment FShownAssessment;
    QString FShownDeviation;
    // Why the latest deviation text could not be stored.
    QString FDeviationSaveError;
    QGroupBox *grpRequirements = nullptr;
    QLabel *lblTargetProgress = nullptr;
    QProgressBar *pbTargetProgress = nullptr;
    QLabel *lblBaustein = nullptr;
    QComboBox *cboAssignedBausteine = nullptr;
    QLabel *lblReqStatusFilter = nullptr;
    QCheckBox *chkReqFilterOpen = nullptr;
    QCheckBox *chkReqFilterPartial = nullptr;
    QCheckBox *chkReqFilterFulfilled = nullptr;
    QCheckBox *chkReqFilterNotApplicable = nullptr;
    TReviewPanel *FReviewPanel = nullptr;
    QTableWidget *sgRequirements = nullptr;

    QWidget *pnlDetail = nullptr;
    QLabel *lblRequirementText = nullptr;
    QTextEdit *reRequirementText = nullptr;
    QLabel *lblStatus = nullptr;
    QComboBox *cboAssessmentStatus = nullptr;
    QLabel *lblResponsible = nullptr;
    QPlainTextEdit *memAssessmentNote = nullptr;
    QLineEdit *edtResponsible = nullptr;
    QCheckBox *chkHasDueDate = nullptr;
    QDateEdit *dtpDueDate = nullptr;
    QLabel *lblAssessmentNote = nullptr;
    QPushButton *btnExpandNote = nullptr;
    QGroupBox *grpMeasures = nullptr;
    QTableWidget *sgMeasures = nullptr;
    QPushButton *btnAddMeasure = nullptr;
    QPushButton *btnEditMeasure = nullptr;
    QPushButton *btnDeleteMeasure = nullptr;
    QWidget *pnlReplacedInput = nullptr;
    QLabel *lblReplacedInput = nullptr;
    QPushButton *btnRestoreInput = nullptr;
    QPushButton *btnCopyInput = nullptr;
    QPushButton *btnDiscardInput = nullptr;
};
