#pragma once

// The server's settings: command-line flags first, then the environment, then the
// defaults. Port 0 asks the system for a free port.

#include "DirectorySettings.h"

#include <QString>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

struct TServerConfig
{
    QString Host = u"127.0.0.1"_s;
    int Port = 8080;
    // A SQLite file path or a postgresql:// URL.
    QString Database = u"ismsd.db"_s;
    // Empty, or a path such as "/isms" below which the whole API and /health are served.
    QString Prefix;
    int TokenTtlSeconds = 28800;
    QString CatalogXmlPath;
    // An OSCAL catalog or the Grundschutz++ profile, imported beside the Kompendium.
    QString CatalogOscalPath;
    QString TlsCertFile;
    QString TlsKeyFile;
    // Reverse proxies whose X-Forwarded-For names the client (for the sign-in throttle).
    QStringList TrustedProxies;
    QString AdminEmail;
    QString AdminPassword;
    TSignInSettings SignIn;
};

struct TCreateAdminArguments
{
    QString Database;
    QString Email;
    QString DisplayName;
};

struct TMigrateArguments
{
    QString Source;
    QString Target;
};

struct TBackupArguments
{
    QString Database;
    QString File;
};

// AArguments without the program name. False with a German reason in AError for an
// unknown flag, a flag without value or a value that cannot be used. The directory's
// search password comes from the file --ldap-bind-password-file names or from
// ISMS_LDAP_BIND_PASSWORD, never from the command line, where every user could read it.
[[nodiscard]] bool ParseServerConfig(const QStringList &AArguments, TServerConfig &AConfig, QString &AError);
[[nodiscard]] bool ParseCreateAdminArguments(const QStringList &AArguments, TCreateAdminArguments &AResult,
                                             QString &AError);
[[nodiscard]] bool ParseMigrateArguments(const QStringList &AArguments, TMigrateArguments &AResult,
                                         QString &AError);
// "FILE [--db PATH]"; the database defaults like the server's.
[[nodiscard]] bool ParseBackupArguments(const QStringList &AArguments, TBackupArguments &AResult,
                                        QString &AError);
QString ServerUsageText();
