#pragma once

// The one way tests start the real team server: ismsd as a child process on a free
// loopback port over its own database file, with a first administrator from the
// environment. Its request log goes to a file beside the database, so a full pipe can
// never stall it. Stopped (killed if it does not stop) when the object goes.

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
    // Waits for the line "listening on <base URL>". False with the server's own words in
    // AError when it ends or stays silent instead.
    bool Start(const QString &ADatabasePath, const QString &AAdminEmail, const QString &AAdminPassword,
               const QStringList &AExtraArguments, QString &AError);
    // The database "ismsd.db" in AFolder and the default administrator.
    bool StartInFolder(const QString &AFolder, const QStringList &AExtraArguments, QString &AError);
    void Stop();

    QString Url() const { return FUrl; }
    QString Host() const;
    int Port() const;
    // The path prefix the server was started with ("" or e.g. "/isms").
    QString Prefix() const;
    QString DatabasePath() const { return FDatabasePath; }
    // The server's standard error: one line per request.
    QString LogPath() const { return FDatabasePath + u".log"_s; }

    // Moves the expiry of every issued token into the past, directly in the server's
    // store, so a test sees the server reject a token without waiting for it to age.
    bool ExpireAllTokens(QString &AError) const;

  private:
    QString LogText() const;

    QProcess FProcess;
    QHash<QString, QString> FEnvironment;
    QString FDatabasePath;
    QString FUrl;
};
