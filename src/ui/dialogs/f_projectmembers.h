#pragma once

// The members of a server project and their roles. With manage rights the dialog adds
// members by e-mail or from the server's user list, changes roles and removes members;
// administrators may also create server users here. Every change goes straight to the
// server; the dialog shows what the server answers and keeps its content on a failure.

#include "DomainTypes.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TTeamServiceBase;

class TProjectMembersForm : public QDialog
{
    Q_OBJECT

  public:
    // Modal; ATeam stays the caller's. ACanCreateUsers adds the server's user list to the
    // picker and the command that creates users.
    static void Execute(QWidget *AOwner, TTeamServiceBase &ATeam, int AProjectId, const QString &AProjectName,
                        bool ACanManage, bool ACanCreateUsers);

  private:
    TProjectMembersForm(QWidget *AOwner, TTeamServiceBase &ATeam);

    void BuildControls();
    void BuildAddGroup();
    void ShowProject(const QString &AProjectName);
    void ApplyRights();
    void FillRoleList();
    void LoadMembers();
    void LoadUserPicker();
    void UpdateButtons();
    int SelectedUserId() const;
    std::optional<TProjectMember> SelectedMember() const;
    QString ChosenRole() const;
    void ShowFailure();
    void cboUserPickerChange();
    void btnAddClick();
    void btnChangeRoleClick();
    void btnRemoveClick();
    void btnCreateUserClick();

    QLabel *lblIntro = nullptr;
    QTableWidget *sgMembers = nullptr;
    QPushButton *btnChangeRole = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnCreateUser = nullptr;
    QGroupBox *grpAdd = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLabel *lblUserPicker = nullptr;
    QComboBox *cboUserPicker = nullptr;
    QLabel *lblRole = nullptr;
    QComboBox *cboRole = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnClose = nullptr;

    TTeamServiceBase &FTeam;
    int FProjectId = 0;
    bool FCanManage = false;
    bool FCanCreateUsers = false;
    QVector<TProjectMember> FMembers;
    QVector<TServerUser> FUsers;
};
