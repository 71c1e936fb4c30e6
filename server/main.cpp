// ismsd: the team server of the ISMS client. See ServerConfig.h for its settings
// and ServerRoutes.h for the interface it serves.

#include "ApiRouter.h"
#include "CatalogProvisioning.h"
#include "CatalogUpload.h"
#include "DirectoryClient.h"
#include "DirectoryWatch.h"
#include "HttpServer.h"
#include "SecretHash.h"
#include "ServerConfig.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "StorageSql.h"
#include "StoreBackup.h"
#include "StoreMigration.h"
#include "UserStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// Converts to the local 8-bit encoding for the console and appends the newline, so callers pass
// bare messages.
void PrintError(const QString &AText)
{
    std::fputs((AText + u'\n').toLocal8Bit().constData(), stderr);
}

// Both cusFailed and any unlisted status fall to the generic text; callers reach this only when
// the status is not cusOk.
QString CreateUserErrorText(TCreateUserStatus AStatus)
{
    switch (AStatus) {
    case cusInvalidEmail: return u"Ungültige E-Mail-Adresse."_s;
    case cusInvalidName: return u"Der Name fehlt."_s;
    case cusPasswordTooShort: return u"Das Passwort muss mindestens 8 Zeichen lang sein."_s;
    case cusDuplicateEmail: return u"Diese E-Mail-Adresse ist bereits vergeben."_s;
    default: return u"Der Benutzer konnte nicht angelegt werden."_s;
    }
}

// Creates the user with the admin flag on this thread's store connection. A false from RunReported
// is passed on, and a status other than cusOk is turned into AError.
bool CreateAdmin(const QString &AEmail, const QString &AName, const QString &APassword, QString &AError)
{
    TCreateUserResult result;
    if (!RunReported(AError, [&] {
            result = TUserStore(TServerStore::ThreadConnection()).CreateUser(AEmail, AName, APassword, true);
        }))
        return false;
    if (result.Status != cusOk)
        AError = CreateUserErrorText(result.Status);
    return result.Status == cusOk;
}

// Exit code 2 for bad arguments or database settings, 1 when preparing the store or creating the
// user fails, 0 on success.
int RunCreateAdmin(const QStringList &AArguments)
{
    TCreateAdminArguments arguments;
    QString error;
    if (!ParseCreateAdminArguments(AArguments, arguments, error) ||
        !TServerStore::Configure(arguments.Database, error)) {
        PrintError(error);
        return 2;
    }
    // The password is the first line of standard input, not an argument. Trailing CR and LF are
    // stripped, so "secret\r\n" becomes "secret".
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const QString password = QString::fromStdString(line);
    // The && lets CreateAdmin run only after Prepare has succeeded, inside the same RunAlone call.
    if (!TServerStore::RunAlone(
            [&](QString &AError) {
                return TServerStore::Prepare(AError) &&
                       CreateAdmin(arguments.Email, arguments.DisplayName, password, AError);
            },
            error)) {
        PrintError(error);
        return 1;
    }
    std::puts("Administrator angelegt.");
    return 0;
}

// Prints each copied table and its row count, tab-separated, then the table and row totals; exit
// codes follow RunCreateAdmin.
int RunMigrate(const QStringList &AArguments)
{
    TMigrateArguments arguments;
    QString error;
    if (!ParseMigrateArguments(AArguments, arguments, error)) {
        PrintError(error);
        return 2;
    }
    TStoreMigration migration(arguments.Source, arguments.Target);
    if (!migration.Run(error)) {
        PrintError(u"Migration abgebrochen: "_s + error);
        return 1;
    }
    int rows = 0;
    for (const TTableCount &table : migration.Copied()) {
        std::printf("%s\t%d\n", table.Table.toUtf8().constData(), table.Rows);
        rows += table.Rows;
    }
    // size() is cast to long long so that it matches %lld whatever integer type the container
    // reports.
    std::printf("Migration abgeschlossen: %lld Tabellen, %d Zeilen, Zählungen stimmen überein.\n",
                static_cast<long long>(migration.Copied().size()), rows);
    return 0;
}

int RunBackup(const QStringList &AArguments)
{
    TBackupArguments arguments;
    QString error;
    if (!ParseBackupArguments(AArguments, arguments, error)) {
        PrintError(error);
        return 2;
    }
    // Filled by TStoreBackup::Run and printed with the file name.
    int pages = 0;
    if (!TStoreBackup::Run(arguments.Database, arguments.File, pages, error)) {
        PrintError(u"Sicherung fehlgeschlagen: "_s + error);
        return 1;
    }
    std::printf("Sicherung geschrieben: %s (%d Seiten)\n", arguments.File.toUtf8().constData(), pages);
    return 0;
}

// The first administrator comes from the environment, and only into an empty user table.
bool CreateFirstAdmin(const TServerConfig &AConfig, QString &AError)
{
    // Without both an address and a password, nothing is created and startup goes on.
    if (AConfig.AdminEmail.isEmpty() || AConfig.AdminPassword.isEmpty())
        return true;
    int users = 0;
    if (!RunReported(AError, [&] { users = TUserStore(TServerStore::ThreadConnection()).CountUsers(); }))
        return false;
    // Any existing user, admin or not, skips this step. A restart with the same settings therefore
    // adds no duplicate, and a changed password in the environment is ignored.
    if (users > 0)
        return true;
    const QString name = AConfig.AdminEmail.section(u'@', 0, 0);
    return CreateAdmin(AConfig.AdminEmail, name.isEmpty() ? u"Administrator"_s : name, AConfig.AdminPassword,
                       AError);
}

QString BaseUrl(const TServerConfig &AConfig, const THttpServer &AServer, int APort)
{
    const QString host = AConfig.Host.contains(u':') ? u"[%1]"_s.arg(AConfig.Host) : AConfig.Host;
    return u"%1://%2:%3%4"_s.arg(AServer.UsesTls() ? u"https"_s : u"http"_s, host)
        .arg(APort)
        .arg(AConfig.Prefix);
}

// The directory's certificate is not checked: anyone between server and directory could
// read every password that is signed in with.
void WarnAboutInsecureDirectory(const TDirectorySettings &ADirectory)
{
    if (ADirectory.InsecureTls)
        PrintError(
            u"Warnung: Das Zertifikat des Verzeichnisdienstes wird nicht geprüft (--ldap-insecure-tls); "
            "nur für Tests."_s);
}

// Before any worker thread.
void PrepareDirectory(const TDirectorySettings &ADirectory)
{
    WarnAboutInsecureDirectory(ADirectory);
    TDirectoryClient::PrepareLibrary();
    // The directory library may write to a connection the directory closed; that must end
    // the write, not the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Order: upload leftovers are removed, the store is configured and prepared alone, the directory
// is prepared, routes are registered, TLS is enabled, the socket is bound and the directory watch
// starts. Then Run blocks. Any failure before listening returns 1.
int RunServer(const TServerConfig &AConfig)
{
    QString error;
    // Each step runs only if the one before it succeeded: the store itself, the first admin, then
    // the XML and the OSCAL catalog.
    const auto prepareStore = [&](QString &AError) {
        return TServerStore::Prepare(AError) && CreateFirstAdmin(AConfig, AError) &&
               TCatalogProvisioning::ImportIfMissing(TServerStore::ThreadConnection(), AConfig.CatalogXmlPath,
                                                     AError) &&
               TCatalogProvisioning::ImportIfMissing(TServerStore::ThreadConnection(),
                                                     AConfig.CatalogOscalPath, AError);
    };
    TCatalogUpload::RemoveLeftovers();
    if (!TServerStore::Configure(AConfig.Database, error) || !TServerStore::RunAlone(prepareStore, error)) {
        PrintError(error);
        return 1;
    }
    if (AConfig.SignIn.Directory.IsConfigured())
        PrepareDirectory(AConfig.SignIn.Directory);
    TApiRouter router(AConfig);
    RegisterAllRoutes(router, AConfig.SignIn);
    THttpServer server(router);
    // TLS is enabled only when a certificate file is configured; otherwise the server speaks plain
    // HTTP, and BaseUrl says so.
    if (!AConfig.TlsCertFile.isEmpty() && !server.EnableTls(AConfig.TlsCertFile, AConfig.TlsKeyFile, error)) {
        PrintError(error);
        return 1;
    }
    // The printed URL uses the port that Listen returns, not the configured one; zero or less
    // means the bind failed.
    const int port = server.Listen(AConfig.Host, AConfig.Port, error);
    if (port <= 0) {
        PrintError(error);
        return 1;
    }
    // Created only after listening has succeeded, and kept alive as long as server.Run blocks.
    std::unique_ptr<TDirectoryWatch> watch;
    if (AConfig.SignIn.Directory.IsConfigured())
        watch = std::make_unique<TDirectoryWatch>(AConfig.SignIn.Directory);
    std::printf("listening on %s\n", BaseUrl(AConfig, server, port).toUtf8().constData());
    // Flushed at once, since a piped stdout is buffered and a reader would otherwise not see the
    // line while Run blocks.
    std::fflush(stdout);
    server.Run();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt SQL loads its drivers through the application object.
    QCoreApplication application(argc, argv);
    // mid(1) drops the program name, so subcommands are matched on the first real argument.
    const QStringList arguments = application.arguments().mid(1);
    // libsodium is started before any mode is chosen; if it fails, every mode ends with code 1.
    if (!TSecretHash::Initialize()) {
        PrintError(u"libsodium kann nicht gestartet werden."_s);
        return 1;
    }
    if (arguments.value(0) == u"create-admin"_s)
        return RunCreateAdmin(arguments.mid(1));
    if (arguments.value(0) == u"migrate"_s)
        return RunMigrate(arguments.mid(1));
    if (arguments.value(0) == u"backup"_s)
        return RunBackup(arguments.mid(1));
    // --help or -h anywhere prints the usage. This is checked before parsing, so it works even
    // next to invalid options.
    if (arguments.contains(u"--help"_s) || arguments.contains(u"-h"_s)) {
        std::fputs(ServerUsageText().toUtf8().constData(), stdout);
        return 0;
    }
    TServerConfig config;
    QString error;
    // A parse error prints the error and then the usage, and exits with 2, the same code the
    // subcommands use for bad arguments.
    if (!ParseServerConfig(arguments, config, error)) {
        PrintError(error + u'\n' + ServerUsageText());
        return 2;
    }
    return RunServer(config);
}
