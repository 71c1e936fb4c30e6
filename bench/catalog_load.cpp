// The catalog load of server mode, both ways THttpCatalogRepository knows: every
// requirement of the version in one request, and one request per Baustein as against a
// server from before that route. Starts ismsd on loopback with the given Kompendium, signs
// in and loads the catalog as the main window does (LoadBausteine, LoadAllRequirements),
// several times per way. Prints per way the HTTP requests of one load and the time ismsd
// spent on them (both from its request log), the requirements loaded, and the wall time
// (min and median). Fails when a way loads nothing or the two ways load different counts.
//
// catalog_load XML_Kompendium_2023.xml

#include "ApiClient.h"
#include "HttpCatalogRepository.h"
#include "IsmsdProcess.h"
#include "ScriptedPeer.h"
#include "ServerRequestLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Runs = 7;
const QString Version = u"2023"_s;

struct TLoad
{
    double WallMs = 0;
    double ServerMs = 0;
    qsizetype Requests = 0;
    qsizetype Requirements = 0;
};

TLoad LoadCatalog(const TIsmsdProcess &AServer, THttpCatalogRepository &ARepository)
{
    const qsizetype logBefore = TServerRequestLog::SettledLines(AServer).size();
    QElapsedTimer timer;
    timer.start();
    const QVector<TBaustein> bausteine = ARepository.LoadBausteine(stITGrundschutz, Version);
    const QVector<TRequirement> requirements = ARepository.LoadAllRequirements(stITGrundschutz, Version);
    TLoad load;
    load.WallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QStringList requests = TServerRequestLog::SettledLines(AServer).mid(logBefore);
    load.ServerMs = TServerRequestLog::ServerMs(requests);
    load.Requests = requests.size();
    load.Requirements = bausteine.isEmpty() ? 0 : requirements.size();
    return load;
}

// The repository meets a server without the route once (a scripted peer that knows no
// path), remembers that, and from then on asks the real server once per Baustein.
bool ForceFallback(TApiClient &AClient, THttpCatalogRepository &ARepository)
{
    const TScriptedPeer serverWithoutRoute(TScriptedPeer::WithHealth({}));
    const QString realUrl = AClient.GetBaseUrl();
    AClient.SetBaseUrl(serverWithoutRoute.Url());
    (void)ARepository.LoadAllRequirements(stITGrundschutz, Version);
    AClient.SetBaseUrl(realUrl);
    return serverWithoutRoute.RequestsTo("GET /api/v1/catalog/2023/requirements").size() == 1;
}

// The first load is left out: it finds the server's address and warms its caches.
// Gives the requirements every load gave, 0 when the loads did not agree.
qsizetype MeasureWay(const char *AName, const TIsmsdProcess &AServer, THttpCatalogRepository &ARepository)
{
    (void)LoadCatalog(AServer, ARepository);
    QVector<TLoad> loads;
    for (int run = 0; run < Runs; ++run)
        loads.append(LoadCatalog(AServer, ARepository));
    std::sort(loads.begin(), loads.end(),
              [](const TLoad &ALeft, const TLoad &ARight) { return ALeft.WallMs < ARight.WallMs; });
    const TLoad &median = loads.at(Runs / 2);
    std::printf("%-12s requests=%lld requirements=%lld min=%.1fms median=%.1fms server=%.1fms\n", AName,
                static_cast<long long>(median.Requests), static_cast<long long>(median.Requirements),
                loads.first().WallMs, median.WallMs, median.ServerMs);
    const bool agree = std::all_of(loads.cbegin(), loads.cend(), [&median](const TLoad &ALoad) {
        return ALoad.Requirements == median.Requirements;
    });
    return agree ? median.Requirements : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fputs("Aufruf: catalog_load KOMPENDIUM.xml\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    TIsmsdProcess server;
    QString error;
    if (!server.StartInFolder(folder.path(), {u"--catalog-xml"_s, arguments.at(1)}, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TApiClient client(server.Url());
    if (!client.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword(), error)) {
        std::fprintf(stderr, "Anmeldung fehlgeschlagen: %s\n", qPrintable(error));
        return 1;
    }
    THttpCatalogRepository oneRequest(&client);
    THttpCatalogRepository perBaustein(&client);
    if (!ForceFallback(client, perBaustein)) {
        std::fputs("Der Umweg über einzelne Bausteine ließ sich nicht erzwingen.\n", stderr);
        return 1;
    }
    std::printf("runs=%d version=%s\n", Runs, qPrintable(Version));
    const qsizetype viaRoute = MeasureWay("one-request", server, oneRequest);
    const qsizetype viaFallback = MeasureWay("per-baustein", server, perBaustein);
    return viaRoute > 0 && viaRoute == viaFallback ? 0 : 1;
}
