// isms-cli in server mode against a real ismsd: the password comes on standard input,
// the catalog is uploaded, and projects, report, cockpit and reference documents come
// from the server.

#include "ApiClient.h"
#include "AppContext.h"
#include "CliTestSupport.h"
#include "IsmsdProcess.h"
#include "OneBausteinKompendium.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CAdminEmail = u"admin@example.org"_s;
const QByteArray CAdminPassword = "geheim-und-lang";
} // namespace

class TestCliServer : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void importUploadsTheCatalog();
    void projectsReportAndCockpitComeFromTheServer();
    void referenceDocsComeFromTheServer();
    void wrongPasswordFailsTheLogin();
    void failedListsAreNoEmptyLists();
    void addressWithBlanksAndApiPathSignsIn();
    // Last: it shrinks the server's Kompendium.
    void importSendsTheProfileAndDeletesOnlyWhenAllowed();

  private:
    QStringList Server(const QStringList &ACommand) const;
    int CreateProjectWithAssignment();

    QTemporaryDir FDir;
    TIsmsdProcess FServer;
};

void TestCliServer::initTestCase()
{
    QVERIFY(FDir.isValid());
    QString error;
    QVERIFY2(FServer.Start(FDir.filePath(u"server.db"_s), CAdminEmail, QString::fromUtf8(CAdminPassword), {},
                           error),
             qPrintable(error));
}

QStringList TestCliServer::Server(const QStringList &ACommand) const
{
    return QStringList{u"--server"_s, FServer.Url(), u"--email"_s, CAdminEmail} + ACommand;
}

int TestCliServer::CreateProjectWithAssignment()
{
    TApiClient client(FServer.Url());
    QString error;
    if (!client.Login(CAdminEmail, QString::fromUtf8(CAdminPassword), error))
        return 0;
    TAppSettings settings;
    settings.UseRemote = true;
    settings.ServerUrl = FServer.Url();
    settings.AccessToken = client.GetAccessToken();
    settings.TokenExpiresAt = client.GetTokenExpiresAt();
    TAppContext context;
    if (!context.InitializeRemote(settings))
        return 0;
    const TProject project =
        context.ProjectRepository()->CreateProject(u"Werk Süd"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope =
        context.TargetObjectRepository()->CreateDefaultScope(project.Id, project.Name);
    for (const TBaustein &baustein : context.CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s)) {
        if (baustein.ExternalId == u"ISMS.1"_s && context.TargetObjectRepository()->SaveApplicability(
                                                      {project.Id, scope.Id, baustein.Id, apRequired}))
            return project.Id;
    }
    return 0;
}

void TestCliServer::importUploadsTheCatalog()
{
    const TCliRun run =
        RunCli(Server({u"import-catalog"_s, QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")}),
               CAdminPassword + '\n');
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QVERIFY2(run.Out.contains(u"111 Bausteine"_s), qPrintable(run.Out));
}

void TestCliServer::projectsReportAndCockpitComeFromTheServer()
{
    const int projectId = CreateProjectWithAssignment();
    QVERIFY(projectId > 0);

    const TCliRun projects = RunCli(Server({u"projects"_s}), CAdminPassword + '\n');
    QVERIFY2(projects.ExitCode == 0, qPrintable(projects.Err));
    QVERIFY(projects.Out.startsWith(u"%1\tWerk Süd\t"_s.arg(projectId)));

    const QString csv = FDir.filePath(u"bericht.csv"_s);
    const TCliRun report =
        RunCli(Server({u"report"_s, QString::number(projectId), u"--csv"_s, csv}), CAdminPassword + '\n');
    QVERIFY2(report.ExitCode == 0, qPrintable(report.Err));
    QVERIFY2(report.Out.startsWith(u"0% abgeschlossen (0/"_s), qPrintable(report.Out));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("ISMS.1.A1"));

    const TCliRun cockpit = RunCli(Server({u"cockpit"_s, QString::number(projectId)}), CAdminPassword + '\n');
    QVERIFY2(cockpit.ExitCode == 0, qPrintable(cockpit.Err));
    QVERIFY(cockpit.Out.contains(u"ISMS.1.A1"_s));
}

void TestCliServer::referenceDocsComeFromTheServer()
{
    const int projectId = CreateProjectWithAssignment();
    QVERIFY(projectId > 0);
    const QString folder = FDir.filePath(u"referenz"_s);
    const TCliRun run =
        RunCli(Server({u"reference-docs"_s, QString::number(projectId), u"--out"_s, folder, u"--csv"_s}),
               CAdminPassword + '\n');
    QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Err));
    QVERIFY2(run.Out.contains(u"A.3 Modellierung: 1 Einträge\n"_s), qPrintable(run.Out));
    QFile check(QDir(folder).filePath(u"A4-IT-Grundschutz-Check.csv"_s));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QVERIFY(check.readAll().contains("\r\nWerk Süd;ISMS.1;ISMS.1.A1;"));

    const TCliRun missing = RunCli(Server({u"reference-docs"_s, u"9999"_s, u"--out"_s, folder, u"--csv"_s}),
                                   CAdminPassword + '\n');
    QCOMPARE(missing.ExitCode, 1);
    QCOMPARE(missing.Err, u"isms-cli: Projekt 9999 nicht gefunden.\n"_s);
}

void TestCliServer::wrongPasswordFailsTheLogin()
{
    const TCliRun run = RunCli(Server({u"projects"_s}), "falsch\n");
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.startsWith(u"isms-cli: Anmeldung fehlgeschlagen: "_s), qPrintable(run.Err));
}

// The sign-in succeeds, then the server's store fails under the lists: a correct server
// answers 500, and the command line says so instead of reporting nothing stored.
void TestCliServer::failedListsAreNoEmptyLists()
{
    TIsmsdProcess server;
    QString error;
    QVERIFY2(server.Start(FDir.filePath(u"kaputt.db"_s), CAdminEmail, QString::fromUtf8(CAdminPassword), {},
                          error),
             qPrintable(error));
    for (const QString &table : {u"projects"_s, u"bausteine"_s})
        QVERIFY2(server.ExecuteInStore(u"ALTER TABLE %1 RENAME TO %1_weg"_s.arg(table), error),
                 qPrintable(error));
    const QStringList signIn{u"--server"_s, server.Url(), u"--email"_s, CAdminEmail};
    const QList<std::pair<QString, QString>> lists{{u"projects"_s, u"Die Projektliste"_s},
                                                   {u"catalogs"_s, u"Die Katalogliste"_s}};
    for (const auto &[command, what] : lists) {
        const TCliRun run = RunCli(signIn + QStringList{command}, CAdminPassword + '\n');
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Out, QString());
        QCOMPARE(run.Err, u"isms-cli: %1 konnte nicht geladen werden: internal_error\n"_s.arg(what));
    }
}

void TestCliServer::addressWithBlanksAndApiPathSignsIn()
{
    const TCliRun run = RunCli(
        {u"--server"_s, u"  %1/api/v1/ "_s.arg(FServer.Url()), u"--email"_s, CAdminEmail, u"projects"_s},
        CAdminPassword + '\n');
    QVERIFY(run.Finished);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
}

// The output names every file that leaves the computer: the profile and the catalogs it imports.
void TestCliServer::importSendsTheProfileAndDeletesOnlyWhenAllowed()
{
    const QString layer = QDir::cleanPath(QStringLiteral(ISMS_FIXTURES_DIR "/gspp/control_layer"));
    const QString profilePath = QStringLiteral(
        ISMS_FIXTURES_DIR "/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json");
    const TCliRun profile = RunCli(Server({u"import-catalog"_s, profilePath}), CAdminPassword + '\n');
    QVERIFY2(profile.ExitCode == 0, qPrintable(profile.Err));
    // The client sends the published Kernel under its own name; the server says what it stood in for.
    QCOMPARE(profile.Out,
             u"Wird an den Server gesendet: %1\n"
             "Wird an den Server gesendet: %2/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/"
             "BSI-Methodik-Grundschutz++-catalog.json\n"
             "Wird an den Server gesendet: "
             "%2/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json\n"
             "Wird an den Server gesendet: %2/Grundschutz++/sources/catalogs/Kernel/"
             "BSI-Stand-der-Technik-Kernel-catalog.json\n"
             "Katalog GSPP-2026-07-29 importiert: 140 Bausteine, 1000 Anforderungen\n"
             "Hinweis: Die vom Profil verwiesene Datei BSI-Stand-der-Technik-Kernel-G0-catalog.json "
             "fehlt; an ihrer Stelle wurde BSI-Stand-der-Technik-Kernel-catalog.json gelesen.\n"_s.arg(
                 profilePath, layer));

    const QString small = FDir.filePath(u"ein-baustein.xml"_s);
    QVERIFY(WriteOneBausteinKompendium(small));
    const TCliRun refused = RunCli(Server({u"import-catalog"_s, small}), CAdminPassword + '\n');
    QCOMPARE(refused.ExitCode, 1);
    // ISMS.1 has project data from an earlier test and stays.
    QCOMPARE(refused.Err,
             u"isms-cli: Katalogimport fehlgeschlagen: Der neue Katalog entfernt 109 von 111 "
             "Bausteinen aus dem gespeicherten Katalog (Bausteine mit Projektdaten bleiben "
             "erhalten). Der Import wurde nicht bestätigt. Mit --allow-removal wird gelöscht.\n"_s);
    const TCliRun allowed =
        RunCli(Server({u"import-catalog"_s, u"--allow-removal"_s, small}), CAdminPassword + '\n');
    QVERIFY2(allowed.ExitCode == 0, qPrintable(allowed.Err));
    QCOMPARE(
        allowed.Out,
        u"Wird an den Server gesendet: %1\nKatalog 2023 importiert: 2 Bausteine, 1 Anforderungen\n"_s.arg(
            small));
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cli_server.moc"
