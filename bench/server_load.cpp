// Load on a running ismsd: starts the server on loopback with the Kompendium, signs in,
// and lets 16 clients hammer GET /health (the baseline), the authenticated assessment
// GET and the assessment PUT, one phase after the other in the same run. Each request
// uses a fresh connection, as the desktop client does. Prints requests per second, the
// 99th-percentile latency and the failures per phase; the last line is
// ratio=<assessment GET rps / health rps>.

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ClientCount = 16;
constexpr auto PhaseLength = std::chrono::seconds(4);

struct TPhaseResult
{
    double RequestsPerSecond = 0;
    double P99Milliseconds = 0;
    long Failures = 0;
};

// One request of a client; true on the expected status.
using TRequest = std::function<bool(httplib::Client &, int AClient)>;

TPhaseResult RunPhase(const std::string &AHost, int APort, const TRequest &ARequest)
{
    std::vector<std::vector<double>> latencies(ClientCount);
    std::atomic<long> failures{0};
    const auto end = TClock::now() + PhaseLength;
    std::vector<std::thread> clients;
    for (int index = 0; index < ClientCount; ++index) {
        clients.emplace_back([&, index] {
            while (TClock::now() < end) {
                httplib::Client client(AHost, APort);
                client.set_keep_alive(false);
                const auto start = TClock::now();
                if (!ARequest(client, index))
                    ++failures;
                latencies[static_cast<size_t>(index)].push_back(
                    std::chrono::duration<double, std::milli>(TClock::now() - start).count());
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    std::vector<double> all;
    for (const auto &client : latencies)
        all.insert(all.end(), client.begin(), client.end());
    std::sort(all.begin(), all.end());
    TPhaseResult result;
    result.RequestsPerSecond =
        static_cast<double>(all.size()) / std::chrono::duration<double>(PhaseLength).count();
    result.P99Milliseconds = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    result.Failures = failures;
    return result;
}

QJsonObject Json(const httplib::Result &AResult)
{
    return AResult ? QJsonDocument::fromJson(QByteArray::fromStdString(AResult->body)).object()
                   : QJsonObject();
}

std::string ToJson(const QJsonObject &AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ISMS_ADMIN_EMAIL"_s, u"bench@example.org"_s);
    environment.insert(u"ISMS_ADMIN_PASSWORD"_s, u"Bench-Passwort-1"_s);
    server.setProcessEnvironment(environment);
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral(ISMSD_PATH),
                 {u"--listen"_s, u"127.0.0.1:0"_s, u"--db"_s, QDir(folder.path()).filePath(u"bench.db"_s),
                  u"--catalog-xml"_s, QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s});
    while (!server.canReadLine() && server.waitForReadyRead(120000)) {
    }
    const QUrl url(QString::fromUtf8(server.readLine()).trimmed().mid(13));
    const std::string host = url.host().toStdString();
    const int port = url.port();
    if (port <= 0) {
        std::fputs("ismsd did not start\n", stderr);
        return 1;
    }

    httplib::Client setup(host, port);
    const std::string token =
        Json(setup.Post("/api/v1/auth/login",
                        R"({"email":"bench@example.org","password":"Bench-Passwort-1"})", "application/json"))
            .value(u"accessToken"_s)
            .toString()
            .toStdString();
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const int project = Json(setup.Post("/api/v1/projects", auth, R"({"name":"Last","visibility":"private"})",
                                        "application/json"))
                            .value(u"id"_s)
                            .toInt();
    const std::string projectPath = "/api/v1/projects/" + std::to_string(project);
    const int scope =
        Json(setup.Post(projectPath + "/target-objects", auth,
                        R"({"parentId":0,"type":"Informationsverbund","name":"Last"})", "application/json"))
            .value(u"id"_s)
            .toInt();
    // One target object per client, so that the writers never share an assessment.
    std::vector<std::string> targets;
    for (int index = 0; index < ClientCount; ++index) {
        const std::string body = R"({"parentId":)" + std::to_string(scope) +
                                 R"(,"type":"Geschäftsprozess","name":"Prozess )" + std::to_string(index) +
                                 "\"}";
        const int target = Json(setup.Post(projectPath + "/target-objects", auth, body, "application/json"))
                               .value(u"id"_s)
                               .toInt();
        targets.push_back(projectPath + "/target-objects/" + std::to_string(target));
    }
    const int requirement =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(setup.Get("/api/v1/catalog/bausteine/1/requirements", auth)->body))
            .array()
            .at(0)[u"id"_s]
            .toInt();
    const auto assessmentPath = [&](int AClient) {
        return targets[static_cast<size_t>(AClient)] + "/requirements/" + std::to_string(requirement) +
               "/assessment";
    };

    const TPhaseResult health = RunPhase(host, port, [](httplib::Client &AClient, int) {
        const auto result = AClient.Get("/health");
        return result && result->status == 200;
    });
    const TPhaseResult read = RunPhase(host, port, [&](httplib::Client &AClient, int AIndex) {
        const auto result = AClient.Get(assessmentPath(AIndex), auth);
        return result && result->status == 200;
    });
    // Every client writes its own requirement and sends the version it got back last.
    std::vector<int> versions(ClientCount, 0);
    const TPhaseResult write = RunPhase(host, port, [&](httplib::Client &AClient, int AIndex) {
        int &version = versions[static_cast<size_t>(AIndex)];
        const auto result = AClient.Put(
            assessmentPath(AIndex), auth,
            ToJson({{u"status"_s, u"Teilweise"_s}, {u"note"_s, u"Last"_s}, {u"version"_s, version}}),
            "application/json");
        if (!result || result->status != 200)
            return false;
        version = Json(result).value(u"version"_s).toInt();
        return true;
    });
    server.terminate();
    server.waitForFinished(10000);

    const auto print = [](const char *AName, const TPhaseResult &AResult) {
        std::printf("%-16s rps=%.0f p99=%.2fms failures=%ld\n", AName, AResult.RequestsPerSecond,
                    AResult.P99Milliseconds, AResult.Failures);
    };
    std::printf("clients=%d phase=%llds\n", ClientCount, static_cast<long long>(PhaseLength.count()));
    print("health", health);
    print("assessment-get", read);
    print("assessment-put", write);
    std::printf("ratio=%.2f\n",
                health.RequestsPerSecond > 0 ? read.RequestsPerSecond / health.RequestsPerSecond : 0.0);
    return health.Failures + read.Failures + write.Failures == 0 ? 0 : 1;
}
