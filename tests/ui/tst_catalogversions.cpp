// A Kompendium project and a Grundschutz++ project in one database and on one server:
// the main window shows each project's own catalog - title, Bausteine, requirements
// and the report behind the progress - and creates a project on the catalog chosen in
// the project dialog.

#include "AppContext.h"
#include "IsmsdProcess.h"
#include "LocalCatalogDatabase.h"
#include "RemoteSignIn.h"
#include "TokenStore.h"
#include "WidgetLookup.h"
#include "f_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GsppProfile = QStringLiteral(
    ISMS_FIXTURES_DIR "/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
const QString GsppVersion = u"GSPP-2026-07-29"_s;
const QString AdminEmail = u"admin@example.org"_s;
const QString Password = u"geheim-und-lang"_s;

// One project on one catalog with one Baustein required on its information domain.
struct TCatalogCase
{
    QString ProjectName;
    QString Version;
    QString Baustein;
    QString OtherCatalogsBaustein;
};

const TCatalogCase KompendiumCase{u"Kompendium-Projekt"_s, u"2023"_s, u"SYS.1.1"_s, u"ASST.1"_s};
const TCatalogCase GsppCase{u"Grundschutz-Projekt"_s, GsppVersion, u"ASST.1"_s, u"SYS.1.1"_s};

TBaustein FindBaustein(TAppContext &AContext, const QString &AVersion, const QString &AExternalId)
{
    for (const TBaustein &baustein :
         AContext.CatalogRepository()->LoadBausteine(CatalogVersionStandard(AVersion), AVersion))
        if (baustein.ExternalId == AExternalId)
            return baustein;
    return {};
}

QStringList BausteinCaptions(QTreeWidget *ATree)
{
    QStringList captions;
    for (QTreeWidgetItemIterator it(ATree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() > 0)
            captions << (*it)->text(0);
    return captions;
}

// The project dialog in create mode: a name and the catalog with that title.
void AnswerCreateDialog(const QString &AName, const QString &ACatalogTitle)
{
    TModalSeam::AnswerNextDialog([AName, ACatalogTitle](QDialog &ADialog) {
        auto *catalogs = Find<QComboBox>(&ADialog, u"cboCatalog"_s);
        const int index = catalogs->findText(ACatalogTitle);
        QVERIFY2(index >= 0, qPrintable(ACatalogTitle));
        catalogs->setCurrentIndex(index);
        Find<QLineEdit>(&ADialog, u"edtName"_s)->setText(AName);
        Click(&ADialog, u"btnOk"_s);
    });
}

void AnswerOpenDialog(const QString &AName)
{
    TModalSeam::AnswerNextDialog([AName](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, u"lstProjects"_s);
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().startsWith(AName + u"  "_s))
                list->setCurrentRow(row);
        QVERIFY2(list->currentItem()->text().startsWith(AName), qPrintable(AName));
        Click(&ADialog, u"btnOk"_s);
    });
}

} // namespace

class TestCatalogVersions : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void localProjectsWorkOnTheirOwnCatalog();
    void serverProjectsWorkOnTheirOwnCatalog();

  private:
    // Creates the project through the window's dialog, requires the Baustein on its
    // information domain and returns the project as stored.
    TProject CreateInWindow(const TCatalogCase &ACase);
    // Opens the project and checks what the window shows of its catalog.
    void CheckWindowShows(const TCatalogCase &ACase);
    void CheckRecommendations(const TCatalogCase &ACase);
    void BindWindow();

    QTemporaryDir FDir;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
};

void TestCatalogVersions::initTestCase()
{
    QVERIFY(FDir.isValid());
    QString error;
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
}

void TestCatalogVersions::cleanup()
{
    FWindow.reset();
    FContext.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestCatalogVersions::BindWindow()
{
    TModalSeam::StartScript();
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(FContext.get());
    FWindow->show();
}

TProject TestCatalogVersions::CreateInWindow(const TCatalogCase &ACase)
{
    AnswerCreateDialog(ACase.ProjectName, CatalogVersionTitle(ACase.Version));
    Trigger(FWindow.get(), u"mnuNewProject"_s);
    TProject created;
    for (const TProject &project : FContext->ProjectRepository()->LoadProjects())
        if (project.Name == ACase.ProjectName)
            created = project;
    [&] { QCOMPARE(created.CatalogVersion, ACase.Version); }();
    const TBaustein baustein = FindBaustein(*FContext, ACase.Version, ACase.Baustein);
    const int scopeId = FContext->TargetObjectRepository()->LoadTargetObjects(created.Id).value(0).Id;
    [&] {
        QVERIFY(baustein.Id > 0 && scopeId > 0);
        QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
            {created.Id, scopeId, baustein.Id, apRequired}));
    }();
    return created;
}

void TestCatalogVersions::CheckWindowShows(const TCatalogCase &ACase)
{
    AnswerOpenDialog(ACase.ProjectName);
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QVERIFY2(FWindow->windowTitle().contains(u"– "_s + CatalogVersionTitle(ACase.Version) +
                                             u" – Projekt: "_s + ACase.ProjectName),
             qPrintable(FWindow->windowTitle()));

    auto *tree = Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s);
    const QString captions = BausteinCaptions(tree).join(u'\n');
    QVERIFY2(captions.contains(ACase.Baustein + u' '), qPrintable(ACase.Baustein));
    QVERIFY2(!captions.contains(ACase.OtherCatalogsBaustein + u' '), qPrintable(ACase.OtherCatalogsBaustein));

    // The grid lists the Baustein's own requirements that a normal protection need asks for.
    const TBaustein baustein = FindBaustein(*FContext, ACase.Version, ACase.Baustein);
    QStringList expected;
    for (const TRequirement &requirement : FContext->CatalogRepository()->LoadRequirements(baustein.Id))
        if (!requirement.Withdrawn && IsLevelRequired(requirement.Level, pnNormal))
            expected << requirement.ExternalId;
    QVERIFY(!expected.isEmpty());
    SelectNodeWithData(tree, baustein.Id);
    auto *grid = Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s);
    QStringList shown;
    for (int row = 0; row < grid->rowCount(); ++row)
        shown << grid->item(row, 0)->text();
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);

    // The progress comes from the project's report over its own catalog.
    const QString progress = Find<QLabel>(FWindow.get(), u"lblProjectProgress"_s)->text();
    QVERIFY2(progress.contains(u"(0/%1 Anforderungen)"_s.arg(expected.size())), qPrintable(progress));

    CheckRecommendations(ACase);
}

// Recommendations come from the project's own catalog only; a catalog without rules gets
// an empty list and the hint why.
void TestCatalogVersions::CheckRecommendations(const TCatalogCase &ACase)
{
    const bool hasRules = ACase.Version == u"2023"_s;
    QStringList rows;
    QString hint;
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        auto *grid = Find<QTableWidget>(&ADialog, u"sgRecommendations"_s);
        for (int row = 0; row < grid->rowCount(); ++row)
            rows << grid->item(row, 1)->text().section(u' ', 0, 0);
        hint = Find<QLabel>(&ADialog, u"lblHint"_s)->text();
        Click(&ADialog, u"btnCancel"_s);
    });
    Trigger(FWindow.get(), u"mnuApplyRecommendations"_s);
    QCOMPARE(rows.isEmpty(), !hasRules);
    for (const QString &externalId : rows)
        QVERIFY2(FindBaustein(*FContext, ACase.Version, externalId).Id > 0, qPrintable(externalId));
    QCOMPARE(hint.contains(u"keine Baustein-Empfehlungen"_s), !hasRules);
}

void TestCatalogVersions::localProjectsWorkOnTheirOwnCatalog()
{
    QVERIFY(TLocalCatalogDatabase::Reset());
    FContext = std::make_unique<TAppContext>();
    QVERIFY(FContext->InitializeLocal());
    BindWindow();
    TModalSeam::AnswerNextFile(GsppProfile);
    Trigger(FWindow.get(), u"mnuImportCatalog"_s);
    QCOMPARE(MessageTexts(),
             QStringList{u"Katalog erfolgreich importiert.\n\nDie vom Profil verwiesene Datei "
                         "BSI-Stand-der-Technik-Kernel-G0-catalog.json fehlt; an ihrer Stelle wurde "
                         "BSI-Stand-der-Technik-Kernel-catalog.json gelesen."_s});

    CreateInWindow(KompendiumCase);
    CreateInWindow(GsppCase);
    CheckWindowShows(KompendiumCase);
    CheckWindowShows(GsppCase);
    CheckWindowShows(KompendiumCase);
}

void TestCatalogVersions::serverProjectsWorkOnTheirOwnCatalog()
{
    TIsmsdProcess server;
    QString error;
    const QStringList catalogs{u"--catalog-xml"_s,
                               QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"),
                               u"--catalog-oscal"_s, GsppProfile};
    QVERIFY2(server.Start(FDir.filePath(u"server.db"_s), AdminEmail, Password, catalogs, error),
             qPrintable(error));
    const TAppSettings settings = SignedInSettings(server.Url(), AdminEmail, Password);
    TTokenStore::SaveSettings(settings);
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeRemote(settings), qPrintable(FContext->LastError()));
    QCOMPARE(FContext->CatalogRepository()->LoadCatalogVersions(), (QStringList{u"2023"_s, GsppVersion}));
    const TProject unknown =
        FContext->ProjectRepository()->CreateProject(u"X"_s, QString(), u"2022"_s, u"private"_s);
    QCOMPARE(unknown.Id, 0);
    QVERIFY2(FContext->ProjectRepository()->GetLastError().contains(u"unknown_catalog"_s),
             qPrintable(FContext->ProjectRepository()->GetLastError()));
    BindWindow();

    CreateInWindow(KompendiumCase);
    CreateInWindow(GsppCase);
    CheckWindowShows(KompendiumCase);
    CheckWindowShows(GsppCase);
}

QTEST_MAIN(TestCatalogVersions)
#include "tst_catalogversions.moc"
