// ismsd: the team server of the ISMS client. See ServerConfig.h for its settings
// and ServerRoutes.h for the interface it serves.

#include "ApiRouter.h"
#include "CatalogProvisioning.h"
#include "GuardedServer.h"
#include "SecretHash.h"
#include "ServerConfig.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "StorageSql.h"
#include "UserStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

TGuardedServer *GRunningServer = nullptr;

void StopOnSignal(int)
{
    if (GRunningServer)
        GRunningServer->stop();
}

void PrintError(const QString &AText)
{
    std::fputs((AText + u'\n').toLocal8Bit().constData(), stderr);
}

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

bool CreateAdmin(const QString &AEmail, const QString &AName, const QString &APassword, QString &AError)
{
    TCreateUserResult Result;
    if (!RunReported(AError, [&] {
            Result = TUserStore(TServerStore::ThreadConnection()).CreateUser(AEmail, AName, APassword, true);
        }))
        return false;
    if (Result.Status != cusOk)
        AError = CreateUserErrorText(Result.Status);
    return Result.Status == cusOk;
}

int RunCreateAdmin(const QStringList &AArguments)
{
    TCreateAdminArguments Arguments;
    QString Error;
    if (!ParseCreateAdminArguments(AArguments, Arguments, Error) ||
        !TServerStore::Prepare(Arguments.DatabasePath, Error)) {
        PrintError(Error);
        return 2;
    }
    std::string Line;
    std::getline(std::cin, Line);
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n'))
        Line.pop_back();
    if (!CreateAdmin(Arguments.Email, Arguments.DisplayName, QString::fromStdString(Line), Error)) {
        PrintError(Error);
        return 1;
    }
    std::puts("Administrator angelegt.");
    return 0;
}

// The first administrator comes from the environment, and only into an empty user table.
bool CreateFirstAdmin(const TServerConfig &AConfig, QString &AError)
{
    if (AConfig.AdminEmail.isEmpty() || AConfig.AdminPassword.isEmpty())
        return true;
    int Users = 0;
    if (!RunReported(AError, [&] { Users = TUserStore(TServerStore::ThreadConnection()).CountUsers(); }))
        return false;
    if (Users > 0)
        return true;
    const QString Name = AConfig.AdminEmail.section(u'@', 0, 0);
    return CreateAdmin(AConfig.AdminEmail, Name.isEmpty() ? u"Administrator"_s : Name, AConfig.AdminPassword,
                       AError);
}

QString BaseUrl(const TServerConfig &AConfig, const TGuardedServer &AServer, int APort)
{
    const QString Host = AConfig.Host.contains(u':') ? u"[%1]"_s.arg(AConfig.Host) : AConfig.Host;
    return u"%1://%2:%3%4"_s.arg(AServer.UsesTls() ? u"https"_s : u"http"_s, Host)
        .arg(APort)
        .arg(AConfig.Prefix);
}

int RunServer(const TServerConfig &AConfig)
{
    QString Error;
    if (!TServerStore::Prepare(AConfig.DatabasePath, Error) || !CreateFirstAdmin(AConfig, Error) ||
        !TCatalogProvisioning::ImportIfEmpty(TServerStore::ThreadConnection(), AConfig.CatalogXmlPath,
                                             Error)) {
        PrintError(Error);
        return 1;
    }
    TGuardedServer Server;
    if (!AConfig.TlsCertFile.isEmpty() && !Server.EnableTls(AConfig.TlsCertFile, AConfig.TlsKeyFile, Error)) {
        PrintError(Error);
        return 1;
    }
    TApiRouter Router(Server, AConfig);
    // The library tries the patterns in this order; the busiest routes go first.
    RegisterAuthRoutes(Router);
    RegisterAssessmentRoutes(Router);
    RegisterTargetRoutes(Router);
    RegisterReviewRoutes(Router);
    RegisterProjectRoutes(Router);
    RegisterCatalogRoutes(Router);

    const std::string Host = AConfig.Host.toStdString();
    const int Port = AConfig.Port == 0 ? Server.bind_to_any_port(Host)
                                       : (Server.bind_to_port(Host, AConfig.Port) ? AConfig.Port : -1);
    if (Port <= 0) {
        PrintError(u"Kann nicht auf %1:%2 lauschen."_s.arg(AConfig.Host).arg(AConfig.Port));
        return 1;
    }
    GRunningServer = &Server;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::printf("listening on %s\n", BaseUrl(AConfig, Server, Port).toUtf8().constData());
    std::fflush(stdout);
    const bool Ok = Server.listen_after_bind();
    GRunningServer = nullptr;
    return Ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt SQL loads its drivers through the application object.
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = Application.arguments().mid(1);
    if (!TSecretHash::Initialize()) {
        PrintError(u"libsodium kann nicht gestartet werden."_s);
        return 1;
    }
    if (Arguments.value(0) == u"create-admin"_s)
        return RunCreateAdmin(Arguments.mid(1));
    if (Arguments.contains(u"--help"_s) || Arguments.contains(u"-h"_s)) {
        std::fputs(ServerUsageText().toUtf8().constData(), stdout);
        return 0;
    }
    TServerConfig Config;
    QString Error;
    if (!ParseServerConfig(Arguments, Config, Error)) {
        PrintError(Error + u'\n' + ServerUsageText());
        return 2;
    }
    return RunServer(Config);
}
