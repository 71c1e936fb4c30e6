#include "f_login.h"

#include "ApiClient.h"
#include "ModalSeam.h"
#include "TokenStore.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString CReloginIntro = QStringLiteral("Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.");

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
        return TAppSettings();
    }
}
} // namespace

TLoginForm::TLoginForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("f_login"));
    BuildControls();
    FormCreate();
}

void TLoginForm::BuildControls()
{
    setWindowTitle(QStringLiteral("ISMS Anmeldung"));
    setFixedSize(420, 320);
    setFont(DefaultUiFont());
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setGeometry(0, 0, 420, 320);

    lblIntro = Place<QLabel>(panel, QStringLiteral("lblIntro"), 16, 16, 0);
    lblIntro->setWordWrap(true);
    lblIntro->setFixedSize(388, 30);
    lblIntro->setText(QStringLiteral("Lokaler Modus"));
    chkRemote = Place<QCheckBox>(panel, QStringLiteral("chkRemote"), 16, 56, 200);
    chkRemote->setText(QStringLiteral("Server-Modus (Team)"));
    lblServer = PlaceLabel(panel, QStringLiteral("lblServer"), QStringLiteral("Server-URL"), 16, 88);
    edtServer = Place<QLineEdit>(panel, QStringLiteral("edtServer"), 16, 106, 388);
    edtServer->setText(QStringLiteral("http://localhost:8080"));
    lblEmail = PlaceLabel(panel, QStringLiteral("lblEmail"), QStringLiteral("E-Mail"), 16, 136);
    edtEmail = Place<QLineEdit>(panel, QStringLiteral("edtEmail"), 16, 154, 388);
    lblPassword = PlaceLabel(panel, QStringLiteral("lblPassword"), QStringLiteral("Passwort"), 16, 184);
    edtPassword = Place<QLineEdit>(panel, QStringLiteral("edtPassword"), 16, 202, 388);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkInsecureTls = Place<QCheckBox>(panel, QStringLiteral("chkInsecureTls"), 16, 232, 250);
    chkInsecureTls->setText(QStringLiteral("TLS-Zertifikat nicht prüfen (Entwicklung)"));
    btnOk = Place<QPushButton>(panel, QStringLiteral("btnOk"), 228, 272, 0);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->resize(85, 30);
    btnOk->setDefault(true);
    btnCancel = Place<QPushButton>(panel, QStringLiteral("btnCancel"), 319, 272, 0);
    btnCancel->setText(QStringLiteral("Abbrechen"));
    btnCancel->resize(85, 30);

    setTabOrder(chkRemote, edtServer);
    setTabOrder(edtServer, edtEmail);
    setTabOrder(edtEmail, edtPassword);
    setTabOrder(edtPassword, chkInsecureTls);
    setTabOrder(chkInsecureTls, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(chkRemote, &QCheckBox::clicked, this, &TLoginForm::chkRemoteClick);
    connect(edtServer, &QLineEdit::textChanged, this, &TLoginForm::edtServerChange);
    connect(btnOk, &QPushButton::clicked, this, &TLoginForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoginForm::FormCreate()
{
    FReloginMode = false;
    FSwitchUserMode = false;
    InitializeSettings(LoadSettingsOrDefaults());
}

void TLoginForm::InitializeSettings(const TAppSettings &ASettings)
{
    FSettings = ASettings;
    chkRemote->setChecked(ASettings.UseRemote);
    edtServer->setText(ASettings.ServerUrl);
    edtEmail->setText(ASettings.UserEmail);
    chkInsecureTls->setChecked(ASettings.InsecureSkipTlsVerify);
    UpdateMode();
}

void TLoginForm::SetReloginMode()
{
    FReloginMode = true;
    setWindowTitle(QStringLiteral("ISMS – Erneut anmelden"));
    lblIntro->setText(CReloginIntro);
    chkRemote->setChecked(true);
    chkRemote->setEnabled(false);
    edtServer->setEnabled(false);
    edtEmail->setEnabled(true);
    UpdateMode();
}

void TLoginForm::SetSwitchUserMode()
{
    FSwitchUserMode = true;
    setWindowTitle(QStringLiteral("ISMS – Abmelden / Benutzer wechseln"));
    lblIntro->setText(QStringLiteral(
        "Melden Sie sich erneut an, wechseln Sie den Benutzer oder arbeiten Sie lokal ohne Server."));
    edtPassword->clear();
}

bool TLoginForm::ServerFieldsShown() const
{
    return FReloginMode || chkRemote->isChecked();
}

void TLoginForm::UpdateMode()
{
    const bool shown = ServerFieldsShown();
    for (QWidget *control : {static_cast<QWidget *>(lblServer), static_cast<QWidget *>(edtServer),
                             static_cast<QWidget *>(lblEmail), static_cast<QWidget *>(edtEmail),
                             static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edtPassword)})
        control->setVisible(shown);
    UpdateTlsOption();
    if (shown) {
        lblIntro->setText(FReloginMode ? CReloginIntro
                                       : QStringLiteral("Melden Sie sich am ISMS-Server an."));
    } else if (!FSwitchUserMode) {
        lblIntro->setText(QStringLiteral("Lokaler Modus: Daten werden in SQLite gespeichert."));
    }
}

void TLoginForm::UpdateTlsOption()
{
    const bool https =
        edtServer->text().trimmed().startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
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
    QDialog::showEvent(AEvent);
    FormShow();
}

void TLoginForm::FormShow()
{
    // isVisibleTo: the dialog itself may still be on its way to the screen.
    auto canFocus = [this](QWidget *AControl) {
        return AControl->isEnabled() && AControl->isVisibleTo(this);
    };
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
        FSettings = TTokenStore::LoadSettings();
        if (!FSettings.HasStoredRemoteSession() || FSettings.IsTokenExpired())
            return false;
        TApiClient client(FSettings.ServerUrl);
        client.SetAccessToken(FSettings.AccessToken);
        client.SetTokenExpiresAt(FSettings.TokenExpiresAt);
        client.SetInsecureSkipTlsVerify(FSettings.InsecureSkipTlsVerify);
        QString error;
        if (!client.ValidateSession(error))
            return false;
        FSettings.UseRemote = true;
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
    FSettings.UseRemote = ServerFieldsShown();
    FSettings.ServerUrl = edtServer->text().trimmed();
    FSettings.UserEmail = edtEmail->text().trimmed();
    FSettings.InsecureSkipTlsVerify = chkInsecureTls->isChecked();
    if (FSettings.UseRemote) {
        if (!ValidateServerFields() || !LoginToServer())
            return;
    } else {
        FSettings.AccessToken.clear();
        FSettings.TokenExpiresAt = 0;
    }
    SaveAndAccept();
}

bool TLoginForm::ValidateServerFields()
{
    QString warning;
    if (FSettings.ServerUrl.isEmpty())
        warning = QStringLiteral("Bitte Server-URL eingeben.");
    else if (FSettings.UserEmail.isEmpty())
        warning = QStringLiteral("Bitte E-Mail eingeben.");
    else if (edtPassword->text().trimmed().isEmpty())
        warning = QStringLiteral("Bitte Passwort eingeben.");
    if (warning.isEmpty())
        return true;
    TModalSeam::ShowWarning(this, warning);
    return false;
}

bool TLoginForm::LoginToServer()
{
    TApiClient client(FSettings.ServerUrl);
    client.SetInsecureSkipTlsVerify(FSettings.InsecureSkipTlsVerify);
    QString error;
    // The password goes out exactly as typed: blanks may belong to it.
    if (!client.Login(FSettings.UserEmail, edtPassword->text(), error)) {
        TModalSeam::ShowError(this, error);
        return false;
    }
    FSettings.ServerUrl = client.GetBaseUrl();
    FSettings.AccessToken = client.GetAccessToken();
    FSettings.TokenExpiresAt = client.GetTokenExpiresAt();
    return true;
}

void TLoginForm::SaveAndAccept()
{
    try {
        TTokenStore::SaveSettings(FSettings);
    } catch (const std::exception &error) {
        TModalSeam::ShowError(this, QStringLiteral("Einstellungen konnten nicht gespeichert werden: ") +
                                        QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

bool TLoginForm::ExecuteStartup(TAppSettings &AResult)
{
    TLoginForm form;
    if (!form.TrySilentLogin() && TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AResult = form.Settings();
    return true;
}

std::optional<TAppSettings> TLoginForm::PromptLogin(TLoginPromptMode AMode, const TAppSettings &AInitial)
{
    TLoginForm form;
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
