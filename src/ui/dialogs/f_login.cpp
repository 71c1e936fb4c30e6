/*
 * Signs the user in for local work or a server session, with the settings kept through the token
 * store. ExecuteStartup first tries a silent login with stored settings and shows the dialog only
 * when that fails. PromptLogin reuses the dialog to sign in again after an expired session, or to
 * switch user. Either the remote check box or relogin mode makes the server fields visible.
 * UpdateMode, UpdateTlsOption and FollowServerSignIn keep the labels, the TLS option and the
 * e-mail caption in step with that. OK copies the fields into FSettings, then signs in for server
 * mode or drops the token for local mode, and saves before accepting.
 */
#include "f_login.h"

#include "AppContext.h"
#include "ControlBuilders.h"
#include "ModalSeam.h"
#include "TokenStore.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared by SetReloginMode and UpdateMode, so later mode updates keep the relogin wording.
const QString CReloginIntro = u"Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."_s;

// The described client width; the height follows what the dialog shows.
constexpr int ControlWidth = 388;
constexpr int IntroHeight = 30;

// A damaged expiry in the settings file must not keep the user from signing in.
TAppSettings LoadSettingsOrDefaults()
{
    try {
        // Any std::exception from loading yields default settings instead.
        return TTokenStore::LoadSettings();
    } catch (const std::exception &) {
        return TAppSettings();
    }
}
} // namespace

TLoginForm::TLoginForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"f_login"_s);
    BuildControls();
    FormCreate();
}

// Controls are created in reading order, which is also their tab order. The dialog is
// exactly as large as what it shows: hidden server fields give their space back.
void TLoginForm::BuildControls()
{
    setWindowTitle(u"ISMS Anmeldung"_s);
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    // SetFixedSize makes the dialog follow its layout's size hint, so showing or hiding the server
    // fields resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblIntro = NewWrappedLabel(u"lblIntro"_s, u"Lokaler Modus"_s, IntroHeight, this);
    lblIntro->setMinimumWidth(ControlWidth);
    layout->addWidget(lblIntro);
    chkRemote = NewCheckBox(u"chkRemote"_s, u"Server-Modus (Team)"_s, this);
    layout->addWidget(chkRemote);
    edtServer = NewServerField(u"edtServer"_s);
    // Only an initial value; FormCreate replaces it with the URL from the loaded settings.
    edtServer->setText(u"http://localhost:8080"_s);
    lblServer = AddLabelled(layout, u"lblServer"_s, u"Server-URL"_s, edtServer);
    edtEmail = NewServerField(u"edtEmail"_s);
    lblEmail = AddLabelled(layout, u"lblEmail"_s, u"E-Mail"_s, edtEmail);
    edtPassword = NewServerField(u"edtPassword"_s);
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword = AddLabelled(layout, u"lblPassword"_s, u"Passwort"_s, edtPassword);
    chkInsecureTls = NewCheckBox(u"chkInsecureTls"_s, u"TLS-Zertifikat nicht prüfen (Entwicklung)"_s, this);
    layout->addWidget(chkInsecureTls);
    layout->addSpacing(8);
    layout->addLayout(NewOkCancelRow(this, btnOk, btnCancel, 30));

    // Toggled, not clicked: assistive technology and the program change the box without a click.
    connect(chkRemote, &QCheckBox::toggled, this, &TLoginForm::chkRemoteToggled);
    // Each keystroke in the URL reruns only the TLS check; the e-mail caption is refreshed once
    // editing finishes.
    connect(edtServer, &QLineEdit::textChanged, this, &TLoginForm::edtServerChange);
    connect(edtServer, &QLineEdit::editingFinished, this, &TLoginForm::FollowServerSignIn);
    connect(btnOk, &QPushButton::clicked, this, &TLoginForm::btnOkClick);
}

QLineEdit *TLoginForm::NewServerField(const QString &AName)
{
    auto *edit = Named(new QLineEdit(this), AName);
    edit->setMinimumWidth(ControlWidth);
    return edit;
}

void TLoginForm::FormCreate()
{
    // Both flags are cleared before the settings are applied, so UpdateMode picks the plain local
    // or server intro.
    FReloginMode = false;
    FSwitchUserMode = false;
    InitializeSettings(LoadSettingsOrDefaults());
}

void TLoginForm::InitializeSettings(const TAppSettings &ASettings)
{
    // The whole settings are kept, so fields with no control, such as the token, reach the later
    // save unchanged.
    FSettings = ASettings;
    chkRemote->setChecked(ASettings.UseRemote);
    edtServer->setText(ASettings.ServerUrl);
    edtEmail->setText(ASettings.UserEmail);
    chkInsecureTls->setChecked(ASettings.InsecureSkipTlsVerify);
    // Called explicitly because setChecked emits no toggled signal when the state does not change.
    UpdateMode();
}

void TLoginForm::SetReloginMode()
{
    FReloginMode = true;
    setWindowTitle(u"ISMS – Erneut anmelden"_s);
    lblIntro->setText(CReloginIntro);
    // Relogin is always server mode, with the same server locked; only the e-mail stays editable.
    chkRemote->setChecked(true);
    chkRemote->setEnabled(false);
    edtServer->setEnabled(false);
    edtEmail->setEnabled(true);
    // ServerFieldsShown is now true through FReloginMode, so the server fields appear.
    UpdateMode();
}

// Changes only the title, intro and password. PromptLogin calls it after InitializeSettings, so
// the mode and fields from AInitial stay.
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
    // Relogin forces the server fields regardless of the check box.
    return FReloginMode || chkRemote->isChecked();
}

void TLoginForm::UpdateMode()
{
    const bool shown = ServerFieldsShown();
    // The casts give the braced list a single element type, QWidget *.
    for (QWidget *control : {static_cast<QWidget *>(lblServer), static_cast<QWidget *>(edtServer),
                             static_cast<QWidget *>(lblEmail), static_cast<QWidget *>(edtEmail),
                             static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edtPassword)})
        control->setVisible(shown);
    UpdateTlsOption();
    if (shown) {
        // In switch-user mode with the fields hidden, the intro set by SetSwitchUserMode is left
        // in place.
        lblIntro->setText(FReloginMode ? CReloginIntro : u"Melden Sie sich am ISMS-Server an."_s);
    } else if (!FSwitchUserMode) {
        lblIntro->setText(u"Lokaler Modus: Daten werden in SQLite gespeichert."_s);
    }
}

void TLoginForm::UpdateTlsOption()
{
    const bool https = edtServer->text().trimmed().startsWith(u"https://"_s, Qt::CaseInsensitive);
    chkInsecureTls->setVisible(https && ServerFieldsShown());
}

void TLoginForm::chkRemoteToggled()
{
    UpdateMode();
    // Toggles made before the dialog is shown, such as from InitializeSettings, skip the probe;
    // showEvent runs it then.
    if (chkRemote->isChecked() && isVisible())
        FollowServerSignIn();
}

void TLoginForm::FollowServerSignIn()
{
    // A copy, so probing with the current URL and TLS choice leaves FSettings untouched.
    TAppSettings probe = FSettings;
    probe.ServerUrl = edtServer->text().trimmed();
    probe.InsecureSkipTlsVerify = chkInsecureTls->isChecked();
    // Probes only with the server fields shown and a non-empty URL; otherwise the caption falls
    // back to "E-Mail".
    const bool directory =
        ServerFieldsShown() && !probe.ServerUrl.isEmpty() && TAppContext::ServerOffersDirectorySignIn(probe);
    const QString caption = directory ? u"E-Mail oder Benutzername"_s : u"E-Mail"_s;
    lblEmail->setText(caption);
    // The accessible name follows the visible caption.
    edtEmail->setAccessibleName(caption);
}

void TLoginForm::edtServerChange()
{
    UpdateTlsOption();
}

void TLoginForm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (ServerFieldsShown())
        FollowServerSignIn();
    FormShow();
}

void TLoginForm::FormShow()
{
    // isVisibleTo: the dialog itself may still be on its way to the screen.
    auto canFocus = [this](QWidget *AControl) {
        return AControl->isEnabled() && AControl->isVisibleTo(this);
    };
    // Relogin focuses the password. Switch-user in server mode focuses the password, or else the
    // e-mail. Switch-user in local mode focuses the remote box. A plain startup keeps the default
    // focus.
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
    // Any exception while loading, validating or saving counts as failure, so the dialog is shown
    // instead.
    try {
        FSettings = TTokenStore::LoadSettings();
        if (!FSettings.HasStoredRemoteSession() || FSettings.IsTokenExpired())
            return false;
        const QString storedUrl = FSettings.ServerUrl;
        // Validation may change FSettings.ServerUrl; the settings are saved again only when it
        // differs from the stored URL.
        if (!TAppContext::ValidateStoredSession(FSettings))
            return false;
        FSettings.UseRemote = true;
        if (FSettings.ServerUrl != storedUrl)
            TTokenStore::SaveSettings(FSettings);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TLoginForm::btnOkClick()
{
    // Taken from visibility, so relogin always counts as remote.
    FSettings.UseRemote = ServerFieldsShown();
    FSettings.ServerUrl = edtServer->text().trimmed();
    FSettings.UserEmail = edtEmail->text().trimmed();
    FSettings.InsecureSkipTlsVerify = chkInsecureTls->isChecked();
    if (FSettings.UseRemote) {
        if (!ValidateServerFields() || !LoginToServer())
            return;
    } else {
        // Local mode drops the token and sets its expiry to 0, so no stored remote session remains
        // for TrySilentLogin.
        FSettings.AccessToken.clear();
        FSettings.TokenExpiresAt = 0;
    }
    SaveAndAccept();
}

bool TLoginForm::ValidateServerFields()
{
    QString warning;
    // The first missing field wins: URL, then e-mail, then password. The password is only tested
    // trimmed here, so one made only of blanks counts as missing.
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
    QString error;
    // The password goes out exactly as typed: blanks may belong to it.
    if (!TAppContext::SignIn(FSettings, edtPassword->text(), error)) {
        TModalSeam::ShowError(this, error);
        return false;
    }
    return true;
}

void TLoginForm::SaveAndAccept()
{
    // A failed save shows the error and keeps the dialog open without accepting.
    try {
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
    // A successful silent login skips the dialog entirely through the short-circuit.
    if (!form.TrySilentLogin() && TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AResult = form.Settings();
    return true;
}

std::optional<TAppSettings> TLoginForm::PromptLogin(TLoginPromptMode AMode, const TAppSettings &AInitial)
{
    TLoginForm form;
    // Relogin keeps the settings loaded in the constructor; the other mode first loads AInitial,
    // then switches mode.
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
