#include "AppContext.h"
#include "AppPaths.h"
#include "AppSession.h"
#include "WidgetLookup.h"
#include "f_main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {
QString TemplatePath()
{
    return DatabasePath() + QStringLiteral(".template");
}

void AnswerProjectDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, QStringLiteral("edtName"))->setText(AName);
        Click(&ADialog, QStringLiteral("btnOk"));
    });
}

void AnswerOpenDialogWithFirstProject()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, QStringLiteral("btnOk")); });
}
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void unboundWindowKeepsItsCaption();
    void boundWindowShowsCatalogWithoutProject();
    void createMakesTheInformationDomainAndOpensTheProject();
    void openWithoutProjectsSaysSo();
    void openRestoresTheSelection();
    void editStoresTheNewNameAndRetitles();
    void deleteAsksAndClosesOnlyOnYes();
    void refreshAndCloseKeepTheSessionSelection();
    void closingTheWindowSavesTheSelection();
    void secondTransientMessageRestoresTheFirst();
    void catalogImportReportsItsOutcome_data();
    void catalogImportReportsItsOutcome();

  private:
    TProject CreateStoredProject(const QString &AName, int &AScopeId);
    QString StatusText(const QString &APanel) const;
    QString CatalogTitle() const;

    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    int FCatalogRequirementCount = 0;
};

void TestMainForm::initTestCase()
{
    // One import of the real Kompendium; every test starts from a copy of that database.
    QFile::remove(DatabasePath());
    QFile::remove(TemplatePath());
    {
        TAppContext context;
        QVERIFY2(context.InitializeLocal(), qPrintable(context.LastError()));
        QVERIFY2(context.ImportCatalogFile(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")),
                 qPrintable(context.LastError()));
        FCatalogRequirementCount = context.CatalogRepository()
                                       ->LoadAllRequirements(stITGrundschutz, context.CatalogVersion())
                                       .size();
    }
    QVERIFY(FCatalogRequirementCount > 0);
    QVERIFY(QFile::copy(DatabasePath(), TemplatePath()));
}

void TestMainForm::init()
{
    QFile::remove(SettingsPath());
    QFile::remove(DatabasePath());
    QVERIFY(QFile::copy(TemplatePath(), DatabasePath()));
    QVERIFY(QFile(DatabasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeLocal(), qPrintable(FContext->LastError()));
    TModalSeam::StartScript();
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
}

void TestMainForm::cleanup()
{
    FWindow.reset();
    FContext.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

TProject TestMainForm::CreateStoredProject(const QString &AName, int &AScopeId)
{
    const TProject project = FContext->ProjectRepository()->CreateProject(
        AName, QString(), QStringLiteral("2023"), QStringLiteral("private"));
    AScopeId = FContext->TargetObjectRepository()->CreateDefaultScope(project.Id, AName).Id;
    return project;
}

QString TestMainForm::StatusText(const QString &APanel) const
{
    return Find<QLabel>(FWindow.get(), APanel)->text();
}

QString TestMainForm::CatalogTitle() const
{
    return QStringLiteral("%1 Anforderungen im Katalog").arg(FCatalogRequirementCount);
}

void TestMainForm::unboundWindowKeepsItsCaption()
{
    const TMainForm window;
    QCOMPARE(window.windowTitle(), QStringLiteral("ISMS Werkzeug"));
    QCOMPARE(Find<QLabel>(&window, QStringLiteral("pnlStatusProject"))->text(),
             QStringLiteral("Kein Projekt geöffnet"));
    QCOMPARE(Find<QLabel>(&window, QStringLiteral("pnlStatusMode"))->text(), QStringLiteral("Lokaler Modus"));
}

void TestMainForm::boundWindowShowsCatalogWithoutProject()
{
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 (%1)").arg(CatalogTitle()));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")), QStringLiteral("Kein Projekt geöffnet"));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMode")), QStringLiteral("Lokaler Modus"));
    QCOMPARE(Find<QLabel>(FWindow.get(), QStringLiteral("lblProjectProgress"))->text(),
             QStringLiteral("Kein Projekt geöffnet"));
    QVERIFY(Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvBausteine"))->topLevelItemCount() > 0);
    for (const char *name : {"mnuCloseProject", "mnuRefreshProject", "mnuEditProject", "mnuDeleteProject"})
        QVERIFY2(!Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isEnabled(), name);
    for (const char *name : {"mnuNewProject", "mnuOpenProject", "mnuImportCatalog", "mnuExit"})
        QVERIFY2(Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!Find<QAction>(FWindow.get(), QStringLiteral("mnuNotifications"))->isVisible());
    QCOMPARE(Find<QAction>(FWindow.get(), QStringLiteral("mnuRefreshProject"))->shortcut(),
             QKeySequence(Qt::Key_F5));
}

void TestMainForm::createMakesTheInformationDomainAndOpensTheProject()
{
    AnswerProjectDialog(QStringLiteral("Verbund Nord"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));

    const QVector<TProject> projects = FContext->ProjectRepository()->LoadProjects();
    QCOMPARE(projects.size(), 1);
    const TTargetObjectList targets =
        FContext->TargetObjectRepository()->LoadTargetObjects(projects.first().Id);
    QCOMPARE(targets.size(), 1);
    QVERIFY(IsScopeRoot(targets.first()));
    QCOMPARE(targets.first().Name, QStringLiteral("Verbund Nord"));

    QCOMPARE(FWindow->ActiveProject().Id, projects.first().Id);
    QCOMPARE(FWindow->ActiveTarget().Id, targets.first().Id);
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: Verbund Nord (%1)")
                 .arg(CatalogTitle()));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")),
             QStringLiteral("Projekt \"Verbund Nord\" – Zielobjekt: %1 – Verbund Nord  (%2)")
                 .arg(TargetObjectTypeToText(totScope), CiaSummaryText(targets.first())));
    QCOMPARE(Find<QLabel>(FWindow.get(), QStringLiteral("lblTargetProgress"))->text(),
             QStringLiteral("Zielobjekt \"%1 – Verbund Nord\": Keine anwendbaren Anforderungen")
                 .arg(TargetObjectTypeToText(totScope)));
    auto *tree = Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvTargets"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), LayerTypes().size());
    QCOMPARE(TAppSessionStore::LoadSession(projects.first().Id).TargetObjectId, targets.first().Id);
    QVERIFY(Find<QAction>(FWindow.get(), QStringLiteral("mnuCloseProject"))->isEnabled());
}

void TestMainForm::openWithoutProjectsSaysSo()
{
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Keine Projekte vorhanden.")});
    QCOMPARE(FWindow->ActiveProject().Id, 0);
}

void TestMainForm::openRestoresTheSelection()
{
    int scopeId = 0;
    const TProject project = CreateStoredProject(QStringLiteral("Verbund"), scopeId);
    TTargetObject application;
    application.ProjectId = project.Id;
    application.ParentId = scopeId;
    application.ObjType = totApplication;
    application.Name = QStringLiteral("Mail");
    application = FContext->TargetObjectRepository()->CreateTargetObject(application);
    QVERIFY(application.Id > 0);
    const TBaustein baustein =
        FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, QStringLiteral("2023")).at(3);
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {project.Id, application.Id, baustein.Id, apRequired}));
    TAppSessionStore::SaveTargetSelection(project.Id, application.Id, baustein.Id, 0);
    TAppSessionStore::SaveSession(project.Id, {application.Id, baustein.Id, 0});

    AnswerOpenDialogWithFirstProject();
    Trigger(FWindow.get(), QStringLiteral("mnuOpenProject"));

    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, application.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), baustein.Id);
    QVERIFY(StatusText(QStringLiteral("pnlStatusProject")).contains(QStringLiteral(" – Mail  (")));
}

void TestMainForm::editStoresTheNewNameAndRetitles()
{
    AnswerProjectDialog(QStringLiteral("Alt"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    AnswerProjectDialog(QStringLiteral("  Neu  "));
    Trigger(FWindow.get(), QStringLiteral("mnuEditProject"));

    QCOMPARE(FContext->ProjectRepository()->LoadProjects().first().Name, QStringLiteral("Neu"));
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: Neu (%1)").arg(CatalogTitle()));
}

void TestMainForm::deleteAsksAndClosesOnlyOnYes()
{
    AnswerProjectDialog(QStringLiteral("Weg"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    const int projectId = FWindow->ActiveProject().Id;

    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), QStringLiteral("mnuDeleteProject"));
    QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Projekt \"Weg\" wirklich löschen?")});
    QCOMPARE(FContext->ProjectRepository()->LoadProjects().size(), 1);
    QCOMPARE(FWindow->ActiveProject().Id, projectId);

    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), QStringLiteral("mnuDeleteProject"));
    QVERIFY(FContext->ProjectRepository()->LoadProjects().isEmpty());
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QTreeWidget>(FWindow.get(), QStringLiteral("tvTargets"))->topLevelItemCount(), 0);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusProject")), QStringLiteral("Kein Projekt geöffnet"));
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 (%1)").arg(CatalogTitle()));
}

void TestMainForm::refreshAndCloseKeepTheSessionSelection()
{
    AnswerProjectDialog(QStringLiteral("Verbund"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;

    Trigger(FWindow.get(), QStringLiteral("mnuRefreshProject"));
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Projektstand aktualisiert"));
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);

    QFile::remove(SettingsPath());
    Trigger(FWindow.get(), QStringLiteral("mnuCloseProject"));
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QLabel>(FWindow.get(), QStringLiteral("lblTargetProgress"))->text(), QString());
}

void TestMainForm::closingTheWindowSavesTheSelection()
{
    AnswerProjectDialog(QStringLiteral("Verbund"));
    Trigger(FWindow.get(), QStringLiteral("mnuNewProject"));
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;
    QFile::remove(SettingsPath());

    FWindow->show();
    Trigger(FWindow.get(), QStringLiteral("mnuExit"));
    QVERIFY(!FWindow->isVisible());
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
}

void TestMainForm::secondTransientMessageRestoresTheFirst()
{
    FWindow->ShowTransientStatus(QStringLiteral("Erste"), 60);
    FWindow->ShowTransientStatus(QStringLiteral("Zweite"), 60);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Zweite"));
    QTRY_COMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Erste"));
    // Nothing is left to fire that could take the restored text away again.
    QVERIFY(!Find<QTimer>(FWindow.get(), QStringLiteral("FStatusTimer"))->isActive());
    FWindow->ShowTransientStatus(QString(), 60);
    QCOMPARE(StatusText(QStringLiteral("pnlStatusMessage")), QStringLiteral("Erste"));
}

void TestMainForm::catalogImportReportsItsOutcome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("messagePrefix");
    QTest::newRow("kompendium") << QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")
                                << QStringLiteral("Katalog erfolgreich importiert.");
    QTest::newRow("missing-file") << QStringLiteral("/nonexistent/kompendium.xml")
                                  << QStringLiteral("Import fehlgeschlagen: ");
}

void TestMainForm::catalogImportReportsItsOutcome()
{
    QFETCH(QString, path);
    QFETCH(QString, messagePrefix);
    TModalSeam::AnswerNextFile(path);
    Trigger(FWindow.get(), QStringLiteral("mnuImportCatalog"));
    const QStringList messages = MessageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(messagePrefix), qPrintable(messages.first()));
    QVERIFY2(messages.first().size() > messagePrefix.size() || !messagePrefix.endsWith(QLatin1Char(' ')),
             "the reason follows");
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(FWindow->windowTitle(),
             QStringLiteral("ISMS Werkzeug – IT-Grundschutz 2023 (%1)").arg(CatalogTitle()));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
