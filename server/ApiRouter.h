#pragma once

// Routes of the REST interface on top of cpp-httplib. Every route below /api/v1,
// except the login, needs a valid bearer token; the check runs before the body is
// read, so an anonymous client cannot make the server buffer anything. Handlers run
// on the worker threads with this thread's database connection; handlers of
// writing methods hold the store's write lock. One log line per request goes to
// standard error: time, method, path, status, duration and user id - never tokens,
// passwords or bodies.

#include "ApiAnswer.h"
#include "IsmsDomain.h"

#include <QSqlDatabase>

#include <httplib.h>

#include <functional>

struct TServerConfig;

struct TApiRequest
{
    const httplib::Request &Http;
    // Id 0 on the routes that need no token.
    TServerUser User;
    QSqlDatabase Db;

    // The decimal id in the pattern's group AGroup (1 = first); 0 when it does not fit an int.
    int PathId(int AGroup) const;
};

using TApiHandler = std::function<TApiAnswer(const TApiRequest &)>;

class TApiRouter
{
  public:
    TApiRouter(httplib::Server &AServer, const TServerConfig &AConfig);

    // Patterns are regular expressions without the configured prefix, for example
    // R"(/api/v1/projects/(\d+))".
    // AUsesStore false: the handler never touches the store (/health), so it costs the
    // database nothing, not even a snapshot.
    void Get(const char *APattern, TApiHandler AHandler, bool AUsesStore = true);
    // ALocksItself: the handler takes the write lock only around its writes (the sign-in,
    // whose slow password check must not hold up every other writer).
    void Post(const char *APattern, TApiHandler AHandler, bool ALocksItself = false);
    void Put(const char *APattern, TApiHandler AHandler);
    void Patch(const char *APattern, TApiHandler AHandler);
    void Delete(const char *APattern, TApiHandler AHandler);

    int TokenTtlSeconds() const;

    static constexpr size_t MaxJsonBodyBytes = 1024 * 1024;
    static constexpr size_t MaxUploadBodyBytes = 64 * 1024 * 1024;
    static const char *CatalogUploadPath;

  private:
    // How a handler meets the store: in one read snapshot, in a write transaction, on its
    // own, or not at all (then the request gets no connection, and a probe of a fresh
    // instance opens none).
    enum TStoreAccess { saRead, saWrite, saOwn, saNone };
    httplib::Server::Handler Wrap(TApiHandler AHandler, TStoreAccess AAccess) const;
    std::string FullPattern(const char *APattern) const;
    httplib::Server::HandlerResponse CheckRequest(const httplib::Request &ARequest,
                                                  httplib::Response &AResponse) const;
    void InstallHooks();

    httplib::Server &FServer;
    std::string FPrefix;
    int FTokenTtlSeconds = 0;
};

void SendAnswer(httplib::Response &AResponse, const TApiAnswer &AAnswer);
