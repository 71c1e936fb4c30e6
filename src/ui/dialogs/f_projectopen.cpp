/*
 * Shows a fixed-size modal list of projects and hands back the one chosen. Execute copies the
 * projects into FProjects, and FillList adds one entry for each of them in the same order, so a
 * list row doubles as an index into FProjects. OK and a double click both go through btnOkClick,
 * which accepts only while a row is current. ProjectListText builds each entry from the name, the
 * last change and, in server mode, the id and the role.
 */
#include "f_projectopen.h"

#include "ModalSeam.h"
#include "UiFonts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TProjectOpenForm::TProjectOpenForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"f_projectopen"_s);
    BuildControls();
}

void TProjectOpenForm::BuildControls()
{
    setWindowTitle(u"Projekt öffnen"_s);
    setFont(DefaultUiFont());
    // The size is fixed and every control sits at an absolute position; there is no layout.
    setFixedSize(520, 330);
    lblHint = new QLabel(this);
    lblHint->setObjectName(u"lblHint"_s);
    lblHint->setGeometry(16, 16, 488, 30);
    lblHint->setWordWrap(true);
    lstProjects = new QListWidget(this);
    lstProjects->setObjectName(u"lstProjects"_s);
    lstProjects->setAccessibleName(u"Projekte"_s);
    lstProjects->setGeometry(16, 52, 488, 220);
    btnOk = new QPushButton(u"Öffnen"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setGeometry(328, 284, 85, 30);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Abbrechen"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setGeometry(419, 284, 85, 30);
    connect(btnOk, &QPushButton::clicked, this, &TProjectOpenForm::btnOkClick);
    connect(lstProjects, &QListWidget::itemDoubleClicked, this, &TProjectOpenForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TProjectOpenForm::FillList(bool ARemote)
{
    lblHint->setText(ARemote ? u"Verfügbare IT-Grundschutz-Projekte auf dem Server."_s
                             : u"IT-Grundschutz-Projekte in der lokalen Datenbank."_s);
    lstProjects->setAccessibleDescription(lblHint->text());
    for (const TProject &project : std::as_const(FProjects))
        lstProjects->addItem(ProjectListText(project, ARemote));
    // The first project is preselected; with an empty list, OK stays disabled.
    if (lstProjects->count() > 0)
        lstProjects->setCurrentRow(0);
    btnOk->setEnabled(lstProjects->count() > 0);
}

void TProjectOpenForm::btnOkClick()
{
    if (lstProjects->currentRow() < 0) {
        TModalSeam::ShowWarning(this, u"Bitte ein Projekt auswählen."_s);
        return;
    }
    accept();
}

QString TProjectOpenForm::ProjectListText(const TProject &AProject, bool ARemote)
{
    QString text = AProject.Name;
    if (ARemote)
        text = u"%1  [#%2]"_s.arg(text, QString::number(AProject.Id));
    // An UpdatedAt of 0 means no date, so no date is added. A server project named Alpha with id 7
    // and no date reads "Alpha  [#7]".
    if (AProject.UpdatedAt != 0)
        text = u"%1  —  zuletzt bearbeitet: %2"_s.arg(
            text, DateTimeToQDateTime(AProject.UpdatedAt).toString(u"dd.MM.yyyy HH:mm"_s));
    // Role marks appear only in server mode and only with a non-blank role: a member sees the
    // role, a non-member sees the public mark for a public project and nothing otherwise.
    if (ARemote && !AProject.Role.trimmed().isEmpty()) {
        if (AProject.IsMember)
            text += u"  [%1]"_s.arg(RoleToText(AProject.Role));
        else if (IsPublicProject(AProject))
            text += u"  ["_s + VisibilityToText(u"public"_s) + u"]"_s;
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
    // The row is used as an index into FProjects, because FillList added the entries in that
    // order.
    const int index = form.lstProjects->currentRow();
    ASelected = index >= 0 && index < form.FProjects.size() ? form.FProjects.at(index) : TProject();
    return true;
}
