#pragma once

// A small HTTP client for the server's own tests: sends exactly the bytes a test gives,
// so hostile and malformed requests reach ismsd as written. One connection per request.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "IsmsdProcess.h"

#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

struct THttpResult
{
    int Status = 0;
    QByteArray Body;
    QJsonValue Json;

    QJsonObject Object() const { return Json.toObject(); }
    QJsonArray Array() const { return Json.toArray(); }
    QString ErrorCode() const;
    int Id() const;
};

class TRawHttpClient
{
  public:
    explicit TRawHttpClient(const TIsmsdProcess &AServer);

    // APath without the server's prefix; ABody as given (not checked to be JSON).
    THttpResult Send(const QString &AMethod, const QString &APath, const QString &AToken = {},
                     const QByteArray &ABody = {}) const;
    THttpResult Get(const QString &APath, const QString &AToken) const
    {
        return Send(u"GET"_s, APath, AToken);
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
