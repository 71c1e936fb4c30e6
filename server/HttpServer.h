#pragma once

// The HTTP layer of ismsd, event-driven on Boost.Beast: a few I/O threads read and write
// every connection without blocking, so an idle or slow client costs a little memory and
// no thread. Each connection has its own deadlines instead of per-read time-outs: the
// next request must begin within KeepAliveIdleSeconds, its header must be complete
// within HeaderDeadlineSeconds of the first byte, its body must keep up with
// MinimumBodyBytesPerSecond, and the answer must be written within WriteDeadlineSeconds;
// whoever misses a deadline is disconnected. Limits are parser settings: header size,
// target length, field count, and the body size the router allows per route.
//
// The router decides per request (see TApiRouter); everything that touches the store runs
// on the worker threads of a TWorkerPool, never on an I/O thread. A request with a body
// that is not yet fully received has its token checked before its body is read. TLS,
// when enabled, runs in the same connections through OpenSSL streams.

#include <QString>

#include <memory>

class TApiRouter;

class THttpServer
{
  public:
    explicit THttpServer(const TApiRouter &ARouter);
    ~THttpServer();
    THttpServer(const THttpServer &) = delete;
    THttpServer &operator=(const THttpServer &) = delete;

    // False with a German reason when certificate or key cannot be loaded.
    [[nodiscard]] bool EnableTls(const QString &ACertFile, const QString &AKeyFile, QString &AError);
    bool UsesTls() const;
    // The port it listens on (the one the system chose when APort is 0); 0 with a German
    // reason in AError when it cannot listen there.
    int Listen(const QString &AHost, int APort, QString &AError);
    // Serves until SIGINT or SIGTERM arrives. Then it stops reading and writing at once;
    // handlers still running see TServerRequest::IsServerStopping and give up long work.
    void Run();

    static constexpr int IoThreads = 2;
    static constexpr size_t WorkerThreads = 32;
    static constexpr size_t KeepAliveMaxCount = 100;
    static constexpr int KeepAliveIdleSeconds = 5;
    static constexpr int HeaderDeadlineSeconds = 10;
    static constexpr int RequestDeadlineSeconds = 300;
    static constexpr int WriteDeadlineSeconds = 60;
    static constexpr size_t MaxHeaderBytes = 32 * 1024;
    static constexpr size_t MaxHeaderFields = 100;
    static constexpr size_t MaxTargetBytes = 8 * 1024;
    static constexpr size_t MinimumBodyBytesPerSecond = 16 * 1024;

  private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};
