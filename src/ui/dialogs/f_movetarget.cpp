/*
 * Lets the user pick a new parent for a target object from the destinations that MoveDestinations
 * returns. Execute computes the list first and, when it is empty, shows a message instead of the
 * dialog. Otherwise it fills the hint and the list and runs the dialog modally. Each list entry
 * carries its destination's parent id in a data role. btnOkClick copies the selected entry's id
 * into FParentId, and Execute hands that id back only on acceptance.
 */
#include "f_movetarget.h"

#include "DialogSize.h"
#include "ModalSeam.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{480, 380};
constexpr int ControlWidth = 448;
// The role under which each list entry stores its destination's ParentId.
constexpr int ParentIdRole = Qt::UserRole;
} // namespace

TMoveTargetForm::TMoveTargetForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_movetarget"_s);
    BuildControls();
}

void TMoveTargetForm::BuildControls()
{
    setWindowTitle(u"Zielobjekt verschieben"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);

    lblHint = new QLabel(this);
    lblHint->setObjectName(u"lblHint"_s);
    lblHint->setWordWrap(true);
    lblHint->setMinimumSize(ControlWidth, 48);
    layout->addWidget(lblHint);
    lstDestinations = new QListWidget(this);
    lstDestinations->setObjectName(u"lstDestinations"_s);
    lstDestinations->setMinimumSize(ControlWidth, 260);
    // The list has no label of its own; the hint, which names the moving object, describes it.
    lstDestinations->setAccessibleName(u"Neues übergeordnetes Ziel"_s);
    layout->addWidget(lstDestinations, 1);

    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Abbrechen"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : {btnOk, btnCancel}) {
        button->setMinimumSize(75, 25);
        row->addWidget(button);
    }
    layout->addLayout(row);

    connect(btnOk, &QPushButton::clicked, this, &TMoveTargetForm::btnOkClick);
    // Enter on the list reaches btnOk as the default button; a double click confirms directly.
    connect(lstDestinations, &QListWidget::itemDoubleClicked, this, &TMoveTargetForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMoveTargetForm::ShowMoving(const TTargetObject &AMoving)
{
    const QString hint = u"Neues übergeordnetes Ziel für \"%1\" wählen. Die Schicht entspricht der Gruppe "
                         u"im Baum (z. B. Anwendungen)."_s.arg(TargetObjectCaption(AMoving));
    lblHint->setText(hint);
    lstDestinations->setAccessibleDescription(hint);
}

void TMoveTargetForm::ShowDestinations(const QVector<TTargetMoveDestination> &ADestinations)
{
    for (const TTargetMoveDestination &destination : ADestinations) {
        auto *item = new QListWidgetItem(destination.Caption, lstDestinations);
        item->setData(ParentIdRole, destination.ParentId);
    }
    // The first destination is preselected, so pressing OK at once chooses it. Execute never
    // reaches this with an empty list.
    lstDestinations->setCurrentRow(0);
}

void TMoveTargetForm::btnOkClick()
{
    // The selection decides, not the current item. The check covers a list whose selection has
    // been cleared.
    const QList<QListWidgetItem *> selected = lstDestinations->selectedItems();
    if (selected.isEmpty()) {
        TModalSeam::ShowInformation(this, u"Bitte ein Ziel in der Liste wählen."_s);
        return;
    }
    // If the data is missing, toInt yields 0, the same value Execute reports when nothing was
    // chosen.
    FParentId = selected.constFirst()->data(ParentIdRole).toInt();
    accept();
}

bool TMoveTargetForm::Execute(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int &AParentId)
{
    // The reset comes first, so every false return leaves AParentId at 0.
    AParentId = 0;
    const QVector<TTargetMoveDestination> destinations = MoveDestinations(AObjects, AMoving);
    // Centred on the main window, which is the active one when its command runs.
    QWidget *owner = QApplication::activeWindow();
    if (destinations.isEmpty()) {
        TModalSeam::ShowInformation(
            owner, u"Für dieses Zielobjekt ist kein anderes gültiges übergeordnetes Objekt vorhanden."_s);
        return false;
    }
    TMoveTargetForm form(owner);
    form.ShowMoving(AMoving);
    form.ShowDestinations(destinations);
    FitDialogToContents(form, LeastClientSize);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AParentId = form.FParentId;
    return true;
}
