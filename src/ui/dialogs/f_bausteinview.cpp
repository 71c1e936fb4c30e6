#include "f_bausteinview.h"

#include "CatalogSearchService.h"
#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "RequirementRowModel.h"
#include "RichEditHighlighter.h"
#include "SearchEditHelper.h"
#include "UiFonts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{980, 640};
constexpr int LeastLabelHeight = 30;
constexpr int LeastGridHeight = 220;
constexpr int LeastTextHeight = 288;
} // namespace

TBausteinViewForm::TBausteinViewForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_bausteinview"_s);
    setFont(DefaultUiFont());
    BuildControls();
}

void TBausteinViewForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    lblHeader = NewWrappedLabel(u"lblHeader"_s, QString(), LeastLabelHeight, this);
    layout->addWidget(lblHeader);

    edtSearch =
        NewSearchEdit(u"edtSearch"_s, u"In Anforderungen suchen…"_s, u"In Anforderungen suchen"_s, this);
    FClearSearch = new TSearchClearButton(this, edtSearch);
    FClearSearch->SetOnSearchChange([this] { RunFilter(); });
    layout->addWidget(edtSearch);

    FRows = new TRequirementRowModel(this);
    sgRequirements = NewGridView(u"sgRequirements"_s, u"Anforderungen"_s, FRows, {100, 360, 80, 120}, this);
    sgRequirements->setMinimumHeight(LeastGridHeight);
    layout->addWidget(sgRequirements);
    reRequirementText = NewRichText(u"reRequirementText"_s, u"Anforderungstext"_s, this);
    reRequirementText->setMinimumHeight(LeastTextHeight);
    layout->addWidget(reRequirementText, 1);

    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    btnClose->setMinimumSize(85, 25);
    btnClose->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // The filter runs as the user types; Enter takes the user on to the filtered list.
    connect(NewEnterAction(edtSearch), &QAction::triggered, sgRequirements, qOverload<>(&QWidget::setFocus));
    connect(sgRequirements->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TBausteinViewForm::sgRequirementsCurrentChange);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TBausteinViewForm::ShowBaustein(const TBaustein &ABaustein)
{
    setWindowTitle(ABaustein.ExternalId + u" - "_s + ABaustein.Title);
    lblHeader->setText(ABaustein.ExternalId + u' ' + ABaustein.Title + u'\n' + ABaustein.GroupName);
}

void TBausteinViewForm::RunFilter()
{
    QVector<TRequirement> shown;
    for (const int index : TCatalogSearchService::FilterRequirements(FRequirements, edtSearch->text()))
        shown.append(FRequirements.at(index));
    FRows->SetRecords(shown);
    if (shown.isEmpty())
        reRequirementText->clear();
    else
        SelectRow(0);
}

void TBausteinViewForm::SelectRequirement(int ARequirementId)
{
    for (int row = 0; ARequirementId > 0 && row < FRows->rowCount(); ++row) {
        if (FRows->Record(row)->Id == ARequirementId) {
            SelectRow(row);
            return;
        }
    }
}

void TBausteinViewForm::SelectRow(int ARow)
{
    sgRequirements->setCurrentIndex(FRows->index(ARow, 0));
}

void TBausteinViewForm::sgRequirementsCurrentChange(const QModelIndex &ACurrent)
{
    if (const TRequirement *requirement = FRows->Record(ACurrent.row()))
        TRichEditHighlighter::ApplyToRichEdit(reRequirementText, requirement->Text);
    else
        reRequirementText->clear();
}

void TBausteinViewForm::Execute(QWidget *AOwner, const TBaustein &ABaustein,
                                const QVector<TRequirement> &ARequirements, const QString &AInitialSearch,
                                int AInitialRequirementId)
{
    TBausteinViewForm form(AOwner);
    form.FRequirements = ARequirements;
    form.ShowBaustein(ABaustein);
    form.edtSearch->setText(AInitialSearch);
    form.RunFilter();
    form.SelectRequirement(AInitialRequirementId);
    FitDialogToContents(form, LeastClientSize);
    TModalSeam::ExecDialog(form);
}
