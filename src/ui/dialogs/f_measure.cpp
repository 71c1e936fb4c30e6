/*
 * Builds and runs the measure dialog for adding, editing or viewing a measure. Each static Execute
 * call goes through Run, which creates a fresh dialog, copies the measure into FMeasure, fills the
 * controls only for edit or view, locks them for view and runs the dialog modally. The caller's
 * measure is overwritten from FMeasure only on acceptance. btnOkClick is the one place that reads
 * the controls back into FMeasure, and it refuses an empty title. UpdateDueDatePicker ties the
 * due-date box to the picker and keeps the picker disabled in view mode.
 */
#include "f_measure.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{420, 380};
constexpr int ControlWidth = 388;
constexpr int DescriptionHeight = 80;
constexpr int DatePickerWidth = 150;
constexpr int StatusListWidth = 200;

// The status list's entry index is the status's ordinal.
void SelectStatus(QComboBox *AList, TMeasureStatus AStatus)
{
    // The cast relies on the list holding the statuses in ordinal order. An ordinal outside the
    // list, for example 5 with three entries, falls back to the first entry.
    const int index = static_cast<int>(AStatus);
    AList->setCurrentIndex(index >= 0 && index < AList->count() ? index : 0);
}
} // namespace

TMeasureForm::TMeasureForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_measure"_s);
    BuildControls();
}

// Controls are created in reading order, which is also their tab order.
void TMeasureForm::BuildControls()
{
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    edtTitle = Named(new QLineEdit(this), u"edtTitle"_s);
    edtTitle->setMinimumWidth(ControlWidth);
    lblTitle = AddLabelled(layout, u"lblTitle"_s, u"Titel"_s, edtTitle);
    memDescription = Named(new QPlainTextEdit(this), u"memDescription"_s);
    memDescription->setMinimumSize(ControlWidth, DescriptionHeight);
    memDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, so the dialog works from the keyboard.
    memDescription->setTabChangesFocus(true);
    lblDescription = AddLabelled(layout, u"lblDescription"_s, u"Beschreibung"_s, memDescription, 1);
    edtResponsible = Named(new QLineEdit(this), u"edtResponsible"_s);
    edtResponsible->setMinimumWidth(ControlWidth);
    lblResponsible = AddLabelled(layout, u"lblResponsible"_s, u"Verantwortlicher"_s, edtResponsible);
    BuildDueDate(layout);
    cboStatus = Named(new QComboBox(this), u"cboStatus"_s);
    cboStatus->setMinimumWidth(StatusListWidth);
    cboStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This order must match the enum ordinals, because SelectStatus and btnOkClick convert between
    // list index and status by casting.
    for (const TMeasureStatus status : {msOpen, msInProgress, msDone})
        cboStatus->addItem(MeasureStatusToText(status));
    lblStatus = AddLabelled(layout, u"lblStatus"_s, u"Status"_s, cboStatus);
    AddButtons(layout);
}

// The box says whether there is a due date at all; the picker keeps today's date until
// one is chosen, so ticking the box alone sets today.
void TMeasureForm::BuildDueDate(QVBoxLayout *ALayout)
{
    chkHasDueDate = NewCheckBox(u"chkHasDueDate"_s, u"Frist setzen"_s, this);
    dtpDueDate = Named(new QDateEdit(this), u"dtpDueDate"_s);
    dtpDueDate->setCalendarPopup(true);
    dtpDueDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    // Every date the picker can hold is one that IsValidDate accepts.
    dtpDueDate->setDateRange(DayCountToDate(1), DayCountToDate(EncodeDate(9999, 12, 30)));
    // The picker starts at today and stays disabled until the box is ticked. LoadControls replaces
    // the date only when the measure has a valid one.
    dtpDueDate->setDate(DayCountToDate(Today()));
    dtpDueDate->setMinimumWidth(DatePickerWidth);
    dtpDueDate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dtpDueDate->setEnabled(false);
    lblDueDate = NewBuddyLabel(u"lblDueDate"_s, u"Frist"_s, dtpDueDate, this);
    // Ticking or unticking the box only enables or disables the picker. No date reaches FMeasure
    // before OK.
    connect(chkHasDueDate, &QCheckBox::toggled, this, &TMeasureForm::UpdateDueDatePicker);
    auto *row = new QHBoxLayout;
    row->addWidget(chkHasDueDate);
    row->addWidget(dtpDueDate);
    row->addStretch();
    auto *pair = new QVBoxLayout;
    pair->setSpacing(3);
    pair->addWidget(lblDueDate);
    pair->addLayout(row);
    ALayout->addLayout(pair);
}

void TMeasureForm::AddButtons(QVBoxLayout *ALayout)
{
    ALayout->addSpacing(8);
    // btnOk is connected right after this call, so the helper must have created it by then.
    ALayout->addLayout(NewOkCancelRow(this, btnOk, btnCancel, 30));
    connect(btnOk, &QPushButton::clicked, this, &TMeasureForm::btnOkClick);
}

bool TMeasureForm::ExecuteCreate(TMeasure &AMeasure)
{
    return Run(u"Maßnahme hinzufügen"_s, false, false, AMeasure);
}

bool TMeasureForm::ExecuteEdit(TMeasure &AMeasure)
{
    return Run(u"Maßnahme bearbeiten"_s, true, false, AMeasure);
}

bool TMeasureForm::ExecuteView(const TMeasure &AMeasure)
{
    // The copy lets Run take a non-const reference. Whatever Run writes back lands in the copy,
    // and the caller's measure stays untouched.
    TMeasure shown = AMeasure;
    return Run(u"Maßnahme anzeigen"_s, false, true, shown);
}

bool TMeasureForm::Run(const QString &ACaption, bool AEditMode, bool AReadOnly, TMeasure &AMeasure)
{
    // Without an owner the dialog is centred on the screen.
    TMeasureForm form;
    // Both flags must be set before LoadControls and ApplyReadOnly, because UpdateDueDatePicker
    // reads FReadOnly.
    form.FEditMode = AEditMode;
    form.FReadOnly = AReadOnly;
    form.setWindowTitle(ACaption);
    // FMeasure starts as the caller's record, so the fields the dialog does not show survive into
    // the result.
    form.FMeasure = AMeasure;
    // Create mode skips loading, so the controls start empty and the picker on today, whatever
    // AMeasure holds.
    if (form.FEditMode || form.FReadOnly)
        form.LoadControls();
    if (form.FReadOnly)
        form.ApplyReadOnly();
    FitDialogToContents(form, LeastClientSize);
    // A cancelled dialog leaves AMeasure as it was.
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AMeasure = form.FMeasure;
    return true;
}

void TMeasureForm::LoadControls()
{
    edtTitle->setText(FMeasure.Title);
    memDescription->setPlainText(FMeasure.Description);
    edtResponsible->setText(FMeasure.Responsible);
    // A due date that IsValidDate rejects leaves the box unticked and the picker on today.
    const bool hasDueDate = IsValidDate(FMeasure.DueDate);
    if (hasDueDate)
        dtpDueDate->setDate(DayCountToDate(FMeasure.DueDate));
    // toggled fires only on a change of state, so UpdateDueDatePicker runs here only for a ticked
    // box. An unticked box keeps the picker disabled from BuildDueDate.
    chkHasDueDate->setChecked(hasDueDate);
    SelectStatus(cboStatus, FMeasure.Status);
}

// The texts stay readable and selectable; only the buttons say that nothing is stored.
void TMeasureForm::ApplyReadOnly()
{
    edtTitle->setReadOnly(true);
    memDescription->setReadOnly(true);
    edtResponsible->setReadOnly(true);
    chkHasDueDate->setEnabled(false);
    cboStatus->setEnabled(false);
    // The box is disabled first, so it cannot re-enable the picker. This call disables a picker
    // that LoadControls had enabled.
    UpdateDueDatePicker();
    btnOk->setText(u"Schließen"_s);
    btnCancel->hide();
}

void TMeasureForm::UpdateDueDatePicker()
{
    dtpDueDate->setEnabled(!FReadOnly && chkHasDueDate->isChecked());
}

void TMeasureForm::btnOkClick()
{
    // View mode closes without reading the controls, so FMeasure goes back unchanged.
    if (FReadOnly) {
        accept();
        return;
    }
    const QString title = TrimControl(edtTitle->text());
    // Only the title is required. With an empty title the dialog stays open and the focus goes to
    // the title.
    if (title.isEmpty()) {
        TModalSeam::ShowWarning(this, u"Bitte einen Titel eingeben."_s);
        edtTitle->setFocus();
        return;
    }
    FMeasure.Title = title;
    FMeasure.Description = TrimControl(memDescription->toPlainText());
    FMeasure.Responsible = TrimControl(edtResponsible->text());
    // A ticked box stores the picker's date as a day count; an unticked box stores 0.
    FMeasure.DueDate = chkHasDueDate->isChecked() ? DateToDayCount(dtpDueDate->date()) : 0;
    // currentIndex is -1 only when the list is empty, and then the status keeps its previous
    // value.
    if (cboStatus->currentIndex() >= 0)
        FMeasure.Status = static_cast<TMeasureStatus>(cboStatus->currentIndex());
    accept();
}
