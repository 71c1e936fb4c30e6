#include "ApiClient.h"
#include "AppContext.h"
#include "AppPaths.h"
#include "AppSession.h"
#include "HttpTeamService.h"
#include "IsmsdProcess.h"
#include "ReviewRules.h"
#include "StartupSequence.h"
#include "TargetTree.h"
#include "TokenStore.h"
#include "RemoteSignIn.h"
#include "WidgetLookup.h"
#include "f_login.h"
#include "f_main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

// The login dialog, the start-up and the main window in server mode against a real
// ismsd: one server with the Kompendium for the whole run, an administrator who owns
// the projects and two further users who join them as viewer or editor.
using namespace Qt::Literals::StringLiterals;

namespace {
const QString CAdminEmail = QStringLiteral("admin@example.org");
// Leading blanks belong to the password: the login dialog must send them.
const QString CPassword = QStringLiteral("  geheim-und-lang");
const QString CViewerEmail = QStringLiteral("vera@example.org");
const QString CEditorEmail = QStringLiteral("emil@example.org");

QByteArray SettingsFileBytes()
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TAppSettings SignIn(const QString &AServerUrl, const QString &AEmail)
{
    return SignedInSettings(AServerUrl, AEmail, CPassword);
}

void Type(const QObject *AParent, const QString &AName, const QString &AText)
{
    auto *edit = Find<QLineEdit>(AParent, AName);
    edit->clear();
    QTest::keyClicks(edit, AText);
}

void FillServerLogin(const QObject *AForm, const QString &AServer, const QString &AEmail,
                     const QString &APassword)
{
    Click(AForm, QStringLiteral("chkRemote"));
    Type(AForm, QStringLiteral("edtServer"), AServer);
    Type(AForm, QStringLiteral("edtEmail"), AEmail);
    Type(AForm, QStringLiteral("edtPassword"), APassword);
}

// The server's address as a user types it: the host name instead of the loopback
// address the server reports.
QString TypedAddress(const QString &AServerUrl)
{
    QString typed = AServerUrl;
    return typed.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
}

void AnswerProjectDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, QStringLiteral("edtName"))->setText(AName);
        Click(&ADialog, QStringLiteral("btnOk"));
    });
}

// Chooses the entry of the project with that id, which must end with AEntryEnd; the
// server keeps every earlier test's projects.
void AnswerOpenDialogWith(int AProjectId, const QString &AEntryEnd = QString())
{
    TModalSeam::AnswerNextDialog([AProjectId, AEntryEnd](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, QStringLiteral("lstProjects"));
        const QString mark = QStringLiteral("[#%1]").arg(AProjectId);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().contains(mark))
                list->setCurrentRow(row);
        }
        QVERIFY2(list->currentRow() >= 0, qPrintable(mark));
        QVERIFY2(list->currentItem()->text().endsWith(AEntryEnd), qPrintable(list->currentItem()->text()));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
}

bool TreeShows(QTreeWidget *ATree, const QString &ACaptionPart)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it) {
        if ((*it)->text(0).contains(ACaptionPart))
            return true;
    }
    return false;
}
} // namespace

class TestUiServer : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void refusedPasswordShowsTheServerReasonAndKeepsTheSettings();
    void successfulLoginSavesTheDiscoveredSession();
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

  private:
    [[nodiscard]] bool OpenWindowAs(const QString &AEmail);
    // A project of the administrator, with its information domain when AWithScope.
    TProject CreateAdminProject(const QString &AName, bool AWithScope, int &AScopeId);
    QString StatusText(const QString &APanel) const;
    QString ProjectTitle(const TProject &AProject) const;
    bool IsEnabled(const QString &AAction) const;

    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TAppContext> FAdmin;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    int FCatalogRequirementCount = 0;
};

void TestUiServer::initTestCase()
{
    QVERIFY(FDir.isValid());
    QString error;
    QVERIFY2(FServer.Start(FDir.filePath(QStringLiteral("server.db")), CAdminEmail, CPassword,
                           {QStringLiteral("--catalog-xml"),
                            QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")},
                           error),
             qPrintable(error));
    // The test's own administrator session sets up what other users did on the server.
    FAdmin = std::make_unique<TAppContext>();
    QVERIFY2(FAdmin->InitializeRemote(SignIn(FServer.Url(), CAdminEmail)), qPrintable(FAdmin->LastError()));
    FCatalogRequirementCount =
        FAdmin->CatalogRepository()->LoadAllRequirements(stITGrundschutz, FAdmin->CatalogVersion()).size();
    QVERIFY(FCatalogRequirementCount > 0);
    THttpTeamService team(FAdmin->ApiClient());
    for (const QString &email : {CViewerEmail, CEditorEmail})
        QVERIFY2(team.CreateUser(email, email.section(u'@', 0, 0), CPassword, false).Id > 0,
                 qPrintable(team.GetLastError()));
}

void TestUiServer::init()
{
    QFile::remove(SettingsPath());
    TModalSeam::StartScript();
}

void TestUiServer::cleanup()
{
    FWindow.reset();
    FContext.reset();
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
    if (!FContext->InitializeRemote(settings)) {
        QTest::qFail(qPrintable(u"server mode failed: "_s + FContext->LastError()), __FILE__, __LINE__);
        return false;
    }
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    return true;
}

TProject TestUiServer::CreateAdminProject(const QString &AName, bool AWithScope, int &AScopeId)
{
    const TProject project = FAdmin->ProjectRepository()->CreateProject(
        AName, QString(), FAdmin->CatalogVersion(), QStringLiteral("private"));
    if (project.Id == 0)
        QTest::qFail(qPrintable(u"project: "_s + FAdmin->ProjectRepository()->GetLastError()), __FILE__, __LINE__);
    AScopeId = AWithScope ? FAdmin->TargetObjectRepository()->CreateDefaultScope(project.Id, AName).Id : 0;
    return project;
}

QString TestUiServer::StatusText(const QString &APanel) const
{
    return Find<QLabel>(FWindow.get(), APanel)->text();
}

QString TestUiServer::ProjectTitle(const TProject &AProject) const
{
    return QStringLiteral(
               "ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: %1 (#%2, %3 Anforderungen im Katalog)")
        .arg(AProject.Name)
        .arg(AProject.Id)
        .arg(FCatalogRequirementCount);
}

bool TestUiServer::IsEnabled(const QString &AAction) const
{
    return Find<QAction>(FWindow.get(), AAction)->isEnabled();
}

void TestUiServer::refusedPasswordShowsTheServerReasonAndKeepsTheSettings()
{
    TAppSettings stored;
    stored.UserEmail = CAdminEmail;
    TTokenStore::SaveSettings(stored);
    const QByteArray before = SettingsFileBytes();

    TLoginForm form;
    FillServerLogin(&form, FServer.Url(), CAdminEmail, QStringLiteral("falsch"));
    Click(&form, QStringLiteral("btnOk"));

    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    QVERIFY(!messages.first().Text.trimmed().isEmpty());
    // The user reads the server's German words, not a machine code.
    QCOMPARE(messages.first().Text, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(SettingsFileBytes(), before);
}

void TestUiServer::successfulLoginSavesTheDiscoveredSession()
{
    TLoginForm form;
    // Blanks around the e-mail are the user's slip; those of the password are part of it.
    FillServerLogin(&form, TypedAddress(FServer.Url()), QStringLiteral("  ") + CAdminEmail, CPassword);
    Click(&form, QStringLiteral("btnOk"));
    QVERIFY2(TModalSeam::TakeMessages().isEmpty(), "no warning and no error");
    QCOMPARE(form.result(), int(QDialog::Accepted));

    const TAppSettings chosen = form.Settings();
    QVERIFY(chosen.UseRemote);
    QCOMPARE(chosen.ServerUrl, FServer.Url());
    QCOMPARE(chosen.UserEmail, CAdminEmail);
    QVERIFY(!chosen.AccessToken.isEmpty());
    QVERIFY(chosen.TokenExpiresAt > Now());

    const TAppSettings stored = TTokenStore::LoadSettings();
    QVERIFY(stored.UseRemote);
    QCOMPARE(stored.ServerUrl, FServer.Url());
    QCOMPARE(stored.UserEmail, CAdminEmail);
    QCOMPARE(stored.AccessToken, chosen.AccessToken);
    QCOMPARE(stored.TokenExpiresAt, chosen.TokenExpiresAt);
    TApiClient client(stored.ServerUrl);
    client.SetAccessToken(stored.AccessToken);
    QString error;
    QVERIFY2(client.ValidateSession(error), qPrintable(error));
}

void TestUiServer::storedValidSessionSkipsTheDialog()
{
    TAppSettings session = SignIn(FServer.Url(), CViewerEmail);
    session.ServerUrl = TypedAddress(session.ServerUrl);
    TTokenStore::SaveSettings(session);

    // No dialog answer queued: a dialog would count as unanswered.
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    QVERIFY(context->IsRemote());
    QCOMPARE(context->RemoteUser().Email, CViewerEmail);
    QVERIFY2(TModalSeam::TakeMessages().isEmpty(), "the server has its catalog");
    QVERIFY(context->CatalogRepository()->HasGrundschutzCatalog(context->CatalogVersion()));
    QCOMPARE(TTokenStore::LoadSettings().ServerUrl, FServer.Url());
    QVERIFY(!QFile::exists(DatabasePath()));
}

void TestUiServer::rejectedStoredSessionOpensTheDialogAndKeepsTheFile()
{
    TAppSettings session = SignIn(FServer.Url(), CViewerEmail);
    session.AccessToken = QStringLiteral("vom-server-nie-ausgestellt");
    TTokenStore::SaveSettings(session);
    const QByteArray before = SettingsFileBytes();

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(Find<QLineEdit>(&ADialog, QStringLiteral("edtEmail"))->text(), CViewerEmail);
        Click(&ADialog, QStringLiteral("btnCancel"));
    });
    QVERIFY(!TStartupSequence::PrepareContext());
    QVERIFY(TModalSeam::TakeMessages().isEmpty());
    QCOMPARE(SettingsFileBytes(), before);
}

void TestUiServer::serverLostAfterLoginEndsWithTheReason()
{
    // A server of its own behind the path prefix of a reverse proxy, which goes away
    // between the login and the start of server mode.
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.Start(FDir.filePath(QStringLiteral("lost.db")), CAdminEmail, CPassword,
                          {QStringLiteral("--prefix"), QStringLiteral("/isms")}, error),
             qPrintable(error));
    QVERIFY(server.Url().endsWith(QStringLiteral("/isms")));
    TModalSeam::AnswerNextDialog([&server](QDialog &ADialog) {
        FillServerLogin(&ADialog, server.Url().chopped(5), CAdminEmail, CPassword);
        Click(&ADialog, QStringLiteral("btnOk"));
        QCOMPARE(ADialog.result(), int(QDialog::Accepted));
        server.Stop();
    });

    QVERIFY(!TStartupSequence::PrepareContext());
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    const QString text = messages.first().Text;
    const QString prefix = QStringLiteral("Verbindung zum Server fehlgeschlagen:\r\n");
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(!text.mid(prefix.size()).trimmed().isEmpty(), "the reason follows the line break");
    QCOMPARE(TTokenStore::LoadSettings().ServerUrl, server.Url());
    QVERIFY(!QFile::exists(DatabasePath()));
}

void TestUiServer::serverWithoutCatalogWarnsWithTheAdminHint()
{
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.Start(FDir.filePath(QStringLiteral("bare.db")), CAdminEmail, CPassword, {}, error),
             qPrintable(error));
    TTokenStore::SaveSettings(SignIn(server.Url(), CAdminEmail));

    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY2(context, "the program goes on to the main window");
    QVERIFY(context->IsRemote());
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkWarning);
    QCOMPARE(messages.first().Text,
             context->LastError() +
                 QStringLiteral("\r\n\r\nBitte den Katalog als Admin über \"Datei → IT-Grundschutz XML "
                                "importieren\" auf den Server laden."));
    QVERIFY(!context->LastError().isEmpty());
}

void TestUiServer::createMakesTheInformationDomainAndOpensTheProject()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMode")),
             CAdminEmail + QStringLiteral(" · ") + FServer.Url());
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 (%1 Anforderungen im Katalog)")
                 .arg(FCatalogRequirementCount));
    QVERIFY(Find<QAction>(FWindow.get(), QStringLiteral("mnuNotifications"))->isVisible());

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QVERIFY2(!Find<QWidget>(&ADialog, QStringLiteral("rgVisibility"))->isHidden(),
                 "server projects have a visibility");
        Find<QLineEdit>(&ADialog, QStringLiteral("edtName"))->setText(QStringLiteral("Verbund Süd"));
        Click(&ADialog, QStringLiteral("rbVisibilityPublic"));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    QVERIFY(MessageTexts().isEmpty());

    const TProject active = FWindow->ActiveProject();
    QVERIFY(active.Id > 0);
    const TTargetObjectList targets = FAdmin->TargetObjectRepository()->LoadTargetObjects(active.Id);
    QCOMPARE(targets.size(), 1);
    QVERIFY(IsScopeRoot(targets.first()));
    QCOMPARE(targets.first().Name, QStringLiteral("Verbund Süd"));
    QCOMPARE(FWindow->ActiveTarget().Id, targets.first().Id);
    const QVector<TProject> stored = FAdmin->ProjectRepository()->LoadProjects();
    const auto project = std::find_if(stored.cbegin(), stored.cend(), [&active](const TProject &AProject) {
        return AProject.Id == active.Id;
    });
    QVERIFY(project != stored.cend());
    QCOMPARE(project->Visibility, QStringLiteral("public"));

    QCOMPARE(FWindow->windowTitle(), ProjectTitle(active));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")),
             QStringLiteral("Projekt \"Verbund Süd\" – Zielobjekt: %1 – Verbund Süd  (%2)")
                 .arg(TargetObjectTypeToText(totScope), CiaSummaryText(targets.first())));
    auto *tree = Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvTargets"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), LayerTypes().size());
    // The creator owns the project: every project command is open to them.
    for (const char *name : {"mnuEditProject", "mnuDeleteProject", "mnuCloseProject", "mnuRefreshProject"})
        QVERIFY2(IsEnabled(QString::fromLatin1(name)), name);
    QVERIFY(TAppSessionStore::SessionSection(active.Id).contains(CAdminEmail));
    QCOMPARE(TAppSessionStore::LoadSession(active.Id).TargetObjectId, targets.first().Id);
}

void TestUiServer::openRestoresTheSelection()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(QStringLiteral("Wiederaufnahme"), true, scopeId);
    TTargetObject application;
    application.ProjectId = project.Id;
    application.ParentId = scopeId;
    application.ObjType = totApplication;
    application.Name = QStringLiteral("Mail");
    application = FAdmin->TargetObjectRepository()->CreateTargetObject(application);
    QVERIFY2(application.Id > 0, qPrintable(FAdmin->TargetObjectRepository()->GetLastError()));
    const TBaustein baustein =
        FAdmin->CatalogRepository()->LoadBausteine(stITGrundschutz, FAdmin->CatalogVersion()).at(3);
    QVERIFY(FAdmin->TargetObjectRepository()->SaveApplicability(
        {project.Id, application.Id, baustein.Id, apRequired}));

    QVERIFY(OpenWindowAs(CAdminEmail));
    TAppSessionStore::SaveTargetSelection(project.Id, application.Id, baustein.Id, 0);
    TAppSessionStore::SaveSession(project.Id, {application.Id, baustein.Id, 0});
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));

    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QCOMPARE(FWindow->ActiveProject().Role, QStringLiteral("owner"));
    QCOMPARE(FWindow->ActiveTarget().Id, application.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), baustein.Id);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    QVERIFY(StatusText(QStringLiteral("pnlStatusProject"))
                .endsWith(QStringLiteral(" – Mail  (") + CiaSummaryText(FWindow->ActiveTarget()) +
                          QStringLiteral(")")));
}

void TestUiServer::editStoresNameAndWorkflowOnTheServer()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerProjectDialog(QStringLiteral("Altname"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    const int projectId = FWindow->ActiveProject().Id;

    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, QStringLiteral("edtName"))->setText(QStringLiteral("  Neuname  "));
        Click(&ADialog, QStringLiteral("chkWorkflow"));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    Trigger(FWindow.get(), QStringLiteral("mnuEditProject"));
    QVERIFY(MessageTexts().isEmpty());

    const QVector<TProject> stored = FAdmin->ProjectRepository()->LoadProjects();
    const auto project = std::find_if(stored.cbegin(), stored.cend(), [projectId](const TProject &AProject) {
        return AProject.Id == projectId;
    });
    QVERIFY(project != stored.cend());
    QCOMPARE(project->Name, QStringLiteral("Neuname"));
    QVERIFY(project->WorkflowEnabled);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(*project));
    QVERIFY2(IsEnabled(QStringLiteral("mnuDeleteProject")), "still the owner after the edit");
}

void TestUiServer::deleteAsksAndClosesOnlyOnYes()
{
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerProjectDialog(QStringLiteral("Kurzlebig"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;
    auto storedIds = [this] {
        QList<int> ids;
        for (const TProject &project : FAdmin->ProjectRepository()->LoadProjects())
            ids.append(project.Id);
        return ids;
    };

    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), QStringLiteral("mnuDeleteProject"));
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Projekt \"Kurzlebig\" wirklich löschen?")});
    QVERIFY(storedIds().contains(projectId));
    QCOMPARE(FWindow->ActiveProject().Id, projectId);

    // A fresh file holding only the session: deleting must store the selection, as closing does.
    QFile::remove(SettingsPath());
    TTokenStore::SaveSettings(FContext->Settings());
    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), QStringLiteral("mnuDeleteProject"));
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Projekt \"Kurzlebig\" wirklich löschen?")});
    QVERIFY(!storedIds().contains(projectId));
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvTargets"))->topLevelItemCount(), 0);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")), QStringLiteral("Kein Projekt geöffnet"));
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 (%1 Anforderungen im Katalog)")
                 .arg(FCatalogRequirementCount));
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
}

void TestUiServer::refreshShowsWhatOthersAdded()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(QStringLiteral("Gemeinsam"), true, scopeId);
    QVERIFY(OpenWindowAs(CAdminEmail));
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));
    auto *tree = Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvTargets"));
    QVERIFY(!TreeShows(tree, QStringLiteral("Fileserver")));

    // Another session adds a target object meanwhile.
    TTargetObject system;
    system.ProjectId = project.Id;
    system.ParentId = scopeId;
    system.ObjType = totITSystem;
    system.Name = QStringLiteral("Fileserver");
    QVERIFY(FAdmin->TargetObjectRepository()->CreateTargetObject(system).Id > 0);

    Trigger(FWindow.get(), QStringLiteral("mnuRefreshProject"));
    QVERIFY(TreeShows(tree, QStringLiteral("Fileserver")));
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Projektstand aktualisiert"));
    QVERIFY(MessageTexts().isEmpty());
}

void TestUiServer::rejectedTokenAsksForANewLoginAndCarriesOn()
{
    int scopeId = 0;
    const TProject project = CreateAdminProject(QStringLiteral("Nach der Pause"), true, scopeId);
    // The program's own wiring: the start-up installs the login dialog as the prompter.
    TTokenStore::SaveSettings(SignIn(FServer.Url(), CAdminEmail));
    FContext = TStartupSequence::PrepareContext();
    QVERIFY(FContext);
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    AnswerOpenDialogWith(project.Id);
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));
    // The server no longer knows the session, as after its expiry.
    FContext->ApiClient()->SetAccessToken(QStringLiteral("abgelaufen"));

    bool asked = false;
    TModalSeam::AnswerNextDialog([&asked](QDialog &ADialog) {
        asked = true;
        QCOMPARE(ADialog.windowTitle(), QStringLiteral("ISMS – Erneut anmelden"));
        QCOMPARE(Find<QLineEdit>(&ADialog, QStringLiteral("edtEmail"))->text(), CAdminEmail);
        Type(&ADialog, QStringLiteral("edtPassword"), CPassword);
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    Trigger(FWindow.get(), QStringLiteral("mnuRefreshProject"));
    QVERIFY(asked);
    QVERIFY(MessageTexts().isEmpty());
    // The new login re-activates the window in the middle of the refresh; the project stays open.
    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Projektstand aktualisiert"));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMode")),
             CAdminEmail + QStringLiteral(" · ") + FServer.Url());
    const QString renewed = TTokenStore::LoadSettings().AccessToken;
    QVERIFY(!renewed.isEmpty());
    QCOMPARE(FContext->ApiClient()->GetAccessToken(), renewed);
}

void TestUiServer::memberSeesTheRightsOfTheirRole_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("withScope");
    QTest::addColumn<QString>("readOnlySuffix");
    QTest::addColumn<bool>("canEdit");
    QTest::newRow("viewer-with-target")
        << CViewerEmail << QStringLiteral("viewer") << true << QStringLiteral(" — Nur Lesen") << false;
    QTest::newRow("viewer-without-target")
        << CViewerEmail << QStringLiteral("viewer") << false << QStringLiteral(" (Nur Lesen)") << false;
    QTest::newRow("editor") << CEditorEmail << QStringLiteral("editor") << true << QString() << true;
}

void TestUiServer::memberSeesTheRightsOfTheirRole()
{
    QFETCH(QString, email);
    QFETCH(QString, role);
    QFETCH(bool, withScope);
    QFETCH(QString, readOnlySuffix);
    QFETCH(bool, canEdit);
    const QString name = QStringLiteral("Geteilt ") + QString::fromLatin1(QTest::currentDataTag());
    int scopeId = 0;
    const TProject project = CreateAdminProject(name, withScope, scopeId);
    THttpTeamService team(FAdmin->ApiClient());
    QVERIFY2(team.AddMember(project.Id, email, role).UserId > 0, qPrintable(team.GetLastError()));

    QVERIFY(OpenWindowAs(email));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMode")), email + QStringLiteral(" · ") + FServer.Url());
    AnswerOpenDialogWith(project.Id, QStringLiteral("  [%1]").arg(RoleToText(role)));
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));
    QVERIFY(MessageTexts().isEmpty());

    QCOMPARE(FWindow->ActiveProject().Role, role);
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);
    QCOMPARE(FWindow->windowTitle(), ProjectTitle(project));
    const QString status =
        withScope ? QStringLiteral("Projekt \"%1\" – Zielobjekt: %2 – %1  (%3)")
                        .arg(name, TargetObjectTypeToText(totScope), CiaSummaryText(FWindow->ActiveTarget()))
                  : QStringLiteral("Projekt \"%1\" – bitte Zielobjekt wählen").arg(name);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")), status + readOnlySuffix);
    QCOMPARE(IsEnabled(QStringLiteral("mnuEditProject")), canEdit);
    QVERIFY2(!IsEnabled(QStringLiteral("mnuDeleteProject")), "only the owner deletes");
    QVERIFY(IsEnabled(QStringLiteral("mnuRefreshProject")));
}

QTEST_MAIN(TestUiServer)
#include "tst_ui_server.moc"
