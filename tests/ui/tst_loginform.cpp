#include "AppPaths.h"
#include "AppSettings.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_login.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CServerIntro = u"Melden Sie sich am ISMS-Server an."_s;
const QString CSwitchIntro =
    u"Melden Sie sich erneut an, wechseln Sie den Benutzer oder arbeiten Sie lokal ohne Server."_s;

TAppSettings StoredServerSession()
{
    TAppSettings settings;
    settings.UseRemote = true;
    settings.ServerUrl = u"http://isms.example.org:8080"_s;
    settings.AccessToken = u"token-1"_s;
    settings.TokenExpiresAt = Now() + 1.0;
    settings.UserEmail = u"anna@example.org"_s;
    return settings;
}

bool ServerFieldsShown(const TLoginForm &AForm)
{
    return !Find<QLineEdit>(&AForm, u"edtServer"_s)->isHidden() &&
           !Find<QLineEdit>(&AForm, u"edtEmail"_s)->isHidden() &&
           !Find<QLineEdit>(&AForm, u"edtPassword"_s)->isHidden() &&
           !Find<QLabel>(&AForm, u"lblServer"_s)->isHidden();
}

QString Intro(const TLoginForm &AForm)
{
    return Find<QLabel>(&AForm, u"lblIntro"_s)->text();
}

void Type(const TLoginForm &AForm, const QString &AName, const QString &AText)
{
    auto *edit = Find<QLineEdit>(&AForm, AName);
    edit->clear();
    QTest::keyClicks(edit, AText);
}

enum TLoginMode { lmStartup, lmRelogin, lmSwitchUser };

void ShowAndWait(TLoginForm &AForm)
{
    AForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&AForm));
}

// As a screen reader's user ticks it: through the accessibility interface, without a click.
void ToggleAccessibly(QCheckBox *ABox)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(ABox);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}
} // namespace

class TestLoginForm : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void startupModeFollowsTheServerCheckBox();
    void reloginModeFixesServerAndMode();
    void switchUserModeKeepsItsIntroInLocalMode();
    void tlsBoxShowsOnlyForHttpsServerAddresses();
    void missingServerInputIsRefused_data();
    void missingServerInputIsRefused();
    void refusedLoginShowsTheReasonAndSavesNothing();
    void localModeOkClearsTheSessionButKeepsAddressAndEmail();
    void silentLoginNeedsAStoredUnexpiredSession_data();
    void silentLoginNeedsAStoredUnexpiredSession();
    void tokenFallsBackToTheSettingsFileWithoutKeychain();
    void contextPrompterReturnsTheChosenSessionOrNothing();
    void everyModeNamesItsFieldsForScreenReaders_data();
    void everyModeNamesItsFieldsForScreenReaders();
    void serverModeFollowsTheBoxWhenAssistiveTechnologyTicksIt();
};

Q_DECLARE_METATYPE(TLoginMode)

void TestLoginForm::init()
{
    QFile::remove(SettingsPath());
    TModalSeam::StartScript();
}

void TestLoginForm::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestLoginForm::startupModeFollowsTheServerCheckBox()
{
    TLoginForm form;
    QCOMPARE(form.windowTitle(), u"ISMS Anmeldung"_s);
    QVERIFY(!ServerFieldsShown(form));
    QCOMPARE(Intro(form), u"Lokaler Modus: Daten werden in SQLite gespeichert."_s);
    QCOMPARE(Find<QLineEdit>(&form, u"edtServer"_s)->text(), u"http://localhost:8080"_s);

    Click(&form, u"chkRemote"_s);
    QVERIFY(ServerFieldsShown(form));
    QCOMPARE(Intro(form), CServerIntro);

    Click(&form, u"chkRemote"_s);
    QVERIFY(!ServerFieldsShown(form));
}

void TestLoginForm::reloginModeFixesServerAndMode()
{
    TTokenStore::SaveSettings(StoredServerSession());
    TLoginForm form;
    form.SetReloginMode();
    QCOMPARE(form.windowTitle(), u"ISMS – Erneut anmelden"_s);
    QCOMPARE(Intro(form), u"Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."_s);
    auto *remote = Find<QCheckBox>(&form, u"chkRemote"_s);
    QVERIFY(remote->isChecked());
    QVERIFY(!remote->isEnabled());
    QVERIFY(!Find<QLineEdit>(&form, u"edtServer"_s)->isEnabled());
    QVERIFY(Find<QLineEdit>(&form, u"edtEmail"_s)->isEnabled());
    QCOMPARE(Find<QLineEdit>(&form, u"edtServer"_s)->text(), StoredServerSession().ServerUrl);
    QCOMPARE(Find<QLineEdit>(&form, u"edtEmail"_s)->text(), StoredServerSession().UserEmail);
    QVERIFY(ServerFieldsShown(form));
}

void TestLoginForm::switchUserModeKeepsItsIntroInLocalMode()
{
    TAppSettings stored = StoredServerSession();
    stored.AccessToken.clear();
    stored.TokenExpiresAt = 0;
    TLoginForm form;
    form.InitializeSettings(stored);
    form.SetSwitchUserMode();
    QCOMPARE(form.windowTitle(), u"ISMS – Abmelden / Benutzer wechseln"_s);
    QCOMPARE(Intro(form), CSwitchIntro);

    Click(&form, u"chkRemote"_s);
    QVERIFY(!ServerFieldsShown(form));
    QCOMPARE(Intro(form), CSwitchIntro);

    Click(&form, u"chkRemote"_s);
    QCOMPARE(Intro(form), CServerIntro);
}

void TestLoginForm::tlsBoxShowsOnlyForHttpsServerAddresses()
{
    TLoginForm form;
    auto *tls = Find<QCheckBox>(&form, u"chkInsecureTls"_s);
    Type(form, u"edtServer"_s, u"  HTTPS://isms.example.org"_s);
    QVERIFY2(tls->isHidden(), "hidden while local mode is chosen");

    Click(&form, u"chkRemote"_s);
    QVERIFY(!tls->isHidden());
    tls->setChecked(true);

    Type(form, u"edtServer"_s, u"http://isms.example.org"_s);
    QVERIFY(tls->isHidden());
    QVERIFY2(tls->isChecked(), "hiding keeps the choice");

    // The hidden choice is still what gets saved.
    Click(&form, u"chkRemote"_s);
    Click(&form, u"btnOk"_s);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(TAppSettings::Load().InsecureSkipTlsVerify);
}

void TestLoginForm::missingServerInputIsRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning");
    QTest::newRow("blank-server") << u"   "_s << u"anna@example.org"_s << u"pw"_s
                                  << u"Bitte Server-URL eingeben."_s;
    QTest::newRow("blank-email") << u"http://localhost:8080"_s << u"  "_s << u"pw"_s
                                 << u"Bitte E-Mail eingeben."_s;
    QTest::newRow("password-of-blanks")
        << u"http://localhost:8080"_s << u"anna@example.org"_s << u"   "_s << u"Bitte Passwort eingeben."_s;
}

void TestLoginForm::missingServerInputIsRefused()
{
    QFETCH(QString, server);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, warning);
    TLoginForm form;
    Click(&form, u"chkRemote"_s);
    Type(form, u"edtServer"_s, server);
    Type(form, u"edtEmail"_s, email);
    Type(form, u"edtPassword"_s, password);
    Click(&form, u"btnOk"_s);

    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkWarning);
    QCOMPARE(messages.first().Text, warning);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(SettingsPath()));
}

void TestLoginForm::refusedLoginShowsTheReasonAndSavesNothing()
{
    TLoginForm form;
    Click(&form, u"chkRemote"_s);
    // Nothing listens on port 1 of the loopback address: the connection is refused at once.
    Type(form, u"edtServer"_s, u"http://127.0.0.1:1"_s);
    Type(form, u"edtEmail"_s, u"anna@example.org"_s);
    Type(form, u"edtPassword"_s, u"secret"_s);
    Click(&form, u"btnOk"_s);

    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    QVERIFY(!messages.first().Text.isEmpty());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(SettingsPath()));
}

void TestLoginForm::localModeOkClearsTheSessionButKeepsAddressAndEmail()
{
    TTokenStore::SaveSettings(StoredServerSession());
    TAppSettings result;
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Click(&ADialog, u"chkRemote"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    QVERIFY(TLoginForm::ExecuteStartup(result));
    QVERIFY(!result.UseRemote);

    const TAppSettings stored = TAppSettings::Load();
    QVERIFY(!stored.UseRemote);
    QVERIFY(stored.AccessToken.isEmpty());
    QCOMPARE(stored.TokenExpiresAt, 0.0);
    QCOMPARE(stored.ServerUrl, StoredServerSession().ServerUrl);
    QCOMPARE(stored.UserEmail, StoredServerSession().UserEmail);
}

void TestLoginForm::silentLoginNeedsAStoredUnexpiredSession_data()
{
    QTest::addColumn<bool>("useRemote");
    QTest::addColumn<QString>("token");
    QTest::addColumn<double>("expiresInDays");
    QTest::newRow("local-mode") << false << u"token-1"_s << 1.0;
    QTest::newRow("no-token") << true << QString() << 1.0;
    QTest::newRow("expires-within-the-minute") << true << u"token-1"_s << 30.0 / 86400.0;
}

void TestLoginForm::silentLoginNeedsAStoredUnexpiredSession()
{
    QFETCH(bool, useRemote);
    QFETCH(QString, token);
    QFETCH(double, expiresInDays);
    TAppSettings settings = StoredServerSession();
    settings.UseRemote = useRemote;
    settings.AccessToken = token;
    settings.TokenExpiresAt = Now() + expiresInDays;
    TTokenStore::SaveSettings(settings);
    const QByteArray before = [] {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    TLoginForm form;
    QVERIFY(!form.TrySilentLogin());
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestLoginForm::tokenFallsBackToTheSettingsFileWithoutKeychain()
{
    // The test has no session bus, like a server or a bare desktop: the token must land
    // in the settings file, and at once.
    QElapsedTimer clock;
    clock.start();
    TTokenStore::SaveSettings(StoredServerSession());
    QCOMPARE(TAppSettings::Load().AccessToken, StoredServerSession().AccessToken);
    QCOMPARE(TTokenStore::LoadSettings().AccessToken, StoredServerSession().AccessToken);
    QVERIFY2(clock.elapsed() < 2000, "no waiting for a keychain that is not there");
    QCOMPARE(QFile(SettingsPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestLoginForm::contextPrompterReturnsTheChosenSessionOrNothing()
{
    TAppSettings initial = StoredServerSession();
    initial.AccessToken.clear();
    initial.TokenExpiresAt = 0;
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnCancel"_s); });
    QVERIFY(!TLoginForm::PromptLogin(lpmRelogin, initial));
    QVERIFY(!QFile::exists(SettingsPath()));

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"ISMS – Abmelden / Benutzer wechseln"_s);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtEmail"_s)->text(), u"anna@example.org"_s);
        Click(&ADialog, u"chkRemote"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    const std::optional<TAppSettings> chosen = TLoginForm::PromptLogin(lpmSwitchUser, initial);
    QVERIFY(chosen);
    QVERIFY(!chosen->UseRemote);
    QCOMPARE(chosen->UserEmail, initial.UserEmail);
    QVERIFY(!TAppSettings::Load().UseRemote);
}

void TestLoginForm::everyModeNamesItsFieldsForScreenReaders_data()
{
    QTest::addColumn<TLoginMode>("mode");
    QTest::addColumn<bool>("remote");
    QTest::newRow("startup-local") << lmStartup << false;
    QTest::newRow("startup-server") << lmStartup << true;
    QTest::newRow("relogin") << lmRelogin << true;
    QTest::newRow("switch-user-local") << lmSwitchUser << false;
    QTest::newRow("switch-user-server") << lmSwitchUser << true;
}

void TestLoginForm::everyModeNamesItsFieldsForScreenReaders()
{
    QFETCH(TLoginMode, mode);
    QFETCH(bool, remote);
    TAppSettings stored = StoredServerSession();
    stored.UseRemote = remote;
    TTokenStore::SaveSettings(stored);
    TLoginForm form;
    if (mode == lmRelogin)
        form.SetReloginMode();
    if (mode == lmSwitchUser)
        form.SetSwitchUserMode();
    ShowAndWait(form);
    QCOMPARE(ServerFieldsShown(form), remote);
    QCOMPARE(UnnamedControls(form), QStringList());
    QCOMPARE(ClippedControls(form), QStringList());
    // Each label is tied to its field, so its text is what a screen reader announces there.
    for (const auto &[label, field, name] : {std::tuple{u"lblServer"_s, u"edtServer"_s, u"Server-URL"_s},
                                             std::tuple{u"lblEmail"_s, u"edtEmail"_s, u"E-Mail"_s},
                                             std::tuple{u"lblPassword"_s, u"edtPassword"_s, u"Passwort"_s}}) {
        auto *edit = Find<QLineEdit>(&form, field);
        QCOMPARE(Find<QLabel>(&form, label)->buddy(), edit);
        QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), name);
    }
    QCOMPARE(TabOrder(form, {u"btnCancel"_s, u"btnOk"_s, u"chkInsecureTls"_s, u"edtPassword"_s, u"edtEmail"_s,
                             u"edtServer"_s, u"chkRemote"_s}),
             (QStringList{u"chkRemote"_s, u"edtServer"_s, u"edtEmail"_s, u"edtPassword"_s,
                          u"chkInsecureTls"_s, u"btnOk"_s, u"btnCancel"_s}));
}

// The local mode shows no server fields and leaves no room for them: the dialog grows for
// them and shrinks back.
void TestLoginForm::serverModeFollowsTheBoxWhenAssistiveTechnologyTicksIt()
{
    TLoginForm form;
    ShowAndWait(form);
    const QSize local = form.size();
    QVERIFY2(local.width() >= 420, "the described width is the least one");

    ToggleAccessibly(Find<QCheckBox>(&form, u"chkRemote"_s));
    QVERIFY(Find<QCheckBox>(&form, u"chkRemote"_s)->isChecked());
    QVERIFY(ServerFieldsShown(form));
    QCOMPARE(Intro(form), CServerIntro);
    QTRY_VERIFY(form.height() > local.height());
    QCOMPARE(ClippedControls(form), QStringList());

    ToggleAccessibly(Find<QCheckBox>(&form, u"chkRemote"_s));
    QVERIFY(!ServerFieldsShown(form));
    QTRY_COMPARE(form.size(), local);
}

QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
