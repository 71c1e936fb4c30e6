#include "AppPaths.h"
#include "AppSettings.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "f_login.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString CServerIntro = QStringLiteral("Melden Sie sich am ISMS-Server an.");
const QString CSwitchIntro = QStringLiteral(
    "Melden Sie sich erneut an, wechseln Sie den Benutzer oder arbeiten Sie lokal ohne Server.");

TAppSettings StoredServerSession()
{
    TAppSettings settings;
    settings.UseRemote = true;
    settings.ServerUrl = QStringLiteral("http://isms.example.org:8080");
    settings.AccessToken = QStringLiteral("token-1");
    settings.TokenExpiresAt = Now() + 1.0;
    settings.UserEmail = QStringLiteral("anna@example.org");
    return settings;
}

bool ServerFieldsShown(const TLoginForm &AForm)
{
    return !Find<QLineEdit>(&AForm, QStringLiteral("edtServer"))->isHidden() &&
           !Find<QLineEdit>(&AForm, QStringLiteral("edtEmail"))->isHidden() &&
           !Find<QLineEdit>(&AForm, QStringLiteral("edtPassword"))->isHidden() &&
           !Find<QLabel>(&AForm, QStringLiteral("lblServer"))->isHidden();
}

QString Intro(const TLoginForm &AForm)
{
    return Find<QLabel>(&AForm, QStringLiteral("lblIntro"))->text();
}

void Type(const TLoginForm &AForm, const QString &AName, const QString &AText)
{
    auto *edit = Find<QLineEdit>(&AForm, AName);
    edit->clear();
    QTest::keyClicks(edit, AText);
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
};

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
    QCOMPARE(form.windowTitle(), QStringLiteral("ISMS Anmeldung"));
    QVERIFY(!ServerFieldsShown(form));
    QCOMPARE(Intro(form), QStringLiteral("Lokaler Modus: Daten werden in SQLite gespeichert."));
    QCOMPARE(Find<QLineEdit>(&form, QStringLiteral("edtServer"))->text(),
             QStringLiteral("http://localhost:8080"));

    Click(&form, QStringLiteral("chkRemote"));
    QVERIFY(ServerFieldsShown(form));
    QCOMPARE(Intro(form), CServerIntro);

    Click(&form, QStringLiteral("chkRemote"));
    QVERIFY(!ServerFieldsShown(form));
}

void TestLoginForm::reloginModeFixesServerAndMode()
{
    TTokenStore::SaveSettings(StoredServerSession());
    TLoginForm form;
    form.SetReloginMode();
    QCOMPARE(form.windowTitle(), QStringLiteral("ISMS – Erneut anmelden"));
    QCOMPARE(Intro(form), QStringLiteral("Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."));
    auto *remote = Find<QCheckBox>(&form, QStringLiteral("chkRemote"));
    QVERIFY(remote->isChecked());
    QVERIFY(!remote->isEnabled());
    QVERIFY(!Find<QLineEdit>(&form, QStringLiteral("edtServer"))->isEnabled());
    QVERIFY(Find<QLineEdit>(&form, QStringLiteral("edtEmail"))->isEnabled());
    QCOMPARE(Find<QLineEdit>(&form, QStringLiteral("edtServer"))->text(), StoredServerSession().ServerUrl);
    QCOMPARE(Find<QLineEdit>(&form, QStringLiteral("edtEmail"))->text(), StoredServerSession().UserEmail);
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
    QCOMPARE(form.windowTitle(), QStringLiteral("ISMS – Abmelden / Benutzer wechseln"));
    QCOMPARE(Intro(form), CSwitchIntro);

    Click(&form, QStringLiteral("chkRemote"));
    QVERIFY(!ServerFieldsShown(form));
    QCOMPARE(Intro(form), CSwitchIntro);

    Click(&form, QStringLiteral("chkRemote"));
    QCOMPARE(Intro(form), CServerIntro);
}

void TestLoginForm::tlsBoxShowsOnlyForHttpsServerAddresses()
{
    TLoginForm form;
    auto *tls = Find<QCheckBox>(&form, QStringLiteral("chkInsecureTls"));
    Type(form, QStringLiteral("edtServer"), QStringLiteral("  HTTPS://isms.example.org"));
    QVERIFY2(tls->isHidden(), "hidden while local mode is chosen");

    Click(&form, QStringLiteral("chkRemote"));
    QVERIFY(!tls->isHidden());
    tls->setChecked(true);

    Type(form, QStringLiteral("edtServer"), QStringLiteral("http://isms.example.org"));
    QVERIFY(tls->isHidden());
    QVERIFY2(tls->isChecked(), "hiding keeps the choice");

    // The hidden choice is still what gets saved.
    Click(&form, QStringLiteral("chkRemote"));
    Click(&form, QStringLiteral("btnOk"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(TAppSettings::Load().InsecureSkipTlsVerify);
}

void TestLoginForm::missingServerInputIsRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning");
    QTest::newRow("blank-server") << QStringLiteral("   ") << QStringLiteral("anna@example.org")
                                  << QStringLiteral("pw") << QStringLiteral("Bitte Server-URL eingeben.");
    QTest::newRow("blank-email") << QStringLiteral("http://localhost:8080") << QStringLiteral("  ")
                                 << QStringLiteral("pw") << QStringLiteral("Bitte E-Mail eingeben.");
    QTest::newRow("password-of-blanks")
        << QStringLiteral("http://localhost:8080") << QStringLiteral("anna@example.org")
        << QStringLiteral("   ") << QStringLiteral("Bitte Passwort eingeben.");
}

void TestLoginForm::missingServerInputIsRefused()
{
    QFETCH(QString, server);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, warning);
    TLoginForm form;
    Click(&form, QStringLiteral("chkRemote"));
    Type(form, QStringLiteral("edtServer"), server);
    Type(form, QStringLiteral("edtEmail"), email);
    Type(form, QStringLiteral("edtPassword"), password);
    Click(&form, QStringLiteral("btnOk"));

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
    Click(&form, QStringLiteral("chkRemote"));
    // Nothing listens on port 1 of the loopback address: the connection is refused at once.
    Type(form, QStringLiteral("edtServer"), QStringLiteral("http://127.0.0.1:1"));
    Type(form, QStringLiteral("edtEmail"), QStringLiteral("anna@example.org"));
    Type(form, QStringLiteral("edtPassword"), QStringLiteral("secret"));
    Click(&form, QStringLiteral("btnOk"));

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
        Click(&ADialog, QStringLiteral("chkRemote"));
        Click(&ADialog, QStringLiteral("btnOk"));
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
    QTest::newRow("local-mode") << false << QStringLiteral("token-1") << 1.0;
    QTest::newRow("no-token") << true << QString() << 1.0;
    QTest::newRow("expires-within-the-minute") << true << QStringLiteral("token-1") << 30.0 / 86400.0;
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
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, QStringLiteral("btnCancel")); });
    QVERIFY(!TLoginForm::PromptLogin(lpmRelogin, initial));
    QVERIFY(!QFile::exists(SettingsPath()));

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), QStringLiteral("ISMS – Abmelden / Benutzer wechseln"));
        QCOMPARE(Find<QLineEdit>(&ADialog, QStringLiteral("edtEmail"))->text(),
                 QStringLiteral("anna@example.org"));
        Click(&ADialog, QStringLiteral("chkRemote"));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    const std::optional<TAppSettings> chosen = TLoginForm::PromptLogin(lpmSwitchUser, initial);
    QVERIFY(chosen);
    QVERIFY(!chosen->UseRemote);
    QCOMPARE(chosen->UserEmail, initial.UserEmail);
    QVERIFY(!TAppSettings::Load().UseRemote);
}

QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
