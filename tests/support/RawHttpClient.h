#pragma once

// A small HTTP client for the server's own tests: sends exactly the bytes a test gives,
// so hostile and malformed requests reach ismsd as written. One connection per request;
// https (without certificate checks) when the server was started with TLS.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "IsmsdProcess.h"

#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A file part of a multipart form.
struct TFormFile
{
    QByteArray Field;
    QByteArray FileName;
    QByteArray Content;
};

struct THttpResult
{
    // 0 when no answer arrived.
    int Status = 0;
    QByteArray Body;
    QJsonValue Json;
    THttpHeaders Headers;

    QJsonObject Object() const { return Json.toObject(); }
    QJsonArray Array() const { return Json.toArray(); }
    QString ErrorCode() const;
    int Id() const;
    // The first value of the field (compared ignoring case); empty when it is missing.
    std::string Header(const std::string &AName) const;
};

class TRawHttpClient
{
  public:
    explicit TRawHttpClient(const TIsmsdProcess &AServer);
    // Any HTTP server; APrefix goes before every path.
    TRawHttpClient(const QString &AHost, int APort, const QString &APrefix, bool ATls);

    // APath without the server's prefix; ABody as given (not checked to be JSON).
    THttpResult Send(const QString &AMethod, const QString &APath, const QString &AToken = {},
                     const QByteArray &ABody = {}) const;
    THttpResult Get(const QString &APath, const QString &AToken) const
    {
        return Send(u"GET"_s, APath, AToken);
    }
    THttpResult SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                         const QJsonObject &ABody) const;
    // The fields as given, nothing added but Host, Content-Length and Connection.
    THttpResult SendWithHeaders(const QString &AMethod, const QString &APath, const THttpHeaders &AHeaders,
                                const QByteArray &ABody = {}) const;
    // The content as the multipart form field "file".
    // AFields: further plain form fields, name and value.
    THttpResult Upload(const QString &APath, const QString &AToken, const QByteArray &AContent,
                       const QList<std::pair<QByteArray, QByteArray>> &AFields = {}) const;
    // The files in the given order, then the plain fields.
    THttpResult UploadFiles(const QString &APath, const QString &AToken, const QList<TFormFile> &AFiles,
                            const QList<std::pair<QByteArray, QByteArray>> &AFields = {}) const;
    // The token, empty when the sign-in failed.
    QString Login(const QString &AEmail, const QString &APassword) const;

  private:
    THttpResult Exchange(const std::string &AMethod, const std::string &ATarget, const THttpHeaders &AHeaders,
                         const std::string &ABody) const;

    std::string FHost;
    int FPort;
    std::string FPrefix;
    bool FTls = false;
};
