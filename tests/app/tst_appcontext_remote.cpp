#include "ApiClient.h"
#include "AppContext.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "IsmsdProcess.h"
#include "OneBausteinKompendium.h"
#include "RemoteSignIn.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CAdminEmail = u"admin@example.org"_s;
const QString CAdminPassword = u"geheim-und-lang"_s;

QString RealKompendium()
{
    return QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
}

QString GsppProfile()
{
    return QStringLiteral(ISMS_FIXTURES_DIR
                          "/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
}
} // namespace

// The server mode of the context against a real ismsd: one server for the whole test,
// started without a catalog so that the provisioning paths can be seen.
class TestAppContextRemote : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void initializeRemoteFetchesTheSignedInUser();
    void rejectedSessionLeavesNoBackEnd();
    void missingServerCatalogIsReportedWithoutUpload();
    void serverWithOnlyGrundschutzPlusPlusServesItThoughAKompendiumIsAtHand();
    void importUploadsTheKompendiumAsAdministrator();
    void importOfAMissingFileSendsNothing();
    void importSendsAProfileWithTheCatalogsBesideIt();
    void importAsksBeforeTheServerRemovesBausteine();
    void promptReloginAdoptsTheNewSession();
    void promptReloginInLocalModeAsksNobody();
    void switchToLocalModeClearsTheServerSession_data();
    void switchToLocalModeClearsTheServerSession();
    void cancelledSwitchChangesNothing();

  private:
    TAppSettings SignedInSettings() const;

    QTemporaryDir FDir;
    TIsmsdProcess FServer;
};

void TestAppContextRemote::initTestCase()
{
    QVERIFY(FDir.isValid());
    QString error;
    QVERIFY2(FServer.Start(FDir.filePath(u"server.db"_s), CAdminEmail, CAdminPassword, {}, error),
             qPrintable(error));
}

void TestAppContextRemote::init()
{
    QFile::remove(SettingsPath());
    QFile::remove(DatabasePath());
}

TAppSettings TestAppContextRemote::SignedInSettings() const
{
    return ::SignedInSettings(FServer.Url(), CAdminEmail, CAdminPassword);
}

void TestAppContextRemote::initializeRemoteFetchesTheSignedInUser()
{
    TAppContext context;
    QVERIFY2(context.InitializeRemote(SignedInSettings()), qPrintable(context.LastError()));
    QVERIFY(context.IsRemote());
    QVERIFY(context.IsRemoteAdmin());
    QCOMPARE(context.RemoteUser().Email, CAdminEmail);
    QVERIFY(context.ApiClient() != nullptr);
    QVERIFY(context.ProjectRepository() != nullptr);
    QVERIFY(context.ProjectRepository()->LoadProjects().isEmpty());
}

void TestAppContextRemote::rejectedSessionLeavesNoBackEnd()
{
    TAppSettings settings = SignedInSettings();
    settings.AccessToken = u"abgelaufen"_s;
    TAppContext context;
    QVERIFY(!context.InitializeRemote(settings));
    QVERIFY(!context.LastError().isEmpty());
    QVERIFY(!context.IsRemote());
    QVERIFY(context.ApiClient() == nullptr);
    QVERIFY(context.CatalogRepository() == nullptr);
    QCOMPARE(context.RemoteUser().Id, 0);
}

void TestAppContextRemote::missingServerCatalogIsReportedWithoutUpload()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    if (context.CatalogRepository()->HasGrundschutzCatalog(u"2023"_s))
        QSKIP("the upload test ran first and the server has a catalog now");
    QVERIFY(!context.EnsureGrundschutzCatalog(RealKompendium()));
    QCOMPARE(context.LastError(), u"Kein IT-Grundschutz-Katalog auf dem Server. Starten Sie den Server mit "
                                  "CATALOG_XML_PATH oder importieren Sie die XML-Datei als Admin."_s);
    QVERIFY(!context.CatalogRepository()->HasGrundschutzCatalog(u"2023"_s));
}

// A Kompendium on this computer says nothing about the server, which is never sent it unasked.
void TestAppContextRemote::serverWithOnlyGrundschutzPlusPlusServesItThoughAKompendiumIsAtHand()
{
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.Start(FDir.filePath(u"gspp.db"_s), CAdminEmail, CAdminPassword,
                          {u"--catalog-oscal"_s, GsppProfile()}, error),
             qPrintable(error));
    TAppContext context;
    QVERIFY(context.InitializeRemote(::SignedInSettings(server.Url(), CAdminEmail, CAdminPassword)));
    QVERIFY2(context.EnsureGrundschutzCatalog(RealKompendium()), qPrintable(context.LastError()));
    QCOMPARE(context.CatalogVersion(), u"GSPP-2026-07-29"_s);
    QCOMPARE(context.CatalogRepository()->LoadCatalogVersions(), QStringList{u"GSPP-2026-07-29"_s});
}

void TestAppContextRemote::importUploadsTheKompendiumAsAdministrator()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));
    QVERIFY(context.EnsureGrundschutzCatalog(QString()));
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), 111);
}

void TestAppContextRemote::importOfAMissingFileSendsNothing()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    const QString path = FDir.filePath(u"fehlt.xml"_s);
    QVERIFY(!context.ImportCatalogFile(path));
    QCOMPARE(context.LastError(), u"Datei nicht gefunden: "_s + path);
}

// The profile alone would be refused for its missing catalogs: the server reads none of its own.
void TestAppContextRemote::importSendsAProfileWithTheCatalogsBesideIt()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    QVERIFY2(context.ImportCatalogFile(GsppProfile()), qPrintable(context.LastError()));
    QCOMPARE(context.ImportedCatalogVersion(), u"GSPP-2026-07-29"_s);
    QCOMPARE(
        context.ImportNotes(),
        QStringList{u"Die vom Profil verwiesene Datei BSI-Stand-der-Technik-Kernel-G0-catalog.json fehlt; an "
                    "ihrer Stelle wurde BSI-Stand-der-Technik-Kernel-catalog.json gelesen."_s});
    QVERIFY(context.CatalogRepository()->LoadCatalogVersions().contains(u"GSPP-2026-07-29"_s));
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"GSPP-2026-07-29"_s).size(), 140);
    QCOMPARE(context.CatalogRepository()->LoadAllRequirements(stITGrundschutz, u"GSPP-2026-07-29"_s).size(),
             1000);

    // Without the catalogs beside it, the server's message names the first one missing.
    const QString alone = FDir.filePath(u"Grundschutz++-profile.json"_s);
    QVERIFY(QFile::copy(GsppProfile(), alone));
    QVERIFY(!context.ImportCatalogFile(alone));
    QCOMPARE(context.LastError(), u"Die vom Profil verwiesene Datei fehlt: "
                                  "BSI-Methodik-Grundschutz++-catalog.json (nicht mitgesendet)"_s);
}

// The server counts what a replacement would delete; the user is asked with its numbers,
// and only a confirmation sends the upload again.
void TestAppContextRemote::importAsksBeforeTheServerRemovesBausteine()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));
    const QString small = FDir.filePath(u"ein-baustein.xml"_s);
    QVERIFY(WriteOneBausteinKompendium(small));
    QList<std::pair<int, int>> asked;
    const auto answer = [&asked](bool AAgree) {
        return [&asked, AAgree](int ARemoved, int AStored) {
            asked.append({ARemoved, AStored});
            return AAgree;
        };
    };

    QVERIFY(!context.ImportCatalogFile(small, answer(false)));
    QCOMPARE(asked, (QList<std::pair<int, int>>{{110, 111}}));
    QCOMPARE(context.LastError(), CatalogRemovalText(110, 111) + u" Der Import wurde nicht bestätigt."_s);
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), 111);
    QVERIFY(!context.ImportCatalogFile(small));
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), 111);

    asked.clear();
    QVERIFY2(context.ImportCatalogFile(small, answer(true)), qPrintable(context.LastError()));
    QCOMPARE(asked, (QList<std::pair<int, int>>{{110, 111}}));
    QCOMPARE(context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s).size(), 1);
    QVERIFY2(context.ImportCatalogFile(RealKompendium()), qPrintable(context.LastError()));
}

void TestAppContextRemote::promptReloginAdoptsTheNewSession()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    const TAppSettings renewed = SignedInSettings();
    TLoginPromptMode askedMode = lpmSwitchUser;
    context.SetLoginPrompter([&](TLoginPromptMode AMode, const TAppSettings &) {
        askedMode = AMode;
        return std::optional<TAppSettings>(renewed);
    });
    QVERIFY2(context.PromptRelogin(), qPrintable(context.LastError()));
    QCOMPARE(askedMode, lpmRelogin);
    QCOMPARE(context.Settings().AccessToken, renewed.AccessToken);
    QCOMPARE(context.ApiClient()->GetAccessToken(), renewed.AccessToken);
    QVERIFY(TAppSettings::Load().UseRemote);
}

void TestAppContextRemote::promptReloginInLocalModeAsksNobody()
{
    TAppContext context;
    QVERIFY(context.InitializeLocal());
    bool asked = false;
    context.SetLoginPrompter([&](TLoginPromptMode, const TAppSettings &) {
        asked = true;
        return std::optional<TAppSettings>();
    });
    QVERIFY(!context.PromptRelogin());
    QVERIFY(!asked);
    context.SetReloginHandler([] { return true; });
    QVERIFY(context.ApiClient() == nullptr);
}

void TestAppContextRemote::switchToLocalModeClearsTheServerSession_data()
{
    QTest::addColumn<bool>("serverReachable");
    QTest::newRow("server-revokes-the-token") << true;
    QTest::newRow("server-gone") << false;
}

// Signing out asks the server to revoke the token; a server that is gone does not keep the
// user in the session, whose token then simply runs out.
void TestAppContextRemote::switchToLocalModeClearsTheServerSession()
{
    QFETCH(bool, serverReachable);
    TAppContext context;
    const TAppSettings signedIn = SignedInSettings();
    signedIn.Save();
    QVERIFY(context.InitializeRemote(signedIn));
    if (!serverReachable)
        context.ApiClient()->SetBaseUrl(u"http://127.0.0.1:1"_s);
    TAppSettings offered;
    context.SetLoginPrompter([&](TLoginPromptMode AMode, const TAppSettings &AInitial) {
        offered = AInitial;
        TAppSettings local = AInitial;
        local.UseRemote = false;
        return AMode == lpmSwitchUser ? std::optional<TAppSettings>(local) : std::nullopt;
    });
    QVERIFY2(context.PromptSwitchUser(), qPrintable(context.LastError()));
    QVERIFY(offered.AccessToken.isEmpty());
    QCOMPARE(offered.TokenExpiresAt, 0.0);
    QVERIFY(!context.IsRemote());
    QVERIFY(!context.IsRemoteAdmin());
    QVERIFY(context.ProjectRepository()->LoadProjects().isEmpty());
    QVERIFY(QFile::exists(DatabasePath()));
    const TAppSettings stored = TAppSettings::Load();
    QVERIFY(!stored.UseRemote);
    QVERIFY(stored.AccessToken.isEmpty());
    TApiClient probe(FServer.Url());
    probe.SetAccessToken(signedIn.AccessToken);
    QString error;
    QCOMPARE(probe.ValidateSession(error), !serverReachable);
}

void TestAppContextRemote::cancelledSwitchChangesNothing()
{
    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    context.SetLoginPrompter(
        [](TLoginPromptMode, const TAppSettings &) { return std::optional<TAppSettings>(); });
    const QString before = context.LastError();
    QVERIFY(!context.PromptSwitchUser());
    QVERIFY(context.IsRemote());
    QCOMPARE(context.LastError(), before);
}

QTEST_GUILESS_MAIN(TestAppContextRemote)
#include "tst_appcontext_remote.moc"
