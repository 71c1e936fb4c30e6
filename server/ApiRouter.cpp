#include "ApiRouter.h"

#include "GuardedServer.h"
#include "ServerConfig.h"
#include "ServerStore.h"
#include "StorageSql.h"
#include "UserStore.h"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

const char *TApiRouter::CatalogUploadPath = "/api/v1/admin/catalog/import";

namespace {

// Set by the check before routing and read by the handler and the log line; one
// request runs start to end on one worker thread.
thread_local TServerUser TCurrentUser;
thread_local std::chrono::steady_clock::time_point TRequestStart;

const std::string PublicPaths[] = {"/health", "/api/v1/auth/login"};

bool IsBodyMethod(const std::string &AMethod)
{
    return AMethod == "POST" || AMethod == "PUT" || AMethod == "PATCH";
}

bool StartsWith(const std::string &AText, const std::string &APrefix)
{
    return AText.compare(0, APrefix.size(), APrefix) == 0;
}

QString BearerToken(const httplib::Request &ARequest)
{
    const std::string header = ARequest.get_header_value("Authorization");
    static const std::string scheme = "Bearer ";
    if (!StartsWith(header, scheme) || header.size() > scheme.size() + 256)
        return {};
    return QString::fromLatin1(header.substr(scheme.size())).trimmed();
}

// Control characters in a decoded path must not forge log lines.
std::string LoggablePath(const std::string &APath)
{
    std::string path = APath.substr(0, 200);
    for (char &character : path) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f)
            character = '?';
    }
    return path;
}

bool ParseContentLength(const std::string &AText, size_t &ALength)
{
    if (AText.empty() || AText.size() > 18)
        return false;
    ALength = 0;
    for (const char character : AText) {
        if (character < '0' || character > '9')
            return false;
        ALength = ALength * 10 + static_cast<size_t>(character - '0');
    }
    return true;
}

// Answers before the body is read. A body that is left unread must not be taken for
// the next request, so such a connection ends after the answer.
httplib::Server::HandlerResponse Refuse(httplib::Response &AResponse, const TApiAnswer &AAnswer,
                                        bool ABodyUnread)
{
    SendAnswer(AResponse, AAnswer);
    if (ABodyUnread) {
        AResponse.set_header("Connection", "close");
        TGuardedServer::CloseConnectionAfterResponse();
    }
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

void SendAnswer(httplib::Response &AResponse, const TApiAnswer &AAnswer)
{
    AResponse.status = AAnswer.Status;
    if (AAnswer.Body.isEmpty())
        AResponse.body.clear();
    else
        AResponse.set_content(AAnswer.Body.toStdString(), "application/json; charset=utf-8");
}

int TApiRequest::PathId(int AGroup) const
{
    if (AGroup < 0 || static_cast<size_t>(AGroup) >= Http.matches.size())
        return 0;
    bool ok = false;
    const int id = QByteArray::fromStdString(Http.matches[static_cast<size_t>(AGroup)].str()).toInt(&ok);
    return ok ? id : 0;
}

TApiRouter::TApiRouter(httplib::Server &AServer, const TServerConfig &AConfig)
    : FServer(AServer), FPrefix(AConfig.Prefix.toStdString()), FTokenTtlSeconds(AConfig.TokenTtlSeconds)
{
    InstallHooks();
}

void TApiRouter::Get(const char *APattern, TApiHandler AHandler, bool AUsesStore)
{
    FServer.Get(FullPattern(APattern), Wrap(std::move(AHandler), AUsesStore ? saRead : saNone));
}

void TApiRouter::Post(const char *APattern, TApiHandler AHandler, bool ALocksItself)
{
    FServer.Post(FullPattern(APattern), Wrap(std::move(AHandler), ALocksItself ? saOwn : saWrite));
}

void TApiRouter::Put(const char *APattern, TApiHandler AHandler)
{
    FServer.Put(FullPattern(APattern), Wrap(std::move(AHandler), saWrite));
}

void TApiRouter::Patch(const char *APattern, TApiHandler AHandler)
{
    FServer.Patch(FullPattern(APattern), Wrap(std::move(AHandler), saWrite));
}

void TApiRouter::Delete(const char *APattern, TApiHandler AHandler)
{
    FServer.Delete(FullPattern(APattern), Wrap(std::move(AHandler), saWrite));
}

int TApiRouter::TokenTtlSeconds() const
{
    return FTokenTtlSeconds;
}

std::string TApiRouter::FullPattern(const char *APattern) const
{
    return QRegularExpression::escape(QString::fromStdString(FPrefix)).toStdString() + APattern;
}

httplib::Server::Handler TApiRouter::Wrap(TApiHandler AHandler, TStoreAccess AAccess) const
{
    return [handler = std::move(AHandler), AAccess](const httplib::Request &ARequest,
                                                    httplib::Response &AResponse) {
        TApiAnswer answer;
        try {
            const TApiRequest request{ARequest, TCurrentUser,
                                      AAccess == saNone ? QSqlDatabase() : TServerStore::ThreadConnection()};
            if (AAccess == saWrite) {
                TWriteTransaction transaction(request.Db);
                answer = handler(request);
                // A request that failed inside leaves nothing behind; refusals wrote nothing.
                if (answer.Status < 500)
                    transaction.Commit();
            } else if (AAccess == saRead) {
                const TReadSnapshot snapshot(request.Db);
                answer = handler(request);
            } else {
                answer = handler(request);
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s %s: %s\n", ARequest.method.c_str(),
                         LoggablePath(ARequest.path).c_str(), e.what());
            answer = ErrorAnswer(500, u"internal_error"_s, u"Interner Serverfehler."_s);
            TServerStore::ForgetThreadConnection();
        }
        SendAnswer(AResponse, answer);
    };
}

// Runs before the body is read: size limits, refused encodings, and the token.
httplib::Server::HandlerResponse TApiRouter::CheckRequest(const httplib::Request &ARequest,
                                                          httplib::Response &AResponse) const
{
    TRequestStart = std::chrono::steady_clock::now();
    TCurrentUser = {};
    // Chunked bodies and bodies up to the end of the connection have no limit in this
    // cpp-httplib release, and compressed bodies grow after the limit was checked.
    if (ARequest.has_header("Transfer-Encoding") || ARequest.has_header("Content-Encoding"))
        return Refuse(AResponse,
                      ErrorAnswer(411, u"length_required"_s,
                                  u"Nur unkomprimierte Inhalte mit Content-Length werden angenommen."_s),
                      true);
    size_t length = 0;
    if (ARequest.has_header("Content-Length") &&
        (ARequest.get_header_value_count("Content-Length") != 1 ||
         !ParseContentLength(ARequest.get_header_value("Content-Length"), length)))
        return Refuse(AResponse, ErrorAnswer(400, u"bad_request"_s, u"Ungültige Content-Length."_s), true);
    if (IsBodyMethod(ARequest.method) && !ARequest.has_header("Content-Length"))
        return Refuse(AResponse, ErrorAnswer(411, u"length_required"_s, u"Content-Length fehlt."_s), true);
    const bool bodyUnread = length > 0;

    if (!StartsWith(ARequest.path, FPrefix))
        return Refuse(AResponse, NotFoundAnswer(), bodyUnread);
    const std::string path = ARequest.path.substr(FPrefix.size());
    const bool isUpload = path == CatalogUploadPath;
    if (length > (isUpload ? MaxUploadBodyBytes : MaxJsonBodyBytes))
        return Refuse(AResponse, ErrorAnswer(413, u"payload_too_large"_s, u"Der Inhalt ist zu groß."_s),
                      true);

    for (const std::string &publicPath : PublicPaths) {
        if (path == publicPath)
            return httplib::Server::HandlerResponse::Unhandled;
    }
    try {
        const QString token = BearerToken(ARequest);
        if (!token.isEmpty())
            TCurrentUser = TUserStore(TServerStore::ThreadConnection()).UserForToken(token);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: token check: %s\n", e.what());
        TServerStore::ForgetThreadConnection();
        return Refuse(AResponse, ErrorAnswer(500, u"internal_error"_s, u"Interner Serverfehler."_s),
                      bodyUnread);
    }
    if (TCurrentUser.Id <= 0)
        return Refuse(AResponse,
                      ErrorAnswer(401, u"unauthorized"_s, u"Anmeldung erforderlich oder abgelaufen."_s),
                      bodyUnread);
    // An upload is large; refuse non-administrators before it is read.
    if (isUpload && !TCurrentUser.IsAdmin)
        return Refuse(AResponse, ForbiddenAnswer(), bodyUnread);
    return httplib::Server::HandlerResponse::Unhandled;
}

void TApiRouter::InstallHooks()
{
    FServer.set_pre_routing_handler([this](const httplib::Request &ARequest, httplib::Response &AResponse) {
        return CheckRequest(ARequest, AResponse);
    });
    // Answers the library makes itself (no route, unreadable request) get a JSON body too.
    FServer.set_error_handler([](const httplib::Request &, httplib::Response &AResponse) {
        if (!AResponse.body.empty())
            return;
        const bool noRoute = AResponse.status == 404;
        SendAnswer(AResponse, ErrorAnswer(AResponse.status, noRoute ? u"not_found"_s : u"bad_request"_s,
                                          noRoute ? u"Nicht gefunden."_s : u"Ungültige Anfrage."_s));
    });
    FServer.set_exception_handler(
        [](const httplib::Request &, httplib::Response &AResponse, std::exception_ptr) {
            SendAnswer(AResponse, ErrorAnswer(500, u"internal_error"_s, u"Interner Serverfehler."_s));
        });
    FServer.set_logger([](const httplib::Request &ARequest, const httplib::Response &AResponse) {
        const auto elapsed = std::chrono::steady_clock::now() - TRequestStart;
        const double milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
        const std::string line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + ' ' +
                                 LoggablePath(ARequest.method) + ' ' + LoggablePath(ARequest.path) + ' ' +
                                 std::to_string(AResponse.status) + ' ' +
                                 QString::number(milliseconds, 'f', 1).toStdString() +
                                 "ms user=" + std::to_string(TCurrentUser.Id) + '\n';
        std::fputs(line.c_str(), stderr);
        TCurrentUser = {};
    });
}
