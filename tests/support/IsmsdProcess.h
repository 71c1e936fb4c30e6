#pragma once

// The one way tests start the real team server: ismsd as a child process on a free
// loopback port over its own store, with a first administrator from the environment.
// Its request log goes to a file, so a full pipe can never stall it. Stopped (killed if
// it does not stop) when the object goes.
//
// A test executable that CTest registers for both stores runs once on SQLite files and
// once, with ISMS_TEST_STORE=postgresql, on databases of the throw-away cluster
// (TPostgresCluster); StartInFolder picks the store accordingly. Registered once more with
// ISMS_TEST_DIRECTORY=ldap, StartInFolder also signs in through the test's throw-away
// directory (TSlapdServer::Shared) beside the local accounts.

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

class TIsmsdProcess
{
  public:
    TIsmsdProcess() = default;
    ~TIsmsdProcess();
    Q_DISABLE_COPY_MOVE(TIsmsdProcess)

    // The ismsd built with the tests, for tests that run it with other commands.
    static QString ProgramPath();
    static QString DefaultAdminEmail();
    static QString DefaultAdminPassword();

    // Overrides a variable of the server's environment; an empty value removes it.
    void SetEnvironment(const QString &AName, const QString &AValue);
    // True when this run of the tests is on PostgreSQL.
    static bool OnPostgres();
    // True when this run of the tests signs in through the directory.
    static bool OnDirectory();

    // Waits for the line "listening on <base URL>". False with the server's own words in
    // AError when it ends or stays silent instead. The log goes beside the file.
    bool Start(const QString &ADatabasePath, const QString &AAdminEmail, const QString &AAdminPassword,
               const QStringList &AExtraArguments, QString &AError);
    // A fresh store - the file "ismsd.db" in AFolder, or a new database of the cluster on
    // PostgreSQL - with the default administrator; the log in AFolder.
    bool StartInFolder(const QString &AFolder, const QStringList &AExtraArguments, QString &AError);
    // A store that other instances may share (a file path or a postgresql:// URL), with the
    // default administrator.
    bool StartOnDatabase(const QString &ADatabase, const QString &ALogPath,
                         const QStringList &AExtraArguments, QString &AError);
    // StartOnDatabase in two steps, for instances that start at the same moment.
    void BeginOnDatabase(const QString &ADatabase, const QString &ALogPath,
                         const QStringList &AExtraArguments);
    bool WaitUntilListening(QString &AError);
    // Sends SIGTERM; true when the server ended by itself within AMilliseconds, else it is
    // killed and false.
    bool Terminate(int AMilliseconds);
    // Terminate, with 10 s to end.
    void Stop();

    QString Url() const { return FUrl; }
    QString Host() const;
    int Port() const;
    // The path prefix the server was started with ("" or e.g. "/isms").
    QString Prefix() const;
    // A file path or a postgresql:// URL.
    QString Database() const { return FDatabase; }
    // The server's standard error: one line per request.
    QString LogPath() const { return FLogPath; }

    // Moves the expiry of every issued token into the past, directly in the server's
    // store, so a test sees the server reject a token without waiting for it to age.
    bool ExpireAllTokens(QString &AError) const;
    // Runs one statement directly in the server's store, behind the running server's back.
    bool ExecuteInStore(const QString &AStatement, QString &AError) const;

  private:
    void Begin(const QString &ADatabase, const QString &ALogPath, const QString &AAdminEmail,
               const QString &AAdminPassword, const QStringList &AExtraArguments);
    QString LogText() const;

    QProcess FProcess;
    QHash<QString, QString> FEnvironment;
    QString FDatabase;
    QString FLogPath;
    QString FUrl;
};
