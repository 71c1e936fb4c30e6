#include "ApiClient.h"

#include "AppSettings.h"
#include "BaseUrlDiscovery.h"
#include "DomainTexts.h"
#include "HttpJson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString AuthPathPrefix = u"/api/v1/auth/"_s;
const QString LoginPath = u"/api/v1/auth/login"_s;
const QString CurrentUserPath = u"/api/v1/auth/me"_s;
const QString LogoutPath = u"/api/v1/auth/logout"_s;
const QString TokenExpiredCode = u"token_expired"_s;
const QString NoServerUrlText = u"Keine Server-URL konfiguriert."_s;

QString HttpStatusText(int AStatus)
{
    return u"HTTP %1"_s.arg(AStatus);
}

QString AbsolutePath(const QString &APath)
{
    return APath.startsWith(u'/') ? APath : u'/' + APath;
}

// Login, logout and session checks are never answered with a relogin.
bool IsAuthPath(const QString &APath)
{
    return APath.startsWith(AuthPathPrefix);
}

// QJsonDocument reads only an object or an array at the top; as the one element of an
// array, any JSON value is read, and trailing garbage still fails.
TJsonAnswer ParseJsonAnswer(const QByteArray &ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + ABody + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QString ErrorTextOf(const TJsonAnswer &AValue, const QString &AFallback)
{
    return AValue ? JsonErrorText(*AValue, AFallback) : AFallback;
}

} // namespace

TApiClient::TApiClient(const QString &ABaseUrl)
{
    SetBaseUrl(ABaseUrl);
}

void TApiClient::SetBaseUrl(const QString &AValue)
{
    FBaseUrl = NormalizeBaseUrl(AValue);
    FBaseUrlResolved = false;
}

void TApiClient::SetTokenExpiresAt(TDateTime AValue)
{
    FTokenExpiresAt = AValue;
    FTokenExpiry = TTokenExpiry(AValue);
}

bool TApiClient::ApplyFromSettings(const QString &ABaseUrl, const QString &AAccessToken,
                                   TDateTime ATokenExpiresAt)
{
    SetBaseUrl(ABaseUrl);
    FAccessToken = AAccessToken;
    SetTokenExpiresAt(ATokenExpiresAt);
    // Fails without sending anything for a missing or expired token.
    QString error;
    return ValidateSession(error);
}

bool TApiClient::ApplyFromSettings(const TAppSettings &ASettings)
{
    SetInsecureSkipTlsVerify(ASettings.InsecureSkipTlsVerify);
    return ApplyFromSettings(ASettings.ServerUrl, ASettings.AccessToken, ASettings.TokenExpiresAt);
}

bool TApiClient::Login(const QString &AEmail, const QString &APassword, QString &AError)
{
    AError.clear();
    TJsonObjectWriter body;
    body.AddText(u"email", AEmail).AddText(u"password", APassword);
    const TOutcome outcome = SendJsonBody("POST", LoginPath, body);
    if (outcome.Status == 200 && outcome.Value && outcome.Value->isObject())
        return TakeToken(outcome.Value->toObject(), AError);

    AError = LoginFailureText(outcome);
    FLastError = AError;
    return false;
}

// The server's own text first; then what this request ran into. An error left over from
// an earlier request, such as a refused discovery probe, is not this login's reason.
QString TApiClient::LoginFailureText(const TOutcome &AOutcome)
{
    const QString serverText = ErrorTextOf(AOutcome.Value, {});
    if (!serverText.isEmpty())
        return serverText;
    if (AOutcome.Status == 404)
        return u"Kein ISMS-Server unter dieser URL (HTTP 404)."_s;
    if (!AOutcome.Error.isEmpty())
        return AOutcome.Error;
    if (AOutcome.Status <= 0)
        return u"Login fehlgeschlagen. Server nicht erreichbar."_s;
    return u"Login fehlgeschlagen (HTTP %1)."_s.arg(AOutcome.Status);
}

bool TApiClient::TakeToken(const QJsonObject &AAnswer, QString &AError)
{
    FAccessToken.clear();
    const QString token = ReadJsonText(AAnswer, u"accessToken");
    if (token.isEmpty()) {
        AError = u"Server lieferte kein Token."_s;
        FLastError = AError;
        return false;
    }
    FAccessToken = token;
    // A missing or unreadable expiry reads as 0: the server alone then decides when the
    // token ends, and its 401 leads to a new login.
    SetTokenExpiresAt(ReadJsonTimestamp(AAnswer, u"expiresAt"));
    FLastAuthFailure = false;
    return true;
}

bool TApiClient::ValidateSession(QString &AError)
{
    if (FAccessToken.isEmpty()) {
        AError = u"Kein Zugriffstoken."_s;
        FLastError = AError;
        return false;
    }
    if (IsTokenExpired()) {
        AError = TokenExpiredCode;
        FLastError = AError;
        FLastAuthFailure = true;
        return false;
    }
    const TOutcome outcome = Request({"GET", CurrentUserPath, std::nullopt}, true);
    if (outcome.Status == 200) {
        FLastAuthFailure = false;
        return true;
    }
    AError = ErrorTextOf(outcome.Value, u"Sitzung ungültig."_s);
    FLastError = AError;
    FLastAuthFailure = outcome.Status == 401;
    return false;
}

void TApiClient::Logout()
{
    if (FAccessToken.isEmpty())
        return;
    // At the address the session used: discovering it anew would wait on the network.
    if (!TrimControl(FBaseUrl).isEmpty())
        StartHttpExchange(NewHttpRequest("POST", LogoutPath, FTimeouts.ReadMs));
    FAccessToken.clear();
    SetTokenExpiresAt(0);
}

TJsonAnswer TApiClient::Get(const QString &APath, int &AStatus)
{
    return Finish(Request({"GET", AbsolutePath(APath), std::nullopt}, true), AStatus);
}

TJsonAnswer TApiClient::PostJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus)
{
    return Finish(SendJsonBody("POST", APath, ABody), AStatus);
}

TJsonAnswer TApiClient::PutJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus)
{
    return Finish(SendJsonBody("PUT", APath, ABody), AStatus);
}

TJsonAnswer TApiClient::PatchJson(const QString &APath, const TJsonObjectWriter &ABody, int &AStatus)
{
    return Finish(SendJsonBody("PATCH", APath, ABody), AStatus);
}

bool TApiClient::Delete(const QString &APath, int &AStatus)
{
    (void)Finish(Request({"DELETE", AbsolutePath(APath), std::nullopt}, true), AStatus);
    return AStatus >= 200 && AStatus <= 299;
}

TJsonAnswer TApiClient::UploadFile(const QString &APath, const QString &AFieldName, const QString &AFilePath,
                                   int &AStatus)
{
    return UploadForm(APath, {{{AFieldName, AFilePath, QString()}}, {}}, AStatus);
}

TJsonAnswer TApiClient::UploadForm(const QString &APath, const TUploadForm &AForm, int &AStatus)
{
    return Finish(Upload(AbsolutePath(APath), AForm, true), AStatus);
}

TJsonAnswer TApiClient::Finish(const TOutcome &AOutcome, int &AStatus)
{
    AStatus = AOutcome.Status;
    FExchangeError = AOutcome.Error;
    return AOutcome.Value;
}

TApiClient::TOutcome TApiClient::SendJsonBody(const QByteArray &AMethod, const QString &APath,
                                              const TJsonObjectWriter &ABody)
{
    return Request({AMethod, AbsolutePath(APath), ABody.ToJson()}, true);
}

// The core of every JSON request. AReloginAllowed is cleared for the one repetition
// after a new login, so that a server that keeps answering 401 is not asked forever.
TApiClient::TOutcome TApiClient::Request(const TApiRequest &ARequest, bool AReloginAllowed)
{
    TOutcome outcome;
    if (!HasBaseUrl(outcome))
        return outcome;
    const bool mayRelogin = AReloginAllowed && !IsAuthPath(ARequest.Path);
    if (mayRelogin && !FAccessToken.isEmpty() && IsTokenExpired()) {
        FLastAuthFailure = true;
        RecordFailure(outcome, TokenExpiredCode);
        if (AskForRelogin())
            return Request(ARequest, false);
        outcome.Status = 401;
        return outcome;
    }

    ResolveBaseUrlOnce();
    THttpRequest http = NewHttpRequest(ARequest.Method, ARequest.Path, FTimeouts.ReadMs);
    if (ARequest.JsonBody) {
        http.Headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
        http.Body = *ARequest.JsonBody;
    }
    outcome = ReadOutcome(RunHttpExchange(http), TBodyRule::brJsonRequired);
    if (mayRelogin && outcome.Status == 401 && AskForRelogin())
        return Request(ARequest, false);
    return outcome;
}

// Unlike the JSON requests there is no token check before sending: the upload goes out
// and a 401 leads to a new login and one repetition.
TApiClient::TOutcome TApiClient::Upload(const QString &APath, const TUploadForm &AForm, bool AReloginAllowed)
{
    TOutcome outcome;
    std::vector<std::unique_ptr<QFile>> files;
    for (const TUploadFile &upload : AForm.Files) {
        files.push_back(std::make_unique<QFile>(upload.FilePath));
        if (!files.back()->open(QIODevice::ReadOnly)) {
            RecordFailure(outcome, u"Datei konnte nicht geöffnet werden: "_s + upload.FilePath);
            return outcome;
        }
    }
    if (!HasBaseUrl(outcome))
        return outcome;

    ResolveBaseUrlOnce();
    THttpRequest http = NewHttpRequest("POST", APath, FTimeouts.UploadReadMs);
    for (qsizetype index = 0; index < AForm.Files.size(); ++index) {
        const TUploadFile &upload = AForm.Files.at(index);
        const QString name =
            upload.FileName.isEmpty() ? QFileInfo(upload.FilePath).fileName() : upload.FileName;
        const QByteArray type =
            name.endsWith(u".json"_s, Qt::CaseInsensitive) ? "application/json" : "application/xml";
        http.FileParts.append({upload.FieldName.toUtf8(), name, type, files.at(size_t(index)).get()});
    }
    for (const auto &[name, value] : AForm.Fields)
        http.FormFields.append({name.toUtf8(), value.toUtf8()});
    outcome = ReadOutcome(RunHttpExchange(http), TBodyRule::brJsonOptional);
    if (AReloginAllowed && outcome.Status == 401 && !IsAuthPath(APath) && AskForRelogin())
        return Upload(APath, AForm, false);
    return outcome;
}

bool TApiClient::HasBaseUrl(TOutcome &AOutcome)
{
    if (!TrimControl(FBaseUrl).isEmpty())
        return true;
    RecordFailure(AOutcome, NoServerUrlText);
    return false;
}

bool TApiClient::AskForRelogin()
{
    // A copy: the handler may install a new one while it runs, which would destroy it mid-call.
    const TReloginHandler handler = FReloginHandler;
    return handler && handler();
}

void TApiClient::ResolveBaseUrlOnce()
{
    if (FBaseUrlResolved)
        return;
    // Set first: a failed discovery is not repeated before the next SetBaseUrl.
    FBaseUrlResolved = true;
    const QString discovered = DiscoverBaseUrl(FBaseUrl, [this](const QString &AUrl) { return Probe(AUrl); });
    if (!discovered.isEmpty())
        FBaseUrl = discovered;
}

THttpAnswer TApiClient::Probe(const QString &AUrl)
{
    THttpRequest request = NewExchange("GET", QUrl(AUrl), FTimeouts.ReadMs);
    const THttpAnswer answer = RunHttpExchange(request);
    if (!answer.Answered)
        FLastError = answer.Error;
    return answer;
}

THttpRequest TApiClient::NewExchange(const QByteArray &AMethod, const QUrl &AUrl, int AReadTimeoutMs) const
{
    THttpRequest request;
    request.Method = AMethod;
    request.Url = AUrl;
    request.Headers.emplaceBack("Accept", "application/json");
    request.SkipTlsVerify = FInsecureSkipTls;
    request.Timeouts = {FTimeouts.ConnectMs, AReadTimeoutMs};
    return request;
}

THttpRequest TApiClient::NewHttpRequest(const QByteArray &AMethod, const QString &APath,
                                        int AReadTimeoutMs) const
{
    THttpRequest request = NewExchange(AMethod, QUrl(FBaseUrl + APath), AReadTimeoutMs);
    request.Headers.emplaceBack("Accept-Charset", "utf-8");
    if (!FAccessToken.isEmpty())
        request.Headers.emplaceBack("Authorization", "Bearer " + FAccessToken.toUtf8());
    return request;
}

TApiClient::TOutcome TApiClient::ReadOutcome(const THttpAnswer &AAnswer, TBodyRule ARule)
{
    TOutcome outcome;
    if (!AAnswer.Answered) {
        FLastAuthFailure = false;
        RecordFailure(outcome, AAnswer.Error);
        return outcome;
    }
    outcome.Status = AAnswer.Status;
    if (!AAnswer.Body.isEmpty()) {
        outcome.Value = ParseJsonAnswer(AAnswer.Body);
        if (!outcome.Value && ARule == TBodyRule::brJsonRequired) {
            // Bytes that are no UTF-8 break the reading like a broken connection does,
            // so they say nothing about the login either.
            if (!AAnswer.Body.isValidUtf8())
                FLastAuthFailure = false;
            RecordFailure(outcome, u"Ungültige JSON-Antwort vom Server."_s);
            return outcome;
        }
    }
    if (outcome.Status < 400) {
        FLastAuthFailure = false;
        return outcome;
    }
    FLastAuthFailure = outcome.Status == 401;
    RecordFailure(outcome, ErrorTextOf(outcome.Value, HttpStatusText(outcome.Status)));
    return outcome;
}

void TApiClient::RecordFailure(TOutcome &AOutcome, const QString &AText)
{
    AOutcome.Error = AText;
    FLastError = AText;
}
