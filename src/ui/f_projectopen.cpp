/*
 * Lets the user pick one project from a given list in a modal dialog. Execute fills a new form
 * with a copy of the projects, shows one row per project in the same order, runs the dialog
 * through TModalSeam and, once it is accepted, hands back the project at the current row's index.
 * Open and a double-click on a row both go through one check that a row is chosen.
 */
#include "f_projectopen.h"

#include "ModalSeam.h"
#include "UiFonts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TProjectOpenForm::TProjectOpenForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("f_projectopen"));
    BuildControls();
}

void TProjectOpenForm::BuildControls()
{
    setWindowTitle(QStringLiteral("Projekt öffnen"));
    setFont(DefaultUiFont());
    setFixedSize(520, 330);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(16, 16, 488, 30);
    lblHint->setWordWrap(true);
    lstProjects = new QListWidget(this);
    lstProjects->setObjectName(QStringLiteral("lstProjects"));
    lstProjects->setGeometry(16, 52, 488, 220);
    btnOk = new QPushButton(QStringLiteral("Öffnen"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(328, 284, 85, 30);
    // The default button, so Enter opens the current project.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(419, 284, 85, 30);
    connect(btnOk, &QPushButton::clicked, this, &TProjectOpenForm::btnOkClick);
    connect(lstProjects, &QListWidget::itemDoubleClicked, this, &TProjectOpenForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TProjectOpenForm::FillList(bool ARemote)
{
    lblHint->setText(ARemote ? QStringLiteral("Verfügbare IT-Grundschutz-Projekte auf dem Server.")
                             : QStringLiteral("IT-Grundschutz-Projekte in der lokalen Datenbank."));
    // Rows follow FProjects one to one, so Execute can map the current row straight back to its
    // project.
    for (const TProject &project : std::as_const(FProjects))
        lstProjects->addItem(ProjectListText(project, ARemote));
    // The first row starts chosen; with no rows Open stays disabled and only Cancel leaves the
    // dialog.
    if (lstProjects->count() > 0)
        lstProjects->setCurrentRow(0);
    btnOk->setEnabled(lstProjects->count() > 0);
}

void TProjectOpenForm::btnOkClick()
{
    if (lstProjects->currentRow() < 0) {
        TModalSeam::ShowWarning(this, QStringLiteral("Bitte ein Projekt auswählen."));
        return;
    }
    accept();
}

QString TProjectOpenForm::ProjectListText(const TProject &AProject, bool ARemote)
{
    QString text = AProject.Name;
    if (ARemote)
        text = QStringLiteral("%1  [#%2]").arg(text, QString::number(AProject.Id));
    // An UpdatedAt of 0 leaves the time out; otherwise it is added as dd.MM.yyyy HH:mm, so a
    // remote project Alpha with Id 7 reads "Alpha  [#7]  —  zuletzt bearbeitet: " followed by that
    // time.
    if (AProject.UpdatedAt != 0)
        text = QStringLiteral("%1  —  zuletzt bearbeitet: %2")
                   .arg(text,
                        DateTimeToQDateTime(AProject.UpdatedAt).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    // Only remote rows with a non-blank role get a suffix: members see their role, non-members of
    // a public project see the public label, and other projects get none.
    if (ARemote && !AProject.Role.trimmed().isEmpty()) {
        if (AProject.IsMember)
            text += QStringLiteral("  [%1]").arg(RoleToText(AProject.Role));
        else if (IsPublicProject(AProject))
            text += QStringLiteral("  [") + VisibilityToText(QStringLiteral("public")) + QStringLiteral("]");
    }
    return text;
}

bool TProjectOpenForm::Execute(const QVector<TProject> &AProjects, TProject &ASelected, bool ARemote)
{
    TProjectOpenForm form;
    form.FProjects = AProjects;
    form.FillList(ARemote);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    const int index = form.lstProjects->currentRow();
    // A row outside the copied list yields an empty TProject, and the result is still true.
    ASelected = index >= 0 && index < form.FProjects.size() ? form.FProjects.at(index) : TProject();
    return true;
}
