#pragma once

// Routes of the REST interface and the rules every request passes, in three steps that
// the HTTP layer (THttpServer) runs in this order:
//
// 1. Admit, on an I/O thread, from the header alone: refused encodings and lengths, the
//    prefix, the size limit of the route, and whether the route needs the store at all.
// 2. Authorize, on a worker thread, still before the body is read: the bearer token (every
//    route below /api/v1 except the sign-in needs one), so an anonymous client cannot make
//    the server buffer anything. A reading route below /projects/<id> whose request came whole
//    checks the token in the statement that reads the access to its path instead (AuthorizeAndHandle).
// 3. Handle: the role the route declared (TRouteRole), checked once, then the route's
//    handler, both with this worker's database connection; writing methods hold the store's
//    write lock. Handlers that never touch the store (the sign-in path's answer to a GET)
//    run on the I/O thread instead and cost no worker.
//
// One log line per request goes to standard error: time, method, path, status, duration
// and user id - never tokens, passwords or bodies.

#include "ApiAnswer.h"
#include "IsmsDomain.h"
#include "ServerRequest.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TPathAccess;
struct TServerConfig;

// What a route requires of its caller beyond the token, declared where the route is registered
// and checked by the router once, before the handler runs. The project roles open the project
// of the path first: the one "projects/<id>" names, with the target object and requirement
// the path names inside it, or the project of a target object or measure that a path names
// by id alone. A project the caller cannot see, or a path whose parts do not belong together,
// answers 404 (see ProjectAccess.h); a role too low answers 403. A path naming a Baustein
// ("bausteine/<id>") answers 404 when the catalog does not have it. The project roles come
// last, each one requiring more than the one before.
enum TRouteRole {
    // No more than the path needs: a token on every path but the public ones.
    rrAnyone,
    // A server administrator.
    rrAdmin,
    // Whoever can see the project: its members and, when it is public, every user.
    rrReader,
    rrMember,
    // An owner or editor of the project.
    rrEditor,
    rrOwner
};

struct TApiRequest
{
    const TServerRequest &Http;
    // Id 0 on the routes that need no token.
    TServerUser User;
    QSqlDatabase Db;
    // Set when the token was checked together with the access to the path's project (see
    // TApiRouter::AuthorizeAndHandle); the access checks use it instead of asking the store again.
    const TPathAccess *PathAccess = nullptr;
    // The project the router opened for a route with a project role (without its time stamps);
    // Id 0 on the other routes.
    TProject Project{};

    // The decimal id in the pattern's group AGroup (1 = first); 0 when it does not fit an int.
    int PathId(int AGroup) const;
    // The text in the pattern's group AGroup (1 = first).
    QString PathText(int AGroup) const;
};

using TApiHandler = std::function<TApiAnswer(const TApiRequest &)>;

// The token of "Authorization: Bearer <token>" (the scheme in any case); empty when there is none.
QString BearerToken(const TServerRequest &ARequest);

// What Admit decided about a request, carried through the later steps.
struct TAdmission
{
    // Set: send this at once; the body is never read.
    std::optional<TApiAnswer> Refusal;
    // Index into the routes; -1 when no route fits (404 once the token is checked).
    int Route = -1;
    bool NeedsToken = false;
    // The handler never touches the store and may run on the I/O thread.
    bool RunsInline = false;
    size_t BodyLimit = 0;
    // Set by Authorize.
    TServerUser User;
};

class TApiRouter
{
  public:
    explicit TApiRouter(const TServerConfig &AConfig);

    // Patterns are paths without the configured prefix whose segments are literal text,
    // "(\d+)" for a decimal id or "([^/]+)" for any one segment, for example
    // R"(/api/v1/projects/(\d+))". Other patterns are programming errors and throw, and so
    // does a project role on a path that names no project, target object or measure.
    void Get(const char *APattern, TApiHandler AHandler, TRouteRole ARole);
    // A GET whose handler never touches the store: it runs on the I/O thread and costs the
    // database nothing, not even a snapshot.
    void GetWithoutStore(const char *APattern, TApiHandler AHandler);
    // A GET whose handler asks the store itself and answers when it cannot be reached (/health):
    // it runs on a worker, but gets no connection handed in, whose opening would fail the request.
    void Probe(const char *APattern, TApiHandler AHandler);
    void Post(const char *APattern, TApiHandler AHandler, TRouteRole ARole);
    // A POST whose handler takes the write lock only around its writes (the sign-in, whose
    // slow password check must not hold up every other writer, and the catalog upload, which
    // parses the file first).
    void PostLockingItself(const char *APattern, TApiHandler AHandler, TRouteRole ARole);
    void Put(const char *APattern, TApiHandler AHandler, TRouteRole ARole);
    void Patch(const char *APattern, TApiHandler AHandler, TRouteRole ARole);
    void Delete(const char *APattern, TApiHandler AHandler, TRouteRole ARole);

    int TokenTtlSeconds() const;

    // Also fills ARequest.Path and PathGroups, and ClientAddress when a trusted proxy forwarded one.
    TAdmission Admit(TServerRequest &ARequest) const;
    // Empty when the request may go on; AAdmission.User is then the signed-in user.
    [[nodiscard]] TRefusal Authorize(const TServerRequest &ARequest, TAdmission &AAdmission) const;
    TApiAnswer Handle(const TServerRequest &ARequest, const TAdmission &AAdmission) const;
    // Authorize and Handle for a request whose body is read. A reading route on a project's path
    // checks the token in the statement that reads the access to the path, one round trip to a
    // database server instead of two, and in the same read snapshot.
    TApiAnswer AuthorizeAndHandle(const TServerRequest &ARequest, TAdmission &AAdmission) const;
    static void Log(const TServerRequest &ARequest, int AStatus, double AMilliseconds, int AUserId);

    // A sign-in carries a few hundred bytes; nobody anonymous gets to send more than this.
    static constexpr size_t MaxAnonymousBodyBytes = 64 * 1024;
    static constexpr size_t MaxJsonBodyBytes = 1024 * 1024;
    // The 2023 Kompendium is about 3 MB.
    static constexpr size_t MaxUploadBodyBytes = 16 * 1024 * 1024;
    static const char *CatalogUploadPath;

  private:
    // How a handler meets the store: in one read snapshot, in a write transaction, on its
    // own, by a probe of its own on a worker, or not at all (then the request runs on the
    // I/O thread and gets no connection).
    enum TStoreAccess { saRead, saWrite, saOwn, saProbe, saNone };
    enum TSegmentKind { skLiteral, skNumber, skAny };
    struct TSegment
    {
        TSegmentKind Kind = skLiteral;
        std::string Text;
    };
    // The numbers of the pattern's groups after "projects/", "target-objects/", "requirements/",
    // "measures/" and "bausteine/"; 0 for those it does not have.
    struct TPathGroups
    {
        int Project = 0;
        int TargetObject = 0;
        int Requirement = 0;
        int Measure = 0;
        int Baustein = 0;
    };
    struct TRoute
    {
        std::string Method;
        std::vector<TSegment> Segments;
        TApiHandler Handler;
        TStoreAccess Access = saRead;
        TRouteRole Role = rrAnyone;
        TPathGroups Groups;
    };

    void Add(const char *AMethod, const char *APattern, TApiHandler AHandler, TStoreAccess AAccess,
             TRouteRole ARole);
    int FindRoute(const std::string &AMethod, const std::string &APath,
                  std::vector<std::string> &AGroups) const;
    static bool Matches(const TRoute &ARoute, const std::vector<std::string_view> &ASegments);
    // With ASignedInUser, the route reads and has a project group: the token is checked with the path's
    // access, and its user stored there.
    TApiAnswer Run(const TServerRequest &ARequest, const TAdmission &AAdmission,
                   TServerUser *ASignedInUser) const;
    // The route's role checked, then its handler.
    static TApiAnswer Dispatch(const TRoute &ARoute, TApiRequest &ARequest);
    [[nodiscard]] static TRefusal Guard(const TRoute &ARoute, TApiRequest &ARequest);
    [[nodiscard]] static TRefusal OpenRouteProject(const TRoute &ARoute, TApiRequest &ARequest);
    void ApplyTrustedProxy(TServerRequest &ARequest) const;

    std::vector<TRoute> FRoutes;
    std::string FPrefix;
    int FTokenTtlSeconds = 0;
    std::vector<std::string> FTrustedProxies;
};
