#pragma once

// The one object through which server mode talks to the ISMS server: JSON REST under
// "/api/v1" with a bearer token. Every call is synchronous for its caller (see
// HttpExchange.h) and turns the exchange into three results: the HTTP status, the parsed
// JSON answer and, on failure, a German or server-supplied text in GetLastError. The
// client never throws for network or HTTP failures.
//
// Status 0 means that no answer arrived: nothing was sent, the connection failed, timed
// out or broke off. Status 401 without any exchange means that the token had run out and
// no new login was given. Callers compare the status with the one success status of
// their endpoint (200, 201 or 204) and read the answer themselves.
//
// LastError keeps the text of the latest failure; successes do not clear it, so read it
// only after a failure you detected. Not safe for use from several threads.

#include "DomainTypes.h"
#include "HttpExchange.h"
#include "JsonObjectWriter.h"
#include "TokenExpiry.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class QJsonObject;
struct TAppSettings;

// Asked, from within a request, to log in anew (typically a modal login dialog). Returns
// true after it has set a new valid token on the client; the request is then repeated once.
using TReloginHandler = std::function<bool()>;

// The parsed answer; none when nothing arrived, the body was empty or not JSON.
using TJsonAnswer = std::optional<QJsonValue>;

// A multipart form of files read from disk and plain fields, for UploadForm.
struct TUploadFile
{
    QString FieldName;
    QString FilePath;
    // The name the part carries; empty: the file's own name.
    QString FileName;
};

struct TUploadForm
{
    QList<TUploadFile> Files;
    QList<QPair<QString, QString>> Fields;
};

struct TApiTimeouts
{
    int ConnectMs = 15000;
    int ReadMs = 30000;
    // The server imports the catalog before it answers an upload.
    int UploadReadMs = 900000;
};

class TApiClient
{
  public:
    explicit TApiClient(const QString &ABaseUrl);

    // Normalised (see NormalizeBaseUrl); the next request first discovers where the
    // server really answers, which may change GetBaseUrl once.
    void SetBaseUrl(const QString &AValue);
    QString GetBaseUrl() const { return FBaseUrl; }
    void SetAccessToken(const QString &AValue) { FAccessToken = AValue; }
    QString GetAccessToken() const { return FAccessToken; }
    // Local time; 0 or less: no expiry known, the token never counts as expired.
    void SetTokenExpiresAt(TDateTime AValue);
    TDateTime GetTokenExpiresAt() const { return FTokenExpiresAt; }
    // https without certificate verification. Off, https verifies against the system's
    // certificate store.
    void SetInsecureSkipTlsVerify(bool AValue) { FInsecureSkipTls = AValue; }
    bool GetInsecureSkipTlsVerify() const { return FInsecureSkipTls; }
    void SetReloginHandler(TReloginHandler AHandler) { FReloginHandler = std::move(AHandler); }
    const TReloginHandler &GetReloginHandler() const { return FReloginHandler; }
    void SetTimeouts(const TApiTimeouts &AValue) { FTimeouts = AValue; }
    TApiTimeouts GetTimeouts() const { return FTimeouts; }

    // No token, or the expiry is less than a minute ahead (TTokenExpiry).
    [[nodiscard]] bool IsTokenExpired() const { return FAccessToken.isEmpty() || FTokenExpiry.HasRunOut(); }

    // Takes over a stored session and checks it with the server (ValidateSession).
    [[nodiscard]] bool ApplyFromSettings(const QString &ABaseUrl, const QString &AAccessToken,
                                         TDateTime ATokenExpiresAt);
    // The same with the stored address, token and expiry, after taking over the TLS switch.
    [[nodiscard]] bool ApplyFromSettings(const TAppSettings &ASettings);

    // POST "/api/v1/auth/login". On success the client holds the new token and expiry.
    // On failure AError (and LastError) says why; a 200 answer without a token leaves the
    // client without one.
    [[nodiscard]] bool Login(const QString &AEmail, const QString &APassword, QString &AError);
    // GET "/api/v1/auth/me" with the token held; nothing is sent for a missing or
    // expired token.
    [[nodiscard]] bool ValidateSession(QString &AError);
    // Forgets token and expiry at once and sends POST "/api/v1/auth/logout" with the token
    // held, so that the server revokes it, without waiting for the answer: signing out never
    // waits on the network, and a server that is gone or drops packets keeps nobody in the
    // session (the token then simply runs out). The one call that does not wait; nothing is
    // sent without a token.
    void Logout();

    // Paths are absolute server paths such as "/api/v1/projects". An error status with a
    // JSON body still returns the body, so that callers can read error codes and the
    // "current" record of a version conflict.
    [[nodiscard]] TJsonAnswer Get(const QString &APath, int &AStatus);
    [[nodiscard]] TJsonAnswer PostJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus);
    [[nodiscard]] TJsonAnswer PutJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus);
    [[nodiscard]] TJsonAnswer PatchJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus);
    // True for any status from 200 to 299.
    [[nodiscard]] bool Delete(const QString &APath, int &AStatus);
    // Multipart POST with one file part (content type "application/xml") named
    // AFieldName. A body that is not JSON gives no value but no error of its own.
    [[nodiscard]] TJsonAnswer UploadFile(const QString &APath, const QString &AFieldName,
                                         const QString &AFilePath, int &AStatus);
    // The same with several files (content type "application/json" for a ".json" file) and
    // plain fields; nothing is sent when one of the files cannot be opened.
    [[nodiscard]] TJsonAnswer UploadForm(const QString &APath, const TUploadForm &AForm, int &AStatus);

    QString GetLastError() const { return FLastError; }
    // The failure text of the latest Get, PostJson, PutJson, PatchJson, Delete or
    // UploadFile alone; empty when that exchange recorded none, for example for a
    // well-formed answer with a status its caller did not expect.
    QString GetExchangeError() const { return FExchangeError; }
    // The latest failure was a rejected or expired login.
    bool GetLastAuthFailure() const { return FLastAuthFailure; }

  private:
    enum class TBodyRule { brJsonRequired, brJsonOptional };

    struct TApiRequest
    {
        QByteArray Method;
        QString Path;
        std::optional<QByteArray> JsonBody;
    };

    // One request's result; Error is the failure text this request recorded, if any.
    struct TOutcome
    {
        TJsonAnswer Value;
        int Status = 0;
        QString Error;
    };

    TOutcome Request(const TApiRequest &ARequest, bool AReloginAllowed);
    TOutcome Upload(const QString &APath, const TUploadForm &AForm, bool AReloginAllowed);
    TJsonAnswer Finish(const TOutcome &AOutcome, int &AStatus);
    TOutcome SendJsonBody(const QByteArray &AMethod, const QString &APath, const TJsonObjectWriter &ABody);
    bool TakeToken(const QJsonObject &AAnswer, QString &AError);
    static QString LoginFailureText(const TOutcome &AOutcome);
    bool HasBaseUrl(TOutcome &AOutcome);
    bool AskForRelogin();
    void ResolveBaseUrlOnce();
    THttpAnswer Probe(const QString &AUrl);
    THttpRequest NewExchange(const QByteArray &AMethod, const QUrl &AUrl, int AReadTimeoutMs) const;
    THttpRequest NewHttpRequest(const QByteArray &AMethod, const QString &APath, int AReadTimeoutMs) const;
    TOutcome ReadOutcome(const THttpAnswer &AAnswer, TBodyRule ARule);
    void RecordFailure(TOutcome &AOutcome, const QString &AText);

    QString FBaseUrl;
    QString FAccessToken;
    TDateTime FTokenExpiresAt = 0;
    // FTokenExpiresAt as the moment the token runs out, worked out once when it is set.
    TTokenExpiry FTokenExpiry;
    bool FInsecureSkipTls = false;
    TReloginHandler FReloginHandler;
    QString FLastError;
    QString FExchangeError;
    bool FLastAuthFailure = false;
    bool FBaseUrlResolved = false;
    TApiTimeouts FTimeouts;
};
