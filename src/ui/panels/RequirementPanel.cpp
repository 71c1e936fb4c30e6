/*
 * A vertical splitter whose upper part shows the active target's progress, the assigned Bausteine,
 * a status filter, the review panel and the requirement grid, and whose lower part holds the
 * requirement text, the assessment fields, the note, a notice about kept input and the measure
 * grid. Widgets only relay user actions as signals, and SetSession connects several of them to
 * work run through the command gate and the session. Show and Fill methods push data in under
 * signal blockers or the FFillingAssigned flag, so loading values is not reported back as user
 * edits. Grid items carry the requirement id, the overdue flag and the measure id in Qt::UserRole
 * data.
 */
#include "RequirementPanel.h"

#include "AppContext.h"
#include "CommandGate.h"
#include "ControlBuilders.h"
#include "DomainTexts.h"
#include "ProjectSession.h"
#include "ReviewPanel.h"
#include "RichEditHighlighter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared hint text that SetHint puts on the status label and on all four filter boxes.
const QString filterHint =
    u"Begrenzt die Anforderungstabelle auf die gewählten Stati. Ohne Haken werden alle "
    "Anforderungen angezeigt. Mehrere Stati können kombiniert werden."_s;

// Column 0 shows the external ID and also stores the numeric requirement id in Qt::UserRole.
constexpr int requirementIdColumn = 0;
// The overdue flag is stored in Qt::UserRole on column 2's item, which displays the role.
constexpr int overdueColumn = 2;
// Column 5 shows the due date and is painted red when the row is overdue.
constexpr int dueDateColumn = 5;
const QColor overdueColor(255, 0, 0);

// Widgets are appended in list order, so the list order is the on-screen order.
void AddAll(QBoxLayout *ALayout, const QList<QWidget *> &AWidgets)
{
    for (QWidget *widget : AWidgets)
        ALayout->addWidget(widget);
}

// Sets a cell's text, creating its item on first use, so that a row refresh keeps the selection.
QTableWidgetItem *SetCell(QTableWidget *AGrid, int ARow, int AColumn, const QString &AText)
{
    QTableWidgetItem *item = AGrid->item(ARow, AColumn);
    if (!item) {
        item = new QTableWidgetItem;
        AGrid->setItem(ARow, AColumn, item);
    }
    item->setText(AText);
    // Returning the item lets callers attach UserRole data to it, as ShowMeasures does for the
    // measure id.
    return item;
}

// An invalid date gives an empty string, so the due-date cell stays blank instead of showing a
// placeholder date.
QString GridDueDate(TDateTime ADueDate)
{
    return IsValidDate(ADueDate) ? DayCountToDate(ADueDate).toString(u"dd.MM.yyyy"_s) : QString();
}
} // namespace

TRequirementPanel::TRequirementPanel(QWidget *AParent) : QSplitter(Qt::Vertical, AParent)
{
    setObjectName(u"splCenter"_s);
    setHandleWidth(4);
    setChildrenCollapsible(false);
    addWidget(BuildRequirementGroup());
    addWidget(BuildDetailPanel());
    // Extra height goes to the detail panel; the grid area keeps its initial size.
    setStretchFactor(1, 1);
    // 280 for the grid area plus 32 for the routing slip.
    setSizes({312, 500});
    // Runs last because every connected widget must already exist from the two Build calls.
    ConnectControls();
}

void TRequirementPanel::ConnectControls()
{
    // Fires only for a real row change to a valid row, so clearing the grid (row -1) or
    // re-selecting the same row emits nothing. Programmatic changes are suppressed by the blockers
    // in ShowRequirementRows, ClearRequirementWidgets and SelectRequirementRow.
    connect(sgRequirements, &QTableWidget::currentCellChanged, this, [this](int ARow, int, int APreviousRow) {
        if (ARow >= 0 && ARow != APreviousRow)
            Q_EMIT RequirementRowChosen(ARow);
    });
    // All four boxes feed one signal; the receiver reads the combined state through StatusFilter.
    for (QCheckBox *box :
         {chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled, chkReqFilterNotApplicable})
        connect(box, &QCheckBox::toggled, this, &TRequirementPanel::StatusFilterChanged);
    connect(cboAssessmentStatus, &QComboBox::currentIndexChanged, this,
            &TRequirementPanel::AssessmentStatusChosen);
    connect(edtResponsible, &QLineEdit::editingFinished, this, &TRequirementPanel::ResponsibleLeft);
    connect(chkHasDueDate, &QCheckBox::toggled, this, &TRequirementPanel::DueDateBoxToggled);
    connect(dtpDueDate, &QDateEdit::dateChanged, this, &TRequirementPanel::DueDateChanged);
    // textChanged emits on every keystroke, while the event filter installed next reports when
    // focus leaves the note.
    connect(memAssessmentNote, &QPlainTextEdit::textChanged, this, &TRequirementPanel::NoteEdited);
    memAssessmentNote->installEventFilter(this);
    connect(btnExpandNote, &QPushButton::clicked, this, &TRequirementPanel::ExpandNoteRequested);
    connect(btnAddMeasure, &QPushButton::clicked, this, &TRequirementPanel::AddMeasureRequested);
    connect(btnEditMeasure, &QPushButton::clicked, this, &TRequirementPanel::EditMeasureRequested);
    connect(sgMeasures, &QTableWidget::cellDoubleClicked, this, &TRequirementPanel::EditMeasureRequested);
    connect(btnDeleteMeasure, &QPushButton::clicked, this, &TRequirementPanel::DeleteMeasureRequested);
    connect(btnRestoreInput, &QPushButton::clicked, this, &TRequirementPanel::RestoreInputRequested);
    connect(btnCopyInput, &QPushButton::clicked, this, &TRequirementPanel::CopyInputRequested);
    connect(btnDiscardInput, &QPushButton::clicked, this, &TRequirementPanel::DiscardInputRequested);
}

// Focus loss on the note emits NoteLeft. The event is still passed to the base class, so normal
// focus handling is unaffected.
bool TRequirementPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == memAssessmentNote && AEvent->type() == QEvent::FocusOut)
        Q_EMIT NoteLeft();
    return QSplitter::eventFilter(AWatched, AEvent);
}

QGroupBox *TRequirementPanel::BuildRequirementGroup()
{
    grpRequirements = Named(new QGroupBox(u"Anforderungen"_s, this), u"grpRequirements"_s);
    lblTargetProgress = NewLabel(u"lblTargetProgress"_s, QString(), grpRequirements);
    lblTargetProgress->setWordWrap(true);
    // Reserves two text lines of height for the wrapping progress text.
    lblTargetProgress->setMinimumHeight(2 * lblTargetProgress->fontMetrics().height());
    pbTargetProgress =
        NewProgressBar(u"pbTargetProgress"_s, u"Fortschritt des Zielobjekts"_s, grpRequirements);
    FReviewPanel = new TReviewPanel(grpRequirements);
    // Widths are in pixels and match the eight headers in order; the last column, the title,
    // stretches to the remaining width.
    sgRequirements = NewGrid(u"sgRequirements"_s, u"Anforderungen"_s,
                             {u"ID"_s, u"Stufe"_s, u"Rolle"_s, u"Status"_s, u"Umsetzung durch"_s, u"Frist"_s,
                              u"Maßnahmen"_s, u"Anforderung"_s},
                             {90, 60, 90, 80, 120, 80, 70, 200}, grpRequirements);
    sgRequirements->horizontalHeader()->setStretchLastSection(true);
    QFont headerFont = sgRequirements->horizontalHeader()->font();
    headerFont.setBold(true);
    sgRequirements->horizontalHeader()->setFont(headerFont);
    auto *layout = new QVBoxLayout(grpRequirements);
    layout->addWidget(lblTargetProgress);
    layout->addWidget(pbTargetProgress);
    layout->addLayout(BuildBausteinRow());
    layout->addWidget(FReviewPanel);
    // Only the grid takes a stretch factor, so it absorbs all vertical growth of the group.
    layout->addWidget(sgRequirements, 1);
    return grpRequirements;
}

QLayout *TRequirementPanel::BuildBausteinRow()
{
    cboAssignedBausteine = Named(new QComboBox(grpRequirements), u"cboAssignedBausteine"_s);
    cboAssignedBausteine->setMinimumWidth(360);
    lblBaustein = NewBuddyLabel(u"lblBaustein"_s, u"Baustein"_s, cboAssignedBausteine, grpRequirements);
    lblReqStatusFilter = NewLabel(u"lblReqStatusFilter"_s, u"Status"_s, grpRequirements);
    chkReqFilterOpen = NewCheckBox(u"chkReqFilterOpen"_s, u"Offen"_s, grpRequirements);
    chkReqFilterPartial = NewCheckBox(u"chkReqFilterPartial"_s, u"Teilweise"_s, grpRequirements);
    chkReqFilterFulfilled = NewCheckBox(u"chkReqFilterFulfilled"_s, u"Erfüllt"_s, grpRequirements);
    chkReqFilterNotApplicable = NewCheckBox(u"chkReqFilterNotApplicable"_s, u"Entfällt"_s, grpRequirements);
    // Label and boxes share one hint, so hovering any of them explains the filter.
    SetHint({lblReqStatusFilter, chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled,
             chkReqFilterNotApplicable},
            filterHint);
    auto *row = new QHBoxLayout;
    AddAll(row, {lblBaustein, cboAssignedBausteine, lblReqStatusFilter, chkReqFilterOpen, chkReqFilterPartial,
                 chkReqFilterFulfilled, chkReqFilterNotApplicable});
    row->addStretch(1);
    return row;
}

QWidget *TRequirementPanel::BuildDetailPanel()
{
    pnlDetail = Named(new QWidget(this), u"pnlDetail"_s);
    reRequirementText = Named(new QTextEdit(pnlDetail), u"reRequirementText"_s);
    reRequirementText->setReadOnly(true);
    reRequirementText->setMinimumHeight(100);
    // With the scrollbar always shown, the text width stays the same whether the text is long or
    // short.
    reRequirementText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblRequirementText =
        NewBuddyLabel(u"lblRequirementText"_s, u"Anforderungstext"_s, reRequirementText, pnlDetail);
    memAssessmentNote = Named(new QPlainTextEdit(pnlDetail), u"memAssessmentNote"_s);
    memAssessmentNote->setMinimumHeight(80);
    // Tab moves focus instead of inserting a tab character, so keyboard users can leave the note,
    // which also triggers NoteLeft.
    memAssessmentNote->setTabChangesFocus(true);
    lblAssessmentNote = NewBuddyLabel(u"lblAssessmentNote"_s, u"Umsetzung"_s, memAssessmentNote, pnlDetail);
    btnExpandNote = NewButton(u"btnExpandNote"_s, u"↗"_s, pnlDetail);
    btnExpandNote->setToolTip(u"Umsetzungstext in großem Editor öffnen"_s);
    btnExpandNote->setAccessibleName(u"Umsetzungstext in großem Editor öffnen"_s);

    // The notice of kept input sits beside the note's caption, so that it takes no height
    // from the fields and measures below.
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(lblAssessmentNote);
    noteRow->addWidget(btnExpandNote);
    // The notice takes the spare width of the caption row; it stays hidden until
    // ShowReplacedInput.
    noteRow->addWidget(BuildReplacedInputNotice(), 1);
    noteRow->addStretch(0);
    auto *layout = new QVBoxLayout(pnlDetail);
    layout->addWidget(lblRequirementText);
    layout->addWidget(reRequirementText);
    layout->addLayout(BuildAssessmentFields());
    layout->addLayout(noteRow);
    layout->addWidget(memAssessmentNote);
    // The measure group gets all extra height inside the detail panel.
    layout->addWidget(BuildMeasureGroup(), 1);
    return pnlDetail;
}

QLayout *TRequirementPanel::BuildAssessmentFields()
{
    cboAssessmentStatus = Named(new QComboBox(pnlDetail), u"cboAssessmentStatus"_s);
    cboAssessmentStatus->setMinimumWidth(160);
    // Item order must equal the enum values, because ShowAssessment sets the index from the status
    // and EnteredAssessment casts the index back to a status.
    for (TAssessmentStatus status : {asOpen, asPartial, asFulfilled, asNotApplicable})
        cboAssessmentStatus->addItem(AssessmentStatusToText(status));
    lblStatus = NewBuddyLabel(u"lblStatus"_s, u"Status"_s, cboAssessmentStatus, pnlDetail);
    edtResponsible = Named(new QLineEdit(pnlDetail), u"edtResponsible"_s);
    edtResponsible->setPlaceholderText(u"Verantwortliche Person oder Rolle"_s);
    lblResponsible = NewBuddyLabel(u"lblResponsible"_s, u"Umsetzung durch"_s, edtResponsible, pnlDetail);
    chkHasDueDate = NewCheckBox(u"chkHasDueDate"_s, u"Frist setzen"_s, pnlDetail);
    dtpDueDate = Named(new QDateEdit(pnlDetail), u"dtpDueDate"_s);
    dtpDueDate->setCalendarPopup(true);
    dtpDueDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    // Starts disabled. ShowAssessment, ApplyDetailEnabling and EnableDueDate enable it later.
    dtpDueDate->setEnabled(false);
    dtpDueDate->setAccessibleName(u"Frist"_s);
    auto *fields = new QHBoxLayout;
    AddAll(fields,
           {lblStatus, cboAssessmentStatus, lblResponsible, edtResponsible, chkHasDueDate, dtpDueDate});
    return fields;
}

QWidget *TRequirementPanel::BuildReplacedInputNotice()
{
    pnlReplacedInput = Named(new QWidget(pnlDetail), u"pnlReplacedInput"_s);
    // One line: the window at 1366 × 768 has no height to spare here.
    lblReplacedInput = NewLabel(u"lblReplacedInput"_s, QString(), pnlReplacedInput);
    btnRestoreInput = NewButton(u"btnRestoreInput"_s, u"Wiederherstellen"_s, pnlReplacedInput);
    btnCopyInput = NewButton(u"btnCopyInput"_s, u"Kopieren"_s, pnlReplacedInput);
    btnDiscardInput = NewButton(u"btnDiscardInput"_s, u"Verwerfen"_s, pnlReplacedInput);
    // Each button uses the same text as its accessible name and its tooltip.
    for (const auto &[button, name] : {std::pair{btnRestoreInput, u"Aufbewahrte Eingabe wiederherstellen"_s},
                                       std::pair{btnCopyInput, u"Aufbewahrte Eingabe kopieren"_s},
                                       std::pair{btnDiscardInput, u"Aufbewahrte Eingabe verwerfen"_s}}) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    auto *layout = new QHBoxLayout(pnlReplacedInput);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblReplacedInput, 1);
    AddAll(layout, {btnRestoreInput, btnCopyInput, btnDiscardInput});
    // Hidden from the start, so the caption row shows only the label and the expand button until
    // input is kept.
    pnlReplacedInput->hide();
    return pnlReplacedInput;
}

QGroupBox *TRequirementPanel::BuildMeasureGroup()
{
    grpMeasures = Named(new QGroupBox(u"Maßnahmen"_s, pnlDetail), u"grpMeasures"_s);
    // Column 0 items also store the measure id, which SelectedMeasureId reads.
    sgMeasures =
        NewGrid(u"sgMeasures"_s, u"Maßnahmen"_s, {u"Titel"_s, u"Verantwortlicher"_s, u"Frist"_s, u"Status"_s},
                {250, 150, 90, 100}, grpMeasures);
    btnAddMeasure = NewButton(u"btnAddMeasure"_s, u"Hinzufügen"_s, grpMeasures);
    btnEditMeasure = NewButton(u"btnEditMeasure"_s, u"Bearbeiten"_s, grpMeasures);
    btnDeleteMeasure = NewButton(u"btnDeleteMeasure"_s, u"Löschen"_s, grpMeasures);
    auto *buttons = new QVBoxLayout;
    AddAll(buttons, {btnAddMeasure, btnEditMeasure, btnDeleteMeasure});
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(grpMeasures);
    layout->addWidget(sgMeasures, 1);
    layout->addLayout(buttons);
    return grpMeasures;
}

void TRequirementPanel::ShowTargetProgress(const QString &AText, int APercent, bool ABarVisible)
{
    lblTargetProgress->setText(AText);
    pbTargetProgress->setValue(APercent);
    // The bar can be hidden while the text above it still shows.
    pbTargetProgress->setVisible(ABarVisible);
}

void TRequirementPanel::ClearRequirementWidgets()
{
    // Blocking the grid stops the row reset from emitting currentCellChanged and, through it,
    // RequirementRowChosen.
    const QSignalBlocker gridBlocker(sgRequirements);
    sgRequirements->setRowCount(0);
    reRequirementText->clear();
    // A default assessment with a non-editable due date resets status, responsible, due date and
    // note together.
    ShowAssessment(TRequirementAssessment(), false);
    btnExpandNote->setEnabled(false);
    sgMeasures->setRowCount(0);
}

// Order matches the status enum: StatusFilter and TickStatusFilter index this list by status
// value.
QList<QWidget *> TRequirementPanel::FilterControls() const
{
    return {chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled, chkReqFilterNotApplicable};
}

void TRequirementPanel::ShowRequirementRows(const QVector<TRequirementGridRow> &ARows)
{
    // Signals are blocked and repaints suspended for the whole refill, and the repaint is turned
    // back on after the last row.
    const QSignalBlocker blocker(sgRequirements);
    sgRequirements->setUpdatesEnabled(false);
    // clearContents drops every item, so each cell below is created anew by SetCell. Calling
    // ShowRequirementRow on its own updates existing items in place.
    sgRequirements->clearContents();
    sgRequirements->setRowCount(ARows.size());
    for (int row = 0; row < ARows.size(); ++row)
        ShowRequirementRow(row, ARows.at(row));
    sgRequirements->setUpdatesEnabled(true);
}

void TRequirementPanel::ShowRequirementRow(int ARow, const TRequirementGridRow &AData)
{
    const TRequirement &requirement = AData.Requirement;
    const TRequirementAssessment &assessment = AData.Assessment;
    // Texts follow the header order of columns 0 to 7; a measure count of 0 shows as a blank cell
    // instead of "0".
    const QStringList texts{requirement.ExternalId,
                            RequirementLevelToText(requirement.Level),
                            requirement.ResponsibleRole,
                            AssessmentStatusToText(assessment.Status),
                            assessment.Responsible,
                            GridDueDate(assessment.DueDate),
                            AData.MeasureCount > 0 ? QString::number(AData.MeasureCount) : QString(),
                            requirement.Title};
    for (int column = 0; column < texts.size(); ++column)
        SetCell(sgRequirements, ARow, column, texts.at(column));
    // The loop above has just created or updated columns 0 and 2, so these item lookups return
    // existing items.
    sgRequirements->item(ARow, requirementIdColumn)->setData(Qt::UserRole, requirement.Id);
    sgRequirements->item(ARow, overdueColumn)->setData(Qt::UserRole, AData.Overdue);
    QTableWidgetItem *dueDate = sgRequirements->item(ARow, dueDateColumn);
    // Without the else branch, a reused item of a row that is no longer overdue would stay red.
    if (AData.Overdue)
        dueDate->setForeground(overdueColor);
    else
        dueDate->setData(Qt::ForegroundRole, QVariant());
}

// Linear scan. An id of 0 or less never matches, and rows without an item report id 0, so the
// result is -1 whenever the requirement is not shown.
int TRequirementPanel::RowOfRequirement(int ARequirementId) const
{
    for (int row = 0; row < sgRequirements->rowCount(); ++row) {
        if (ARequirementId > 0 && RequirementIdAt(row) == ARequirementId)
            return row;
    }
    return -1;
}

int TRequirementPanel::RequirementIdAt(int ARow) const
{
    const QTableWidgetItem *item = sgRequirements->item(ARow, requirementIdColumn);
    // A missing item reads as id 0, which no real requirement uses here (RowOfRequirement rejects
    // ids of 0 or less).
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool TRequirementPanel::IsRowOverdue(int ARow) const
{
    const QTableWidgetItem *item = sgRequirements->item(ARow, overdueColumn);
    return item && item->data(Qt::UserRole).toBool();
}

void TRequirementPanel::SelectRequirementRow(int ARow)
{
    // Moves the current cell without emitting RequirementRowChosen, so the program can select a
    // row without starting ActivateRequirementRow again.
    const QSignalBlocker blocker(sgRequirements);
    sgRequirements->setCurrentCell(ARow, 0);
}

QSet<TAssessmentStatus> TRequirementPanel::StatusFilter() const
{
    QSet<TAssessmentStatus> statuses;
    const QList<QWidget *> boxes = FilterControls();
    // Each status indexes its own box; for example, with Offen and Erfüllt ticked the result is
    // {asOpen, asFulfilled}. With nothing ticked the set is empty.
    for (TAssessmentStatus status : {asOpen, asPartial, asFulfilled, asNotApplicable}) {
        if (static_cast<QCheckBox *>(boxes.at(status))->isChecked())
            statuses.insert(status);
    }
    return statuses;
}

void TRequirementPanel::TickStatusFilter(TAssessmentStatus AStatus)
{
    // Only ticks and never unticks. The box is not blocked, so a state change emits
    // StatusFilterChanged.
    static_cast<QCheckBox *>(FilterControls().at(AStatus))->setChecked(true);
}

void TRequirementPanel::ShowRequirementText(const QString &AText)
{
    TRichEditHighlighter::ApplyToRichEdit(reRequirementText, AText);
}

void TRequirementPanel::ShowHint(const QString &AText)
{
    // Plain text replaces any highlighted requirement text previously shown.
    reRequirementText->setPlainText(AText);
}

QString TRequirementPanel::NoteText() const
{
    return memAssessmentNote->toPlainText();
}

bool TRequirementPanel::IsNoteReadOnly() const
{
    return memAssessmentNote->isReadOnly();
}

// Until this runs, row choice, filter changes and combo selections reach no session.
void TRequirementPanel::SetSession(TProjectSession *ASession, TCommandGate *AGate)
{
    FSession = ASession;
    FGate = AGate;
    FReviewPanel->SetSession(ASession, AGate);
    connect(this, &TRequirementPanel::RequirementRowChosen, this,
            [this](int ARow) { FGate->RunCommand([this, ARow] { ActivateRequirementRow(ARow); }); });
    connect(this, &TRequirementPanel::StatusFilterChanged, this,
            [this] { FGate->RunCommand([this] { chkReqFilterStatusClick(); }); });
    // A routing slip that changed may lock or free the detail fields.
    connect(FSession, &TProjectSession::reviewChanged, this, &TRequirementPanel::UpdateDetailEnabling);
    ConnectAssessmentFields();
    ConnectMeasureCommands();
    // Target and assignment changes both rebuild the combo from the session state.
    for (const auto signal : {&TProjectSession::activeTargetChanged, &TProjectSession::assignmentsChanged})
        connect(FSession, signal, this, &TRequirementPanel::FillAssignedBausteine);
    // A new active Baustein only moves the selection; the list itself is not rebuilt.
    connect(FSession, &TProjectSession::activeBausteinChanged, this,
            [this] { SelectInAssignedList(FSession->State().ActiveBausteinId); });
    // Connected here and not in ConnectControls, so combo changes before a session is set go
    // nowhere; cboAssignedBausteineChange also checks for a gate.
    connect(cboAssignedBausteine, &QComboBox::currentIndexChanged, this,
            &TRequirementPanel::cboAssignedBausteineChange);
}

void TRequirementPanel::RefreshReview()
{
    FReviewPanel->Refresh();
}

void TRequirementPanel::FillAssignedBausteine()
{
    const TSessionState &state = FSession->State();
    // The flag stays true through clear, addItem and setCurrentIndex, so their index signals do
    // not call ChooseBaustein. The rollback restores the flag on every return path.
    const QScopedValueRollback filling(FFillingAssigned, true);
    QComboBox *list = cboAssignedBausteine;
    list->clear();
    if (!state.ShowsTargetAssignments()) {
        // Item data 0 marks a placeholder, which cboAssignedBausteineChange ignores and
        // EnableAssignedList disables.
        list->addItem(u"— Kein Zielobjekt gewählt —"_s, 0);
        list->setCurrentIndex(0);
        return;
    }
    for (const int id : state.AssignedBausteinIds()) {
        const TBaustein baustein = state.FindCatalogBaustein(id);
        // Each entry reads as external ID, title and applicability status in parentheses;
        // inherited Bausteine get a leading arrow.
        QString text = u"%1 %2 (%3)"_s.arg(baustein.ExternalId, baustein.Title,
                                           ApplicabilityStatusToText(state.StatusOf(id)));
        if (state.IsInheritedBaustein(id))
            text = u"↓ "_s + text;
        list->addItem(text, id);
    }
    // An empty list gets one placeholder: a non-blank repository error means loading failed,
    // otherwise nothing is assigned.
    if (list->count() == 0) {
        const bool failed =
            !FSession->Context()->TargetObjectRepository()->GetLastError().trimmed().isEmpty();
        list->addItem(failed ? u"— Zuweisungen nicht geladen —"_s : u"— Keine Bausteine zugewiesen —"_s, 0);
        list->setCurrentIndex(0);
        return;
    }
    // If the active id is not in the list, findData returns -1 and the combo is left without a
    // current item; with no active id the first entry is chosen.
    list->setCurrentIndex(state.ActiveBausteinId > 0 ? list->findData(state.ActiveBausteinId) : 0);
}

void TRequirementPanel::SelectInAssignedList(int ABausteinId)
{
    const QScopedValueRollback filling(FFillingAssigned, true);
    // Id 0 selects the first entry; an id not in the list gives -1 and leaves the selection
    // unchanged. The flag keeps the change from being sent back to the session.
    if (const int index = ABausteinId > 0 ? cboAssignedBausteine->findData(ABausteinId) : 0; index >= 0)
        cboAssignedBausteine->setCurrentIndex(index);
}

void TRequirementPanel::cboAssignedBausteineChange(int AIndex)
{
    // Index -1 is read as id 0. Changes during filling, placeholders and a missing gate are all
    // ignored.
    const int id = AIndex < 0 ? 0 : cboAssignedBausteine->itemData(AIndex).toInt();
    if (FFillingAssigned || id <= 0 || !FGate)
        return;
    FGate->RunCommand([this, id] { FSession->ChooseBaustein(id); });
}

void TRequirementPanel::EnableAssignedList(bool AStructureEditable)
{
    // Stays disabled while a placeholder (data 0) is selected, even when the structure is
    // editable.
    cboAssignedBausteine->setEnabled(AStructureEditable && cboAssignedBausteine->currentData().toInt() > 0);
}

void TRequirementPanel::ShowAssessment(const TRequirementAssessment &AAssessment, bool ADueDateEditable)
{
    // All four edit signals are blocked while loading, so showing a stored assessment is not
    // reported as an edit; ShowNote blocks the note itself.
    const QSignalBlocker statusBlocker(cboAssessmentStatus);
    const QSignalBlocker responsibleBlocker(edtResponsible);
    const QSignalBlocker boxBlocker(chkHasDueDate);
    const QSignalBlocker dateBlocker(dtpDueDate);
    cboAssessmentStatus->setCurrentIndex(static_cast<int>(AAssessment.Status));
    edtResponsible->setText(AAssessment.Responsible);
    const bool hasDueDate = IsValidDate(AAssessment.DueDate);
    chkHasDueDate->setChecked(hasDueDate);
    // The picker is enabled only when a date exists and the caller allows editing it.
    dtpDueDate->setEnabled(hasDueDate && ADueDateEditable);
    // Without a due date the picker keeps the date it shows.
    if (hasDueDate)
        dtpDueDate->setDate(DayCountToDate(AAssessment.DueDate));
    ShowNote(AAssessment.Note);
}

void TRequirementPanel::ShowNote(const QString &AText)
{
    const QSignalBlocker blocker(memAssessmentNote);
    // Setting identical text is skipped, because setPlainText would move the cursor and clear the
    // undo history during the user's own typing.
    if (memAssessmentNote->toPlainText() == AText)
        return;
    memAssessmentNote->setPlainText(AText);
    // Typing on after the program replaced the text continues it rather than prefixing it.
    memAssessmentNote->moveCursor(QTextCursor::End);
}

TRequirementAssessment TRequirementPanel::EnteredAssessment(const TRequirementAssessment &AAssessment) const
{
    // Starting from a copy keeps all fields this panel does not edit; only status, responsible,
    // due date and note are replaced.
    TRequirementAssessment entered = AAssessment;
    const int index = cboAssessmentStatus->currentIndex();
    entered.Status = index < 0 ? asOpen : static_cast<TAssessmentStatus>(index);
    entered.Responsible = edtResponsible->text();
    // An unticked box stores 0, whatever date the picker still shows.
    entered.DueDate = chkHasDueDate->isChecked() ? DateToDayCount(dtpDueDate->date()) : 0;
    entered.Note = memAssessmentNote->toPlainText();
    return entered;
}

void TRequirementPanel::ApplyDetailEnabling(const TDetailEnabling &AEnabling)
{
    // The caption and the note's accessible name change only when the caption text actually
    // differs.
    if (lblAssessmentNote->text() != AEnabling.NoteCaption) {
        lblAssessmentNote->setText(AEnabling.NoteCaption);
        memAssessmentNote->setAccessibleName(AEnabling.NoteCaption);
    }
    // These three fields share one flag; the date picker has its own because it also depends on
    // the due-date box.
    for (QWidget *field : {static_cast<QWidget *>(cboAssessmentStatus),
                           static_cast<QWidget *>(edtResponsible), static_cast<QWidget *>(chkHasDueDate)})
        field->setEnabled(AEnabling.Fields);
    dtpDueDate->setEnabled(AEnabling.DueDate);
    memAssessmentNote->setReadOnly(AEnabling.NoteReadOnly);
    btnExpandNote->setEnabled(AEnabling.ExpandNote);
    btnAddMeasure->setEnabled(AEnabling.AddOrDeleteMeasure);
    btnDeleteMeasure->setEnabled(AEnabling.AddOrDeleteMeasure);
    btnEditMeasure->setEnabled(AEnabling.EditMeasure);
    // The edit button's caption comes from the enabling state, so the same button can show
    // different captions.
    btnEditMeasure->setText(AEnabling.EditMeasureCaption);
}

bool TRequirementPanel::DueDateTicked() const
{
    return chkHasDueDate->isChecked();
}

void TRequirementPanel::EnableDueDate(bool AEnabled)
{
    dtpDueDate->setEnabled(AEnabled);
}

void TRequirementPanel::ShowMeasures(const QVector<TMeasure> &AMeasures)
{
    sgMeasures->clearContents();
    sgMeasures->setRowCount(AMeasures.size());
    for (int row = 0; row < AMeasures.size(); ++row) {
        const TMeasure &measure = AMeasures.at(row);
        SetCell(sgMeasures, row, 0, measure.Title)->setData(Qt::UserRole, measure.Id);
        SetCell(sgMeasures, row, 1, measure.Responsible);
        // Measures show ISO dates, unlike the dd.MM.yyyy format of the requirement grid.
        SetCell(sgMeasures, row, 2, DateToIsoDate(measure.DueDate));
        SetCell(sgMeasures, row, 3, MeasureStatusToText(measure.Status));
    }
}

int TRequirementPanel::SelectedMeasureId() const
{
    // A current row only counts while it is also selected; no current row (-1) finds no item. Both
    // cases give 0.
    const QTableWidgetItem *item = sgMeasures->item(sgMeasures->currentRow(), 0);
    return item && sgMeasures->selectionModel()->isRowSelected(sgMeasures->currentRow())
               ? item->data(Qt::UserRole).toInt()
               : 0;
}

void TRequirementPanel::ShowReplacedInput(const QString &AText, const QString &AReason)
{
    // The label shows the text, and the reason is given only as its tooltip and accessible
    // description.
    lblReplacedInput->setText(AText);
    lblReplacedInput->setToolTip(AReason);
    lblReplacedInput->setAccessibleDescription(AReason);
    pnlReplacedInput->show();
}

void TRequirementPanel::HideReplacedInput()
{
    pnlReplacedInput->hide();
}
