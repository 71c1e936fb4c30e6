/*
 * Runs the ismsd server binary as a child process for integration tests and reads its address from
 * the server's own output. The start methods pick a store: a given path, a new database from the
 * shared PostgreSQL cluster, or a file in a folder. When the LDAP test mode is set they also add
 * the directory's arguments. Begin launches the server on port 0 with stderr appended to a log,
 * and WaitUntilListening reads stdout until a "listening on " line yields the URL that Host, Port
 * and Prefix parse. ExecuteInStore opens its own connection to the same store for direct SQL, and
 * Stop or the destructor ends the process.
 */
#include "IsmsdProcess.h"

#include "DatabaseAddress.h"
#include "PostgresCluster.h"
#include "SlapdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// A busy two-core machine may take a while to open the store and import a catalog.
constexpr int StartTimeoutMs = 120000;

// Starts from the test's own environment and sets the admin credentials, then applies the
// overrides. An empty override value removes the variable, so it can even remove the admin
// variables.
QProcessEnvironment ServerEnvironment(const QHash<QString, QString> &AOverrides, const QString &AAdminEmail,
                                      const QString &AAdminPassword)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ISMS_ADMIN_EMAIL"_s, AAdminEmail);
    environment.insert(u"ISMS_ADMIN_PASSWORD"_s, AAdminPassword);
    for (auto entry = AOverrides.cbegin(); entry != AOverrides.cend(); ++entry) {
        if (entry.value().isEmpty())
            environment.remove(entry.key());
        else
            environment.insert(entry.key(), entry.value());
    }
    return environment;
}

} // namespace

TIsmsdProcess::~TIsmsdProcess()
{
    Stop();
}

QString TIsmsdProcess::ProgramPath()
{
    // ISMSD_PATH is a compile-time macro holding the server binary's location.
    return QStringLiteral(ISMSD_PATH);
}

QString TIsmsdProcess::DefaultAdminEmail()
{
    return u"admin@example.org"_s;
}

QString TIsmsdProcess::DefaultAdminPassword()
{
    return u"Admin-Passwort-1"_s;
}

void TIsmsdProcess::SetEnvironment(const QString &AName, const QString &AValue)
{
    FEnvironment.insert(AName, AValue);
}

bool TIsmsdProcess::OnPostgres()
{
    return qEnvironmentVariable("ISMS_TEST_STORE") == u"postgresql"_s;
}

bool TIsmsdProcess::OnDirectory()
{
    return qEnvironmentVariable("ISMS_TEST_DIRECTORY") == u"ldap"_s;
}

bool TIsmsdProcess::Start(const QString &ADatabasePath, const QString &AAdminEmail,
                          const QString &AAdminPassword, const QStringList &AExtraArguments, QString &AError)
{
    // The log is written next to the database file, with ".log" appended to its path.
    Begin(ADatabasePath, ADatabasePath + u".log"_s, AAdminEmail, AAdminPassword, AExtraArguments);
    return WaitUntilListening(AError);
}

bool TIsmsdProcess::StartInFolder(const QString &AFolder, const QStringList &AExtraArguments, QString &AError)
{
    const QString database =
        OnPostgres() ? TPostgresCluster::Shared().NewDatabase(AError) : QDir(AFolder).filePath(u"ismsd.db"_s);
    // An empty name means NewDatabase failed; it has already filled AError.
    if (database.isEmpty())
        return false;
    QStringList arguments = AExtraArguments;
    if (OnDirectory()) {
        TSlapdServer &directory = TSlapdServer::Shared();
        if (!directory.Start(AError))
            return false;
        arguments << directory.IsmsdArguments();
        // The LDAP search password goes in through the environment, not on the command line.
        SetEnvironment(u"ISMS_LDAP_BIND_PASSWORD"_s, TSlapdServer::SearchAccountPassword());
    }
    return StartOnDatabase(database, QDir(AFolder).filePath(u"ismsd.log"_s), arguments, AError);
}

bool TIsmsdProcess::StartOnDatabase(const QString &ADatabase, const QString &ALogPath,
                                    const QStringList &AExtraArguments, QString &AError)
{
    BeginOnDatabase(ADatabase, ALogPath, AExtraArguments);
    return WaitUntilListening(AError);
}

void TIsmsdProcess::BeginOnDatabase(const QString &ADatabase, const QString &ALogPath,
                                    const QStringList &AExtraArguments)
{
    Begin(ADatabase, ALogPath, DefaultAdminEmail(), DefaultAdminPassword(), AExtraArguments);
}

void TIsmsdProcess::Begin(const QString &ADatabase, const QString &ALogPath, const QString &AAdminEmail,
                          const QString &AAdminPassword, const QStringList &AExtraArguments)
{
    FDatabase = ADatabase;
    FLogPath = ALogPath;
    // Clearing the URL keeps a stale address from a previous run from surviving a failed start.
    FUrl.clear();
    FProcess.setProcessEnvironment(ServerEnvironment(FEnvironment, AAdminEmail, AAdminPassword));
    FProcess.setStandardErrorFile(LogPath(), QIODevice::Append);
    // Port 0 lets the system pick a free port; the actual address is read back from stdout.
    FProcess.start(ProgramPath(),
                   QStringList{u"--listen"_s, u"127.0.0.1:0"_s, u"--db"_s, ADatabase} + AExtraArguments);
}

bool TIsmsdProcess::WaitUntilListening(QString &AError)
{
    const QByteArray prefix = "listening on ";
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        // Only stdout is read here, since stderr goes to the log file.
        if (FProcess.canReadLine()) {
            const QByteArray line = FProcess.readLine().trimmed();
            if (line.startsWith(prefix)) {
                FUrl = QString::fromUtf8(line.mid(prefix.size()));
                return true;
            }
            // Drains all buffered lines before checking the process state, so a line printed just
            // before exit is not lost.
            continue;
        }
        if (FProcess.state() == QProcess::NotRunning)
            break;
        FProcess.waitForReadyRead(100);
    }
    // The whole log is put into the error, so a failed start shows the server's own explanation.
    AError = u"ismsd did not start: "_s + LogText();
    Stop();
    return false;
}

bool TIsmsdProcess::Terminate(int AMilliseconds)
{
    if (FProcess.state() == QProcess::NotRunning)
        return true;
    // Asks the server to stop, then kills it if it has not finished within AMilliseconds. The
    // result is true only for a normal exit or a process that was not running.
    FProcess.terminate();
    if (FProcess.waitForFinished(AMilliseconds))
        return FProcess.exitStatus() == QProcess::NormalExit;
    FProcess.kill();
    FProcess.waitForFinished(5000);
    return false;
}

void TIsmsdProcess::Stop()
{
    Terminate(10000);
}

QString TIsmsdProcess::Host() const
{
    return QUrl(FUrl).host();
}

int TIsmsdProcess::Port() const
{
    return QUrl(FUrl).port();
}

QString TIsmsdProcess::Prefix() const
{
    return QUrl(FUrl).path();
}

bool TIsmsdProcess::ExpireAllTokens(QString &AError) const
{
    return ExecuteInStore(u"UPDATE access_tokens SET expires_at = 1"_s, AError);
}

bool TIsmsdProcess::ExecuteInStore(const QString &AStatement, QString &AError) const
{
    // A unique name keeps this connection apart from others in Qt's process-wide connection
    // registry.
    const QString connectionName = u"store-"_s + QUuid::createUuid().toString();
    bool done = false;
    {
        const TDatabaseAddress address = TDatabaseAddress::FromText(FDatabase);
        QSqlDatabase database = address.AddConnection(connectionName);
        if (!address.IsPostgres())
            database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (database.open()) {
            QSqlQuery query(database);
            done = query.exec(AStatement);
            if (!done)
                AError = query.lastError().text();
        } else {
            AError = database.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return done;
}

QString TIsmsdProcess::LogText() const
{
    QFile log(LogPath());
    // If the log cannot be opened, the process's own error string is returned instead.
    if (!log.open(QIODevice::ReadOnly))
        return FProcess.errorString();
    return QString::fromLocal8Bit(log.readAll());
}
