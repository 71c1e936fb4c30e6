#pragma once

// cpp-httplib's server with the connection handling replaced. The Debian release
// (0.11.4) bounds neither the number of header lines nor the time a client may take
// to send them, so one slow or chatty client could hold a worker or fill the memory.
// Here every connection reads through a guarded stream that enforces, per request:
// at most MaxHeaderBytes and MaxHeaderLines before the blank line, the header
// section within HeaderDeadline, and the whole request within RequestDeadline. The
// keep-alive count and time-out, the read and write time-outs and the worker pool
// are set explicitly. TLS, when enabled, runs inside the same guarded stream.

#include <QString>

#include <httplib.h>

#include <openssl/ssl.h>

class TGuardedServer : public httplib::Server
{
  public:
    TGuardedServer();
    ~TGuardedServer() override;
    Q_DISABLE_COPY_MOVE(TGuardedServer)

    // False with a German reason when certificate or key cannot be loaded.
    [[nodiscard]] bool EnableTls(const QString &ACertFile, const QString &AKeyFile, QString &AError);
    bool UsesTls() const;

    // Ends the connection of the request being handled on this thread once its answer
    // is written; for requests refused before their body was read.
    static void CloseConnectionAfterResponse();

    static constexpr size_t WorkerThreads = 32;
    static constexpr size_t KeepAliveMaxCount = 100;
    static constexpr time_t KeepAliveTimeoutSeconds = 5;
    static constexpr time_t ReadTimeoutSeconds = 5;
    static constexpr time_t WriteTimeoutSeconds = 5;
    static constexpr size_t MaxHeaderBytes = 32 * 1024;
    static constexpr size_t MaxHeaderLines = 100;
    static constexpr int HeaderDeadlineSeconds = 10;
    static constexpr int RequestDeadlineSeconds = 300;

  private:
    bool process_and_close_socket(socket_t ASocket) override;

    SSL_CTX *FTlsContext = nullptr;
};
