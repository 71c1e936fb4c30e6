#pragma once

// A scripted HTTP peer on loopback for the answers a correct ISMS server never gives:
// HTML error pages, bodies that are not JSON, redirects, a 405 login probe, a 401 that
// comes back after a new login. Each route ("GET /health") answers with its list of
// canned answers in turn, the last one repeating; unrouted requests get 404 without a
// body. Every request is logged, so that tests can check what really went over the wire.
//
// cpp-httplib serves it on its own threads; the log is guarded for the test thread.

#include <httplib.h>

#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

struct TCannedAnswer
{
    TCannedAnswer(int AStatus = 200, std::string ABody = {}, std::string AContentType = "application/json")
        : Status(AStatus), Body(std::move(ABody)), ContentType(std::move(AContentType))
    {
    }

    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json";
    // For redirects: the Location header.
    std::string Location;
    // Waits this long before answering, to play a slow server.
    int DelayMs = 0;
};

struct TPeerRequest
{
    std::string Method;
    std::string Path;
    std::string Body;
    httplib::Headers Headers;
    httplib::MultipartFormDataMap Files;
    int RemotePort = 0;

    std::string Line() const { return Method + ' ' + Path; }
    std::string Header(const std::string &AName) const
    {
        const auto found = Headers.find(AName);
        return found == Headers.end() ? std::string() : found->second;
    }
};

class TScriptedPeer
{
  public:
    using TRoutes = std::map<std::string, std::vector<TCannedAnswer>>;

    struct TTlsFiles
    {
        std::string CertificatePath;
        std::string KeyPath;
    };

    // AHost "127.0.0.1" or "::1". With ATls, the peer speaks https with that certificate.
    explicit TScriptedPeer(TRoutes ARoutes, const std::string &AHost = "127.0.0.1",
                           const TTlsFiles *ATls = nullptr)
        : FRoutes(std::move(ARoutes)), FHost(AHost), FTls(ATls != nullptr)
    {
        if (ATls != nullptr)
            FServer =
                std::make_unique<httplib::SSLServer>(ATls->CertificatePath.c_str(), ATls->KeyPath.c_str());
        else
            FServer = std::make_unique<httplib::Server>();
        const auto answer = [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
            Answer(ARequest, AResponse);
        };
        FServer->Get(".*", answer);
        FServer->Post(".*", answer);
        FServer->Put(".*", answer);
        FServer->Patch(".*", answer);
        FServer->Delete(".*", answer);
        if (!FServer->is_valid())
            return;
        FPort = FServer->bind_to_any_port(FHost);
        if (FPort <= 0)
            return;
        FThread = std::thread([this] { FServer->listen_after_bind(); });
        // stop() before the listener runs would leave it running forever.
        while (!FServer->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TScriptedPeer()
    {
        if (FThread.joinable()) {
            FServer->stop();
            FThread.join();
        }
    }

    TScriptedPeer(const TScriptedPeer &) = delete;
    TScriptedPeer &operator=(const TScriptedPeer &) = delete;

    bool IsListening() const { return FThread.joinable(); }
    int Port() const { return FPort; }

    QString Url() const
    {
        const QString host = QString::fromStdString(FHost);
        return u"%1://%2:%3"_s
            .arg(FTls ? u"https"_s : u"http"_s,
                 host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
            .arg(FPort);
    }

    std::vector<TPeerRequest> Requests() const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FRequests;
    }

    std::vector<std::string> RequestLines() const
    {
        std::vector<std::string> lines;
        for (const TPeerRequest &request : Requests())
            lines.push_back(request.Line());
        return lines;
    }

    // The requests on one route, in order.
    std::vector<TPeerRequest> RequestsTo(const std::string &ARoute) const
    {
        std::vector<TPeerRequest> matching;
        for (const TPeerRequest &request : Requests())
            if (request.Line() == ARoute)
                matching.push_back(request);
        return matching;
    }

    static TCannedAnswer Healthy() { return {200, R"({"status":"ok"})"}; }

    // The routes plus a healthy "/health", so that discovery keeps the peer's address.
    static TRoutes WithHealth(TRoutes ARoutes)
    {
        ARoutes.emplace("GET /health", std::vector<TCannedAnswer>{Healthy()});
        return ARoutes;
    }

  private:
    void Answer(const httplib::Request &ARequest, httplib::Response &AResponse)
    {
        TPeerRequest logged{ARequest.method,  ARequest.path,  ARequest.body,
                            ARequest.headers, ARequest.files, ARequest.remote_port};
        const TCannedAnswer *canned = nullptr;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            const auto route = FRoutes.find(logged.Line());
            if (route != FRoutes.end() && !route->second.empty()) {
                const size_t turn = FTurns[route->first]++;
                canned = &route->second[std::min(turn, route->second.size() - 1)];
            }
            FRequests.push_back(std::move(logged));
        }
        if (canned == nullptr) {
            AResponse.status = 404;
            return;
        }
        if (canned->DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(canned->DelayMs));
        AResponse.status = canned->Status;
        if (!canned->Location.empty())
            AResponse.set_header("Location", canned->Location);
        if (!canned->Body.empty())
            AResponse.set_content(canned->Body, canned->ContentType.c_str());
    }

    const TRoutes FRoutes;
    const std::string FHost;
    const bool FTls;
    std::unique_ptr<httplib::Server> FServer;
    int FPort = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::map<std::string, size_t> FTurns;
    std::vector<TPeerRequest> FRequests;
};
