// Load on running ismsd instances: starts them on loopback over one store with the
// Kompendium, signs in, and lets 16 clients hammer GET /health (the baseline), the
// authenticated assessment GET and the assessment PUT, one phase after the other in the
// same run, each after a short unmeasured warm-up. Each request uses a fresh connection, as
// the desktop client does; with several instances client i talks to instance i mod N, as a
// round-robin proxy would. Prints per
// phase the aggregate requests per second, the 99th-percentile latency, the failures and
// where the CPU time went (ismsd processes, the database's PostgreSQL backends, this client); the last
// lines are ratio=<assessment GET rps / health rps> and put-ratio=<PUT rps / health rps>.
//
//   server_load [--db FILE|postgresql://user@host:port/dbname] [--instances N] [--server PATH]
//               [--directory]
//
// Without --db the store is a SQLite file in a temporary folder. A PostgreSQL database
// must be empty; several instances need PostgreSQL. --server measures another ismsd than
// the one built with the bench, for example an earlier build, with the same client.
// --directory lets ismsd sign in through a throw-away slapd as well and adds two phases:
// sign-ins with local passwords (argon2id) and sign-ins through the directory (a search
// and a bind), each client with an account of its own; the last line is then
// signin-ratio=<directory sign-ins per second / local ones>.

#include "SlapdServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ClientCount = 16;
const std::string SignInPassword = "Anmelde-Passwort-1";
constexpr auto PhaseLength = std::chrono::seconds(4);
// Before each phase, unmeasured: every worker opens its database connection and every
// database backend fills its caches, a cost that grows with the number of instances.
constexpr auto WarmUpLength = std::chrono::seconds(2);

struct TEndpoint
{
    std::string Host;
    int Port = 0;
};

// Seconds of CPU time spent so far.
struct TCpuTimes
{
    double Server = 0;
    double Database = 0;
    double Client = 0;
};

struct TPhaseResult
{
    double RequestsPerSecond = 0;
    double P99Milliseconds = 0;
    long Failures = 0;
    TCpuTimes Cpu;
};

struct TAnswer
{
    // 0 when the exchange failed.
    int Status = 0;
    std::string Body;
};

// One client thread's connections, each request on a fresh one as the desktop client does.
class TBenchClient
{
  public:
    explicit TBenchClient(const TEndpoint &AEndpoint)
        : FEndpoint(asio::ip::make_address(AEndpoint.Host), static_cast<unsigned short>(AEndpoint.Port))
    {
    }

    TAnswer Send(http::verb AMethod, const std::string &ATarget, const std::string &AToken = {},
                 const std::string &ABody = {})
    {
        http::request<http::string_body> request(AMethod, ATarget, 11);
        request.set(http::field::host, FEndpoint.address().to_string());
        request.keep_alive(false);
        if (!AToken.empty())
            request.set(http::field::authorization, "Bearer " + AToken);
        if (AMethod != http::verb::get) {
            request.set(http::field::content_type, "application/json");
            request.body() = ABody;
            request.prepare_payload();
        }
        boost::system::error_code error;
        asio::ip::tcp::socket socket(FIo);
        socket.connect(FEndpoint, error);
        if (!error)
            http::write(socket, request, error);
        boost::beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(boost::none);
        if (!error)
            http::read(socket, buffer, parser, error);
        if (error)
            return {};
        return {static_cast<int>(parser.get().result_int()), std::move(parser.get().body())};
    }

  private:
    asio::io_context FIo;
    asio::ip::tcp::endpoint FEndpoint;
};

// One request of a client; true on the expected status.
using TRequest = std::function<bool(TBenchClient &, int AClient)>;

// utime + stime of one process from /proc/PID/stat; the name in parentheses may hold blanks.
double ProcessCpuSeconds(const QString &APid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return static_cast<double>(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The PostgreSQL backends of the bench's database, which name it in their process title
// ("postgres: user dbname host(port) state"): the server keeps one per connection for the
// whole run, so nothing the bench caused ends unseen, and other clusters on a shared
// machine are not counted. The log writer and checkpointer are left out: reads do not use them.
double DatabaseCpuSeconds(const QByteArray &ADatabaseName)
{
    double seconds = 0;
    if (ADatabaseName.isEmpty())
        return seconds;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile comm(u"/proc/%1/comm"_s.arg(pid));
        QFile title(u"/proc/%1/cmdline"_s.arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "postgres" &&
            title.open(QIODevice::ReadOnly) && title.readAll().contains(' ' + ADatabaseName + ' '))
            seconds += ProcessCpuSeconds(pid);
    }
    return seconds;
}

TCpuTimes CpuTimes(const std::vector<std::unique_ptr<QProcess>> &AServers, const QByteArray &ADatabaseName)
{
    TCpuTimes times;
    for (const auto &server : AServers)
        times.Server += ProcessCpuSeconds(QString::number(server->processId()));
    times.Database = DatabaseCpuSeconds(ADatabaseName);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    times.Client = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return times;
}

TPhaseResult RunClients(const std::vector<TEndpoint> &AEndpoints,
                        const std::vector<std::unique_ptr<QProcess>> &AServers,
                        const QByteArray &ADatabaseName, const TRequest &ARequest, TClock::duration ALength)
{
    std::vector<std::vector<double>> latencies(ClientCount);
    std::atomic<long> failures{0};
    const TCpuTimes cpuBefore = CpuTimes(AServers, ADatabaseName);
    const auto end = TClock::now() + ALength;
    std::vector<std::thread> clients;
    for (int index = 0; index < ClientCount; ++index) {
        clients.emplace_back([&, index] {
            TBenchClient client(AEndpoints[static_cast<size_t>(index) % AEndpoints.size()]);
            while (TClock::now() < end) {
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
    const TCpuTimes cpuAfter = CpuTimes(AServers, ADatabaseName);
    std::vector<double> all;
    for (const auto &client : latencies)
        all.insert(all.end(), client.begin(), client.end());
    std::sort(all.begin(), all.end());
    TPhaseResult result;
    result.RequestsPerSecond =
        static_cast<double>(all.size()) / std::chrono::duration<double>(ALength).count();
    result.P99Milliseconds = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    result.Failures = failures;
    result.Cpu = {cpuAfter.Server - cpuBefore.Server, cpuAfter.Database - cpuBefore.Database,
                  cpuAfter.Client - cpuBefore.Client};
    return result;
}

// ADatabaseName: the PostgreSQL database whose backends count; empty on SQLite.
TPhaseResult RunPhase(const std::vector<TEndpoint> &AEndpoints,
                      const std::vector<std::unique_ptr<QProcess>> &AServers, const QByteArray &ADatabaseName,
                      const TRequest &ARequest)
{
    RunClients(AEndpoints, AServers, ADatabaseName, ARequest, WarmUpLength);
    return RunClients(AEndpoints, AServers, ADatabaseName, ARequest, PhaseLength);
}

QJsonObject Json(const TAnswer &AAnswer)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(AAnswer.Body)).object();
}

std::string ToJson(const QJsonObject &AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact).toStdString();
}

// Starts the instances one after the other; only the first imports the catalog. ADirectory:
// a started directory to sign in through as well, or none.
std::vector<TEndpoint> StartServers(const QString &AProgram, const QString &ADatabase, int ACount,
                                    const TSlapdServer *ADirectory,
                                    std::vector<std::unique_ptr<QProcess>> &AServers)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ISMS_ADMIN_EMAIL"_s, u"bench@example.org"_s);
    environment.insert(u"ISMS_ADMIN_PASSWORD"_s, u"Bench-Passwort-1"_s);
    QStringList arguments{
        u"--listen"_s, u"127.0.0.1:0"_s,   u"--db"_s,
        ADatabase,     u"--catalog-xml"_s, QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s};
    if (ADirectory) {
        arguments << ADirectory->IsmsdArguments();
        environment.insert(u"ISMS_LDAP_BIND_PASSWORD"_s, TSlapdServer::SearchAccountPassword());
    }
    std::vector<TEndpoint> endpoints;
    for (int index = 0; index < ACount; ++index) {
        auto server = std::make_unique<QProcess>();
        server->setProcessEnvironment(environment);
        server->setStandardErrorFile(QProcess::nullDevice());
        server->start(AProgram, arguments);
        while (!server->canReadLine() && server->waitForReadyRead(120000)) {
        }
        const QUrl url(QString::fromUtf8(server->readLine()).trimmed().mid(13));
        endpoints.push_back({url.host().toStdString(), url.port()});
        AServers.push_back(std::move(server));
    }
    return endpoints;
}

struct TBenchArguments
{
    QString Database;
    int Instances = 1;
    QString Program = QStringLiteral(ISMSD_PATH);
    bool Directory = false;
};

bool ParseArguments(QStringList AArguments, const QString &ADefaultDatabase, TBenchArguments &AResult)
{
    AResult.Database = ADefaultDatabase;
    AResult.Directory = AArguments.removeAll(u"--directory"_s) > 0;
    for (qsizetype index = 0; index + 1 < AArguments.size(); index += 2) {
        if (AArguments.at(index) == u"--db"_s)
            AResult.Database = AArguments.at(index + 1);
        else if (AArguments.at(index) == u"--instances"_s)
            AResult.Instances = AArguments.at(index + 1).toInt();
        else if (AArguments.at(index) == u"--server"_s)
            AResult.Program = AArguments.at(index + 1);
        else
            return false;
    }
    const bool postgres = AResult.Database.startsWith(u"postgres"_s);
    return AArguments.size() % 2 == 0 && AResult.Instances >= 1 && (postgres || AResult.Instances == 1);
}

std::string SignInBody(const QString &ALogin)
{
    return ToJson({{u"email"_s, ALogin}, {u"password"_s, QString::fromStdString(SignInPassword)}});
}

// The people of the directory phase: one per client, with the password of the local accounts.
bool AddDirectoryPeople(const TSlapdServer &ADirectory)
{
    QString error;
    for (int index = 0; index < ClientCount; ++index) {
        if (!ADirectory.AddPerson(u"verzeichnis%1"_s.arg(index), u"verzeichnis%1@example.org"_s.arg(index),
                                  u"Verzeichnis %1"_s.arg(index), QString::fromStdString(SignInPassword),
                                  error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

// The accounts of the local phase: one per client.
bool AddLocalAccounts(TBenchClient &ASetup, const std::string &AToken)
{
    for (int index = 0; index < ClientCount; ++index) {
        const QJsonObject account{{u"email"_s, u"lokal%1@example.org"_s.arg(index)},
                                  {u"displayName"_s, u"Lokal %1"_s.arg(index)},
                                  {u"password"_s, QString::fromStdString(SignInPassword)},
                                  {u"isAdmin"_s, false}};
        if (ASetup.Send(http::verb::post, "/api/v1/admin/users", AToken, ToJson(account)).Status != 201)
            return false;
    }
    return true;
}

// Every client signs in with its own account, so that no account's throttle closes.
TRequest SignInRequest(const QString &ALoginPattern)
{
    return [ALoginPattern](TBenchClient &AClient, int AIndex) {
        return AClient.Send(http::verb::post, "/api/v1/auth/login", {}, SignInBody(ALoginPattern.arg(AIndex)))
                   .Status == 200;
    };
}

void Print(const char *AName, const TPhaseResult &AResult)
{
    std::printf("%-16s rps=%.0f p99=%.2fms failures=%ld cpu: server=%.2fs db=%.2fs client=%.2fs\n", AName,
                AResult.RequestsPerSecond, AResult.P99Milliseconds, AResult.Failures, AResult.Cpu.Server,
                AResult.Cpu.Database, AResult.Cpu.Client);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    TBenchArguments arguments;
    if (!ParseArguments(application.arguments().mid(1), QDir(folder.path()).filePath(u"bench.db"_s),
                        arguments)) {
        std::fputs("Aufruf: server_load [--db DATEI|postgresql://…] [--instances N] [--server ISMSD] "
                   "[--directory]  (N > 1 nur mit PostgreSQL)\n",
                   stderr);
        return 2;
    }
    const QString &database = arguments.Database;
    TSlapdServer directory;
    QString directoryError;
    if (arguments.Directory && (!directory.Start(directoryError) || !AddDirectoryPeople(directory))) {
        std::fprintf(stderr, "slapd did not start: %s\n", qPrintable(directoryError));
        return 1;
    }
    std::vector<std::unique_ptr<QProcess>> servers;
    const std::vector<TEndpoint> endpoints =
        StartServers(arguments.Program, database, arguments.Instances,
                     arguments.Directory ? &directory : nullptr, servers);
    for (const TEndpoint &endpoint : endpoints) {
        if (endpoint.Port <= 0) {
            std::fputs("ismsd did not start\n", stderr);
            return 1;
        }
    }
    TBenchClient setup(endpoints.front());
    const std::string token =
        Json(setup.Send(http::verb::post, "/api/v1/auth/login", {},
                        R"({"email":"bench@example.org","password":"Bench-Passwort-1"})"))
            .value(u"accessToken"_s)
            .toString()
            .toStdString();
    const int project = Json(setup.Send(http::verb::post, "/api/v1/projects", token,
                                        R"({"name":"Last","visibility":"private"})"))
                            .value(u"id"_s)
                            .toInt();
    const std::string projectPath = "/api/v1/projects/" + std::to_string(project);
    const int scope = Json(setup.Send(http::verb::post, projectPath + "/target-objects", token,
                                      R"({"parentId":0,"type":"Informationsverbund","name":"Last"})"))
                          .value(u"id"_s)
                          .toInt();
    // One target object per client, so that the writers never share an assessment.
    std::vector<std::string> targets;
    for (int index = 0; index < ClientCount; ++index) {
        const std::string body = R"({"parentId":)" + std::to_string(scope) +
                                 R"(,"type":"Geschäftsprozess","name":"Prozess )" + std::to_string(index) +
                                 "\"}";
        const int target = Json(setup.Send(http::verb::post, projectPath + "/target-objects", token, body))
                               .value(u"id"_s)
                               .toInt();
        targets.push_back(projectPath + "/target-objects/" + std::to_string(target));
    }
    const int requirement =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(
                setup.Send(http::verb::get, "/api/v1/catalog/bausteine/1/requirements", token).Body))
            .array()
            .at(0)[u"id"_s]
            .toInt();
    const auto assessmentPath = [&](int AClient) {
        return targets[static_cast<size_t>(AClient)] + "/requirements/" + std::to_string(requirement) +
               "/assessment";
    };

    const QByteArray databaseName =
        database.startsWith(u"postgres"_s) ? QUrl(database).path().mid(1).toUtf8() : QByteArray();
    const TPhaseResult health = RunPhase(endpoints, servers, databaseName, [](TBenchClient &AClient, int) {
        return AClient.Send(http::verb::get, "/health").Status == 200;
    });
    const TPhaseResult read =
        RunPhase(endpoints, servers, databaseName, [&](TBenchClient &AClient, int AIndex) {
            return AClient.Send(http::verb::get, assessmentPath(AIndex), token).Status == 200;
        });
    // Every client writes its own requirement and sends the version it got back last.
    std::vector<int> versions(ClientCount, 0);
    const TPhaseResult write =
        RunPhase(endpoints, servers, databaseName, [&](TBenchClient &AClient, int AIndex) {
            int &version = versions[static_cast<size_t>(AIndex)];
            const TAnswer answer = AClient.Send(
                http::verb::put, assessmentPath(AIndex), token,
                ToJson({{u"status"_s, u"Teilweise"_s}, {u"note"_s, u"Last"_s}, {u"version"_s, version}}));
            if (answer.Status != 200)
                return false;
            version = Json(answer).value(u"version"_s).toInt();
            return true;
        });
    TPhaseResult localSignIn;
    TPhaseResult directorySignIn;
    if (arguments.Directory) {
        if (!AddLocalAccounts(setup, token)) {
            std::fputs("the local accounts could not be created\n", stderr);
            return 1;
        }
        localSignIn = RunPhase(endpoints, servers, databaseName, SignInRequest(u"lokal%1@example.org"_s));
        directorySignIn = RunPhase(endpoints, servers, databaseName, SignInRequest(u"verzeichnis%1"_s));
    }
    for (const auto &server : servers) {
        server->terminate();
        server->waitForFinished(10000);
    }

    std::printf("clients=%d phase=%llds instances=%d store=%s\n", ClientCount,
                static_cast<long long>(PhaseLength.count()), arguments.Instances,
                database.startsWith(u"postgres"_s) ? "postgresql" : "sqlite");
    Print("health", health);
    Print("assessment-get", read);
    Print("assessment-put", write);
    const auto ratio = [&](const TPhaseResult &APhase) {
        return health.RequestsPerSecond > 0 ? APhase.RequestsPerSecond / health.RequestsPerSecond : 0.0;
    };
    std::printf("ratio=%.2f\nput-ratio=%.2f\n", ratio(read), ratio(write));
    long failures = health.Failures + read.Failures + write.Failures;
    if (arguments.Directory) {
        Print("signin-local", localSignIn);
        Print("signin-directory", directorySignIn);
        std::printf("signin-ratio=%.2f\n",
                    localSignIn.RequestsPerSecond > 0
                        ? directorySignIn.RequestsPerSecond / localSignIn.RequestsPerSecond
                        : 0.0);
        failures += localSignIn.Failures + directorySignIn.Failures;
    }
    return failures == 0 ? 0 : 1;
}
