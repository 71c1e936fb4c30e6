#include "CliBackend.h"

#include "ApiClient.h"
#include "AppContextRemote.h"
#include "AppPaths.h"
#include "AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

// Throws EAppPathError when the desktop client's data folder cannot be created.
QString LocalDatabasePath(const TCliOptions &AOptions)
{
    return AOptions.DatabasePath.isEmpty() ? DatabasePath() : AOptions.DatabasePath;
}

// Only importing a catalog may start a new database; any other command on a mistyped
// path, an empty file or another program's database would otherwise turn it into a
// database and report nothing.
bool MayCreateDatabase(TCliCommand ACommand)
{
    return ACommand == ccImportCatalog;
}

bool OpenLocal(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    const QString path = LocalDatabasePath(AOptions);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (!MayCreateDatabase(AOptions.Command) && !QFileInfo(path).isFile()) {
        AError = u"Datenbank nicht gefunden: %1"_s.arg(shownPath);
        return false;
    }
    if (!AContext.InitializeLocalAt(path, MayCreateDatabase(AOptions.Command))) {
        AError =
            u"Datenbank konnte nicht geöffnet werden: %1 (Datei: %2)"_s.arg(AContext.LastError(), shownPath);
        return false;
    }
    return true;
}

// The password comes as one line on standard input, so that it never shows in the
// process list or the shell history.
QString ReadPasswordFromStdin()
{
    QTextStream input(stdin);
    return input.readLine();
}

bool SignIn(TApiClient &AClient, const TCliOptions &AOptions, const QString &APassword, QString &AError)
{
    QString loginError;
    if (AClient.Login(AOptions.Email, APassword, loginError))
        return true;
    AError = u"Anmeldung fehlgeschlagen: %1"_s.arg(loginError);
    return false;
}

bool OpenServer(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    const QString password = ReadPasswordFromStdin();
    if (password.isEmpty()) {
        AError = u"Kein Passwort auf der Standardeingabe."_s;
        return false;
    }
    TApiClient client(AOptions.ServerUrl);
    client.SetInsecureSkipTlsVerify(AOptions.Insecure);
    if (!SignIn(client, AOptions, password, AError))
        return false;

    TAppSettings settings;
    settings.UseRemote = true;
    settings.ServerUrl = client.GetBaseUrl();
    settings.AccessToken = client.GetAccessToken();
    settings.TokenExpiresAt = client.GetTokenExpiresAt();
    settings.UserEmail = AOptions.Email;
    settings.InsecureSkipTlsVerify = AOptions.Insecure;
    // The desktop client's settings file stays untouched: the command line keeps its
    // session in memory for this one run.
    if (!AContext.InitializeRemote(settings)) {
        AError = u"Verbindung zum Server fehlgeschlagen: %1"_s.arg(AContext.LastError());
        return false;
    }
    // A long export may outlive the token; sign in again once with the same password.
    TApiClient *contextClient = RemoteClientOf(AContext);
    const TCliOptions options = AOptions;
    AContext.SetReloginHandler([contextClient, options, password] {
        QString ignored;
        return SignIn(*contextClient, options, password, ignored);
    });
    return true;
}

} // namespace

QStringList FilesCreatedByOpening(const TCliOptions &AOptions)
{
    if (AOptions.IsServerMode() || !MayCreateDatabase(AOptions.Command))
        return {};
    const QString path = LocalDatabasePath(AOptions);
    if (QFileInfo::exists(path))
        return {};
    QStringList created;
    for (const QString &file : {path, path + u"-journal"_s, path + u"-wal"_s, path + u"-shm"_s}) {
        if (!QFileInfo::exists(file))
            created << file;
    }
    return created;
}

bool OpenBackend(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    return AOptions.IsServerMode() ? OpenServer(AContext, AOptions, AError)
                                   : OpenLocal(AContext, AOptions, AError);
}
