#include "AppContext.h"
#include "AppPaths.h"
#include "AppSession.h"
#include "LocalCatalogDatabase.h"
#include "OneBausteinKompendium.h"
#include "TargetObjects.h"
#include "WidgetLookup.h"
#include "f_main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
void AnswerProjectDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(AName);
        Click(&ADialog, u"btnOk"_s);
    });
}

void AnswerOpenDialogWithFirstProject()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
}

int PointerShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : -1;
}

// The pointer's shape each time AModel changes while ACommand runs; -1 for no override.
// A command changes the trees while it works on the database, so this looks inside it.
QList<int> PointersWhileChanging(QAbstractItemModel *AModel, const std::function<void()> &ACommand)
{
    QList<int> shapes;
    const auto note = [&shapes] { shapes.append(PointerShape()); };
    const QList<QMetaObject::Connection> watches{
        QObject::connect(AModel, &QAbstractItemModel::rowsInserted, note),
        QObject::connect(AModel, &QAbstractItemModel::rowsRemoved, note),
        QObject::connect(AModel, &QAbstractItemModel::modelReset, note)};
    ACommand();
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);
    return shapes;
}

bool AllBusy(const QList<int> &AShapes)
{
    return !AShapes.isEmpty() && AShapes.count(Qt::WaitCursor) == AShapes.size();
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
    void commandsShowTheBusyPointerWhileTheyWork();
    void catalogImportReportsItsOutcome_data();
    void catalogImportReportsItsOutcome();
    void catalogImportAsksBeforeDeletingBausteine_data();
    void catalogImportAsksBeforeDeletingBausteine();

  private:
    QString WriteXml(const QString &AName, const QByteArray &AContent);
    TProject CreateStoredProject(const QString &AName, int &AScopeId);
    QString StatusText(const QString &APanel) const;
    QString CatalogTitle() const;

    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    int FCatalogRequirementCount = 0;
    QTemporaryDir FXmlDir;
};

QString TestMainForm::WriteXml(const QString &AName, const QByteArray &AContent)
{
    QFile file(FXmlDir.filePath(AName));
    if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestMainForm::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
    TAppContext context;
    QVERIFY2(context.InitializeLocal(), qPrintable(context.LastError()));
    FCatalogRequirementCount =
        context.CatalogRepository()->LoadAllRequirements(stITGrundschutz, context.CatalogVersion()).size();
    QVERIFY(FCatalogRequirementCount > 0);
}

void TestMainForm::init()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::OpenMainWindow(FContext, FWindow, error), qPrintable(error));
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
    const TProject project =
        FContext->ProjectRepository()->CreateProject(AName, QString(), u"2023"_s, u"private"_s);
    AScopeId = FContext->TargetObjectRepository()->CreateDefaultScope(project.Id, AName).Id;
    return project;
}

QString TestMainForm::StatusText(const QString &APanel) const
{
    return Find<QLabel>(FWindow.get(), APanel)->text();
}

QString TestMainForm::CatalogTitle() const
{
    return u"%1 Anforderungen im Katalog"_s.arg(FCatalogRequirementCount);
}

void TestMainForm::unboundWindowKeepsItsCaption()
{
    const TMainForm window;
    QCOMPARE(window.windowTitle(), u"ISMS Werkzeug"_s);
    QCOMPARE(Find<QLabel>(&window, u"pnlStatusProject"_s)->text(), u"Kein Projekt geöffnet"_s);
    QCOMPARE(Find<QLabel>(&window, u"pnlStatusMode"_s)->text(), u"Lokaler Modus"_s);
}

void TestMainForm::boundWindowShowsCatalogWithoutProject()
{
    QCOMPARE(FWindow->windowTitle(), u"ISMS Werkzeug – IT-Grundschutz 2023 (%1)"_s.arg(CatalogTitle()));
    QCOMPARE(StatusText(u"pnlStatusProject"_s), u"Kein Projekt geöffnet"_s);
    QCOMPARE(StatusText(u"pnlStatusMode"_s), u"Lokaler Modus"_s);
    QCOMPARE(Find<QLabel>(FWindow.get(), u"lblProjectProgress"_s)->text(), u"Kein Projekt geöffnet"_s);
    QVERIFY(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s)->topLevelItemCount() > 0);
    for (const char *name : {"mnuCloseProject", "mnuRefreshProject", "mnuEditProject", "mnuDeleteProject"})
        QVERIFY2(!Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isEnabled(), name);
    for (const char *name : {"mnuNewProject", "mnuOpenProject", "mnuImportCatalog", "mnuExit"})
        QVERIFY2(Find<QAction>(FWindow.get(), QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!Find<QAction>(FWindow.get(), u"mnuNotifications"_s)->isVisible());
    QCOMPARE(Find<QAction>(FWindow.get(), u"mnuRefreshProject"_s)->shortcut(), QKeySequence(Qt::Key_F5));
}

void TestMainForm::createMakesTheInformationDomainAndOpensTheProject()
{
    AnswerProjectDialog(u"Verbund Nord"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);

    const QVector<TProject> projects = FContext->ProjectRepository()->LoadProjects();
    QCOMPARE(projects.size(), 1);
    const TTargetObjectList targets =
        FContext->TargetObjectRepository()->LoadTargetObjects(projects.first().Id);
    QCOMPARE(targets.size(), 1);
    QVERIFY(IsScopeRoot(targets.first()));
    QCOMPARE(targets.first().Name, u"Verbund Nord"_s);

    QCOMPARE(FWindow->ActiveProject().Id, projects.first().Id);
    QCOMPARE(FWindow->ActiveTarget().Id, targets.first().Id);
    QCOMPARE(FWindow->windowTitle(),
             u"ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: Verbund Nord (%1)"_s.arg(CatalogTitle()));
    QCOMPARE(StatusText(u"pnlStatusProject"_s),
             u"Projekt \"Verbund Nord\" – Zielobjekt: %1 – Verbund Nord  (%2)"_s.arg(
                 TargetObjectTypeToText(totScope), CiaSummaryText(targets.first())));
    QCOMPARE(Find<QLabel>(FWindow.get(), u"lblTargetProgress"_s)->text(),
             u"Zielobjekt \"%1 – Verbund Nord\": Keine anwendbaren Anforderungen"_s.arg(
                 TargetObjectTypeToText(totScope)));
    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), LayerTypes().size());
    QCOMPARE(TAppSessionStore::LoadSession(projects.first().Id).TargetObjectId, targets.first().Id);
    QVERIFY(Find<QAction>(FWindow.get(), u"mnuCloseProject"_s)->isEnabled());
}

void TestMainForm::openWithoutProjectsSaysSo()
{
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QCOMPARE(MessageTexts(), QStringList{u"Keine Projekte vorhanden."_s});
    QCOMPARE(FWindow->ActiveProject().Id, 0);
}

void TestMainForm::openRestoresTheSelection()
{
    int scopeId = 0;
    const TProject project = CreateStoredProject(u"Verbund"_s, scopeId);
    const TTargetObject application = FContext->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, scopeId, totApplication, u"Mail"_s, project.Id));
    QVERIFY(application.Id > 0);
    const TBaustein baustein = FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).at(3);
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {project.Id, application.Id, baustein.Id, apRequired}));
    TAppSessionStore::SaveTargetSelection(project.Id, application.Id, baustein.Id, 0);
    TAppSessionStore::SaveSession(project.Id, {application.Id, baustein.Id, 0});

    AnswerOpenDialogWithFirstProject();
    Trigger(FWindow.get(), u"mnuOpenProject"_s);

    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QCOMPARE(FWindow->ActiveTarget().Id, application.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), baustein.Id);
    QVERIFY(StatusText(u"pnlStatusProject"_s).contains(u" – Mail  ("_s));
}

void TestMainForm::editStoresTheNewNameAndRetitles()
{
    AnswerProjectDialog(u"Alt"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    AnswerProjectDialog(u"  Neu  "_s);
    Trigger(FWindow.get(), u"mnuEditProject"_s);

    QCOMPARE(FContext->ProjectRepository()->LoadProjects().first().Name, u"Neu"_s);
    QCOMPARE(FWindow->windowTitle(),
             u"ISMS Werkzeug – IT-Grundschutz 2023 – Projekt: Neu (%1)"_s.arg(CatalogTitle()));
}

void TestMainForm::deleteAsksAndClosesOnlyOnYes()
{
    AnswerProjectDialog(u"Weg"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    const int projectId = FWindow->ActiveProject().Id;

    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mnuDeleteProject"_s);
    QCOMPARE(MessageTexts(), QStringList{u"Projekt \"Weg\" wirklich löschen?"_s});
    QCOMPARE(FContext->ProjectRepository()->LoadProjects().size(), 1);
    QCOMPARE(FWindow->ActiveProject().Id, projectId);

    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), u"mnuDeleteProject"_s);
    QVERIFY(FContext->ProjectRepository()->LoadProjects().isEmpty());
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s)->topLevelItemCount(), 0);
    QCOMPARE(StatusText(u"pnlStatusProject"_s), u"Kein Projekt geöffnet"_s);
    QCOMPARE(FWindow->windowTitle(), u"ISMS Werkzeug – IT-Grundschutz 2023 (%1)"_s.arg(CatalogTitle()));
}

void TestMainForm::refreshAndCloseKeepTheSessionSelection()
{
    AnswerProjectDialog(u"Verbund"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;

    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"Projektstand aktualisiert"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, scopeId);

    QFile::remove(SettingsPath());
    Trigger(FWindow.get(), u"mnuCloseProject"_s);
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(Find<QLabel>(FWindow.get(), u"lblTargetProgress"_s)->text(), QString());
}

void TestMainForm::closingTheWindowSavesTheSelection()
{
    AnswerProjectDialog(u"Verbund"_s);
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    const int projectId = FWindow->ActiveProject().Id;
    const int scopeId = FWindow->ActiveTarget().Id;
    QFile::remove(SettingsPath());

    FWindow->show();
    Trigger(FWindow.get(), u"mnuExit"_s);
    QVERIFY(!FWindow->isVisible());
    QCOMPARE(TAppSessionStore::LoadSession(projectId).TargetObjectId, scopeId);
}

void TestMainForm::secondTransientMessageRestoresTheFirst()
{
    FWindow->ShowTransientStatus(u"Erste"_s, 60);
    FWindow->ShowTransientStatus(u"Zweite"_s, 60);
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"Zweite"_s);
    QTRY_COMPARE(StatusText(u"pnlStatusMessage"_s), u"Erste"_s);
    // Nothing is left to fire that could take the restored text away again.
    QVERIFY(!Find<QTimer>(FWindow.get(), u"FStatusTimer"_s)->isActive());
    FWindow->ShowTransientStatus(QString(), 60);
    QCOMPARE(StatusText(u"pnlStatusMessage"_s), u"Erste"_s);
}

// Opening, switching the target, refreshing and closing each show the busy pointer while
// they work, the normal one while a dialog asks, and nothing once they are done.
void TestMainForm::commandsShowTheBusyPointerWhileTheyWork()
{
    int scopeId = 0;
    const TProject project = CreateStoredProject(u"Verbund"_s, scopeId);
    const TTargetObject application = FContext->TargetObjectRepository()->CreateTargetObject(
        MakeTargetObject(0, scopeId, totApplication, u"Mail"_s, project.Id));
    auto *targets = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    QAbstractItemModel *bausteine = Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s)->model();
    int pointerWhileAsking = -1;
    TModalSeam::AnswerNextDialog([&pointerWhileAsking](QDialog &ADialog) {
        pointerWhileAsking = PointerShape();
        Click(&ADialog, u"btnOk"_s);
    });

    QVERIFY(AllBusy(
        PointersWhileChanging(targets->model(), [this] { Trigger(FWindow.get(), u"mnuOpenProject"_s); })));
    QCOMPARE(FWindow->ActiveProject().Id, project.Id);
    QVERIFY(pointerWhileAsking != Qt::WaitCursor);
    QCOMPARE(PointerShape(), -1);
    QVERIFY(AllBusy(PointersWhileChanging(
        bausteine, [targets, &application] { SelectNodeWithData(targets, application.Id); })));
    QCOMPARE(FWindow->ActiveTarget().Id, application.Id);
    QCOMPARE(PointerShape(), -1);
    QVERIFY(AllBusy(
        PointersWhileChanging(targets->model(), [this] { Trigger(FWindow.get(), u"mnuRefreshProject"_s); })));
    QCOMPARE(PointerShape(), -1);
    QVERIFY(AllBusy(
        PointersWhileChanging(targets->model(), [this] { Trigger(FWindow.get(), u"mnuCloseProject"_s); })));
    QCOMPARE(FWindow->ActiveProject().Id, 0);
    QCOMPARE(PointerShape(), -1);
}

void TestMainForm::catalogImportReportsItsOutcome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("messagePrefix");
    QTest::newRow("kompendium") << QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")
                                << u"Katalog erfolgreich importiert."_s;
    QTest::newRow("missing-file") << u"/nonexistent/kompendium.xml"_s << u"Import fehlgeschlagen: "_s;
    QTest::newRow("not-a-catalog")
        << WriteXml(u"buch.xml"_s, "<book/>")
        << u"Import fehlgeschlagen: Die Datei enthält keinen IT-Grundschutz-Katalog: "
           "Es wurden keine Bausteine gefunden."_s;
}

void TestMainForm::catalogImportReportsItsOutcome()
{
    QFETCH(QString, path);
    QFETCH(QString, messagePrefix);
    TModalSeam::AnswerNextFile(path);
    Trigger(FWindow.get(), u"mnuImportCatalog"_s);
    const QStringList messages = MessageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(messagePrefix), qPrintable(messages.first()));
    QVERIFY2(messages.first().size() > messagePrefix.size() || !messagePrefix.endsWith(QLatin1Char(' ')),
             "the reason follows");
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(FWindow->windowTitle(), u"ISMS Werkzeug – IT-Grundschutz 2023 (%1)"_s.arg(CatalogTitle()));
}

// A file with one Baustein in place of the Kompendium: the user is told how many
// Bausteine go and decides; "No" leaves the catalog and shows nothing more.
void TestMainForm::catalogImportAsksBeforeDeletingBausteine_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("requirementsInTitle");
    QTest::newRow("no") << false << CatalogTitle();
    QTest::newRow("yes") << true << u"1 Anforderungen im Katalog"_s;
}

void TestMainForm::catalogImportAsksBeforeDeletingBausteine()
{
    QFETCH(bool, yes);
    QFETCH(QString, requirementsInTitle);
    TModalSeam::AnswerNextFile(WriteXml(u"ein-baustein.xml"_s, OneBausteinKompendium));
    TModalSeam::AnswerNextConfirmation(yes);

    Trigger(FWindow.get(), u"mnuImportCatalog"_s);

    QStringList expected{u"Der neue Katalog entfernt 110 von 111 Bausteinen aus dem gespeicherten Katalog "
                         "(Bausteine mit Projektdaten bleiben erhalten).\n\nTrotzdem importieren?"_s};
    if (yes)
        expected << u"Katalog erfolgreich importiert."_s;
    QCOMPARE(MessageTexts(), expected);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(FWindow->windowTitle(), u"ISMS Werkzeug – IT-Grundschutz 2023 (%1)"_s.arg(requirementsInTitle));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
