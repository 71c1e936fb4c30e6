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

using namespace Qt::StringLiterals;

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
    std::vector<std::vector<double>> Latencies(ClientCount);
    std::atomic<long> Failures{0};
    const auto End = TClock::now() + PhaseLength;
    std::vector<std::thread> Clients;
    for (int Index = 0; Index < ClientCount; ++Index) {
        Clients.emplace_back([&, Index] {
            while (TClock::now() < End) {
                httplib::Client Client(AHost, APort);
                Client.set_keep_alive(false);
                const auto Start = TClock::now();
                if (!ARequest(Client, Index))
                    ++Failures;
                Latencies[static_cast<size_t>(Index)].push_back(
                    std::chrono::duration<double, std::milli>(TClock::now() - Start).count());
            }
        });
    }
    for (std::thread &Client : Clients)
        Client.join();
    std::vector<double> All;
    for (const auto &Client : Latencies)
        All.insert(All.end(), Client.begin(), Client.end());
    std::sort(All.begin(), All.end());
    TPhaseResult Result;
    Result.RequestsPerSecond =
        static_cast<double>(All.size()) / std::chrono::duration<double>(PhaseLength).count();
    Result.P99Milliseconds = All.empty() ? 0 : All[std::min(All.size() - 1, All.size() * 99 / 100)];
    Result.Failures = Failures;
    return Result;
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
    QCoreApplication Application(argc, argv);
    QTemporaryDir Folder;
    QProcess Server;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"ISMS_ADMIN_EMAIL"_s, u"bench@example.org"_s);
    Environment.insert(u"ISMS_ADMIN_PASSWORD"_s, u"Bench-Passwort-1"_s);
    Server.setProcessEnvironment(Environment);
    Server.setStandardErrorFile(QProcess::nullDevice());
    Server.start(QStringLiteral(ISMSD_PATH),
                 {u"--listen"_s, u"127.0.0.1:0"_s, u"--db"_s, QDir(Folder.path()).filePath(u"bench.db"_s),
                  u"--catalog-xml"_s, QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s});
    while (!Server.canReadLine() && Server.waitForReadyRead(120000)) {
    }
    const QUrl Url(QString::fromUtf8(Server.readLine()).trimmed().mid(13));
    const std::string Host = Url.host().toStdString();
    const int Port = Url.port();
    if (Port <= 0) {
        std::fputs("ismsd did not start\n", stderr);
        return 1;
    }

    httplib::Client Setup(Host, Port);
    const std::string Token =
        Json(Setup.Post("/api/v1/auth/login",
                        R"({"email":"bench@example.org","password":"Bench-Passwort-1"})", "application/json"))
            .value(u"accessToken"_s)
            .toString()
            .toStdString();
    const httplib::Headers Auth{{"Authorization", "Bearer " + Token}};
    const int Project = Json(Setup.Post("/api/v1/projects", Auth, R"({"name":"Last","visibility":"private"})",
                                        "application/json"))
                            .value(u"id"_s)
                            .toInt();
    const std::string ProjectPath = "/api/v1/projects/" + std::to_string(Project);
    const int Scope =
        Json(Setup.Post(ProjectPath + "/target-objects", Auth,
                        R"({"parentId":0,"type":"Informationsverbund","name":"Last"})", "application/json"))
            .value(u"id"_s)
            .toInt();
    // One target object per client, so that the writers never share an assessment.
    std::vector<std::string> Targets;
    for (int Index = 0; Index < ClientCount; ++Index) {
        const std::string Body = R"({"parentId":)" + std::to_string(Scope) +
                                 R"(,"type":"Geschäftsprozess","name":"Prozess )" + std::to_string(Index) +
                                 "\"}";
        const int Target = Json(Setup.Post(ProjectPath + "/target-objects", Auth, Body, "application/json"))
                               .value(u"id"_s)
                               .toInt();
        Targets.push_back(ProjectPath + "/target-objects/" + std::to_string(Target));
    }
    const int Requirement =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(Setup.Get("/api/v1/catalog/bausteine/1/requirements", Auth)->body))
            .array()
            .at(0)[u"id"_s]
            .toInt();
    const auto AssessmentPath = [&](int AClient) {
        return Targets[static_cast<size_t>(AClient)] + "/requirements/" + std::to_string(Requirement) +
               "/assessment";
    };

    const TPhaseResult Health = RunPhase(Host, Port, [](httplib::Client &AClient, int) {
        const auto Result = AClient.Get("/health");
        return Result && Result->status == 200;
    });
    const TPhaseResult Read = RunPhase(Host, Port, [&](httplib::Client &AClient, int AIndex) {
        const auto Result = AClient.Get(AssessmentPath(AIndex), Auth);
        return Result && Result->status == 200;
    });
    // Every client writes its own requirement and sends the version it got back last.
    std::vector<int> Versions(ClientCount, 0);
    const TPhaseResult Write = RunPhase(Host, Port, [&](httplib::Client &AClient, int AIndex) {
        int &Version = Versions[static_cast<size_t>(AIndex)];
        const auto Result = AClient.Put(
            AssessmentPath(AIndex), Auth,
            ToJson({{u"status"_s, u"Teilweise"_s}, {u"note"_s, u"Last"_s}, {u"version"_s, Version}}),
            "application/json");
        if (!Result || Result->status != 200)
            return false;
        Version = Json(Result).value(u"version"_s).toInt();
        return true;
    });
    Server.terminate();
    Server.waitForFinished(10000);

    const auto Print = [](const char *AName, const TPhaseResult &AResult) {
        std::printf("%-16s rps=%.0f p99=%.2fms failures=%ld\n", AName, AResult.RequestsPerSecond,
                    AResult.P99Milliseconds, AResult.Failures);
    };
    std::printf("clients=%d phase=%llds\n", ClientCount, static_cast<long long>(PhaseLength.count()));
    Print("health", Health);
    Print("assessment-get", Read);
    Print("assessment-put", Write);
    std::printf("ratio=%.2f\n",
                Health.RequestsPerSecond > 0 ? Read.RequestsPerSecond / Health.RequestsPerSecond : 0.0);
    return Health.Failures + Read.Failures + Write.Failures == 0 ? 0 : 1;
}
