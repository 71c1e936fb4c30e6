#pragma once

// A route that answers for many records at once, beside older routes that answer for one
// target object or requirement each. Servers from before the route answer it like any
// unknown path (404 or 405); the caller's fallback then asks the older routes, and once a
// fallback has shown that only the route is missing, later loads skip the route.

#include "HttpJson.h"
#include "RemoteCall.h"

#include <optional>

class TBulkRoute
{
  public:
    // How a server that predates a route answers it.
    static bool IsMissingRoute(const TRemoteCall &ACall)
    {
        return ACall.HasStatus(404) || ACall.HasStatus(405);
    }

    // GET APath; a 200 answer is read by ARead (the call -> optional result, none when the
    // body is not of the expected form), a missing route is answered by AFallback (no
    // arguments -> optional result), any other answer gives none with AError set.
    // AFallbackShowsRoute says whether a successful fallback proves the route missing: a 404
    // also answers an unknown project or target object, which only a fallback that asked
    // the older routes about the same records tells apart.
    template <typename TRead, typename TFallback>
    auto Load(TApiClient &AClient, const QString &APath, QString &AError, TRead &&ARead,
              TFallback &&AFallback, bool AFallbackShowsRoute = true) -> decltype(AFallback())
    {
        if (!FMissing) {
            const TRemoteCall call = TRemoteCall::Get(AClient, APath);
            if (call.HasStatus(200)) {
                auto result = ARead(call);
                if (!result)
                    AError = call.FailureText();
                return result;
            }
            if (!IsMissingRoute(call)) {
                AError = call.FailureText();
                return std::nullopt;
            }
        }
        auto result = AFallback();
        if (result && AFallbackShowsRoute)
            FMissing = true;
        return result;
    }

  private:
    bool FMissing = false;
};

// The fallback of a project route: the project's target objects, then AFetchOne(target id)
// -> optional map for each. Targets whose map is empty are left out, as the project routes
// leave them out; none as soon as one load fails.
template <typename TMap, typename TFetchOne>
std::optional<QHash<int, TMap>> LoadPerTarget(TApiClient &AClient, int AProjectId, QString &AError,
                                              TFetchOne &&AFetchOne)
{
    const std::optional<QJsonArray> targets =
        FetchArray(AClient, QStringLiteral("/api/v1/projects/%1/target-objects").arg(AProjectId), AError);
    if (!targets)
        return std::nullopt;
    QHash<int, TMap> perTarget;
    for (const TTargetObject &target : TargetObjectsFromJson(*targets)) {
        const std::optional<TMap> map = AFetchOne(target.Id);
        if (!map)
            return std::nullopt;
        if (!map->isEmpty())
            perTarget.insert(target.Id, *map);
    }
    return perTarget;
}
