#include "HttpServer.h"

#include "ApiRouter.h"
#include "HttpRequestHeader.h"
#include "IpAddress.h"
#include "WorkerPool.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

using TClock = std::chrono::steady_clock;
using TPlainStream = beast::tcp_stream;
using TTlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr size_t ReadChunkBytes = 16 * 1024;
// After refusing a request whose body was not read, closing at once would make the
// kernel reset the connection while the client is still sending, and the client would
// lose the answer. The rest is read and dropped for a bounded time and amount instead.
constexpr auto DrainTime = std::chrono::seconds(2);
constexpr size_t MaxDrainBytes = 8 * 1024 * 1024;

// What every connection shares.
struct TServerCore
{
    const TApiRouter &Router;
    TWorkerPool Workers{THttpServer::WorkerThreads};
    // Set on SIGINT or SIGTERM, before the I/O stops; the workers finish their jobs.
    std::atomic<bool> Stopping = false;
};

std::string PeerAddress(const tcp::socket &ASocket)
{
    beast::error_code error;
    const asio::ip::address address = ASocket.remote_endpoint(error).address();
    return error ? std::string() : CanonicalIpAddress(address.to_string());
}

// One connection: reads a request, lets the router decide, answers, and starts over while
// the client keeps the connection alive. Every step runs on the connection's strand; a job
// on a worker thread holds the connection and posts its result back to the strand.
template <class TStream> class TConnection : public std::enable_shared_from_this<TConnection<TStream>>
{
  public:
    static constexpr bool IsTls = std::is_same_v<TStream, TTlsStream>;

    template <class... TArguments>
    explicit TConnection(TServerCore &ACore, TArguments &&...AArguments)
        : FCore(ACore), FStream(std::forward<TArguments>(AArguments)...)
    {
    }

    void Start()
    {
        asio::dispatch(FStream.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
    }

  private:
    beast::tcp_stream &Lowest() { return beast::get_lowest_layer(FStream); }

    void Begin()
    {
        FPeerAddress = PeerAddress(Lowest().socket());
        beast::error_code ignored;
        Lowest().socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (IsTls) {
            Lowest().expires_after(std::chrono::seconds(THttpServer::HeaderDeadlineSeconds));
            FStream.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code AError) {
                                        if (AError)
                                            return self->Abort();
                                        self->AwaitRequest();
                                    });
        } else {
            AwaitRequest();
        }
    }

    // The keep-alive time runs until the first byte of the next request.
    void AwaitRequest()
    {
        FParser.emplace();
        PrepareRequestParser(*FParser);
        FRequest = {};
        FAdmission = {};
        FAuthorized = false;
        FBodyRead = false;
        if (FBuffer.size() > 0)
            return ReadHeader();
        Lowest().expires_after(std::chrono::seconds(THttpServer::KeepAliveIdleSeconds));
        FStream.async_read_some(FBuffer.prepare(ReadChunkBytes),
                                [self = this->shared_from_this()](beast::error_code AError, size_t ABytes) {
                                    if (AError)
                                        return self->Abort();
                                    self->FBuffer.commit(ABytes);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader()
    {
        Lowest().expires_after(std::chrono::seconds(THttpServer::HeaderDeadlineSeconds));
        http::async_read_header(
            FStream, FBuffer, *FParser,
            [self = this->shared_from_this()](beast::error_code AError, size_t) { self->OnHeader(AError); });
    }

    void OnHeader(const beast::error_code &AError)
    {
        FStart = TClock::now();
        if (IsConnectionError(AError))
            return Abort();
        if (TRefusal refusal = TakeRequestHeader(AError, *FParser, FPeerAddress, FRequest))
            return Send(*refusal, true);
        FAdmission = FCore.Router.Admit(FRequest);
        if (FAdmission.Refusal)
            return Send(*FAdmission.Refusal, !FParser->is_done());
        if (FParser->is_done() || BodyIsBuffered() || !FAdmission.NeedsToken)
            return ReadBody();
        AuthorizeBeforeBody();
    }

    bool BodyIsBuffered() const
    {
        const boost::optional<std::uint64_t> length = FParser->content_length();
        return length && FBuffer.size() >= *length;
    }

    void AuthorizeBeforeBody()
    {
        FCore.Workers.Enqueue([self = this->shared_from_this()] {
            TRefusal refusal = self->FCore.Router.Authorize(self->FRequest, self->FAdmission);
            asio::post(self->FStream.get_executor(), [self, refusal = std::move(refusal)] {
                if (refusal)
                    return self->Send(*refusal, true);
                self->FAuthorized = true;
                self->ReadBody();
            });
        });
    }

    void ReadBody()
    {
        if (FParser->is_done())
            return Dispatch();
        if (!BodyIsBuffered() && EqualsIgnoringCase(FRequest.Header("Expect"), "100-continue"))
            return SendContinue();
        const std::uint64_t length = FParser->content_length().value_or(0);
        FParser->body_limit(FAdmission.BodyLimit);
        const auto seconds = std::min<std::uint64_t>(THttpServer::RequestDeadlineSeconds,
                                                     THttpServer::HeaderDeadlineSeconds +
                                                         length / THttpServer::MinimumBodyBytesPerSecond);
        Lowest().expires_after(std::chrono::seconds(seconds));
        http::async_read(FStream, FBuffer, *FParser,
                         [self = this->shared_from_this()](beast::error_code AError, size_t) {
                             if (AError)
                                 return self->Abort();
                             self->Dispatch();
                         });
    }

    // A client that announced its body waits for this before it sends it.
    void SendContinue()
    {
        static const std::string_view line = "HTTP/1.1 100 Continue\r\n\r\n";
        FRequest.Headers.erase(
            std::remove_if(FRequest.Headers.begin(), FRequest.Headers.end(),
                           [](const auto &AField) { return EqualsIgnoringCase(AField.first, "Expect"); }),
            FRequest.Headers.end());
        Lowest().expires_after(std::chrono::seconds(THttpServer::WriteDeadlineSeconds));
        asio::async_write(FStream, asio::buffer(line.data(), line.size()),
                          [self = this->shared_from_this()](beast::error_code AError, size_t) {
                              if (AError)
                                  return self->Abort();
                              self->ReadBody();
                          });
    }

    void Dispatch()
    {
        FBodyRead = true;
        FRequest.Body = std::move(FParser->get().body());
        FRequest.Stopping = &FCore.Stopping;
        if (FAdmission.RunsInline)
            return Send(FCore.Router.Handle(FRequest, FAdmission), false);
        FCore.Workers.Enqueue([self = this->shared_from_this()] {
            TApiAnswer answer = self->FAuthorized
                                    ? self->FCore.Router.Handle(self->FRequest, self->FAdmission)
                                    : self->FCore.Router.AuthorizeAndHandle(self->FRequest, self->FAdmission);
            asio::post(self->FStream.get_executor(),
                       [self, answer = std::move(answer)] { self->Send(answer, false); });
        });
    }

    void Send(const TApiAnswer &AAnswer, bool ACloseAfter)
    {
        ++FServed;
        const bool requestKeepsAlive = FParser && FParser->is_header_done() && FParser->get().keep_alive();
        FCloseAfter = ACloseAfter || !requestKeepsAlive || FServed >= THttpServer::KeepAliveMaxCount;
        FResponse = {};
        FResponse.version(11);
        FResponse.result(static_cast<unsigned>(AAnswer.Status));
        if (!AAnswer.Body.isEmpty())
            FResponse.set(http::field::content_type, "application/json; charset=utf-8");
        for (const auto &[Name, Value] : AAnswer.Headers)
            FResponse.set(Name, Value);
        FResponse.body().assign(AAnswer.Body.constData(), static_cast<size_t>(AAnswer.Body.size()));
        FResponse.keep_alive(!FCloseAfter);
        FResponse.prepare_payload();
        if (AAnswer.Status == 204)
            FResponse.erase(http::field::content_length);
        // A HEAD answer names the length of the body it leaves out.
        if (FRequest.Method == "HEAD")
            FResponse.body().clear();
        Lowest().expires_after(std::chrono::seconds(THttpServer::WriteDeadlineSeconds));
        http::async_write(
            FStream, FResponse,
            [self = this->shared_from_this()](beast::error_code AError, size_t) { self->OnWritten(AError); });
    }

    void OnWritten(const beast::error_code &AError)
    {
        const double milliseconds = std::chrono::duration<double, std::milli>(TClock::now() - FStart).count();
        TApiRouter::Log(FRequest, FResponse.result_int(), milliseconds, FAdmission.User.Id);
        // A large answer is not kept while the connection waits for the next request.
        FResponse = {};
        if (AError)
            return Abort();
        if (FCloseAfter)
            return Close();
        AwaitRequest();
    }

    void Close()
    {
        if constexpr (IsTls) {
            Lowest().expires_after(DrainTime);
            FStream.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->Abort(); });
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            if (FBodyRead)
                return Abort();
            Lowest().expires_after(DrainTime);
            Drain();
        }
    }

    void Drain()
    {
        FBuffer.clear();
        Lowest().async_read_some(FBuffer.prepare(ReadChunkBytes),
                                 [self = this->shared_from_this()](beast::error_code AError, size_t ABytes) {
                                     self->FDrained += ABytes;
                                     if (AError || self->FDrained >= MaxDrainBytes)
                                         return self->Abort();
                                     self->Drain();
                                 });
    }

    void Abort()
    {
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    TServerCore &FCore;
    TStream FStream;
    beast::flat_buffer FBuffer;
    std::optional<TRequestParser> FParser;
    http::response<http::string_body> FResponse;
    TServerRequest FRequest;
    TAdmission FAdmission;
    std::string FPeerAddress;
    TClock::time_point FStart = TClock::now();
    size_t FServed = 0;
    size_t FDrained = 0;
    bool FAuthorized = false;
    bool FBodyRead = false;
    bool FCloseAfter = false;
};

} // namespace

class THttpServer::TImpl
{
  public:
    explicit TImpl(const TApiRouter &ARouter) : FCore{ARouter} {}

    ~TImpl()
    {
        FIo.stop();
        for (std::thread &thread : FIoThreads)
            thread.join();
        FCore.Workers.Shutdown();
    }

    void Accept()
    {
        FAcceptor.async_accept(asio::make_strand(FIo), [this](beast::error_code AError, tcp::socket ASocket) {
            OnAccept(AError, std::move(ASocket));
        });
    }

    void OnAccept(const beast::error_code &AError, tcp::socket ASocket)
    {
        if (AError == asio::error::operation_aborted)
            return;
        if (AError) {
            // Out of file descriptors: let some connections end before taking the next.
            FRetry.expires_after(std::chrono::milliseconds(100));
            FRetry.async_wait([this](beast::error_code ARetryError) {
                if (!ARetryError)
                    Accept();
            });
            return;
        }
        if (FTls)
            std::make_shared<TConnection<TTlsStream>>(FCore, std::move(ASocket), *FTls)->Start();
        else
            std::make_shared<TConnection<TPlainStream>>(FCore, std::move(ASocket))->Start();
        Accept();
    }

    // Declared first: the connections still queued in it go when it goes, after the rest.
    asio::io_context FIo{IoThreads};
    TServerCore FCore;
    std::optional<asio::ssl::context> FTls;
    tcp::acceptor FAcceptor{asio::make_strand(FIo)};
    asio::steady_timer FRetry{FAcceptor.get_executor()};
    std::vector<std::thread> FIoThreads;
};

THttpServer::THttpServer(const TApiRouter &ARouter) : FImpl(std::make_unique<TImpl>(ARouter)) {}

THttpServer::~THttpServer() = default;

bool THttpServer::EnableTls(const QString &ACertFile, const QString &AKeyFile, QString &AError)
{
    asio::ssl::context context(asio::ssl::context::tls_server);
    beast::error_code error;
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1,
                        error);
    if (!error)
        context.use_certificate_chain_file(ACertFile.toLocal8Bit().toStdString(), error);
    if (!error)
        context.use_private_key_file(AKeyFile.toLocal8Bit().toStdString(), asio::ssl::context::pem, error);
    if (error || SSL_CTX_check_private_key(context.native_handle()) != 1) {
        AError =
            u"TLS-Zertifikat oder Schlüssel kann nicht geladen werden: %1, %2"_s.arg(ACertFile, AKeyFile);
        return false;
    }
    FImpl->FTls.emplace(std::move(context));
    return true;
}

bool THttpServer::UsesTls() const
{
    return FImpl->FTls.has_value();
}

int THttpServer::Listen(const QString &AHost, int APort, QString &AError)
{
    beast::error_code error;
    tcp::resolver resolver(FImpl->FIo);
    const tcp::resolver::results_type endpoints =
        resolver.resolve(AHost.toStdString(), std::to_string(APort), tcp::resolver::passive, error);
    tcp::acceptor &acceptor = FImpl->FAcceptor;
    if (!error && endpoints.empty())
        error = asio::error::host_not_found;
    if (!error) {
        const tcp::endpoint endpoint = endpoints.begin()->endpoint();
        acceptor.open(endpoint.protocol(), error);
        if (!error)
            acceptor.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            acceptor.bind(endpoint, error);
        if (!error)
            acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        AError = u"Kann nicht auf %1:%2 lauschen."_s.arg(AHost).arg(APort);
        return 0;
    }
    return acceptor.local_endpoint().port();
}

void THttpServer::Run()
{
    // On the acceptor's strand: closing it must not race an accept in progress on the other thread.
    asio::signal_set signals(FImpl->FAcceptor.get_executor(), SIGINT, SIGTERM);
    signals.async_wait([this](beast::error_code, int) {
        FImpl->FCore.Stopping = true;
        beast::error_code ignored;
        FImpl->FAcceptor.close(ignored);
        FImpl->FIo.stop();
    });
    FImpl->Accept();
    for (int index = 1; index < IoThreads; ++index)
        FImpl->FIoThreads.emplace_back([this] { FImpl->FIo.run(); });
    FImpl->FIo.run();
    for (std::thread &thread : FImpl->FIoThreads)
        thread.join();
    FImpl->FIoThreads.clear();
}
