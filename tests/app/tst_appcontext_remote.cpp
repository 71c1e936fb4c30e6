#include "ApiClient.h"
#include "AppContextRemote.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "IsmsdProcess.h"
#include "OneBausteinKompendium.h"
#include "RemoteSignIn.h"
#include "TokenStore.h"

#include <QDir>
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
    void importSendsOnlyCatalogsAProfileNames_data();
    void importSendsOnlyCatalogsAProfileNames();
    void importAsksBeforeTheServerRemovesBausteine();
    void promptReloginAdoptsTheNewSession();
    void promptReloginInLocalModeAsksNobody();
    void switchToLocalModeClearsTheServerSession_data();
    void switchToLocalModeClearsTheServerSession();
    void cancelledSwitchForgetsOnlyTheStoredSession();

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
    QVERIFY(RemoteClientOf(context) != nullptr);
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
    QVERIFY(RemoteClientOf(context) == nullptr);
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
    const auto refuse = [](const QStringList &) { return false; };
    QVERIFY(!context.ImportCatalogFile(GsppProfile(), {}, refuse));
    QCOMPARE(context.LastError(), u"Das Senden an den Server wurde nicht bestätigt."_s);

    QStringList sent;
    const auto agree = [&sent](const QStringList &AFiles) {
        sent = AFiles;
        return true;
    };
    QVERIFY2(context.ImportCatalogFile(GsppProfile(), {}, agree), qPrintable(context.LastError()));
    const QString layer = QDir::cleanPath(QStringLiteral(ISMS_FIXTURES_DIR "/gspp/control_layer"));
    QCOMPARE(sent,
             (QStringList{GsppProfile(),
                          layer + u"/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/"
                                  "BSI-Methodik-Grundschutz++-catalog.json"_s,
                          layer + u"/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json"_s,
                          layer + u"/Grundschutz++/sources/catalogs/Kernel/"
                                  "BSI-Stand-der-Technik-Kernel-catalog.json"_s}));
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

// A profile is a document from anywhere and may name any file of the user; only OSCAL
// catalogs leave the computer, and a refusal names the file before anything is sent.
void TestAppContextRemote::importSendsOnlyCatalogsAProfileNames_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("reason");

    QTest::newRow("system-file") << u"/etc/passwd"_s << u"/etc/passwd"_s << u"kein OSCAL-Katalog"_s;
    QTest::newRow("json-elsewhere") << u"../elsewhere/x.json"_s << u"elsewhere/x.json"_s
                                    << u"kein OSCAL-Katalog"_s;
    QTest::newRow("another-profile") << u"profil2.json"_s << u"profiles/profil2.json"_s
                                     << u"kein OSCAL-Katalog"_s;
    QTest::newRow("link-to-a-catalog")
        << u"link.json"_s << u"profiles/link.json"_s << u"eine symbolische Verknüpfung"_s;
    QTest::newRow("larger-than-an-upload")
        << u"gross.json"_s << u"profiles/gross.json"_s << u"größer als 16 MiB"_s;
}

void TestAppContextRemote::importSendsOnlyCatalogsAProfileNames()
{
    QFETCH(QString, reference);
    QFETCH(QString, refused);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QDir root(folder.path());
    QVERIFY(root.mkpath(u"profiles"_s) && root.mkpath(u"elsewhere"_s));
    const auto write = [&root](const QString &APath, const QByteArray &AContent) {
        QFile file(root.filePath(APath));
        return file.open(QIODevice::WriteOnly) && file.write(AContent) == AContent.size();
    };
    const QByteArray profile =
        R"({"profile":{"uuid":"p","imports":[{"href":")" + reference.toUtf8() + R"(","include-all":{}}]}})";
    QVERIFY(write(u"profiles/profil.json"_s, profile));
    QVERIFY(write(u"profiles/profil2.json"_s, profile));
    QVERIFY(write(u"elsewhere/x.json"_s, R"({"zugang":{"passwort":"geheim"}})"));
    QVERIFY(
        QFile::link(QDir::cleanPath(QStringLiteral(
                        ISMS_FIXTURES_DIR "/gspp/control_layer/Grundschutz++/sources/catalogs/"
                                          "Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json")),
                    root.filePath(u"profiles/link.json"_s)));
    QFile large(root.filePath(u"profiles/gross.json"_s));
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(17 * 1024 * 1024));
    large.close();

    TAppContext context;
    QVERIFY(context.InitializeRemote(SignedInSettings()));
    bool asked = false;
    QVERIFY(!context.ImportCatalogFile(root.filePath(u"profiles/profil.json"_s), {},
                                       [&asked](const QStringList &) {
                                           asked = true;
                                           return true;
                                       }));
    const QString path = refused.startsWith(u'/') ? refused : root.filePath(refused);
    QCOMPARE(context.LastError(),
             u"Die vom Profil verwiesene Datei %1 ist %2 und wird nicht an den Server gesendet."_s.arg(
                 path, reason));
    QVERIFY(!asked);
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
    QCOMPARE(RemoteClientOf(context)->GetAccessToken(), renewed.AccessToken);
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
    QVERIFY(RemoteClientOf(context) == nullptr);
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
        RemoteClientOf(context)->SetBaseUrl(u"http://127.0.0.1:1"_s);
    TAppSettings offered;
    context.SetLoginPrompter([&](TLoginPromptMode AMode, const TAppSettings &AInitial) {
        offered = AInitial;
        TAppSettings local = AInitial;
        local.UseRemote = false;
        return AMode == lpmSwitchUser ? std::optional<TAppSettings>(local) : std::nullopt;
    });
    QCOMPARE(context.PromptSwitchUser(), soSwitched);
    QVERIFY(offered.AccessToken.isEmpty());
    QCOMPARE(offered.TokenExpiresAt, 0.0);
    QVERIFY(!context.IsRemote());
    QVERIFY(!context.IsRemoteAdmin());
    QVERIFY(context.ProjectRepository()->LoadProjects().isEmpty());
    QVERIFY(QFile::exists(DatabasePath()));
    const TAppSettings stored = TAppSettings::Load();
    QVERIFY(!stored.UseRemote);
    QVERIFY(stored.AccessToken.isEmpty());
    // The server hears of it after the switch, which does not wait for its answer.
    TApiClient probe(FServer.Url());
    probe.SetAccessToken(signedIn.AccessToken);
    QString error;
    if (serverReachable)
        QTRY_VERIFY(!probe.ValidateSession(error));
    else
        QVERIFY2(probe.ValidateSession(error), qPrintable(error));
}

// Whoever chose to sign out is not signed in silently at the next start, even after
// cancelling the dialog; this run goes on with its session.
void TestAppContextRemote::cancelledSwitchForgetsOnlyTheStoredSession()
{
    const TAppSettings signedIn = SignedInSettings();
    TTokenStore::SaveSettings(signedIn);
    TAppContext context;
    QVERIFY(context.InitializeRemote(signedIn));
    context.SetLoginPrompter(
        [](TLoginPromptMode, const TAppSettings &) { return std::optional<TAppSettings>(); });
    const QString before = context.LastError();
    QCOMPARE(context.PromptSwitchUser(), soCancelled);
    QCOMPARE(context.LastError(), before);
    const TAppSettings stored = TTokenStore::LoadSettings();
    QVERIFY(!stored.HasStoredRemoteSession());
    QVERIFY(stored.AccessToken.isEmpty());
    QCOMPARE(stored.TokenExpiresAt, 0.0);
    QVERIFY2(stored.UseRemote, "the next start offers the same server");
    QCOMPARE(stored.ServerUrl, signedIn.ServerUrl);
    QCOMPARE(stored.UserEmail, signedIn.UserEmail);
    QVERIFY(context.IsRemote());
    QCOMPARE(context.RemoteUser().Email, CAdminEmail);
    TApiClient probe(FServer.Url());
    probe.SetAccessToken(signedIn.AccessToken);
    QString error;
    QVERIFY2(probe.ValidateSession(error), "this run's session is not revoked");
}

QTEST_GUILESS_MAIN(TestAppContextRemote)
#include "tst_appcontext_remote.moc"
