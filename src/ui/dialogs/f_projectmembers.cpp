/*
 * Runs the modal dialog that lists a server project's members and, with manage rights, adds
 * members, changes their roles and removes them through the team service. Execute sets the project
 * id and the rights, then calls ShowProject, ApplyRights, LoadMembers and, when managing,
 * FillRoleList and LoadUserPicker before it sizes and shows the form. LoadMembers has to run
 * before LoadUserPicker, because the picker leaves out every user already in FMembers. Each
 * command calls the service, reports a failure through ShowFailure with the service's last error
 * and, on success, reloads the lists from the server. Table rows follow the order of FMembers, and
 * each name cell carries the user id that a selection is resolved back to.
 */
#include "f_projectmembers.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "IsmsDomain.h"
#include "ModalSeam.h"
#include "TeamServiceBase.h"
#include "UiFonts.h"
#include "f_createuser.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Lower bound for FitDialogToContents in Execute; the result is then fixed, so the dialog cannot
// shrink below it.
constexpr QSize LeastClientSize{720, 520};
constexpr QSize LeastRoleDialogSize{360, 170};
constexpr int ContentWidth = 688;
constexpr int IntroHeight = 30;
constexpr int LeastGridHeight = 160;
constexpr int LeastRowHeight = 22;
constexpr int RoleListWidth = 180;
constexpr int NewRoleListWidth = 328;
// Item data role on the name cell of each row that holds the member's user id; SelectedUserId
// reads it back.
constexpr int UserIdRole = Qt::UserRole;
// Preselected in the add group's role list, and returned by ChosenRole when that list has no
// current entry.
const QString DefaultRole = u"editor"_s;

QPushButton *SizedButton(const QString &AName, const QString &AText, QSize ALeastSize, QWidget *AParent)
{
    QPushButton *button = NewButton(AName, AText, AParent);
    button->setMinimumSize(ALeastSize);
    return button;
}

// The entries carry the role codes; the server may send a code in other letter case.
void FillRoles(QComboBox *AList)
{
    // Each entry shows the text from RoleToText and stores the role code as its data, so lookups
    // and results work on codes, not on display text.
    for (const QString &code : ProjectRoles())
        AList->addItem(RoleToText(code), code);
}

// findData returns -1 for a code that is not in the list; the clamp turns that into 0, so an
// unknown role selects the first entry instead of leaving the list without a selection.
int RoleIndex(const QComboBox *AList, const QString &ARole)
{
    return std::max(0, AList->findData(NormalizeProjectRole(ARole)));
}

// The small dialog of "Rolle ändern…"; true with the chosen code in ARole.
bool ChooseNewRole(QWidget *AOwner, const TProjectMember &AMember, QString &ARole)
{
    // The form lives on the stack and every widget is its child, so all of them are destroyed when
    // the function returns.
    QDialog form(AOwner);
    form.setObjectName(u"f_changerole"_s);
    form.setWindowTitle(u"Rolle ändern"_s);
    form.setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(16, 12, 16, 12);
    QLabel *user = NewLabel(u"lblUser"_s, u"Benutzer: %1"_s.arg(AMember.DisplayName), &form);
    // Display names are typed by users; they are never read as markup.
    user->setTextFormat(Qt::PlainText);
    layout->addWidget(user);
    layout->addSpacing(6);
    auto *roles = Named(new QComboBox(&form), u"cboNewRole"_s);
    roles->setMinimumWidth(NewRoleListWidth);
    FillRoles(roles);
    // Preselects the member's current role, or the first entry when that role is not listed.
    roles->setCurrentIndex(RoleIndex(roles, AMember.Role));
    auto *pair = new QVBoxLayout;
    pair->setSpacing(3);
    pair->addWidget(NewBuddyLabel(u"lblNewRole"_s, u"Neue Rolle"_s, roles, &form));
    pair->addWidget(roles);
    layout->addLayout(pair);
    layout->addStretch();

    QPushButton *ok = SizedButton(u"btnOk"_s, u"OK"_s, {85, 30}, &form);
    ok->setDefault(true);
    QPushButton *cancel = SizedButton(u"btnCancel"_s, u"Abbrechen"_s, {85, 30}, &form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    FitDialogToContents(form, LeastRoleDialogSize);
    // The size from FitDialogToContents is frozen, so the user cannot resize the dialog.
    form.setFixedSize(form.size());
    // A negative index can only occur when the role list is empty; ARole is then left untouched.
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted || roles->currentIndex() < 0)
        return false;
    // Hands back the stored code, not the visible role text.
    ARole = roles->currentData().toString();
    return true;
}

// Uses the owner's screen and falls back to the primary screen; with neither, the window keeps its
// position. For an available area centred at (960, 520) and a 720×520 window, whose rect centre is
// (359, 259), the window moves to (601, 261).
void CentreOnScreen(QWidget &AWindow, const QWidget *AOwner)
{
    QScreen *screen = AOwner && AOwner->screen() ? AOwner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        AWindow.move(screen->availableGeometry().center() - AWindow.rect().center());
}
} // namespace

// FTeam only refers to the caller's service; the dialog neither owns it nor outlives it.
TProjectMembersForm::TProjectMembersForm(QWidget *AOwner, TTeamServiceBase &ATeam)
    : QDialog(AOwner), FTeam(ATeam)
{
    setObjectName(u"f_projectmembers"_s);
    BuildControls();
}

// Controls are created in reading order, which is also their tab order.
void TProjectMembersForm::BuildControls()
{
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    lblIntro = NewWrappedLabel(u"lblIntro"_s, QString(), IntroHeight, this);
    lblIntro->setMinimumWidth(ContentWidth);
    // The project name is typed by users; it is never read as markup.
    lblIntro->setTextFormat(Qt::PlainText);
    layout->addWidget(lblIntro);

    sgMembers = NewGrid(u"sgMembers"_s, u"Projektmitglieder"_s, {u"Name"_s, u"E-Mail"_s, u"Rolle"_s},
                        {200, 280, 120}, this);
    // Rows are at least 22 pixels high, and taller when the style's default is larger.
    sgMembers->verticalHeader()->setDefaultSectionSize(
        qMax(LeastRowHeight, sgMembers->verticalHeader()->defaultSectionSize()));
    sgMembers->setMinimumHeight(LeastGridHeight);
    // Stretch factor 1 gives the member grid all extra height.
    layout->addWidget(sgMembers, 1);
    // Each selection change turns the role and remove commands on or off.
    connect(sgMembers, &QTableWidget::itemSelectionChanged, this, &TProjectMembersForm::UpdateButtons);

    btnChangeRole = SizedButton(u"btnChangeRole"_s, u"Rolle ändern…"_s, {120, 25}, this);
    btnRemove = SizedButton(u"btnRemove"_s, u"Entfernen"_s, {100, 25}, this);
    btnCreateUser = SizedButton(u"btnCreateUser"_s, u"Neuen Benutzer anlegen…"_s, {200, 25}, this);
    auto *commands = new QHBoxLayout;
    commands->addWidget(btnChangeRole);
    commands->addWidget(btnRemove);
    commands->addStretch();
    commands->addWidget(btnCreateUser);
    layout->addLayout(commands);
    connect(btnChangeRole, &QPushButton::clicked, this, &TProjectMembersForm::btnChangeRoleClick);
    connect(btnRemove, &QPushButton::clicked, this, &TProjectMembersForm::btnRemoveClick);
    connect(btnCreateUser, &QPushButton::clicked, this, &TProjectMembersForm::btnCreateUserClick);

    BuildAddGroup();
    layout->addWidget(grpAdd);

    btnClose = SizedButton(u"btnClose"_s, u"Schließen"_s, {85, 30}, this);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);
    layout->addSpacing(4);
    layout->addLayout(closeRow);
    // Escape rejects the dialog as well.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TProjectMembersForm::BuildAddGroup()
{
    // Row 0 holds the e-mail field, row 1 the user picker, row 2 the role list with the add
    // button; column 2 stretches, which pushes the button in column 3 to the right edge.
    grpAdd = Named(new QGroupBox(u"Mitglied hinzufügen"_s, this), u"grpAdd"_s);
    auto *grid = new QGridLayout(grpAdd);
    grid->setColumnStretch(2, 1);

    edtEmail = Named(new QLineEdit(grpAdd), u"edtEmail"_s);
    edtEmail->setPlaceholderText(u"name@beispiel.de"_s);
    lblEmail = NewBuddyLabel(u"lblEmail"_s, u"E-Mail"_s, edtEmail, grpAdd);
    // Enter adds the typed address; it does not close the dialog.
    connect(NewEnterAction(edtEmail), &QAction::triggered, this, &TProjectMembersForm::btnAddClick);
    grid->addWidget(lblEmail, 0, 0);
    grid->addWidget(edtEmail, 0, 1, 1, 3);

    cboUserPicker = Named(new QComboBox(grpAdd), u"cboUserPicker"_s);
    cboUserPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblUserPicker = NewBuddyLabel(u"lblUserPicker"_s, u"Benutzer wählen"_s, cboUserPicker, grpAdd);
    // Choosing a server user copies that user's address into the e-mail field; adding still goes
    // through btnAddClick.
    connect(cboUserPicker, &QComboBox::currentIndexChanged, this, &TProjectMembersForm::cboUserPickerChange);
    grid->addWidget(lblUserPicker, 1, 0);
    grid->addWidget(cboUserPicker, 1, 1, 1, 3);

    cboRole = Named(new QComboBox(grpAdd), u"cboRole"_s);
    cboRole->setMinimumWidth(RoleListWidth);
    cboRole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblRole = NewBuddyLabel(u"lblRole"_s, u"Rolle"_s, cboRole, grpAdd);
    btnAdd = SizedButton(u"btnAdd"_s, u"Hinzufügen"_s, {96, 25}, grpAdd);
    connect(btnAdd, &QPushButton::clicked, this, &TProjectMembersForm::btnAddClick);
    grid->addWidget(lblRole, 2, 0);
    grid->addWidget(cboRole, 2, 1);
    grid->addWidget(btnAdd, 2, 3);
}

// Order matters: FCanManage must be set before ShowProject, whose intro text depends on it, and
// the member list must be loaded before the user picker filters against it. The result of
// ExecDialog is not used, because every change has already gone to the server.
void TProjectMembersForm::Execute(QWidget *AOwner, TTeamServiceBase &ATeam, int AProjectId,
                                  const QString &AProjectName, bool ACanManage, bool ACanCreateUsers)
{
    TProjectMembersForm form(AOwner, ATeam);
    form.FProjectId = AProjectId;
    form.FCanManage = ACanManage;
    form.FCanCreateUsers = ACanCreateUsers;
    form.ShowProject(AProjectName);
    form.ApplyRights();
    form.LoadMembers();
    if (form.FCanManage) {
        form.FillRoleList();
        form.LoadUserPicker();
    }
    FitDialogToContents(form, LeastClientSize);
    form.setFixedSize(form.size());
    CentreOnScreen(form, AOwner);
    TModalSeam::ExecDialog(form);
}

void TProjectMembersForm::ShowProject(const QString &AProjectName)
{
    setWindowTitle(u"Projektmitglieder – %1"_s.arg(AProjectName));
    lblIntro->setText(FCanManage
                          ? u"Verwalten Sie, wer auf das Projekt \"%1\" zugreifen darf."_s.arg(AProjectName)
                          : u"Mitglieder des Projekts \"%1\" (nur Ansicht)."_s.arg(AProjectName));
    // Gives screen readers the same intro text for the grid.
    sgMembers->setAccessibleDescription(lblIntro->text());
}

// Hidden rather than disabled: a viewer has nothing to wait for.
void TProjectMembersForm::ApplyRights()
{
    // The user picker lies inside grpAdd, so it is only seen when both rights are present, even
    // though its own visibility follows FCanCreateUsers alone.
    grpAdd->setVisible(FCanManage);
    btnChangeRole->setVisible(FCanManage);
    btnRemove->setVisible(FCanManage);
    btnCreateUser->setVisible(FCanManage && FCanCreateUsers);
    lblUserPicker->setVisible(FCanCreateUsers);
    cboUserPicker->setVisible(FCanCreateUsers);
    UpdateButtons();
}

void TProjectMembersForm::FillRoleList()
{
    // Clearing first keeps a repeated call from adding the roles twice.
    cboRole->clear();
    FillRoles(cboRole);
    cboRole->setCurrentIndex(RoleIndex(cboRole, DefaultRole));
}

// A project always has its owner, so an empty list with an error is a failure.
void TProjectMembersForm::LoadMembers()
{
    // With a failure the old table and FMembers stay as they were; an empty list without an error
    // clears the table.
    const QVector<TProjectMember> members = FTeam.ListMembers(FProjectId);
    if (members.isEmpty() && !FTeam.GetLastError().isEmpty()) {
        ShowFailure();
        return;
    }
    FMembers = members;
    // Dropping to zero rows first deletes every item of the previous load, together with the
    // selection, before the new rows are filled.
    sgMembers->setRowCount(0);
    sgMembers->setRowCount(static_cast<int>(FMembers.size()));
    for (int row = 0; row < FMembers.size(); ++row) {
        const TProjectMember &member = FMembers.at(row);
        auto *name = new QTableWidgetItem(member.DisplayName);
        // The user id rides on the name cell, so a selection can be mapped back to a member
        // without relying on the row order.
        name->setData(UserIdRole, member.UserId);
        sgMembers->setItem(row, 0, name);
        sgMembers->setItem(row, 1, new QTableWidgetItem(member.Email));
        sgMembers->setItem(row, 2, new QTableWidgetItem(RoleToText(member.Role)));
    }
    UpdateButtons();
}

// The server's users that are no members yet; without the right to list users only the
// manual entry remains. A failed listing keeps the users known before.
void TProjectMembersForm::LoadUserPicker()
{
    // Without FCanCreateUsers, FUsers is never filled and the picker offers only the manual entry;
    // after a failed listing the previous FUsers stays in use.
    if (FCanCreateUsers) {
        const QVector<TServerUser> users = FTeam.ListUsers();
        if (users.isEmpty() && !FTeam.GetLastError().isEmpty())
            ShowFailure();
        else
            FUsers = users;
    }
    cboUserPicker->clear();
    // Data 0 marks the manual entry; cboUserPickerChange ignores ids that are not positive, so
    // choosing it keeps the typed address.
    cboUserPicker->addItem(u"(Manuell per E-Mail)"_s, 0);
    // Users whose id matches a member's UserId are left out, so only users who are not members yet
    // can be picked.
    for (const TServerUser &user : std::as_const(FUsers)) {
        const bool isMember =
            std::any_of(FMembers.cbegin(), FMembers.cend(),
                        [&user](const TProjectMember &AMember) { return AMember.UserId == user.Id; });
        if (!isMember)
            cboUserPicker->addItem(u"%1 <%2>"_s.arg(user.DisplayName, user.Email), user.Id);
    }
    // Resets the picker to the manual entry after each reload.
    cboUserPicker->setCurrentIndex(0);
}

void TProjectMembersForm::UpdateButtons()
{
    // Both commands need manage rights and a selected row whose name cell carries a positive user
    // id.
    const bool canChange = FCanManage && SelectedUserId() > 0;
    btnChangeRole->setEnabled(canChange);
    btnRemove->setEnabled(canChange);
}

int TProjectMembersForm::SelectedUserId() const
{
    // Only the first selected row counts; no selection or a missing name cell yields 0.
    const QModelIndexList rows = sgMembers->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return 0;
    const QTableWidgetItem *item = sgMembers->item(rows.constFirst().row(), 0);
    return item ? item->data(UserIdRole).toInt() : 0;
}

// A copy: reloading replaces the list while the member is still in use.
std::optional<TProjectMember> TProjectMembersForm::SelectedMember() const
{
    // Looks the member up by id in FMembers; with id 0, or with an id that is not listed, the
    // result is empty.
    const int userId = SelectedUserId();
    for (const TProjectMember &member : FMembers) {
        if (userId > 0 && member.UserId == userId)
            return member;
    }
    return std::nullopt;
}

QString TProjectMembersForm::ChosenRole() const
{
    // Falls back to DefaultRole when the role list has no current entry.
    return cboRole->currentIndex() >= 0 ? cboRole->currentData().toString() : DefaultRole;
}

void TProjectMembersForm::ShowFailure()
{
    // The service reports the server's code; the user reads its German text.
    TModalSeam::ShowError(this, TeamErrorMessage(FTeam.GetLastError()));
}

void TProjectMembersForm::cboUserPickerChange()
{
    // Only a positive id from a server user changes the e-mail field; the field is overwritten
    // with that user's address.
    const int userId = cboUserPicker->currentData().toInt();
    for (const TServerUser &user : std::as_const(FUsers)) {
        if (userId > 0 && user.Id == userId)
            edtEmail->setText(user.Email);
    }
}

void TProjectMembersForm::btnAddClick()
{
    // An empty address is refused before the service is called, and the field gets the focus back.
    const QString email = TrimControl(edtEmail->text());
    if (email.isEmpty()) {
        TModalSeam::ShowWarning(this, u"Bitte eine E-Mail-Adresse angeben."_s);
        edtEmail->setFocus();
        return;
    }
    // A returned member with UserId 0 counts as a failure; the typed address stays in the field so
    // it can be corrected.
    if (FTeam.AddMember(FProjectId, email, ChosenRole()).UserId == 0) {
        ShowFailure();
        return;
    }
    // Both lists are reloaded, so the new member appears in the table and leaves the picker.
    edtEmail->clear();
    LoadMembers();
    LoadUserPicker();
}

void TProjectMembersForm::btnChangeRoleClick()
{
    // Works on a copy of the member, so the reload that follows cannot pull the record away;
    // cancelling the role dialog changes nothing.
    const std::optional<TProjectMember> member = SelectedMember();
    QString role;
    if (!member || !ChooseNewRole(this, *member, role))
        return;
    // A returned member with UserId 0 counts as a failure.
    if (FTeam.UpdateMemberRole(FProjectId, member->UserId, role).UserId == 0) {
        ShowFailure();
        return;
    }
    // Only the table is reloaded; the membership itself is unchanged, so the picker stays valid.
    LoadMembers();
}

void TProjectMembersForm::btnRemoveClick()
{
    // Asks for confirmation with name and address before anything goes to the server.
    const std::optional<TProjectMember> member = SelectedMember();
    if (!member ||
        !TModalSeam::Confirm(this, u"Soll \"%1\" (%2) wirklich aus dem Projekt entfernt werden?"_s.arg(
                                       member->DisplayName, member->Email)))
        return;
    if (!FTeam.RemoveMember(FProjectId, member->UserId)) {
        ShowFailure();
        return;
    }
    // Both lists are reloaded, so a removed user who is in FUsers shows up in the picker again.
    LoadMembers();
    LoadUserPicker();
}

// The new user only joins the picker; adding them to the project stays a step of its own.
void TProjectMembersForm::btnCreateUserClick()
{
    // TCreateUserForm only collects the input; the service creates the user, and a returned Id of
    // 0 means failure.
    TCreateUserResult input;
    if (!TCreateUserForm::Execute(this, input))
        return;
    const TServerUser created =
        FTeam.CreateUser(input.Email, input.DisplayName, input.Password, input.IsAdmin);
    if (created.Id == 0) {
        ShowFailure();
        return;
    }
    TModalSeam::ShowInformation(
        this, u"Der Benutzer \"%1\" wurde angelegt. Sie können ihn jetzt dem Projekt hinzufügen."_s.arg(
                  created.DisplayName));
    // Reloads FUsers from the server, so the new user shows up in the picker.
    LoadUserPicker();
}
