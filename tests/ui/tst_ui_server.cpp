/*
 * Tests the login dialog, the start-up sequence and the main window in server mode against one
 * real server process. initTestCase starts the shared server with the Kompendium, counts its
 * catalog requirements for the expected window titles, and creates the viewer and editor accounts.
 * init deletes the settings file and starts the modal script. Each test queues dialog,
 * confirmation or file answers through TModalSeam before it triggers an action, then checks the
 * recorded messages, the settings file, the window's title and status labels, and what the server
 * stored, read back through the separate administrator context FAdmin. cleanup destroys the window
 * before its context and fails if any queued answer went unused.
 */
#include "ApiClient.h"
#include "AppContextRemote.h"
#include "AppPaths.h"
#include "AppSession.h"
#include "HttpTeamService.h"
#include "KompendiumServer.h"
#include "ProjectDialogAnswers.h"
#include "RemoteSignIn.h"
#include "ReviewRules.h"
#include "StartupSequence.h"
#include "TargetCommands.h"
#include "TargetObjects.h"
#include "TargetTree.h"
#include "TargetTreePanel.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "f_login.h"
#include "f_main.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

// The login dialog, the start-up and the main window in server mode against a real
// ismsd: one server with the Kompendium for the whole run, an administrator who owns
// the projects and two further users who join them as viewer or editor.
using namespace Qt::Literals::StringLiterals;

namespace {
// Owner of every project that CreateAdminProject makes, and the account of the FAdmin session; it
// shares CPassword with the other two accounts.
const QString CAdminEmail = u"admin@example.org"_s;
// Leading blanks belong to the password: the login dialog must send them.
const QString CPassword = u"  geheim-und-lang"_s;
// Created in initTestCase; it only gains access to a project when a test adds it with AddMember.
const QString CViewerEmail = u"vera@example.org"_s;
// Created in initTestCase like the viewer; tests give it the editor role on their own projects.
const QString CEditorEmail = u"emil@example.org"_s;

// Reads the raw bytes so tests can prove a failed or cancelled login left the file byte for byte
// unchanged; a missing or unreadable file reads as an empty array.
QByteArray SettingsFileBytes()
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signs in to the given server with the shared password and returns settings that carry a live
// session; only the server and the account vary between callers.
TAppSettings SignIn(const QString &AServerUrl, const QString &AEmail)
{
    return SignedInSettings(AServerUrl, AEmail, CPassword);
}

// Clearing first makes the typed text replace a prefilled value instead of being appended;
// keyClicks delivers real key events, so the edit receives the text as a user's input rather than
// through setText.
void Type(const QObject *AParent, const QString &AName, const QString &AText)
{
    auto *edit = Find<QLineEdit>(AParent, AName);
    edit->clear();
    QTest::keyClicks(edit, AText);
}

// Click toggles chkRemote, so the form must start with server mode off; calling this twice on the
// same form would switch server mode off again.
void FillServerLogin(const QObject *AForm, const QString &AServer, const QString &AEmail,
                     const QString &APassword)
{
    Click(AForm, u"chkRemote"_s);
    Type(AForm, u"edtServer"_s, AServer);
    Type(AForm, u"edtEmail"_s, AEmail);
    Type(AForm, u"edtPassword"_s, APassword);
}

// The server's address as a user types it: the host name instead of the loopback
// address the server reports.
QString TypedAddress(const QString &AServerUrl)
{
    QString typed = AServerUrl;
    return typed.replace(u"127.0.0.1"_s, u"localhost"_s);
}

// Queues one answer for the next modal dialog that has an edtName field: it sets the name and
// presses OK. It also answers the add-target dialog. AName is captured by value because the lambda
// runs after this function has returned.
void AnswerProjectDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(AName);
        Click(&ADialog, u"btnOk"_s);
    });
}

// QTreeWidgetItemIterator visits every item at every depth, not only top-level ones; the match is
// a substring of column 0 because captions carry more than the name, for example the
// "[festgezogen]" marker.
bool TreeShows(QTreeWidget *ATree, const QString &ACaptionPart)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it) {
        if ((*it)->text(0).contains(ACaptionPart))
            return true;
    }
    return false;
}
} // namespace

// Slots run in declaration order against one server whose projects accumulate, so each test
// creates its own uniquely named project instead of assuming an empty server.
class TestUiServer : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void refusedPasswordShowsTheServerReasonAndKeepsTheSettings();
    void successfulLoginSavesTheDiscoveredSession();
    void loginLabelNamesAccountNamesWhereTheServerSignsInThroughADirectory();
    void storedValidSessionSkipsTheDialog();
    void rejectedStoredSessionOpensTheDialogAndKeepsTheFile();
    void serverLostAfterLoginEndsWithTheReason();
    void serverWithoutCatalogWarnsWithTheAdminHint();
    void createMakesTheInformationDomainAndOpensTheProject();
    void openRestoresTheSelection();
    void editStoresNameAndWorkflowOnTheServer();
    void deleteAsksAndClosesOnlyOnYes();
    void refreshShowsWhatOthersAdded();
    void rejectedTokenAsksForANewLoginAndCarriesOn();
    void memberSeesTheRightsOfTheirRole_data();
    void memberSeesTheRightsOfTheirRole();
    void targetCommandsStoreOnTheServer();
    void modelLockBindsTheOtherMembers();
    void assignmentsAreStoredOnTheServerAndInherited();
    void catalogImportShowsTheFilesBeforeSending();

  private:
    // Reaches the command object behind the targets panel, so tests can call StartDrag, DragOver,
    // Drop and EditTarget directly without mouse events or enabled actions.
    TTargetCommands *TargetCommands() const
    {
        return Find<TTargetTreePanel>(FWindow.get(), u"grpTargets"_s)->Commands();
    }
    // Returns false after qFail has already recorded the failure; callers wrap it in QVERIFY so
    // the test function returns at once.
    [[nodiscard]] bool OpenWindowAs(const QString &AEmail);
    // A project of the administrator, with its information domain when AWithScope.
    TProject CreateAdminProject(const QString &AName, bool AWithScope, int &AScopeId);
    // Returns the text of the status-bar label with the given object name, for example
    // pnlStatusMode or pnlStatusProject.
    QString StatusText(const QString &APanel) const;
    QString ProjectTitle(const TProject &AProject) const;
    bool IsEnabled(const QString &AAction) const;

    // Holds the shared server's data and the databases of the extra servers that single tests
    // start; it is removed at the end of the run.
    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    // An independent administrator session. Writes through it act as "another user" and bypass the
    // window, and reads through it show what the server really stored.
    std::unique_ptr<TAppContext> FAdmin;
    // Per-test session behind FWindow; it is reset in cleanup after FWindow, because the window
    // was only handed its raw pointer.
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    // Requirements of the Grundschutz catalog on the server, embedded in every expected window
    // title.
    int FCatalogRequirementCount = 0;
};

void TestUiServer::initTestCase()
{
    QVERIFY(FDir.isValid());
    // The test's own administrator session sets up what other users did on the server.
    FAdmin = StartKompendiumServer(FServer, FDir, CAdminEmail, CPassword);
    QVERIFY(FAdmin);
    // Must be positive: the shared server has to carry the Kompendium, or every title comparison
    // would test a catalog-less server.
    FCatalogRequirementCount =
        FAdmin->CatalogRepository()->LoadAllRequirements(stITGrundschutz, FAdmin->CatalogVersion()).size();
    QVERIFY(FCatalogRequirementCount > 0);
    THttpTeamService team(RemoteClientOf(*FAdmin));
    for (const QString &email : {CViewerEmail, CEditorEmail})
        QVERIFY2(team.CreateUser(email, email.section(u'@', 0, 0), CPassword, false).Id > 0,
                 qPrintable(team.GetLastError()));
}

void TestUiServer::init()
{
    // With no settings file, the start-up sequence sees no stored session unless the test saves
    // one itself.
    QFile::remove(SettingsPath());
    // Starts the per-test script of queued answers and recorded messages.
    TModalSeam::StartScript();
}

void TestUiServer::cleanup()
{
    // The window goes first because it holds only a raw pointer to FContext.
    FWindow.reset();
    FContext.reset();
    // An unused answer means a dialog the test expected never appeared, so it fails the test here.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

bool TestUiServer::OpenWindowAs(const QString &AEmail)
{
    // As after the login dialog: the session is in the settings file, so the session
    // store keeps this user's selections apart.
    const TAppSettings settings = SignIn(FServer.Url(), AEmail);
    TTokenStore::SaveSettings(settings);
    FContext = std::make_unique<TAppContext>();
    // On failure this reports the context's LastError as the reason, so the log shows why server
    // mode did not start.
    if (!FContext->InitializeRemote(settings)) {
        QTest::qFail(qPrintable(u"server mode failed: "_s + FContext->LastError()), __FILE__, __LINE__);
        return false;
    }
    // The window is created only after the context is initialised, since SetAppContext hands it a
    // ready remote session.
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    return true;
}

// Creates the project straight through the administrator's repository as "private" with the
// admin's catalog version, so the window under test first meets it when opening.
TProject TestUiServer::CreateAdminProject(const QString &AName, bool AWithScope, int &AScopeId)
{
    const TProject project =
        FAdmin->ProjectRepository()->CreateProject(AName, QString(), FAdmin->CatalogVersion(), u"private"_s);
    // qFail records the failure but execution goes on, so a project with Id 0 is still returned.
    if (project.Id == 0)
        QTest::qFail(qPrintable(u"project: "_s + FAdmin->ProjectRepository()->GetLastError()), __FILE__,
                     __LINE__);
    // AScopeId becomes 0 without an information domain; memberSeesTheRightsOfTheirRole expects
    // exactly that 0 as the active target.
    AScopeId = AWithScope ? FAdmin->TargetObjectRepository()->CreateDefaultScope(project.Id, AName).Id : 0;
    return project;
}

QString TestUiServer::StatusText(const QString &APanel) const
{
    return Find<QLabel>(FWindow.get(), APanel)->text();
}

// Example: project "Neuname" with id 7 on a catalog of 1234 requirements gives "… Projekt: Neuname
// (#7, 1234 Anforderungen im Katalog)".
QString TestUiServer::ProjectTitle(const TProject &AProject) const
{
    return u"ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: %1 (#%2, %3 Anforderungen im Katalog)"_s
        .arg(AProject.Name)
        .arg(AProject.Id)
        .arg(FCatalogRequirementCount);
}

bool TestUiServer::IsEnabled(const QString &AAction) const
{
    // Looks the QAction up by object name inside the main window.
    return Find<QAction>(FWindow.get(), AAction)->isEnabled();
}

void TestUiServer::refusedPasswordShowsTheServerReasonAndKeepsTheSettings()
{
    // The file holds only an e-mail, so there are bytes to compare after the refused login.
    TAppSettings stored;
    stored.UserEmail = CAdminEmail;
    TTokenStore::SaveSettings(stored);
    const QByteArray before = SettingsFileBytes();

    TLoginForm form;
    FillServerLogin(&form, FServer.Url(), CAdminEmail, u"falsch"_s);
    Click(&form, u"btnOk"_s);

    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    // Exactly one error: a refused password must not also raise a second warning.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    QVERIFY(!messages.first().Text.trimmed().isEmpty());
    // The user reads the server's German words, not a machine code.
    QCOMPARE(messages.first().Text, u"E-Mail-Adresse oder Passwort ist falsch."_s);
    // A failed sign-in never accepts the dialog, so its result stays Rejected.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // A refused login writes nothing: the earlier file stays byte for byte the same.
    QCOMPARE(SettingsFileBytes(), before);
}

// The label follows the server as its address is left: plain for ours, with account names for
// one configured for a directory (none needs to answer for the label).
void TestUiServer::loginLabelNamesAccountNamesWhereTheServerSignsInThroughADirectory()
{
    TIsmsdProcess directoryServer;
    // A folder of its own keeps the second server's database apart from the shared one.
    QVERIFY(QDir(FDir.path()).mkpath(u"verzeichnis"_s));
    QString error;
    QVERIFY2(directoryServer.StartInFolder(
                 FDir.filePath(u"verzeichnis"_s),
                 {u"--ldap-url"_s, u"ldap://127.0.0.1:9"_s, u"--ldap-base-dn"_s, u"dc=example,dc=org"_s},
                 error),
             qPrintable(error));
    TLoginForm form;
    // setChecked instead of Click sets server mode on whatever the default state is.
    Find<QCheckBox>(&form, u"chkRemote"_s)->setChecked(true);
    auto *server = Find<QLineEdit>(&form, u"edtServer"_s);
    auto *label = Find<QLabel>(&form, u"lblEmail"_s);
    // The directory server comes first, so the second row proves the label switches back rather
    // than keeping the last caption.
    for (const auto &[url, caption] : {std::pair{directoryServer.Url(), u"E-Mail oder Benutzername"_s},
                                       std::pair{FServer.Url(), u"E-Mail"_s}}) {
        server->setText(url);
        // setText does not emit editingFinished, so the signal is emitted by hand, as when the
        // user leaves the field.
        Q_EMIT server->editingFinished();
        QCOMPARE(label->text(), caption);
        // The e-mail field's accessible name must follow the visible label, so screen readers
        // announce the same caption.
        QCOMPARE(Find<QLineEdit>(&form, u"edtEmail"_s)->accessibleName(), caption);
    }
}

void TestUiServer::successfulLoginSavesTheDiscoveredSession()
{
    TLoginForm form;
    // Blanks around the e-mail are the user's slip; those of the password are part of it.
    FillServerLogin(&form, TypedAddress(FServer.Url()), u"  "_s + CAdminEmail, CPassword);
    Click(&form, u"btnOk"_s);
    QVERIFY2(TModalSeam::TakeMessages().isEmpty(), "no warning and no error");
    // Accepted only after a successful sign-in with no recorded message.
    QCOMPARE(form.result(), int(QDialog::Accepted));

    const TAppSettings chosen = form.Settings();
    QVERIFY(chosen.UseRemote);
    // The typed localhost address has been replaced by the address the server itself reports.
    QCOMPARE(chosen.ServerUrl, FServer.Url());
    QCOMPARE(chosen.UserEmail, CAdminEmail);
    QVERIFY(!chosen.AccessToken.isEmpty());
    // The token must expire in the future, so the saved session is still usable.
    QVERIFY(chosen.TokenExpiresAt > Now());

    // The file on disk must hold exactly what the dialog returned, including token and expiry.
    const TAppSettings stored = TTokenStore::LoadSettings();
    QVERIFY(stored.UseRemote);
    QCOMPARE(stored.ServerUrl, FServer.Url());
    QCOMPARE(stored.UserEmail, CAdminEmail);
    QCOMPARE(stored.AccessToken, chosen.AccessToken);
    QCOMPARE(stored.TokenExpiresAt, chosen.TokenExpiresAt);
    // A fresh client with only the stored token proves that the saved session is one the server
    // accepts.
    TApiClient client(stored.ServerUrl);
    client.SetAccessToken(stored.AccessToken);
    QString error;
    QVERIFY2(client.ValidateSession(error), qPrintable(error));
}

void TestUiServer::storedValidSessionSkipsTheDialog()
{
    TAppSettings session = SignIn(FServer.Url(), CViewerEmail);
    // Stored with the localhost spelling, so the test also sees whether start-up rewrites the
    // address.
    session.ServerUrl = TypedAddress(session.ServerUrl);
    TTokenStore::SaveSettings(session);

    // No dialog answer queued: a dialog would count as unanswered.
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    QVERIFY(context->IsRemote());
    QCOMPARE(context->RemoteUser().Email, CViewerEmail);
    // No message means start-up found the catalog and needed no warning.
    QVERIFY2(TModalSeam::TakeMessages().isEmpty(), "the server has its catalog");
    QVERIFY(context->CatalogRepository()->HasGrundschutzCatalog(context->CatalogVersion()));
    // After start-up the file holds the server's own address again, not the localhost spelling
    // saved above.
    QCOMPARE(TTokenStore::LoadSettings().ServerUrl, FServer.Url());
    // Server mode must not create a local database file.
    QVERIFY(!QFile::exists(DatabasePath()));
}

void TestUiServer::rejectedStoredSessionOpensTheDialogAndKeepsTheFile()
{
    TAppSettings session = SignIn(FServer.Url(), CViewerEmail);
    // A token the server never issued makes the stored session invalid, so start-up must fall back
    // to the dialog.
    session.AccessToken = u"vom-server-nie-ausgestellt"_s;
    TTokenStore::SaveSettings(session);
    const QByteArray before = SettingsFileBytes();

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // The dialog is prefilled with the stored account before the user cancels.
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtEmail"_s)->text(), CViewerEmail);
        Click(&ADialog, u"btnCancel"_s);
    });
    // Cancelling the login ends start-up with no context.
    QVERIFY(!TStartupSequence::PrepareContext());
    // A cancel shows no message at all.
    QVERIFY(TModalSeam::TakeMessages().isEmpty());
    // The rejected session stays in the file untouched for the next start.
    QCOMPARE(SettingsFileBytes(), before);
}

void TestUiServer::serverLostAfterLoginEndsWithTheReason()
{
    // A server of its own behind the path prefix of a reverse proxy, which goes away
    // between the login and the start of server mode.
    TIsmsdProcess server;
    QString error;
    QVERIFY2(
        server.Start(FDir.filePath(u"lost.db"_s), CAdminEmail, CPassword, {u"--prefix"_s, u"/isms"_s}, error),
        qPrintable(error));
    // With the prefix option the reported URL ends in "/isms".
    QVERIFY(server.Url().endsWith(u"/isms"_s));
    TModalSeam::AnswerNextDialog([&server](QDialog &ADialog) {
        // chopped(5) removes "/isms", so the user types only the host address and the login has to
        // find the prefixed address on its own.
        FillServerLogin(&ADialog, server.Url().chopped(5), CAdminEmail, CPassword);
        Click(&ADialog, u"btnOk"_s);
        QCOMPARE(ADialog.result(), int(QDialog::Accepted));
        // Stopping inside the answer takes the server away after the dialog accepted but before
        // start-up opens server mode.
        server.Stop();
    });

    QVERIFY(!TStartupSequence::PrepareContext());
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    const QString text = messages.first().Text;
    // The heading ends in CRLF; the reason must follow that line break and must not be blank.
    const QString prefix = u"Verbindung zum Server fehlgeschlagen:\r\n"_s;
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(!text.mid(prefix.size()).trimmed().isEmpty(), "the reason follows the line break");
    // The login had already saved the full prefixed address before the connection was lost.
    QCOMPARE(TTokenStore::LoadSettings().ServerUrl, server.Url());
    QVERIFY(!QFile::exists(DatabasePath()));
}

void TestUiServer::serverWithoutCatalogWarnsWithTheAdminHint()
{
    TIsmsdProcess server;
    QString error;
    // Empty extra arguments and a fresh database give a server without the Kompendium.
    QVERIFY2(server.Start(FDir.filePath(u"bare.db"_s), CAdminEmail, CPassword, {}, error), qPrintable(error));
    TTokenStore::SaveSettings(SignIn(server.Url(), CAdminEmail));

    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY2(context, "the program goes on to the main window");
    QVERIFY(context->IsRemote());
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkWarning);
    // The warning is the context's own error followed by a blank line and the hint to import the
    // catalog as admin.
    QCOMPARE(messages.first().Text,
             context->LastError() + u"\r\n\r\nBitte den Katalog als Admin über \"Datei → IT-Grundschutz XML "
                                    "importieren\" auf den Server laden."_s);
    // Guards the comparison above: without this, an empty error would let the hint alone pass.
    QVERIFY(!context->LastError().isEmpty());
}

void TestUiServer::createMakesTheInformationDomainAndOpensTheProject()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    // The mode label reads "<e-mail> · <server URL>".
    QCOMPARE(StatusText(u"pnlStatusMode"_s), CAdminEmail + u" · "_s + FServer.Url());
    QCOMPARE(
        FWindow->windowTitle(),
        u"ISMS Werkzeug – IT-Grundschutz 2023 (%1 Anforderungen im Katalog)"_s.arg(FCatalogRequirementCount));
    // Notifications are visible in server mode.
    QVERIFY(Find<QAction>(FWindow.get(), u"mnuNotifications"_s)->isVisible());

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QVERIFY2(!Find<QWidget>(&ADialog, u"rgVisibility"_s)->isHidden(),
                 "server projects have a visibility");
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"Verbund Süd"_s);
        Click(&ADialog, u"rbVisibilityPublic"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    // No message may be recorded while the project is created.
    QVERIFY(MessageTexts().isEmpty());

    const TProject active = FWindow->ActiveProject();
    QVERIFY(active.Id > 0);
    // Read through the admin session: the server must hold exactly one target, the scope root
    // named like the project.
    const TTargetObjectList targets = FAdmin->TargetObjectRepository()->LoadTargetObjects(active.Id);
    QCOMPARE(targets.size(), 1);
    QVERIFY(IsScopeRoot(targets.first()));
    QCOMPARE(targets.first().Name, u"Verbund Süd"_s);
    // The new project opens with its information domain selected.
    QCOMPARE(FWindow->ActiveTarget().Id, targets.first().Id);
    const QVector<TProject> stored = FAdmin->ProjectRepository()->LoadProjects();
    const auto project = std::find_if(stored.cbegin(), stored.cend(), [&active](const TProject &AProject) {
        return AProject.Id == active.Id;
    });
    QVERIFY(project != stored.cend());
    // The visibility picked in the dialog reached the server.
    QCOMPARE(project->Visibility, u"public"_s);

    QCOMPARE(FWindow->windowTitle(), ProjectTitle(active));
    QCOMPARE(StatusText(u"pnlStatusProject"_s),
             u"Projekt \"Verbund Süd\" – Zielobjekt: %1 – Verbund Süd  (%2)"_s.arg(
                 TargetObjectTypeToText(totScope), CiaSummaryText(targets.first())));
    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The scope root gets one child node per layer type.
    QCOMPARE(tree->topLevelItem(0)->childCount(), LayerTypes().size());
    // The creator owns the project: every project command is open to them.
    for (const char *name : {"mnuEditProject", "mnuDeleteProject", "mnuCloseProject", "mnuRefreshProject"})
        QVERIFY2(IsEnabled(QString::fromLatin1(name)), name);
    // The session section carries the user's e-mail, so selections of different users on one
    // project stay apart.
    QVERIFY(TAppSessionStore::SessionSection(active.Id).contains(CAdminEmail));
    // The scope selection is saved as the project's last target.
    QCOMPARE(TAppSessionStore::LoadSession(active.Id).TargetObjectId, targets.first().Id);
}

void TestUiServer::openRestoresTheSelection()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Wiederaufnahme"_s, true, scopeId);
    // The application hangs directly below the scope.
    const TTargetObject application = FAdmin->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, scopeId, totApplication, u"Mail"_s, project.Id));
    QVERIFY2(application.Id > 0, qPrintable(FAdmin->TargetObjectRepository()->GetLastError()));
    // at(3) requires at least four Bausteine in the catalog; the chosen one is marked required for
    // the application, so reopening has a Baustein selection to restore.
    const TBaustein baustein =
        FAdmin->CatalogRepository()->LoadBausteine(stITGrundschutz, FAdmin->CatalogVersion()).at(3);
    QVERIFY(FAdmin->TargetObjectRepository()->SaveApplicability(
        {project.Id, application.Id, baustein.Id, apRequired}));

    QVERIFY(OpenWindowAs(CAdminEmail));
    // Both selection stores are seeded after login and before opening, because the session section
    // depends on the signed-in user.
    TAppSessionStore::SaveTargetSelection(project.Id, application.Id, baustein.Id, 0);
    TAppSessionStore::SaveSession(project.Id, {application.Id, baustein.Id, 0});
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);

    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    // The creator opens their own project as owner.
    QCOMPARE(FWindow->ActiveProject().Role, u"owner"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, application.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), baustein.Id);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    // The status ends with the restored target's name and its CIA summary in brackets.
    QVERIFY(StatusText(u"pnlStatusProject"_s)
                .endsWith(u" – Mail  ("_s + CiaSummaryText(FWindow->ActiveTarget()) + u")"_s));
}

void TestUiServer::editStoresNameAndWorkflowOnTheServer()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    // Creates the project through the window, so it opens and the owner role comes from the
    // window's own flow.
    AnswerProjectDialog(u"Altname"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    const int projectId = FWindow->ActiveProject().Id;

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QVERIFY2(!Find<QWidget>(&ADialog, u"rgVisibility"_s)->isHidden(), "the owner decides who reads");
        // Surrounding blanks must be trimmed before saving: the server stores "Neuname".
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"  Neuname  "_s);
        // Click toggles the workflow, which a new project starts without, so it ends up enabled.
        Click(&ADialog, u"chkWorkflow"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuEditProject"_s);
    QVERIFY(MessageTexts().isEmpty());

    const QVector<TProject> stored = FAdmin->ProjectRepository()->LoadProjects();
    const auto project = std::find_if(stored.cbegin(), stored.cend(), [projectId](const TProject &AProject) {
        return AProject.Id == projectId;
    });
    QVERIFY(project != stored.cend());
    QCOMPARE(project->Name, u"Neuname"_s);
    QVERIFY(project->WorkflowEnabled);
    // The title follows the new name at once.
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(*project));
    QVERIFY2(IsEnabled(u"mnuDeleteProject"_s), "still the owner after the edit");
}

void TestUiServer::deleteAsksAndClosesOnlyOnYes()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerProjectDialog(u"Kurzlebig"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;
    // Reloads the project ids from the server on every call, so each check sees the current state.
    auto storedIds = [this] {
        QList<int> ids;
        for (const TProject &project : FAdmin->ProjectRepository()->LoadProjects())
            ids.append(project.Id);
        return ids;
    };

    // Answering "no" must leave the project on the server and still open.
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mnuDeleteProject"_s);
    QCOMPARE(MessageTexts(), QStringList{u"Projekt \"Kurzlebig\" wirklich löschen?"_s});
    QVERIFY(storedIds().contains(projectId));
    QCOMPARE(FWindow->ActiveProject().Id, projectId);

    // A fresh file holding only the session: deleting must store the selection, as closing does.
    QFile::remove(SettingsPath());
    TTokenStore::SaveSettings(FContext->Settings());
    // Answering "yes" deletes it, closes the window's project and clears tree, status and title.
    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), u"mnuDeleteProject"_s);
    QCOMPARE(MessageTexts(), QStringList{u"Projekt \"Kurzlebig\" wirklich löschen?"_s});
    QVERIFY(!storedIds().contains(projectId));
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s)->topLevelItemCount(), 0);
    QCOMPARE(StatusText(u"pnlStatusProject"_s), u"Kein Projekt geöffnet"_s);
    QCOMPARE(
        FWindow->windowTitle(),
        u"ISMS Werkzeug – IT-Grundschutz 2023 (%1 Anforderungen im Katalog)"_s.arg(FCatalogRequirementCount));
    // The selection was written to the fresh file on delete: the scope stays the saved target of
    // the deleted project's id.
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
}

void TestUiServer::refreshShowsWhatOthersAdded()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Gemeinsam"_s, true, scopeId);
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    // The object does not exist yet, so the later true result can only come from the refresh.
    QVERIFY(!TreeShows(tree, u"Fileserver"_s));

    // Another session adds a target object meanwhile.
    TTargetObject system;
    system.ProjectId = project.Id;
    system.ParentId = scopeId;
    system.ObjType = totITSystem;
    system.Name = u"Fileserver"_s;
    // Added through the admin session, behind the window's back.
    QVERIFY(FAdmin->TargetObjectRepository()->CreateTargetObject(system).Id > 0);

    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    QVERIFY(TreeShows(tree, u"Fileserver"_s));
    // The refresh keeps the current selection on the scope.
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"Projektstand aktualisiert"_s);
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServer::rejectedTokenAsksForANewLoginAndCarriesOn()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Nach der Pause"_s, true, scopeId);
    // The program's own wiring: the start-up installs the login dialog as the prompter.
    TTokenStore::SaveSettings(SignIn(FServer.Url(), CAdminEmail));
    // PrepareContext instead of OpenWindowAs installs the login dialog as the prompter, as the
    // program does.
    FContext = TStartupSequence::PrepareContext();
    QVERIFY(FContext);
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    // The server no longer knows the session, as after its expiry.
    RemoteClientOf(*FContext)->SetAccessToken(u"abgelaufen"_s);

    bool asked = false;
    TModalSeam::AnswerNextDialog([&asked](QDialog &ADialog) {
        asked = true;
        // The re-login dialog has its own title and keeps the e-mail; only the password is typed.
        QCOMPARE(ADialog.windowTitle(), u"ISMS – Erneut anmelden"_s);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtEmail"_s)->text(), CAdminEmail);
        Type(&ADialog, u"edtPassword"_s, CPassword);
        Click(&ADialog, u"btnOk"_s);
    });
    // The refresh meets the rejected token, asks for the new login and then finishes the refresh.
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    QVERIFY(asked);
    QVERIFY(MessageTexts().isEmpty());
    // The new login re-activates the window once the refresh is done; the project stays open.
    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"Projektstand aktualisiert"_s);
    QCOMPARE(StatusText(u"pnlStatusMode"_s), CAdminEmail + u" · "_s + FServer.Url());
    // The new token is saved to the settings file and is the one the client now sends.
    const QString renewed = TTokenStore::LoadSettings().AccessToken;
    QVERIFY(!renewed.isEmpty());
    QCOMPARE(RemoteClientOf(*FContext)->GetAccessToken(), renewed);
}

void TestUiServer::memberSeesTheRightsOfTheirRole_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("withScope");
    QTest::addColumn<QString>("readOnlySuffix");
    QTest::addColumn<bool>("canEdit");
    // A viewer's status ends in " — Nur Lesen" when a target is selected and in " (Nur Lesen)"
    // without one; an editor gets no suffix.
    QTest::newRow("viewer-with-target") << CViewerEmail << u"viewer"_s << true << u" — Nur Lesen"_s << false;
    QTest::newRow("viewer-without-target")
        << CViewerEmail << u"viewer"_s << false << u" (Nur Lesen)"_s << false;
    QTest::newRow("editor") << CEditorEmail << u"editor"_s << true << QString() << true;
}

void TestUiServer::memberSeesTheRightsOfTheirRole()
{
    QFETCH(QString, email);
    QFETCH(QString, role);
    QFETCH(bool, withScope);
    QFETCH(QString, readOnlySuffix);
    QFETCH(bool, canEdit);
    // The data tag makes each row's project name unique, for example "Geteilt editor".
    const QString name = u"Geteilt "_s + QString::fromLatin1(QTest::currentDataTag());
    int scopeId = 0;
    const TProject project = CreateAdminProject(name, withScope, scopeId);
    THttpTeamService team(RemoteClientOf(*FAdmin));
    QVERIFY2(team.AddMember(project.Id, email, role).UserId > 0, qPrintable(team.GetLastError()));

    QVERIFY(OpenWindowAs(email));
    QCOMPARE(StatusText(u"pnlStatusMode"_s), email + u" · "_s + FServer.Url());
    // The open dialog lists the project with the member's role text in brackets after its name.
    AnswerOpenDialogWith(project.Id, u"  [%1]"_s.arg(RoleToText(role)));
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QVERIFY(MessageTexts().isEmpty());

    QCOMPARE(FWindow->ActiveProject().Role, role);
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    // Without a scope there is no active target, and the status asks the user to choose one.
    const QString status =
        withScope ? u"Projekt \"%1\" – Zielobjekt: %2 – %1  (%3)"_s.arg(
                        name, TargetObjectTypeToText(totScope), CiaSummaryText(FWindow->ActiveTarget()))
                  : u"Projekt \"%1\" – bitte Zielobjekt wählen"_s.arg(name);
    QCOMPARE(StatusText(u"pnlStatusProject"_s), status + readOnlySuffix);
    QCOMPARE(IsEnabled(u"mnuEditProject"_s), canEdit);
    QVERIFY2(!IsEnabled(u"mnuDeleteProject"_s), "only the owner deletes");
    QVERIFY(IsEnabled(u"mnuRefreshProject"_s));
    // Viewers stop here; only the editor goes on to the edit dialog.
    if (!canEdit)
        return;
    // An editor renames the project but neither opens it to every user nor switches the workflow.
    bool asked = false;
    TModalSeam::AnswerNextDialog([&asked](QDialog &ADialog) {
        asked = true;
        QVERIFY(Find<QWidget>(&ADialog, u"rgVisibility"_s)->isHidden());
        QVERIFY(Find<QWidget>(&ADialog, u"chkWorkflow"_s)->isHidden());
        // Cancelling leaves the project as it is; the test only checks which controls are hidden.
        Click(&ADialog, u"btnCancel"_s);
    });
    Trigger(FWindow.get(), u"mnuEditProject"_s);
    QVERIFY(asked);
}

// Add, edit, move by drag and drop, lock and delete against the server, as the owner.
void TestUiServer::targetCommandsStoreOnTheServer()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Baum Server"_s, true, scopeId);
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    TTargetObjectRepositoryBase *stored = FAdmin->TargetObjectRepository();
    // Returns a copy from a fresh server read, or a default object if none has that name.
    const auto storedNamed = [&](const QString &AName) {
        for (const TTargetObject &object : stored->LoadTargetObjects(project.Id))
            if (object.Name == AName)
                return object;
        return TTargetObject();
    };

    // The add-target dialog also has edtName and btnOk, so the project-dialog answer fills it.
    AnswerProjectDialog(u"Vertrieb"_s);
    Click(FWindow.get(), u"btnToolAddTarget"_s);
    QVERIFY(MessageTexts().isEmpty());
    const TTargetObject process = storedNamed(u"Vertrieb"_s);
    QCOMPARE(process.ParentId, scopeId);
    // A child added below the scope gets the default child type of a scope.
    QCOMPARE(process.ObjType, DefaultChildType(totScope));
    const TTargetObject shop =
        stored->CreateTargetObject(MakeTargetObject(0, scopeId, totApplication, u"Webshop"_s, project.Id));
    // Refreshed, because the shop was created behind the window's back.
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    QVERIFY(TreeShows(tree, u"Webshop"_s));

    // Drag the application onto the process.
    SelectNodeWithData(tree, shop.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, shop.Id);
    (void)TargetCommands()->StartDrag();
    QVERIFY(TargetCommands()->DragOver({true, process.Id}));
    TargetCommands()->Drop({true, process.Id});
    QVERIFY(MessageTexts().isEmpty());
    // The server stores the process as the shop's new parent.
    QCOMPARE(storedNamed(u"Webshop"_s).ParentId, process.Id);

    Trigger(FWindow.get(), u"mnuLockTarget"_s);
    QVERIFY(storedNamed(u"Webshop"_s).ModelLocked);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(u"Onlineshop"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuEditTarget"_s);
    QVERIFY2(MessageTexts().isEmpty(), "the owner edits a locked model");
    // Three objects: scope, process and the renamed shop, which keeps its Id.
    QCOMPARE(stored->LoadTargetObjects(project.Id).size(), 3);
    QVERIFY(storedNamed(u"Onlineshop"_s).Id == shop.Id);

    // Deleting the process takes the application below it along.
    SelectNodeWithData(tree, process.Id);
    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), u"mnuDeleteTarget"_s);
    QCOMPARE(
        MessageTexts(),
        QStringList{u"Das Zielobjekt \"Vertrieb\" und alle untergeordneten Objekte wirklich löschen?"_s});
    // Deleting the process removes the shop below it too, leaving only the scope.
    QCOMPARE(stored->LoadTargetObjects(project.Id).size(), 1);
}

// The owner locks a model; an editor of the project sees the lock and may not change it.
void TestUiServer::modelLockBindsTheOtherMembers()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Festgezogen"_s, true, scopeId);
    TTargetObject system = FAdmin->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, scopeId, totITSystem, u"Gesperrt"_s, project.Id));
    QVERIFY(system.Id > 0);
    // Locked directly on the server by the owner before the editor signs in.
    system.ModelLocked = true;
    QVERIFY2(FAdmin->TargetObjectRepository()->UpdateTargetObject(system),
             qPrintable(FAdmin->TargetObjectRepository()->GetLastError()));
    THttpTeamService team(RemoteClientOf(*FAdmin));
    QVERIFY2(team.AddMember(project.Id, CEditorEmail, u"editor"_s).UserId > 0,
             qPrintable(team.GetLastError()));

    QVERIFY(OpenWindowAs(CEditorEmail));
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    QVERIFY(TreeShows(tree, u"Gesperrt"_s));
    SelectNodeWithData(tree, system.Id);
    // The tree marks the locked model in the node's caption.
    QVERIFY(NodeWithData(tree, system.Id)->text(0).contains(u"[festgezogen]"_s));
    QCOMPARE(FWindow->ActiveTarget().Id, system.Id);
    for (const char *name : {"mnuEditTarget", "mnuDeleteTarget", "mnuMoveTarget", "mnuLockTarget"})
        QVERIFY2(!IsEnabled(QString::fromLatin1(name)), name);
    // Called directly despite the disabled action; the command itself refuses with the
    // model-locked message.
    TargetCommands()->EditTarget();
    QCOMPARE(MessageTexts(), QStringList{ModelLockedMessage()});
    // Nothing can be dragged out of the locked model either.
    (void)TargetCommands()->StartDrag();
    QVERIFY(!TargetCommands()->DragOver({true, scopeId}));
    // Still scope and system: neither the edit nor the drag changed anything on the server.
    QCOMPARE(FAdmin->TargetObjectRepository()->LoadTargetObjects(project.Id).size(), 2);
}

// An assignment from the Baustein list's context menu is stored on the server, and the
// application below the process shows it inherited and read-only.
void TestUiServer::assignmentsAreStoredOnTheServerAndInherited()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(u"Bausteine Server"_s, true, scopeId);
    TTargetObjectRepositoryBase *stored = FAdmin->TargetObjectRepository();
    // Builds scope, then process, then application, so the application inherits from the process.
    const TTargetObject process =
        stored->CreateTargetObject(MakeTargetObject(0, scopeId, totProcess, u"Einkauf"_s, project.Id));
    const TTargetObject application = stored->CreateTargetObject(
        MakeTargetObject(0, process.Id, totApplication, u"Bestellung"_s, project.Id));
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), process.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, process.Id);

    // Reads the first Baustein of catalog version "2023" directly.
    const TBaustein baustein = FAdmin->CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).first();
    auto *list = Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s);
    RightClickNodeWithData(list, baustein.Id);
    // QTRY_VERIFY waits until the popup is actually shown; it is then hidden so the action can be
    // triggered directly.
    QTRY_VERIFY(Find<QMenu>(FWindow.get(), u"mnuBaustein"_s)->isVisible());
    Find<QMenu>(FWindow.get(), u"mnuBaustein"_s)->hide();
    Trigger(FWindow.get(), u"mniBausteinRequired"_s);
    QVERIFY(MessageTexts().isEmpty());
    // The "required" choice is stored on the server for the process.
    QCOMPARE(stored->Applicability(project.Id, process.Id, baustein.Id), apRequired);
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"%1 %2 als Benötigt für Einkauf gespeichert (Server)"_s.arg(
                                                    baustein.ExternalId, baustein.Title));

    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), application.Id);
    // On the application the Baustein shows the inherited marker and the check, and the reset
    // entry stays hidden there.
    QVERIFY(NodeWithData(list, baustein.Id)->text(0).startsWith(u"↓ ✓ "_s));
    RightClickNodeWithData(list, baustein.Id);
    QTRY_VERIFY(Find<QMenu>(FWindow.get(), u"mnuBaustein"_s)->isVisible());
    QVERIFY(!Find<QAction>(FWindow.get(), u"mniBausteinReset"_s)->isVisible());
    Find<QMenu>(FWindow.get(), u"mnuBaustein"_s)->hide();
}

// An administrator sees every file that would leave the computer, the profile and the
// catalogs it imports; saying no sends nothing and shows no error.
void TestUiServer::catalogImportShowsTheFilesBeforeSending()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    // The profile sits inside a fixture layer; the catalogs it imports are resolved under the same
    // layer folder.
    const QString layer = QDir::cleanPath(QStringLiteral(ISMS_FIXTURES_DIR "/gspp/control_layer"));
    const QString profile = layer + u"/Grundschutz++/sources/profiles/Grundschutz++-profile.json"_s;
    TModalSeam::AnswerNextFile(profile);
    // The confirmation is answered "no", so nothing may be sent.
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mnuImportCatalog"_s);

    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkConfirmation);
    // The question lists the profile first, then its three catalogs, each on its own line.
    QCOMPARE(
        messages.first().Text,
        u"Diese Dateien werden an den Server gesendet:\r\n\r\n%1\r\n"
        "%2/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json\r\n"
        "%2/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json\r\n"
        "%2/Grundschutz++/sources/catalogs/Kernel/BSI-Stand-der-Technik-Kernel-catalog.json\r\n\r\n"
        "Senden?"_s.arg(profile, layer));
    // Only the admin's existing catalog version exists afterwards, proving nothing reached the
    // server.
    QCOMPARE(FAdmin->CatalogRepository()->LoadCatalogVersions(), QStringList{FAdmin->CatalogVersion()});
}

// QTEST_MAIN creates the application object and runs every private slot of the class in order.
QTEST_MAIN(TestUiServer)
#include "tst_ui_server.moc"
