#include "ApiRouter.h"

#include "IpAddress.h"
#include "ProjectAccess.h"
#include "ServerConfig.h"
#include "ServerStore.h"
#include "StorageSql.h"
#include "UserStore.h"

#include <QDateTime>

#include <cstdio>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

const char *TApiRouter::CatalogUploadPath = "/api/v1/admin/catalog/import";

namespace {

const std::string PublicPaths[] = {"/health", "/api/v1/auth/login"};

constexpr size_t MaxTokenLength = 256;
// The longest text of an IPv6 address, with an IPv4 part and a zone, fits easily.
constexpr size_t MaxForwardedAddressLength = 64;

// The groups a route pattern may hold.
constexpr std::string_view NumberGroup = R"((\d+))";
constexpr std::string_view AnySegmentGroup = "([^/]+)";
constexpr std::string_view AnySegmentMark = "\x01";

bool IsBodyMethod(const std::string &AMethod)
{
    return AMethod == "POST" || AMethod == "PUT" || AMethod == "PATCH";
}

bool StartsWith(const std::string &AText, const std::string &APrefix)
{
    return AText.compare(0, APrefix.size(), APrefix) == 0;
}

bool IsPublicPath(const std::string &APath)
{
    for (const std::string &publicPath : PublicPaths) {
        if (APath == publicPath)
            return true;
    }
    return false;
}

// Control characters in a decoded path must not forge log lines.
std::string LoggableText(const std::string &AText)
{
    std::string text = AText.substr(0, 200);
    for (char &character : text) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f)
            character = '?';
    }
    return text;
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

std::vector<std::string_view> PathSegments(std::string_view APath)
{
    std::vector<std::string_view> segments;
    size_t start = 1;
    while (start <= APath.size()) {
        const size_t slash = std::min(APath.find('/', start), APath.size());
        segments.push_back(APath.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

bool IsDecimal(std::string_view AText)
{
    return !AText.empty() && std::all_of(AText.begin(), AText.end(), [](char ACharacter) {
        return ACharacter >= '0' && ACharacter <= '9';
    });
}

TApiAnswer UnauthorizedAnswer()
{
    return ErrorAnswer(401, u"unauthorized"_s, u"Anmeldung erforderlich oder abgelaufen."_s);
}

TApiAnswer InternalError()
{
    return ErrorAnswer(500, u"internal_error"_s, u"Interner Serverfehler."_s);
}

} // namespace

QString BearerToken(const TServerRequest &ARequest)
{
    const std::string header = ARequest.Header("Authorization");
    const size_t blank = header.find(' ');
    if (blank == std::string::npos ||
        !EqualsIgnoringCase(std::string_view(header).substr(0, blank), "Bearer"))
        return {};
    const QString token = QString::fromLatin1(header.substr(blank + 1)).trimmed();
    return token.size() <= static_cast<qsizetype>(MaxTokenLength) ? token : QString();
}

int TApiRequest::PathId(int AGroup) const
{
    if (AGroup < 1 || static_cast<size_t>(AGroup) > Http.PathGroups.size())
        return 0;
    bool ok = false;
    const int id = QByteArray::fromStdString(Http.PathGroups[static_cast<size_t>(AGroup - 1)]).toInt(&ok);
    return ok ? id : 0;
}

QString TApiRequest::PathText(int AGroup) const
{
    if (AGroup < 1 || static_cast<size_t>(AGroup) > Http.PathGroups.size())
        return {};
    return QString::fromStdString(Http.PathGroups[static_cast<size_t>(AGroup - 1)]);
}

TApiRouter::TApiRouter(const TServerConfig &AConfig)
    : FPrefix(AConfig.Prefix.toStdString()), FTokenTtlSeconds(AConfig.TokenTtlSeconds)
{
    for (const QString &proxy : AConfig.TrustedProxies)
        FTrustedProxies.push_back(proxy.toStdString());
}

void TApiRouter::Get(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("GET", APattern, std::move(AHandler), saRead, ARole);
}

void TApiRouter::GetWithoutStore(const char *APattern, TApiHandler AHandler)
{
    Add("GET", APattern, std::move(AHandler), saNone, rrAnyone);
}

void TApiRouter::Probe(const char *APattern, TApiHandler AHandler)
{
    Add("GET", APattern, std::move(AHandler), saProbe, rrAnyone);
}

void TApiRouter::Post(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("POST", APattern, std::move(AHandler), saWrite, ARole);
}

void TApiRouter::PostLockingItself(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("POST", APattern, std::move(AHandler), saOwn, ARole);
}

void TApiRouter::Put(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("PUT", APattern, std::move(AHandler), saWrite, ARole);
}

void TApiRouter::Patch(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("PATCH", APattern, std::move(AHandler), saWrite, ARole);
}

void TApiRouter::Delete(const char *APattern, TApiHandler AHandler, TRouteRole ARole)
{
    Add("DELETE", APattern, std::move(AHandler), saWrite, ARole);
}

int TApiRouter::TokenTtlSeconds() const
{
    return FTokenTtlSeconds;
}

void TApiRouter::Add(const char *AMethod, const char *APattern, TApiHandler AHandler, TStoreAccess AAccess,
                     TRouteRole ARole)
{
    // The group "([^/]+)" holds a slash itself; it becomes a mark before the pattern is split.
    std::string pattern;
    for (std::string_view rest = APattern; !rest.empty();) {
        const bool group = rest.starts_with(AnySegmentGroup);
        pattern += group ? AnySegmentMark : rest.substr(0, 1);
        rest.remove_prefix(group ? AnySegmentGroup.size() : 1);
    }
    TRoute route{AMethod, {}, std::move(AHandler), AAccess, ARole, {}};
    int groups = 0;
    for (const std::string_view segment : PathSegments(pattern)) {
        if (segment == NumberGroup || segment == AnySegmentMark)
            ++groups;
        // Both branches as views: a "" beside the std::string would make the view point into a temporary.
        const std::string_view previous =
            route.Segments.empty() ? std::string_view() : std::string_view(route.Segments.back().Text);
        if (segment == NumberGroup) {
            if (previous == "projects")
                route.Groups.Project = groups;
            else if (previous == "target-objects")
                route.Groups.TargetObject = groups;
            else if (previous == "requirements")
                route.Groups.Requirement = groups;
            else if (previous == "measures")
                route.Groups.Measure = groups;
            else if (previous == "bausteine")
                route.Groups.Baustein = groups;
            route.Segments.push_back({skNumber, {}});
        } else if (segment == AnySegmentMark)
            route.Segments.push_back({skAny, {}});
        else if (segment.find_first_of("()[]\\*+?^$|.{}") == std::string_view::npos)
            route.Segments.push_back({skLiteral, std::string(segment)});
        else
            throw std::logic_error(std::string("unsupported route pattern: ") + APattern);
    }
    const TPathGroups &named = route.Groups;
    if (ARole >= rrReader && named.Project == 0 && named.TargetObject == 0 && named.Measure == 0)
        throw std::logic_error(std::string("a project role on a path without a project: ") + APattern);
    FRoutes.push_back(std::move(route));
}

bool TApiRouter::Matches(const TRoute &ARoute, const std::vector<std::string_view> &ASegments)
{
    if (ARoute.Segments.size() != ASegments.size())
        return false;
    for (size_t index = 0; index < ASegments.size(); ++index) {
        const TSegment &segment = ARoute.Segments[index];
        const bool fits = segment.Kind == skLiteral  ? ASegments[index] == segment.Text
                          : segment.Kind == skNumber ? IsDecimal(ASegments[index])
                                                     : !ASegments[index].empty();
        if (!fits)
            return false;
    }
    return true;
}

// HEAD is served by the GET route; the HTTP layer leaves the body out.
int TApiRouter::FindRoute(const std::string &AMethod, const std::string &APath,
                          std::vector<std::string> &AGroups) const
{
    if (APath.empty() || APath.front() != '/')
        return -1;
    const std::string method = AMethod == "HEAD" ? std::string("GET") : AMethod;
    const std::vector<std::string_view> segments = PathSegments(APath);
    for (size_t index = 0; index < FRoutes.size(); ++index) {
        const TRoute &route = FRoutes[index];
        if (route.Method != method || !Matches(route, segments))
            continue;
        for (size_t segment = 0; segment < segments.size(); ++segment) {
            if (route.Segments[segment].Kind != skLiteral)
                AGroups.emplace_back(segments[segment]);
        }
        return static_cast<int>(index);
    }
    return -1;
}

// Behind a reverse proxy every request comes from the proxy; the client is the address the
// proxy appended last to X-Forwarded-For (earlier entries are the client's own claims). It
// becomes a throttle key in the store, so only an address is taken, in its canonical form;
// anything else (a misconfigured proxy, a name, a port, a long text) leaves the proxy's own.
void TApiRouter::ApplyTrustedProxy(TServerRequest &ARequest) const
{
    if (std::find(FTrustedProxies.begin(), FTrustedProxies.end(), ARequest.ClientAddress) ==
        FTrustedProxies.end())
        return;
    std::string_view forwarded;
    for (const auto &[Name, Value] : ARequest.Headers) {
        if (EqualsIgnoringCase(Name, "X-Forwarded-For"))
            forwarded = Value;
    }
    const size_t comma = forwarded.rfind(',');
    std::string_view last = comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
    const size_t first = last.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return;
    last = last.substr(first, last.find_last_not_of(" \t") - first + 1);
    if (last.size() > MaxForwardedAddressLength)
        return;
    std::string address = CanonicalIpAddress(last);
    if (!address.empty())
        ARequest.ClientAddress = std::move(address);
}

TAdmission TApiRouter::Admit(TServerRequest &ARequest) const
{
    TAdmission admission;
    // Chunked bodies have no length to check before reading, and compressed bodies grow
    // after the limit was checked.
    if (ARequest.HasHeader("Transfer-Encoding") || ARequest.HasHeader("Content-Encoding")) {
        admission.Refusal = ErrorAnswer(
            411, u"length_required"_s, u"Nur unkomprimierte Inhalte mit Content-Length werden angenommen."_s);
        return admission;
    }
    size_t length = 0;
    if (ARequest.HasHeader("Content-Length") &&
        (ARequest.HeaderCount("Content-Length") != 1 ||
         !ParseContentLength(ARequest.Header("Content-Length"), length))) {
        admission.Refusal = ErrorAnswer(400, u"bad_request"_s, u"Ungültige Content-Length."_s);
        return admission;
    }
    if (IsBodyMethod(ARequest.Method) && !ARequest.HasHeader("Content-Length")) {
        admission.Refusal = ErrorAnswer(411, u"length_required"_s, u"Content-Length fehlt."_s);
        return admission;
    }
    const std::string decoded = DecodeTargetPath(ARequest.Target);
    if (!StartsWith(decoded, FPrefix)) {
        admission.Refusal = NotFoundAnswer();
        return admission;
    }
    ARequest.Path = decoded.substr(FPrefix.size());
    const bool isPublic = IsPublicPath(ARequest.Path);
    admission.BodyLimit = ARequest.Path == CatalogUploadPath ? MaxUploadBodyBytes
                          : isPublic                         ? MaxAnonymousBodyBytes
                                                             : MaxJsonBodyBytes;
    if (length > admission.BodyLimit) {
        admission.Refusal = ErrorAnswer(413, u"payload_too_large"_s, u"Der Inhalt ist zu groß."_s);
        return admission;
    }
    admission.Route = FindRoute(ARequest.Method, ARequest.Path, ARequest.PathGroups);
    admission.NeedsToken = !isPublic;
    admission.RunsInline =
        isPublic && (admission.Route < 0 || FRoutes[static_cast<size_t>(admission.Route)].Access == saNone);
    ApplyTrustedProxy(ARequest);
    return admission;
}

TRefusal TApiRouter::Authorize(const TServerRequest &ARequest, TAdmission &AAdmission) const
{
    if (!AAdmission.NeedsToken)
        return std::nullopt;
    try {
        const QString token = BearerToken(ARequest);
        if (!token.isEmpty())
            AAdmission.User = TUserStore(TServerStore::ThreadConnection()).UserForToken(token);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: token check: %s\n", e.what());
        TServerStore::ForgetThreadConnection();
        return InternalError();
    }
    if (AAdmission.User.Id <= 0)
        return UnauthorizedAnswer();
    // An upload is large; refuse non-administrators before it is read.
    if (ARequest.Path == CatalogUploadPath && !AAdmission.User.IsAdmin)
        return ForbiddenAnswer();
    return std::nullopt;
}

TApiAnswer TApiRouter::Handle(const TServerRequest &ARequest, const TAdmission &AAdmission) const
{
    return Run(ARequest, AAdmission, nullptr);
}

TApiAnswer TApiRouter::AuthorizeAndHandle(const TServerRequest &ARequest, TAdmission &AAdmission) const
{
    const bool withPath = AAdmission.NeedsToken && AAdmission.Route >= 0 &&
                          FRoutes[static_cast<size_t>(AAdmission.Route)].Access == saRead &&
                          FRoutes[static_cast<size_t>(AAdmission.Route)].Groups.Project > 0;
    if (withPath)
        return Run(ARequest, AAdmission, &AAdmission.User);
    if (TRefusal refusal = Authorize(ARequest, AAdmission))
        return std::move(*refusal);
    return Handle(ARequest, AAdmission);
}

TApiAnswer TApiRouter::Run(const TServerRequest &ARequest, const TAdmission &AAdmission,
                           TServerUser *ASignedInUser) const
{
    if (AAdmission.Route < 0)
        return NotFoundAnswer();
    const TRoute &route = FRoutes[static_cast<size_t>(AAdmission.Route)];
    TApiAnswer answer;
    try {
        const bool handsInConnection = route.Access != saNone && route.Access != saProbe;
        TApiRequest request{ARequest, AAdmission.User,
                            handsInConnection ? TServerStore::ThreadConnection() : QSqlDatabase()};
        if (route.Access == saWrite) {
            TWriteTransaction transaction(request.Db);
            answer = Dispatch(route, request);
            // A request that failed inside leaves nothing behind; refusals wrote nothing.
            if (answer.Status < 500)
                transaction.Commit();
        } else if (route.Access == saRead) {
            const TReadSnapshot snapshot(request.Db);
            TPathAccess access;
            if (ASignedInUser) {
                const TPathIds ids{request.PathId(route.Groups.Project),
                                   request.PathId(route.Groups.TargetObject),
                                   request.PathId(route.Groups.Requirement)};
                const QString token = BearerToken(ARequest);
                if (!token.isEmpty())
                    *ASignedInUser = SignedInUserWithPathAccess(request.Db, token, ids, access);
                if (ASignedInUser->Id <= 0)
                    return UnauthorizedAnswer();
                request.User = *ASignedInUser;
                request.PathAccess = &access;
            }
            answer = Dispatch(route, request);
        } else {
            answer = Dispatch(route, request);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s %s: %s\n", LoggableText(ARequest.Method).c_str(),
                     LoggableText(ARequest.Path).c_str(), e.what());
        answer = InternalError();
        TServerStore::ForgetThreadConnection();
    }
    return answer;
}

TApiAnswer TApiRouter::Dispatch(const TRoute &ARoute, TApiRequest &ARequest)
{
    if (TRefusal refusal = Guard(ARoute, ARequest))
        return std::move(*refusal);
    return ARoute.Handler(ARequest);
}

TRefusal TApiRouter::Guard(const TRoute &ARoute, TApiRequest &ARequest)
{
    if (ARoute.Role >= rrReader)
        if (TRefusal refusal = OpenRouteProject(ARoute, ARequest))
            return refusal;
    if (ARoute.Groups.Baustein > 0)
        if (TRefusal refusal = RequireBaustein(ARequest.Db, ARequest.PathId(ARoute.Groups.Baustein)))
            return refusal;
    switch (ARoute.Role) {
    case rrAnyone:
    case rrReader: return std::nullopt;
    case rrAdmin: return ARequest.User.IsAdmin ? TRefusal{} : ForbiddenAnswer();
    case rrMember: return RequireMember(ARequest.Project);
    case rrEditor: return RequireEditor(ARequest.Project);
    case rrOwner: return RequireOwner(ARequest.Project);
    }
    return ForbiddenAnswer();
}

// A path that names a target object or a measure by id alone opens the project it belongs to.
TRefusal TApiRouter::OpenRouteProject(const TRoute &ARoute, TApiRequest &ARequest)
{
    const TPathGroups &groups = ARoute.Groups;
    if (groups.Project == 0) {
        const int projectId = groups.Measure > 0
                                  ? ProjectOfMeasure(ARequest.Db, ARequest.PathId(groups.Measure))
                                  : ProjectOfTargetObject(ARequest.Db, ARequest.PathId(groups.TargetObject));
        return OpenProject(ARequest, projectId, ARequest.Project);
    }
    const int projectId = ARequest.PathId(groups.Project);
    if (groups.TargetObject == 0)
        return OpenProject(ARequest, projectId, ARequest.Project);
    return OpenProjectPath(ARequest, projectId, ARequest.PathId(groups.TargetObject),
                           ARequest.PathId(groups.Requirement), ARequest.Project);
}

void TApiRouter::Log(const TServerRequest &ARequest, int AStatus, double AMilliseconds, int AUserId)
{
    const std::string line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + ' ' +
                             LoggableText(ARequest.Method) + ' ' +
                             LoggableText(DecodeTargetPath(ARequest.Target)) + ' ' + std::to_string(AStatus) +
                             ' ' + QString::number(AMilliseconds, 'f', 1).toStdString() +
                             "ms user=" + std::to_string(AUserId) + '\n';
    std::fputs(line.c_str(), stderr);
}
