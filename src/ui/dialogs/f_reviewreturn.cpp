#include "f_reviewreturn.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{480, 420};
constexpr QSize LeastListSize{456, 200};
constexpr QSize LeastReasonSize{456, 80};
constexpr int RequirementIdRole = Qt::UserRole;
} // namespace

TReviewReturnForm::TReviewReturnForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_reviewreturn"_s);
    BuildControls();
}

void TReviewReturnForm::BuildControls()
{
    setWindowTitle(u"Zurückgeben"_s);
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    lblHint = NewWrappedLabel(u"lblHint"_s,
                              u"Keine Auswahl gibt den ganzen Baustein zurück. Mit Auswahl bleiben die "
                              u"anderen Anforderungen gesperrt."_s,
                              0, this);
    layout->addWidget(lblHint);
    lstRequirements = Named(new QListWidget(this), u"lstRequirements"_s);
    lstRequirements->setMinimumSize(LeastListSize);
    // The list has no label of its own; the hint above describes what a tick means.
    lstRequirements->setAccessibleName(u"Anforderungen zur Rückgabe"_s);
    lstRequirements->setAccessibleDescription(lblHint->text());
    layout->addWidget(lstRequirements, 1);

    memReason = Named(new QPlainTextEdit(this), u"memReason"_s);
    memReason->setMinimumSize(LeastReasonSize);
    // Sized for a few lines rather than by the scroll area's large default, so that the height
    // beyond the least goes to the list: a Baustein has dozens of requirements.
    memReason->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    // Tab moves on to the buttons; Enter stays a line break of the reason.
    memReason->setTabChangesFocus(true);
    lblReason = NewBuddyLabel(u"lblReason"_s, u"Begründung der Rückgabe:"_s, memReason, this);
    auto *pair = new QVBoxLayout;
    pair->setSpacing(3);
    pair->addWidget(lblReason);
    pair->addWidget(memReason);
    layout->addLayout(pair);

    layout->addLayout(NewOkCancelRow(this, btnOk, btnCancel, 25));
    connect(btnOk, &QPushButton::clicked, this, &TReviewReturnForm::btnOkClick);
}

void TReviewReturnForm::ShowRequirements(const QVector<TRequirement> &ARequirements,
                                         const QVector<int> &AReturnedIds)
{
    for (const TRequirement &requirement : ARequirements) {
        auto *item = new QListWidgetItem(requirement.ExternalId + u' ' + requirement.Title, lstRequirements);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(AReturnedIds.contains(requirement.Id) ? Qt::Checked : Qt::Unchecked);
        item->setData(RequirementIdRole, requirement.Id);
    }
    // A current row lets the space bar tick from the keyboard right away.
    if (lstRequirements->count() > 0)
        lstRequirements->setCurrentRow(0);
}

// A missing reason keeps the dialog open, so the ticks the reviewer set are not lost.
void TReviewReturnForm::btnOkClick()
{
    const QString reason = TrimControl(memReason->toPlainText());
    if (reason.isEmpty()) {
        TModalSeam::ShowWarning(this, u"Bitte eine Begründung für die Rückgabe eintragen."_s);
        memReason->setFocus();
        return;
    }
    FReason = reason;
    FRequirementIds.clear();
    for (int row = 0; row < lstRequirements->count(); ++row) {
        const QListWidgetItem *item = lstRequirements->item(row);
        if (item->checkState() == Qt::Checked)
            FRequirementIds.append(item->data(RequirementIdRole).toInt());
    }
    accept();
}

bool TReviewReturnForm::Execute(QWidget *AOwner, const QVector<TRequirement> &ARequirements,
                                const QVector<int> &AReturnedIds, QString &AReason,
                                QVector<int> &ARequirementIds)
{
    AReason.clear();
    ARequirementIds.clear();
    TReviewReturnForm form(AOwner);
    form.ShowRequirements(ARequirements, AReturnedIds);
    FitDialogToContents(form, LeastClientSize);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AReason = form.FReason;
    ARequirementIds = form.FRequirementIds;
    return true;
}
