#pragma once

// A scripted HTTP peer on loopback for the answers a correct ISMS server never gives:
// HTML error pages, bodies that are not JSON, redirects, a 405 login probe, a 401 that
// comes back after a new login. Each route ("GET /health") answers with its list of
// canned answers in turn, the last one repeating; unrouted requests get 404 without a
// body. Every request is logged, so that tests can check what really went over the wire;
// a multipart upload is read with the server's own form reader.
//
// It serves on a thread of its own (Boost.Beast); the log is guarded for the test thread.

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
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

struct TPeerFile
{
    std::string Name;
    std::string FileName;
    std::string ContentType;
    std::string Content;
};

struct TPeerRequest
{
    std::string Method;
    // Decoded, without the query.
    std::string Path;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    // The parts of a multipart/form-data body.
    std::vector<TPeerFile> Files;
    int RemotePort = 0;

    std::string Line() const { return Method + ' ' + Path; }
    // The first value of the field (compared ignoring case); empty when it is missing.
    std::string Header(const std::string &AName) const;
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
                           const TTlsFiles *ATls = nullptr);
    ~TScriptedPeer();
    TScriptedPeer(const TScriptedPeer &) = delete;
    TScriptedPeer &operator=(const TScriptedPeer &) = delete;

    bool IsListening() const;
    int Port() const;
    QString Url() const;

    std::vector<TPeerRequest> Requests() const;
    std::vector<std::string> RequestLines() const;
    // The requests on one route, in order.
    std::vector<TPeerRequest> RequestsTo(const std::string &ARoute) const;

    static TCannedAnswer Healthy() { return {200, R"({"status":"ok"})"}; }

    // The routes plus a healthy "/health", so that discovery keeps the peer's address.
    static TRoutes WithHealth(TRoutes ARoutes)
    {
        ARoutes.emplace("GET /health", std::vector<TCannedAnswer>{Healthy()});
        return ARoutes;
    }

  private:
    class TServer;
    std::unique_ptr<TServer> FServer;
};
