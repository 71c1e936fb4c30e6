#include "CliBackend.h"

#include "AppContext.h"
#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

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

// Server mode needs TAppContext::InitializeRemote, which this build does not have yet; it
// will read the password from standard input and sign in with the URL, e-mail and TLS switch.
bool OpenServer(TAppContext &, const TCliOptions &, QString &AError)
{
    AError = u"Server-Modus ist in dieser Version noch nicht verfügbar."_s;
    return false;
}

} // namespace

bool OpenBackend(TAppContext &AContext, const TCliOptions &AOptions, QString &AError)
{
    return AOptions.IsServerMode() ? OpenServer(AContext, AOptions, AError)
                                   : OpenLocal(AContext, AOptions, AError);
}
