/*
 * Serves canned HTTP answers on loopback from a background thread. TServer binds an acceptor to
 * the host on a system-chosen port, wraps each accepted socket in TLS when it has a context, and
 * runs the io_context on its own thread. Each connection reads one request at a time, turns it
 * into a TPeerRequest and passes it to the server's answerer. The answerer logs every request
 * under a mutex and picks the route's next canned answer, so the test thread can read the log
 * while the peer keeps serving. TScriptedPeer only forwards to the TServer it owns.
 */
#include "ScriptedPeer.h"

#include "MultipartForm.h"
#include "ServerRequest.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Logs a request and picks its canned answer; none for an unrouted request.
using TAnswerer = std::function<std::optional<TCannedAnswer>(TPeerRequest)>;

// Copies the view into an owning string, because the views point into the parsed message, which
// Read discards when it creates the next parser.
std::string ToStdString(beast::string_view AText)
{
    return {AText.data(), AText.size()};
}

// Moves the body out of the parser's message, so anything that needs the message, such as
// keep_alive, must read it before this call. Its error text is dropped, so a body that is not
// multipart or does not parse leaves Files empty while Body keeps the raw text.
TPeerRequest ToPeerRequest(http::request<http::string_body> &AMessage, int ARemotePort)
{
    TPeerRequest request;
    request.Method = ToStdString(AMessage.method_string());
    // Routes match on method and this path only, so a query string never changes which answer is
    // chosen.
    request.Path = DecodeTargetPath(ToStdString(AMessage.target()));
    for (const auto &field : AMessage)
        request.Headers.emplace_back(ToStdString(field.name_string()), ToStdString(field.value()));
    request.Body = std::move(AMessage.body());
    request.RemotePort = ARemotePort;
    TMultipartForm form;
    std::string ignored;
    if (form.Parse(request.Header("Content-Type"), request.Body, ignored)) {
        for (const TFormPart &part : form.Parts())
            request.Files.push_back({part.Name, part.FileName, part.ContentType, std::string(part.Content)});
    }
    return request;
}

// One connection, served request after request on the peer's single thread.
template <class TStream> class TPeerConnection : public std::enable_shared_from_this<TPeerConnection<TStream>>
{
  public:
    // The trailing arguments build the stream: a socket for plain TCP, or a socket and the SSL
    // context for TLS. FDelay takes the stream's executor, so FStream must be declared before
    // FDelay, as it is.
    template <class... TArguments>
    TPeerConnection(const TAnswerer &AAnswerer, int ARemotePort, TArguments &&...AArguments)
        : FAnswerer(AAnswerer), FRemotePort(ARemotePort), FStream(std::forward<TArguments>(AArguments)...),
          FDelay(FStream.get_executor())
    {
    }

    // The connection must already be owned by a shared_ptr, because every handler keeps it alive
    // through shared_from_this. A failed TLS handshake calls no further step, which drops the last
    // reference and closes the connection.
    void Start()
    {
        if constexpr (std::is_same_v<TStream, beast::tcp_stream>) {
            Read();
        } else {
            FStream.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code AError) {
                                        if (!AError)
                                            self->Read();
                                    });
        }
    }

  private:
    void Read()
    {
        // Each request gets a fresh parser, since a request_parser handles only one message.
        // Lifting the body limit removes Beast's default cap, so large uploads are read whole.
        FParser.emplace();
        FParser->body_limit(boost::none);
        http::async_read(FStream, FBuffer, *FParser,
                         [self = this->shared_from_this()](beast::error_code AError, size_t) {
                             // Any read error, including the client closing the connection, ends
                             // the chain of handlers and releases the connection.
                             if (!AError)
                                 self->Answer();
                         });
    }

    void Answer()
    {
        // Read before ToPeerRequest moves the body out of the parser's message.
        FKeepAlive = FParser->get().keep_alive();
        const std::optional<TCannedAnswer> canned = FAnswerer(ToPeerRequest(FParser->get(), FRemotePort));
        FResponse = {};
        FResponse.version(11);
        // An unrouted request gets 404 with no Location, no body and no delay.
        FResponse.result(static_cast<unsigned>(canned ? canned->Status : 404));
        if (canned && !canned->Location.empty())
            FResponse.set(http::field::location, canned->Location);
        // Content-Type is set only together with a body, so an empty canned body sends no
        // Content-Type even when ContentType is filled.
        if (canned && !canned->Body.empty()) {
            FResponse.set(http::field::content_type, canned->ContentType);
            FResponse.body() = canned->Body;
        }
        FResponse.keep_alive(FKeepAlive);
        // Sets Content-Length from the body, so that on a kept-alive connection the client knows
        // where the answer ends.
        FResponse.prepare_payload();
        // Every answer goes through the timer. With DelayMs 0 it expires at once, and the handler
        // ignores the error code, so Write runs in either case.
        FDelay.expires_after(std::chrono::milliseconds(canned ? canned->DelayMs : 0));
        FDelay.async_wait([self = this->shared_from_this()](beast::error_code) { self->Write(); });
    }

    void Write()
    {
        http::async_write(FStream, FResponse,
                          [self = this->shared_from_this()](beast::error_code AError, size_t) {
                              // Only a kept-alive exchange reads the next request. Otherwise the
                              // chain ends here and the connection is released.
                              if (!AError && self->FKeepAlive)
                                  self->Read();
                          });
    }

    // Refers to TServer's FAnswerer and is not copied per connection.
    const TAnswerer &FAnswerer;
    int FRemotePort;
    TStream FStream;
    asio::steady_timer FDelay;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<http::string_body>> FParser;
    http::response<http::string_body> FResponse;
    bool FKeepAlive = false;
};

} // namespace

// Returns the first match in arrival order, so "content-type" finds a "Content-Type" field.
std::string TPeerRequest::Header(const std::string &AName) const
{
    for (const auto &[Name, Value] : Headers) {
        if (EqualsIgnoringCase(Name, AName))
            return Value;
    }
    return {};
}

class TScriptedPeer::TServer
{
  public:
    // Port 0 lets the system pick a free port, which FPort reads back after bind. Each step passes
    // the same error code on. On failure the constructor returns before Accept and before the
    // thread starts, so the thread stays unjoinable and IsListening reports false.
    TServer(TRoutes ARoutes, const std::string &AHost, const TTlsFiles *ATls)
        : FRoutes(std::move(ARoutes)), FHost(AHost),
          FAnswerer([this](TPeerRequest ARequest) { return Log(std::move(ARequest)); })
    {
        beast::error_code error;
        if (ATls != nullptr) {
            FTls.emplace(asio::ssl::context::tls_server);
            FTls->use_certificate_chain_file(ATls->CertificatePath, error);
            if (!error)
                FTls->use_private_key_file(ATls->KeyPath, asio::ssl::context::pem, error);
        }
        const tcp::endpoint endpoint(asio::ip::make_address(AHost, error), 0);
        if (!error)
            FAcceptor.open(endpoint.protocol(), error);
        if (!error)
            FAcceptor.bind(endpoint, error);
        if (!error)
            FAcceptor.listen(asio::socket_base::max_listen_connections, error);
        if (error)
            return;
        FPort = FAcceptor.local_endpoint().port();
        Accept();
        // Accept is queued before run, so run has work and does not return at once. From here on,
        // every connection handler and Log call runs on this one thread.
        FThread = std::thread([this] { FIo.run(); });
    }

    // stop makes run return, and join waits for the thread before the members the handlers use are
    // destroyed.
    ~TServer()
    {
        FIo.stop();
        if (FThread.joinable())
            FThread.join();
    }

    bool IsListening() const { return FThread.joinable(); }
    int Port() const { return FPort; }
    bool UsesTls() const { return FTls.has_value(); }
    const std::string &Host() const { return FHost; }

    // Returns a copy taken under the lock, so the test thread never iterates the vector while the
    // server thread appends to it.
    std::vector<TPeerRequest> Requests() const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FRequests;
    }

  private:
    // Each accepted socket gets its own connection, and Accept then re-arms itself. An accept
    // error ends the loop, so no further connections are taken.
    void Accept()
    {
        FAcceptor.async_accept([this](beast::error_code AError, tcp::socket ASocket) {
            if (AError)
                return;
            beast::error_code ignored;
            const int remotePort = ASocket.remote_endpoint(ignored).port();
            if (FTls)
                std::make_shared<TPeerConnection<beast::ssl_stream<beast::tcp_stream>>>(
                    FAnswerer, remotePort, std::move(ASocket), *FTls)
                    ->Start();
            else
                std::make_shared<TPeerConnection<beast::tcp_stream>>(FAnswerer, remotePort,
                                                                     std::move(ASocket))
                    ->Start();
            Accept();
        });
    }

    // Every request is logged, routed or not. Routes are looked up by Line, for example "POST
    // /api/login". FTurns counts calls per route, and the index is clamped to the last answer:
    // with answers {401, 200}, the first call gets 401 and every later call gets 200. A route with
    // an empty list is treated as unrouted.
    std::optional<TCannedAnswer> Log(TPeerRequest ARequest)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        const auto route = FRoutes.find(ARequest.Line());
        FRequests.push_back(std::move(ARequest));
        if (route == FRoutes.end() || route->second.empty())
            return std::nullopt;
        const size_t turn = FTurns[route->first]++;
        return route->second[std::min(turn, route->second.size() - 1)];
    }

    asio::io_context FIo;
    const TRoutes FRoutes;
    const std::string FHost;
    const TAnswerer FAnswerer;
    std::optional<asio::ssl::context> FTls;
    tcp::acceptor FAcceptor{FIo};
    int FPort = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::map<std::string, size_t> FTurns;
    std::vector<TPeerRequest> FRequests;
};

TScriptedPeer::TScriptedPeer(TRoutes ARoutes, const std::string &AHost, const TTlsFiles *ATls)
    : FServer(std::make_unique<TServer>(std::move(ARoutes), AHost, ATls))
{
}

TScriptedPeer::~TScriptedPeer() = default;

bool TScriptedPeer::IsListening() const
{
    return FServer->IsListening();
}

int TScriptedPeer::Port() const
{
    return FServer->Port();
}

QString TScriptedPeer::Url() const
{
    const QString host = QString::fromStdString(FServer->Host());
    return u"%1://%2:%3"_s
        .arg(FServer->UsesTls() ? u"https"_s : u"http"_s,
             host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
        .arg(FServer->Port());
}

std::vector<TPeerRequest> TScriptedPeer::Requests() const
{
    return FServer->Requests();
}

// Each call takes a new snapshot, so requests that arrive between calls appear in the next one.
std::vector<std::string> TScriptedPeer::RequestLines() const
{
    std::vector<std::string> lines;
    for (const TPeerRequest &request : Requests())
        lines.push_back(request.Line());
    return lines;
}

// Compares the whole Line exactly, for example "GET /health", so the same path under another
// method does not match.
std::vector<TPeerRequest> TScriptedPeer::RequestsTo(const std::string &ARoute) const
{
    std::vector<TPeerRequest> matching;
    for (const TPeerRequest &request : Requests())
        if (request.Line() == ARoute)
            matching.push_back(request);
    return matching;
}
