#pragma once

// The login dialog: choose local mode or server mode and sign in to the server. It
// serves the start-up, a new login after the session ran out (relogin mode) and the
// switch of user or mode (switch-user mode). The dialog logs in with a temporary API
// client and, on success, writes the session; the caller reads Settings() after OK.

#include "AppContext.h"
#include "AppSettings.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TLoginForm(QWidget *AParent = nullptr);

    void InitializeSettings(const TAppSettings &ASettings);
    void SetReloginMode();
    void SetSwitchUserMode();
    // Checks a stored, unexpired server session with the server without showing the
    // dialog. True when it is valid; Settings() then holds it.
    [[nodiscard]] bool TrySilentLogin();
    // Valid after OK or a true TrySilentLogin.
    TAppSettings Settings() const { return FSettings; }

    // The start-up's login: the stored session when it is still valid, otherwise the
    // dialog. True with the session's settings in AResult, false when cancelled.
    [[nodiscard]] static bool ExecuteStartup(TAppSettings &AResult);
    // The application context's login prompter: the dialog in relogin or switch-user
    // mode; nothing when cancelled. AInitial seeds the switch-user dialog (the stored
    // settings without token); a relogin shows what the settings file holds.
    static std::optional<TAppSettings> PromptLogin(TLoginPromptMode AMode, const TAppSettings &AInitial);

  protected:
    void showEvent(QShowEvent *AEvent) override;

  private:
    void BuildControls();
    QLineEdit *NewServerField(const QString &AName);
    void FormCreate();
    void FormShow();
    void chkRemoteToggled();
    void edtServerChange();
    // The login label names account names too when the server signs in through a directory.
    void FollowServerSignIn();
    void btnOkClick();
    void UpdateMode();
    void UpdateTlsOption();
    bool ServerFieldsShown() const;
    bool ValidateServerFields();
    bool LoginToServer();
    void SaveAndAccept();

    QLabel *lblIntro = nullptr;
    QCheckBox *chkRemote = nullptr;
    QLabel *lblServer = nullptr;
    QLineEdit *edtServer = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QCheckBox *chkInsecureTls = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TAppSettings FSettings;
    bool FReloginMode = false;
    bool FSwitchUserMode = false;
};
