#include "RequirementPanel.h"

#include "ControlBuilders.h"
#include "DomainTexts.h"
#include "ReviewPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString filterHint =
    u"Begrenzt die Anforderungstabelle auf die gewählten Stati. Ohne Haken werden alle "
    "Anforderungen angezeigt. Mehrere Stati können kombiniert werden."_s;

void AddAll(QBoxLayout *ALayout, const QList<QWidget *> &AWidgets)
{
    for (QWidget *widget : AWidgets)
        ALayout->addWidget(widget);
}
} // namespace

TRequirementPanel::TRequirementPanel(QWidget *AParent) : QSplitter(Qt::Vertical, AParent)
{
    setObjectName(u"splCenter"_s);
    setHandleWidth(4);
    setChildrenCollapsible(false);
    addWidget(BuildRequirementGroup());
    addWidget(BuildDetailPanel());
    setStretchFactor(1, 1);
    // 280 for the grid area plus 32 for the routing slip.
    setSizes({312, 500});
}

QGroupBox *TRequirementPanel::BuildRequirementGroup()
{
    grpRequirements = Named(new QGroupBox(u"Anforderungen"_s, this), u"grpRequirements"_s);
    lblTargetProgress = NewLabel(u"lblTargetProgress"_s, QString(), grpRequirements);
    lblTargetProgress->setWordWrap(true);
    lblTargetProgress->setMinimumHeight(2 * lblTargetProgress->fontMetrics().height());
    pbTargetProgress =
        NewProgressBar(u"pbTargetProgress"_s, u"Fortschritt des Zielobjekts"_s, grpRequirements);
    FReviewPanel = new TReviewPanel(grpRequirements);
    sgRequirements = NewGrid(u"sgRequirements"_s, u"Anforderungen"_s,
                             {u"ID"_s, u"Stufe"_s, u"Rolle"_s, u"Status"_s, u"Umsetzung durch"_s, u"Frist"_s,
                              u"Maßnahmen"_s, u"Anforderung"_s},
                             {90, 60, 90, 80, 120, 80, 70, 200}, grpRequirements);
    sgRequirements->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(grpRequirements);
    layout->addWidget(lblTargetProgress);
    layout->addWidget(pbTargetProgress);
    layout->addLayout(BuildBausteinRow());
    layout->addWidget(FReviewPanel);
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
    reRequirementText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblRequirementText =
        NewBuddyLabel(u"lblRequirementText"_s, u"Anforderungstext"_s, reRequirementText, pnlDetail);
    memAssessmentNote = Named(new QPlainTextEdit(pnlDetail), u"memAssessmentNote"_s);
    memAssessmentNote->setMinimumHeight(80);
    memAssessmentNote->setTabChangesFocus(true);
    lblAssessmentNote = NewBuddyLabel(u"lblAssessmentNote"_s, u"Umsetzung"_s, memAssessmentNote, pnlDetail);
    btnExpandNote = NewButton(u"btnExpandNote"_s, u"↗"_s, pnlDetail);
    btnExpandNote->setToolTip(u"Umsetzungstext in großem Editor öffnen"_s);
    btnExpandNote->setAccessibleName(u"Umsetzungstext in großem Editor öffnen"_s);

    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(lblAssessmentNote);
    noteRow->addWidget(btnExpandNote);
    noteRow->addStretch(1);
    auto *layout = new QVBoxLayout(pnlDetail);
    layout->addWidget(lblRequirementText);
    layout->addWidget(reRequirementText);
    layout->addLayout(BuildAssessmentFields());
    layout->addLayout(noteRow);
    layout->addWidget(memAssessmentNote);
    layout->addWidget(BuildMeasureGroup(), 1);
    return pnlDetail;
}

QLayout *TRequirementPanel::BuildAssessmentFields()
{
    cboAssessmentStatus = Named(new QComboBox(pnlDetail), u"cboAssessmentStatus"_s);
    cboAssessmentStatus->setMinimumWidth(160);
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
    dtpDueDate->setEnabled(false);
    dtpDueDate->setAccessibleName(u"Frist"_s);
    auto *fields = new QHBoxLayout;
    AddAll(fields,
           {lblStatus, cboAssessmentStatus, lblResponsible, edtResponsible, chkHasDueDate, dtpDueDate});
    return fields;
}

QGroupBox *TRequirementPanel::BuildMeasureGroup()
{
    grpMeasures = Named(new QGroupBox(u"Maßnahmen"_s, pnlDetail), u"grpMeasures"_s);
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
    pbTargetProgress->setVisible(ABarVisible);
}

void TRequirementPanel::ClearRequirementView()
{
    sgRequirements->setRowCount(0);
    reRequirementText->clear();
    cboAssessmentStatus->setCurrentIndex(0);
    edtResponsible->clear();
    chkHasDueDate->setChecked(false);
    memAssessmentNote->clear();
    sgMeasures->setRowCount(0);
}

QList<QWidget *> TRequirementPanel::FilterControls() const
{
    return {chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled, chkReqFilterNotApplicable};
}

QList<QWidget *> TRequirementPanel::DetailControls() const
{
    return {cboAssessmentStatus, edtResponsible, chkHasDueDate,  dtpDueDate,      btnExpandNote,
            memAssessmentNote,   btnAddMeasure,  btnEditMeasure, btnDeleteMeasure};
}
