/*
 * Runs the sign-in dialog that picks local or server mode and, for server mode, gets a session
 * token, then saves the chosen settings through TTokenStore. ExecuteStartup first tries a silent
 * login from the stored settings and shows the dialog only if that fails. PromptLogin shows it for
 * a relogin or a user switch. The constructor loads the stored settings into the controls, and the
 * mode setters adjust them afterwards. OK copies the controls into FSettings, logs in when the
 * server fields are shown, and saves before accepting, so FSettings is what the caller reads back.
 */
#include "f_login.h"

#include "ApiClient.h"
#include "ModalSeam.h"
#include "TokenStore.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Used by both SetReloginMode and UpdateMode, so the relogin text survives every later mode
// refresh.
const QString CReloginIntro = u"Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."_s;

// Places a child at absolute coordinates. A width of 0 or less keeps the control's own size; a
// positive width sets that width with the sizeHint height.
template <typename TControl>
TControl *Place(QWidget *AParent, const QString &AName, int ALeft, int ATop, int AWidth)
{
    auto *control = new TControl(AParent);
    control->setObjectName(AName);
    control->move(ALeft, ATop);
    if (AWidth > 0)
        control->resize(AWidth, control->sizeHint().height());
    return control;
}

QLabel *PlaceLabel(QWidget *AParent, const QString &AName, const QString &AText, int ALeft, int ATop)
{
    // Labels get no width here; adjustSize below fits the geometry to the text once it is set.
    auto *label = Place<QLabel>(AParent, AName, ALeft, ATop, 0);
    label->setText(AText);
    label->adjustSize();
    return label;
}

// A damaged expiry in the settings file must not keep the user from signing in.
TAppSettings LoadSettingsOrDefaults()
{
    try {
        return TTokenStore::LoadSettings();
    } catch (const std::exception &) {
        // Only std::exception is caught; the dialog then starts from default-constructed settings.
        return TAppSettings();
    }
}
} // namespace

TLoginForm::TLoginForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"f_login"_s);
    // BuildControls must come first, because FormCreate writes into the controls it creates.
    BuildControls();
    FormCreate();
}

void TLoginForm::BuildControls()
{
    setWindowTitle(u"ISMS Anmeldung"_s);
    // Every control is placed absolutely, so the size is fixed and the panel covers the whole
    // client area.
    setFixedSize(420, 320);
    setFont(DefaultUiFont());
    auto *panel = new QWidget(this);
    panel->setObjectName(u"pnlMain"_s);
    panel->setGeometry(0, 0, 420, 320);

    lblIntro = Place<QLabel>(panel, u"lblIntro"_s, 16, 16, 0);
    lblIntro->setWordWrap(true);
    // 388 = 420 - 2 × 16, the same side margin as the other controls.
    lblIntro->setFixedSize(388, 30);
    // Replaced by UpdateMode during FormCreate.
    lblIntro->setText(u"Lokaler Modus"_s);
    chkRemote = Place<QCheckBox>(panel, u"chkRemote"_s, 16, 56, 200);
    chkRemote->setText(u"Server-Modus (Team)"_s);
    lblServer = PlaceLabel(panel, u"lblServer"_s, u"Server-URL"_s, 16, 88);
    edtServer = Place<QLineEdit>(panel, u"edtServer"_s, 16, 106, 388);
    // Overwritten by InitializeSettings in FormCreate with the ServerUrl of the loaded settings.
    edtServer->setText(u"http://localhost:8080"_s);
    lblEmail = PlaceLabel(panel, u"lblEmail"_s, u"E-Mail"_s, 16, 136);
    edtEmail = Place<QLineEdit>(panel, u"edtEmail"_s, 16, 154, 388);
    lblPassword = PlaceLabel(panel, u"lblPassword"_s, u"Passwort"_s, 16, 184);
    edtPassword = Place<QLineEdit>(panel, u"edtPassword"_s, 16, 202, 388);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkInsecureTls = Place<QCheckBox>(panel, u"chkInsecureTls"_s, 16, 232, 250);
    chkInsecureTls->setText(u"TLS-Zertifikat nicht prüfen (Entwicklung)"_s);
    // 228 + 85 + 6 gap = 319, and 319 + 85 = 404 = 420 - 16, so Cancel ends at the right margin.
    btnOk = Place<QPushButton>(panel, u"btnOk"_s, 228, 272, 0);
    btnOk->setText(u"OK"_s);
    btnOk->resize(85, 30);
    btnOk->setDefault(true);
    btnCancel = Place<QPushButton>(panel, u"btnCancel"_s, 319, 272, 0);
    btnCancel->setText(u"Abbrechen"_s);
    btnCancel->resize(85, 30);

    setTabOrder(chkRemote, edtServer);
    setTabOrder(edtServer, edtEmail);
    setTabOrder(edtEmail, edtPassword);
    setTabOrder(edtPassword, chkInsecureTls);
    setTabOrder(chkInsecureTls, btnOk);
    setTabOrder(btnOk, btnCancel);

    // clicked fires only on user action, not on setChecked, so the code that checks the box itself
    // also calls UpdateMode.
    connect(chkRemote, &QCheckBox::clicked, this, &TLoginForm::chkRemoteClick);
    // textChanged also fires on setText, so the TLS option follows URLs filled in by code as well.
    connect(edtServer, &QLineEdit::textChanged, this, &TLoginForm::edtServerChange);
    connect(btnOk, &QPushButton::clicked, this, &TLoginForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoginForm::FormCreate()
{
    // Both flags are false while InitializeSettings runs, so UpdateMode sets the ordinary intro
    // texts.
    FReloginMode = false;
    FSwitchUserMode = false;
    InitializeSettings(LoadSettingsOrDefaults());
}

void TLoginForm::InitializeSettings(const TAppSettings &ASettings)
{
    // The whole record is kept, so fields without a control, such as the token, reach SaveSettings
    // unchanged.
    FSettings = ASettings;
    chkRemote->setChecked(ASettings.UseRemote);
    edtServer->setText(ASettings.ServerUrl);
    edtEmail->setText(ASettings.UserEmail);
    chkInsecureTls->setChecked(ASettings.InsecureSkipTlsVerify);
    UpdateMode();
}

// Forces server mode. The server field is disabled so the session is renewed against the same URL.
// UpdateMode runs again because setChecked does not emit clicked.
void TLoginForm::SetReloginMode()
{
    FReloginMode = true;
    setWindowTitle(u"ISMS – Erneut anmelden"_s);
    lblIntro->setText(CReloginIntro);
    chkRemote->setChecked(true);
    chkRemote->setEnabled(false);
    edtServer->setEnabled(false);
    edtEmail->setEnabled(true);
    UpdateMode();
}

// Runs after InitializeSettings in PromptLogin, so its intro replaces the one UpdateMode set
// there. From now on, UpdateMode leaves the intro alone when the server fields are hidden.
void TLoginForm::SetSwitchUserMode()
{
    FSwitchUserMode = true;
    setWindowTitle(u"ISMS – Abmelden / Benutzer wechseln"_s);
    lblIntro->setText(
        u"Melden Sie sich erneut an, wechseln Sie den Benutzer oder arbeiten Sie lokal ohne Server."_s);
    edtPassword->clear();
}

bool TLoginForm::ServerFieldsShown() const
{
    // In relogin mode the server fields count as shown even if the box were unchecked.
    return FReloginMode || chkRemote->isChecked();
}

void TLoginForm::UpdateMode()
{
    const bool shown = ServerFieldsShown();
    for (QWidget *control : {static_cast<QWidget *>(lblServer), static_cast<QWidget *>(edtServer),
                             static_cast<QWidget *>(lblEmail), static_cast<QWidget *>(edtEmail),
                             static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edtPassword)})
        control->setVisible(shown);
    // The TLS option is handled apart from the six fields because it also depends on the URL
    // scheme.
    UpdateTlsOption();
    if (shown) {
        lblIntro->setText(FReloginMode ? CReloginIntro : u"Melden Sie sich am ISMS-Server an."_s);
    } else if (!FSwitchUserMode) {
        lblIntro->setText(u"Lokaler Modus: Daten werden in SQLite gespeichert."_s);
    }
}

void TLoginForm::UpdateTlsOption()
{
    const bool https = edtServer->text().trimmed().startsWith(u"https://"_s, Qt::CaseInsensitive);
    // Hiding keeps the checked state, and btnOkClick reads it whether the box is visible or not.
    chkInsecureTls->setVisible(https && ServerFieldsShown());
}

void TLoginForm::chkRemoteClick()
{
    UpdateMode();
}

void TLoginForm::edtServerChange()
{
    UpdateTlsOption();
}

void TLoginForm::showEvent(QShowEvent *AEvent)
{
    // The base handler runs first, then the initial focus is chosen for the mode.
    QDialog::showEvent(AEvent);
    FormShow();
}

void TLoginForm::FormShow()
{
    // isVisibleTo: the dialog itself may still be on its way to the screen.
    auto canFocus = [this](QWidget *AControl) {
        return AControl->isEnabled() && AControl->isVisibleTo(this);
    };
    // Relogin focuses the password. A user switch in server mode focuses the password, or the
    // email if that is unavailable, and a local user switch focuses the mode box. A normal start
    // keeps Qt's default focus.
    if (FReloginMode) {
        if (canFocus(edtPassword))
            edtPassword->setFocus();
    } else if (FSwitchUserMode && chkRemote->isChecked()) {
        if (canFocus(edtPassword))
            edtPassword->setFocus();
        else if (canFocus(edtEmail))
            edtEmail->setFocus();
    } else if (FSwitchUserMode) {
        if (canFocus(chkRemote))
            chkRemote->setFocus();
    }
}

bool TLoginForm::TrySilentLogin()
{
    try {
        // The loaded settings replace FSettings even when this returns false.
        FSettings = TTokenStore::LoadSettings();
        if (!FSettings.HasStoredRemoteSession() || FSettings.IsTokenExpired())
            return false;
        TApiClient client(FSettings.ServerUrl);
        client.SetAccessToken(FSettings.AccessToken);
        client.SetTokenExpiresAt(FSettings.TokenExpiresAt);
        client.SetInsecureSkipTlsVerify(FSettings.InsecureSkipTlsVerify);
        // A false return, or any std::exception (including one thrown by SaveSettings), means the
        // dialog is shown.
        QString error;
        if (!client.ValidateSession(error))
            return false;
        FSettings.UseRemote = true;
        // The client may report a base URL different from the stored one; only then is it saved
        // again.
        if (client.GetBaseUrl() != FSettings.ServerUrl) {
            FSettings.ServerUrl = client.GetBaseUrl();
            TTokenStore::SaveSettings(FSettings);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TLoginForm::btnOkClick()
{
    // Relogin mode always stores UseRemote as true.
    FSettings.UseRemote = ServerFieldsShown();
    // URL and email are trimmed; the password is not (see LoginToServer).
    FSettings.ServerUrl = edtServer->text().trimmed();
    FSettings.UserEmail = edtEmail->text().trimmed();
    FSettings.InsecureSkipTlsVerify = chkInsecureTls->isChecked();
    if (FSettings.UseRemote) {
        // On failure the dialog stays open; the next OK overwrites FSettings again from the
        // controls.
        if (!ValidateServerFields() || !LoginToServer())
            return;
    } else {
        // Local mode keeps no token and stores an expiry of 0.
        FSettings.AccessToken.clear();
        FSettings.TokenExpiresAt = 0;
    }
    SaveAndAccept();
}

bool TLoginForm::ValidateServerFields()
{
    QString warning;
    // The first missing field wins. Example: with both URL and email empty, only the URL warning
    // appears. A password of blanks only is rejected here.
    if (FSettings.ServerUrl.isEmpty())
        warning = u"Bitte Server-URL eingeben."_s;
    else if (FSettings.UserEmail.isEmpty())
        warning = u"Bitte E-Mail eingeben."_s;
    else if (edtPassword->text().trimmed().isEmpty())
        warning = u"Bitte Passwort eingeben."_s;
    if (warning.isEmpty())
        return true;
    TModalSeam::ShowWarning(this, warning);
    return false;
}

bool TLoginForm::LoginToServer()
{
    // Each attempt uses a new client, with the TLS option set before Login.
    TApiClient client(FSettings.ServerUrl);
    client.SetInsecureSkipTlsVerify(FSettings.InsecureSkipTlsVerify);
    QString error;
    // The password goes out exactly as typed: blanks may belong to it.
    if (!client.Login(FSettings.UserEmail, edtPassword->text(), error)) {
        TModalSeam::ShowError(this, error);
        return false;
    }
    // The URL, token and expiry come from the client, so the stored URL can differ from the typed
    // one.
    FSettings.ServerUrl = client.GetBaseUrl();
    FSettings.AccessToken = client.GetAccessToken();
    FSettings.TokenExpiresAt = client.GetTokenExpiresAt();
    return true;
}

void TLoginForm::SaveAndAccept()
{
    try {
        // The dialog is accepted only after the settings are saved; if saving fails, it stays open
        // and shows the exception text.
        TTokenStore::SaveSettings(FSettings);
    } catch (const std::exception &error) {
        TModalSeam::ShowError(this, u"Einstellungen konnten nicht gespeichert werden: "_s +
                                        QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

bool TLoginForm::ExecuteStartup(TAppSettings &AResult)
{
    TLoginForm form;
    // Short-circuit: the dialog appears only when the silent login fails. On cancel, AResult is
    // left unchanged.
    if (!form.TrySilentLogin() && TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AResult = form.Settings();
    return true;
}

std::optional<TAppSettings> TLoginForm::PromptLogin(TLoginPromptMode AMode, const TAppSettings &AInitial)
{
    TLoginForm form;
    // Relogin uses the settings loaded at construction and ignores AInitial. A user switch loads
    // AInitial before its own mode setter runs.
    if (AMode == lpmRelogin) {
        form.SetReloginMode();
    } else {
        form.InitializeSettings(AInitial);
        form.SetSwitchUserMode();
    }
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return std::nullopt;
    return form.Settings();
}
