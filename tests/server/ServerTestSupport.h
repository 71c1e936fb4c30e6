#pragma once

// The real ismsd as a child process on 127.0.0.1 with a free port, and a small JSON
// client for it. The server's request log goes to a file in the test's folder, so a
// full pipe can never stall it.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <httplib.h>

struct THttpResult
{
    int Status = 0;
    QByteArray Body;
    QJsonValue Json;

    QJsonObject Object() const { return Json.toObject(); }
    QJsonArray Array() const { return Json.toArray(); }
    QString ErrorCode() const { return Object().value(QStringLiteral("error")).toString(); }
    int Id() const { return Object().value(QStringLiteral("id")).toInt(); }
};

class TServerProcess
{
  public:
    TServerProcess() = default;
    ~TServerProcess();
    Q_DISABLE_COPY_MOVE(TServerProcess)

    // Overrides a variable of the server's environment; an empty value removes it.
    void SetEnvironment(const QString &AName, const QString &AValue) { FEnvironment.insert(AName, AValue); }
    // Starts ismsd with the database in AFolder and the extra flags; the first
    // administrator is admin@example.org with AdminPassword. False with a reason.
    bool Start(const QString &AFolder, const QStringList &AExtraArguments, QString &AError);
    void Stop();

    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    QString Prefix() const { return FPrefix; }
    QString BaseUrl() const { return FBaseUrl; }

    static QString AdminEmail() { return QStringLiteral("admin@example.org"); }
    static QString AdminPassword() { return QStringLiteral("Admin-Passwort-1"); }

  private:
    QProcess FProcess;
    QHash<QString, QString> FEnvironment;
    QString FHost;
    int FPort = 0;
    QString FPrefix;
    QString FBaseUrl;
};

class TApiClient
{
  public:
    explicit TApiClient(const TServerProcess &AServer);

    // APath without the server's prefix; ABody as given (not checked to be JSON).
    THttpResult Send(const QString &AMethod, const QString &APath, const QString &AToken = {},
                     const QByteArray &ABody = {}) const;
    THttpResult Get(const QString &APath, const QString &AToken) const
    {
        return Send(QStringLiteral("GET"), APath, AToken);
    }
    THttpResult SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                         const QJsonObject &ABody) const;
    THttpResult Upload(const QString &APath, const QString &AToken, const QByteArray &AContent) const;
    // The token, empty when the sign-in failed.
    QString Login(const QString &AEmail, const QString &APassword) const;

  private:
    std::unique_ptr<httplib::Client> NewClient() const;
    std::string FullPath(const QString &APath) const;

    std::string FHost;
    int FPort;
    std::string FPrefix;
};
