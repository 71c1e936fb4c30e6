#include "CliBackend.h"

#include "ApiClient.h"
#include "AppContext.h"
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
// path would otherwise leave an empty database file behind and report nothing.
bool MayCreateDatabase(TCliCommand ACommand)
{
    return ACommand == ccImportCatalog;
}

bool OpenLocal(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    const QString Path = LocalDatabasePath(AOptions);
    const QString ShownPath = QDir::toNativeSeparators(Path);
    if (!MayCreateDatabase(AOptions.Command) && !QFileInfo(Path).isFile()) {
        AError = u"Datenbank nicht gefunden: %1"_s.arg(ShownPath);
        return false;
    }
    if (!AContext.InitializeLocalAt(Path)) {
        AError =
            u"Datenbank konnte nicht geöffnet werden: %1 (Datei: %2)"_s.arg(AContext.LastError(), ShownPath);
        return false;
    }
    return true;
}

// The password comes as one line on standard input, so that it never shows in the
// process list or the shell history.
QString ReadPasswordFromStdin()
{
    QTextStream Input(stdin);
    return Input.readLine();
}

bool SignIn(TApiClient &AClient, const TCliOptions &AOptions, const QString &APassword, QString &AError)
{
    QString LoginError;
    if (AClient.Login(AOptions.Email, APassword, LoginError))
        return true;
    AError = u"Anmeldung fehlgeschlagen: %1"_s.arg(LoginError);
    return false;
}

bool OpenServer(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    const QString Password = ReadPasswordFromStdin();
    if (Password.isEmpty()) {
        AError = u"Kein Passwort auf der Standardeingabe."_s;
        return false;
    }
    TApiClient Client(AOptions.ServerUrl);
    Client.SetInsecureSkipTlsVerify(AOptions.Insecure);
    if (!SignIn(Client, AOptions, Password, AError))
        return false;

    TAppSettings Settings;
    Settings.UseRemote = true;
    Settings.ServerUrl = Client.GetBaseUrl();
    Settings.AccessToken = Client.GetAccessToken();
    Settings.TokenExpiresAt = Client.GetTokenExpiresAt();
    Settings.UserEmail = AOptions.Email;
    Settings.InsecureSkipTlsVerify = AOptions.Insecure;
    // The desktop client's settings file stays untouched: the command line keeps its
    // session in memory for this one run.
    if (!AContext.InitializeRemote(Settings)) {
        AError = u"Verbindung zum Server fehlgeschlagen: %1"_s.arg(AContext.LastError());
        return false;
    }
    // A long export may outlive the token; sign in again once with the same password.
    TApiClient *ContextClient = AContext.ApiClient();
    const TCliOptions Options = AOptions;
    AContext.SetReloginHandler([ContextClient, Options, Password] {
        QString Ignored;
        return SignIn(*ContextClient, Options, Password, Ignored);
    });
    return true;
}

} // namespace

bool OpenBackend(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    return AOptions.IsServerMode() ? OpenServer(AContext, AOptions, AError)
                                   : OpenLocal(AContext, AOptions, AError);
}
