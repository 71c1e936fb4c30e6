#pragma once

// Creating a server user: e-mail, display name, password twice and the administrator
// flag. The dialog only collects and checks the input; the caller sends it to the server.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

struct TCreateUserResult
{
    QString Email;
    QString DisplayName;
    QString Password;
    bool IsAdmin = false;
};

class TCreateUserForm : public QDialog
{
    Q_OBJECT

  public:
    // True when confirmed: e-mail and name trimmed, the password exactly as typed. False
    // leaves AResult empty.
    [[nodiscard]] static bool Execute(QWidget *AOwner, TCreateUserResult &AResult);

  private:
    explicit TCreateUserForm(QWidget *AOwner);

    void BuildControls();
    QLineEdit *AddLabelled(QVBoxLayout *ALayout, const QString &AEditName, const QString &ALabelName,
                           const QString &AText, QLabel *&ALabel);
    void AddButtons(QVBoxLayout *ALayout);
    // The first problem of the input, or empty; AControl then names the control to fix.
    QString InputProblem(QLineEdit *&AControl) const;
    void btnOkClick();

    QLabel *lblIntro = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLabel *lblDisplayName = nullptr;
    QLineEdit *edtDisplayName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblConfirmPassword = nullptr;
    QLineEdit *edtConfirmPassword = nullptr;
    QCheckBox *chkAdmin = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
