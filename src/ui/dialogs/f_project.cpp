/*
 * Builds the project dialog with fixed positions and runs it for a new or an existing project.
 * BuildControls places the controls once. ApplyLayout then shows or hides the catalog choice, the
 * visibility group and the workflow box, and moves the rows below them: it takes the tops from
 * LayoutFor and shifts them by one catalog row when the catalog is shown. Before the layout is
 * applied, ExecuteCreate fills the catalog list and ExecuteEdit preloads the project's texts and
 * visibility. btnOkClick writes the controls into FProject, which goes back to the caller only on
 * acceptance.
 */
#include "f_project.h"

#include "ControlBuilders.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// The tops, in pixels, of the workflow box and the button row for one combination of shown rows.
struct TProjectLayout
{
    int WorkflowTop;
    int ButtonTop;
};

// Rows: visibility shown or not, workflow shown or not.
// The catalog choice of a new project takes a row of its own above the visibility.
constexpr int CatalogRowHeight = 50;

// WorkflowTop is 0 when the workflow box is hidden, and ApplyLayout then does not use it. Example:
// with visibility and workflow both shown, the box sits at 286 and the buttons at 320.
TProjectLayout LayoutFor(bool AShowVisibility, bool AShowWorkflow)
{
    if (AShowVisibility)
        return AShowWorkflow ? TProjectLayout{286, 320} : TProjectLayout{0, 290};
    return AShowWorkflow ? TProjectLayout{180, 230} : TProjectLayout{0, 200};
}

QRadioButton *AddVisibilityItem(QGroupBox *AGroup, QButtonGroup *AButtons, const QString &AName,
                                const QString &AText, int AIndex)
{
    auto *button = new QRadioButton(AText, AGroup);
    button->setObjectName(AName);
    AGroup->layout()->addWidget(button);
    // The id given here is what VisibilityValue reads back through checkedId: 0 means private and
    // 1 means public.
    AButtons->addButton(button, AIndex);
    return button;
}
} // namespace

TProjectForm::TProjectForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"f_project"_s);
    BuildControls();
}

void TProjectForm::BuildControls()
{
    setWindowTitle(u"Projekt"_s);
    setFont(DefaultUiFont());
    // This is only a first size; ApplyLayout sets the final fixed size from the rows that are
    // shown.
    setFixedSize(420, 330);

    edtName = Named(new QLineEdit(this), u"edtName"_s);
    edtName->setGeometry(16, 34, 388, edtName->sizeHint().height());
    lblName = NewBuddyLabel(u"lblName"_s, u"Name"_s, edtName, this);
    lblName->move(16, 16);
    memDescription = Named(new QPlainTextEdit(this), u"memDescription"_s);
    memDescription->setGeometry(16, 82, 388, 90);
    lblDescription = NewBuddyLabel(u"lblDescription"_s, u"Beschreibung"_s, memDescription, this);
    lblDescription->move(16, 64);
    memDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    cboCatalog = Named(new QComboBox(this), u"cboCatalog"_s);
    // The catalog row and the visibility group start at the same top. ApplyLayout either hides the
    // catalog or pushes the visibility group down by CatalogRowHeight.
    cboCatalog->setGeometry(16, 198, 388, cboCatalog->sizeHint().height());
    lblCatalog = NewBuddyLabel(u"lblCatalog"_s, u"Katalog"_s, cboCatalog, this);
    lblCatalog->move(16, 180);

    rgVisibility = new QGroupBox(u"Sichtbarkeit"_s, this);
    rgVisibility->setObjectName(u"rgVisibility"_s);
    rgVisibility->setGeometry(16, 180, 388, 100);
    rgVisibility->setLayout(new QVBoxLayout);
    FVisibilityButtons = new QButtonGroup(this);
    AddVisibilityItem(rgVisibility, FVisibilityButtons, u"rbVisibilityPrivate"_s,
                      u"Privat — nur Projektmitglieder"_s, 0)
        ->setChecked(true);
    AddVisibilityItem(rgVisibility, FVisibilityButtons, u"rbVisibilityPublic"_s,
                      u"Öffentlich — ohne Anmeldung sichtbar"_s, 1);

    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Abbrechen"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    connect(btnOk, &QPushButton::clicked, this, &TProjectForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TProjectForm::ApplyLayout(bool AShowVisibility, bool AShowWorkflow, bool AShowCatalog)
{
    // The workflow box is created here, not in BuildControls. Both Execute functions call
    // ApplyLayout before the dialog runs, so btnOkClick and ExecuteEdit find the box.
    if (!chkWorkflow) {
        chkWorkflow = new QCheckBox(u"Prüfkreislauf (Einreichen und Abnehmen von Bausteinen)"_s, this);
        chkWorkflow->setObjectName(u"chkWorkflow"_s);
        chkWorkflow->setToolTip(u"Wenn eingeschaltet, müssen Bausteine eingereicht und abgenommen "
                                "werden. Ausgeschaltet bleibt der freie Bearbeitungsmodus."_s);
    }
    const TProjectLayout layout = LayoutFor(AShowVisibility, AShowWorkflow);
    // Example: a new project with catalog and visibility shown but no workflow gets ButtonTop 290
    // plus an offset of 50. The buttons then sit at 340 and the dialog is 380 high.
    const int offset = AShowCatalog ? CatalogRowHeight : 0;
    lblCatalog->setVisible(AShowCatalog);
    cboCatalog->setVisible(AShowCatalog);
    rgVisibility->setVisible(AShowVisibility);
    rgVisibility->move(16, 180 + offset);
    chkWorkflow->setVisible(AShowWorkflow);
    if (AShowWorkflow)
        chkWorkflow->setGeometry(16, layout.WorkflowTop + offset, 388, 17);
    btnOk->setGeometry(228, layout.ButtonTop + offset, 85, 30);
    btnCancel->setGeometry(319, layout.ButtonTop + offset, 85, 30);
    setFixedSize(420, layout.ButtonTop + offset + 40);
}

void TProjectForm::FillCatalogs(const QStringList &AVersions, const QString &ADefaultVersion)
{
    FDefaultCatalogVersion = ADefaultVersion.isEmpty() ? KompendiumCatalogVersion() : ADefaultVersion;
    for (const QString &version : AVersions)
        cboCatalog->addItem(CatalogVersionTitle(version), version);
    // When the default is not in the list, findData returns -1 and std::max picks the first entry
    // instead.
    cboCatalog->setCurrentIndex(std::max(0, cboCatalog->findData(FDefaultCatalogVersion)));
}

QString TProjectForm::ChosenCatalogVersion() const
{
    // When no catalogs are offered, the default version chosen in FillCatalogs is used.
    return cboCatalog->count() > 0 ? cboCatalog->currentData().toString() : FDefaultCatalogVersion;
}

QString TProjectForm::VisibilityValue() const
{
    return FVisibilityButtons->checkedId() == 1 ? u"public"_s : u"private"_s;
}

void TProjectForm::btnOkClick()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        TModalSeam::ShowWarning(this, u"Bitte einen Projektnamen eingeben."_s);
        return;
    }
    const QString description = memDescription->toPlainText().trimmed();
    if (FEditMode) {
        FProject.Name = name;
        FProject.Description = description;
        // Hidden rows keep the project's stored values, so an edit without the visibility or
        // workflow row changes neither of them.
        if (!rgVisibility->isHidden())
            FProject.Visibility = VisibilityValue();
        if (!chkWorkflow->isHidden())
            FProject.WorkflowEnabled = chkWorkflow->isChecked();
    } else {
        // A new project starts from a default record, so nothing from the caller's AProject
        // carries over. It always gets a visibility, which is private unless public was picked,
        // even when the group is hidden.
        FProject = TProject();
        FProject.Name = name;
        FProject.Description = description;
        FProject.CatalogVersion = ChosenCatalogVersion();
        FProject.Visibility = VisibilityValue();
    }
    accept();
}

bool TProjectForm::ExecuteCreate(TProject &AProject, bool AShowVisibility,
                                 const QStringList &ACatalogVersions, const QString &ADefaultVersion)
{
    TProjectForm form;
    form.FEditMode = false;
    form.setWindowTitle(u"Neues Projekt"_s);
    form.FillCatalogs(ACatalogVersions, ADefaultVersion);
    // The workflow row is never shown for a new project, and the catalog row is shown only when
    // versions are offered.
    form.ApplyLayout(AShowVisibility, false, !ACatalogVersions.isEmpty());
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AProject = form.FProject;
    return true;
}

bool TProjectForm::ExecuteEdit(TProject &AProject, bool AShowVisibility, bool AShowWorkflow)
{
    TProjectForm form;
    form.FEditMode = true;
    form.setWindowTitle(u"Projekt bearbeiten"_s);
    form.FProject = AProject;
    form.edtName->setText(AProject.Name);
    form.memDescription->setPlainText(AProject.Description);
    // The radio button that matches the stored visibility is checked, so pressing OK without a
    // change keeps the same choice.
    form.FVisibilityButtons->button(IsPublicProject(AProject) ? 1 : 0)->setChecked(true);
    form.ApplyLayout(AShowVisibility, AShowWorkflow);
    // This comes after ApplyLayout, because that call creates the box.
    if (AShowWorkflow)
        form.chkWorkflow->setChecked(AProject.WorkflowEnabled);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AProject = form.FProject;
    return true;
}
