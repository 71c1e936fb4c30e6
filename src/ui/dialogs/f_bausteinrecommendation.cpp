#include "f_bausteinrecommendation.h"

#include "BausteinRecommendationService.h"
#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize leastClientSize{920, 520};
constexpr int takeOverColumn = 0;
// Hidden per row: the recommendation's Baustein id and whether the row may change.
constexpr int bausteinIdRole = Qt::UserRole;
constexpr int changeableRole = Qt::UserRole + 1;
const QString checkedMark = u"[X]"_s;
const QString uncheckedMark = u"[ ]"_s;
} // namespace

TBausteinRecommendationForm::TBausteinRecommendationForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"f_bausteinrecommendation"_s);
    setWindowTitle(u"Baustein-Empfehlungen übernehmen"_s);
    BuildControls();
}

void TBausteinRecommendationForm::BuildControls()
{
    setFont(DefaultUiFont());
    lblHint = NewLabel(u"lblHint"_s, QString(), this);
    lblHint->setWordWrap(true);
    lblHint->setMinimumHeight(60);
    sgRecommendations =
        NewGrid(u"sgRecommendations"_s, u"Baustein-Empfehlungen"_s,
                {u"Übernehmen"_s, u"Baustein"_s, u"Empfehlung"_s, u"Begründung"_s, u"Aktuell"_s},
                {80, 220, 90, 320, 100}, this);
    sgRecommendations->setMinimumHeight(360);
    sgRecommendations->horizontalHeader()->setStretchLastSection(true);
    sgRecommendations->setToolTip(
        u"Leertaste oder Klick in die erste Spalte setzt oder entfernt den Haken."_s);
    cboStatus = Named(new QComboBox(this), u"cboStatus"_s);
    cboStatus->setMinimumWidth(180);
    cboStatus->addItem(ApplicabilityStatusToText(apPossible), static_cast<int>(apPossible));
    cboStatus->addItem(ApplicabilityStatusToText(apRequired), static_cast<int>(apRequired));
    cboStatus->setCurrentIndex(1);
    lblStatus = NewBuddyLabel(u"lblStatus"_s, u"Markieren als:"_s, cboStatus, this);
    btnOk = NewButton(u"btnOk"_s, u"OK"_s, this);
    btnOk->setDefault(true);
    btnCancel = NewButton(u"btnCancel"_s, u"Abbrechen"_s, this);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus);
    bottom->addWidget(cboStatus);
    bottom->addStretch(1);
    for (QPushButton *button : {btnOk, btnCancel}) {
        button->setMinimumSize(80, 25);
        bottom->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(lblHint);
    layout->addWidget(sgRecommendations, 1);
    layout->addLayout(bottom);

    // The column under the pointer decides, not the focused cell.
    connect(sgRecommendations, &QTableWidget::cellClicked, this, [this](int ARow, int AColumn) {
        if (AColumn == takeOverColumn)
            ToggleRow(ARow);
    });
    connect(sgRecommendations, &QTableWidget::cellDoubleClicked, this, &TBausteinRecommendationForm::Confirm);
    // The space bar toggles the current row, so the dialog works without a mouse.
    auto *toggle = new QAction(sgRecommendations);
    toggle->setShortcut(QKeySequence(Qt::Key_Space));
    toggle->setShortcutContext(Qt::WidgetShortcut);
    sgRecommendations->addAction(toggle);
    connect(toggle, &QAction::triggered, this, [this] { ToggleRow(sgRecommendations->currentRow()); });
    connect(btnOk, &QPushButton::clicked, this, &TBausteinRecommendationForm::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TBausteinRecommendationForm::Execute(const QVector<TBausteinRecommendation> &ARecommendations,
                                          const QHash<int, TApplicabilityStatus> &ACurrentApplicability,
                                          const TTargetObject &ATargetObject, const QString &ACatalogVersion,
                                          QVector<TBausteinRecommendationSelection> &ASelections)
{
    ASelections.clear();
    TBausteinRecommendationForm form;
    form.Fill(ARecommendations, ACurrentApplicability, ATargetObject, ACatalogVersion);
    FitDialogToContents(form, leastClientSize);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    ASelections = form.FSelections;
    return true;
}

void TBausteinRecommendationForm::Fill(const QVector<TBausteinRecommendation> &ARecommendations,
                                       const QHash<int, TApplicabilityStatus> &ACurrentApplicability,
                                       const TTargetObject &ATargetObject, const QString &ACatalogVersion)
{
    lblHint->setText(u"Zielobjekt \"%1\" (%2, %3)\r\n\r\n%4"_s.arg(
        ATargetObject.Name, TargetObjectTypeToText(ATargetObject.ObjType),
        ProtectionNeedToText(ATargetObject.ProtectionNeed),
        TBausteinRecommendationService::RecommendationHint(ATargetObject, ACatalogVersion)));
    for (const TBausteinRecommendation &recommendation : ARecommendations)
        AddRow(recommendation, ACurrentApplicability.value(recommendation.BausteinDbId, apUndefined));
    if (sgRecommendations->rowCount() > 0)
        sgRecommendations->setCurrentCell(0, takeOverColumn);
}

void TBausteinRecommendationForm::AddRow(const TBausteinRecommendation &ARecommendation,
                                         TApplicabilityStatus ACurrent)
{
    const int row = sgRecommendations->rowCount();
    sgRecommendations->insertRow(row);
    const bool changeable = ACurrent == apUndefined;
    const bool checked = changeable && ARecommendation.Tier == brtCore;
    const QStringList texts{checked ? checkedMark : uncheckedMark,
                            ARecommendation.ExternalId + u' ' + ARecommendation.Title,
                            RecommendationTierToText(ARecommendation.Tier), ARecommendation.Reason,
                            ApplicabilityStatusToText(ACurrent)};
    for (int column = 0; column < texts.size(); ++column)
        sgRecommendations->setItem(row, column, new QTableWidgetItem(texts.at(column)));
    QTableWidgetItem *mark = sgRecommendations->item(row, takeOverColumn);
    mark->setData(bausteinIdRole, ARecommendation.BausteinDbId);
    mark->setData(changeableRole, changeable);
}

void TBausteinRecommendationForm::ToggleRow(int ARow)
{
    QTableWidgetItem *mark = sgRecommendations->item(ARow, takeOverColumn);
    if (!mark || !mark->data(changeableRole).toBool())
        return;
    mark->setText(IsChecked(ARow) ? uncheckedMark : checkedMark);
}

bool TBausteinRecommendationForm::IsChecked(int ARow) const
{
    const QTableWidgetItem *mark = sgRecommendations->item(ARow, takeOverColumn);
    return mark && mark->text() == checkedMark;
}

void TBausteinRecommendationForm::Confirm()
{
    const auto status = static_cast<TApplicabilityStatus>(cboStatus->currentData().toInt());
    FSelections.clear();
    for (int row = 0; row < sgRecommendations->rowCount(); ++row) {
        const QTableWidgetItem *mark = sgRecommendations->item(row, takeOverColumn);
        if (mark->data(changeableRole).toBool() && IsChecked(row))
            FSelections.append({mark->data(bausteinIdRole).toInt(), status});
    }
    accept();
}
