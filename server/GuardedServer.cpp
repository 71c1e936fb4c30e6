/*
 * Serves each accepted connection of the httplib server itself, through TGuardedStream, so that a
 * slow or oversized client cannot hold a worker. process_and_close_socket does the optional
 * OpenSSL handshake, then runs keep-alive requests one after another. Before each request,
 * BeginRequest sets a header deadline and header byte and line limits; once the blank line ends
 * the headers, Account swaps in the request deadline for the body. TCurrentStream lets a handler
 * end the connection after its answer through CloseConnectionAfterResponse, and plain connections
 * are then drained before closing.
 */
#include "GuardedServer.h"

#include "ApiRouter.h"
#include "WorkerPool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace {

using TClock = std::chrono::steady_clock;

// Reads and writes one connection; see the class comment of TGuardedServer.
class TGuardedStream : public httplib::Stream
{
  public:
    TGuardedStream(int ASocket, SSL *ATls) : FSocket(ASocket), FTls(ATls) {}

    // Data already in FBuffer or decrypted inside OpenSSL is invisible to poll, so it counts as
    // readable without waiting.
    bool is_readable() const override { return HasBufferedData() || WaitFor(POLLIN, ReadWait()); }
    bool is_writable() const override { return WaitFor(POLLOUT, WriteWait()); }
    ssize_t read(char *APointer, size_t ASize) override;
    ssize_t write(const char *APointer, size_t ASize) override;
    void get_remote_ip_and_port(std::string &AIp, int &APort) const override { Address(false, AIp, APort); }
    void get_local_ip_and_port(std::string &AIp, int &APort) const override { Address(true, AIp, APort); }
    socket_t socket() const override { return FSocket; }

    // True when the client starts another request within the keep-alive time.
    bool WaitForNextRequest() const
    {
        return HasBufferedData() ||
               WaitFor(POLLIN, std::chrono::seconds(TGuardedServer::KeepAliveTimeoutSeconds));
    }
    void BeginRequest();
    bool Failed() const { return FFailed; }
    void RequestClose() { FCloseRequested = true; }
    bool CloseRequested() const { return FCloseRequested; }

  private:
    bool HasBufferedData() const { return FBufferStart < FBufferEnd || (FTls && SSL_pending(FTls) > 0); }
    TClock::duration ReadWait() const;
    TClock::duration WriteWait() const { return std::chrono::seconds(TGuardedServer::WriteTimeoutSeconds); }
    bool WaitFor(short AEvents, TClock::duration AWait) const;
    bool Fill();
    void Account(const char *AData, size_t ASize);
    void Address(bool ALocal, std::string &AIp, int &APort) const;

    int FSocket;
    SSL *FTls;
    char FBuffer[16 * 1024];
    size_t FBufferStart = 0;
    size_t FBufferEnd = 0;
    bool FInHeaders = true;
    size_t FHeaderBytes = 0;
    size_t FHeaderLines = 0;
    // The last bytes of the header section, to spot the blank line across reads.
    unsigned FTail = 0;
    TClock::time_point FDeadline;
    bool FFailed = false;
    bool FCloseRequested = false;
};

// A worker thread serves one connection at a time, so this names the connection of the handler now
// running; it is null outside process_and_close_socket.
thread_local TGuardedStream *TCurrentStream = nullptr;

void TGuardedStream::BeginRequest()
{
    FInHeaders = true;
    FHeaderBytes = 0;
    FHeaderLines = 0;
    FTail = 0;
    // Called just after WaitForNextRequest saw data, so the header deadline counts from the first
    // byte of this request being available.
    FDeadline = TClock::now() + std::chrono::seconds(TGuardedServer::HeaderDeadlineSeconds);
}

TClock::duration TGuardedStream::ReadWait() const
{
    // This is negative once the deadline has passed; for example, with 2 s left and a longer
    // ReadTimeoutSeconds the wait is 2 s.
    const TClock::duration left = FDeadline - TClock::now();
    return std::min<TClock::duration>(left, std::chrono::seconds(TGuardedServer::ReadTimeoutSeconds));
}

bool TGuardedStream::WaitFor(short AEvents, TClock::duration AWait) const
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(AWait).count();
    // A wait under one millisecond truncates to 0 and fails without polling, so an expired
    // deadline never blocks.
    if (milliseconds <= 0)
        return false;
    pollfd descriptor{FSocket, AEvents, 0};
    int result = 0;
    do {
        result = ::poll(&descriptor, 1, static_cast<int>(milliseconds));
    } while (result < 0 && errno == EINTR);
    // Hang-up and error count as ready, so the following read or write returns the failure at once
    // instead of waiting again.
    return result > 0 && (descriptor.revents & (AEvents | POLLHUP | POLLERR)) != 0;
}

bool TGuardedStream::Fill()
{
    if (!HasBufferedData() && !WaitFor(POLLIN, ReadWait()))
        return false;
    ssize_t count = 0;
    if (FTls) {
        const int read = SSL_read(FTls, FBuffer, sizeof FBuffer);
        count = read > 0 ? read : -1;
    } else {
        do {
            count = ::recv(FSocket, FBuffer, sizeof FBuffer, 0);
        } while (count < 0 && errno == EINTR);
    }
    // Zero means the peer closed; that and any error both make read mark the stream failed.
    if (count <= 0)
        return false;
    FBufferStart = 0;
    FBufferEnd = static_cast<size_t>(count);
    return true;
}

// Counts header bytes and lines until the blank line; afterwards only the deadline applies.
void TGuardedStream::Account(const char *AData, size_t ASize)
{
    // The loop stops at the blank line, so body bytes are neither counted nor shifted into FTail.
    for (size_t index = 0; index < ASize && FInHeaders; ++index) {
        const auto byte = static_cast<unsigned char>(AData[index]);
        ++FHeaderBytes;
        // FTail keeps the last bytes seen, newest lowest, so the end test works even when the
        // blank line is split over two reads.
        FTail = (FTail << 8) | byte;
        if (byte != '\n')
            continue;
        ++FHeaderLines;
        // Tested only on a newline byte, against the last four or two bytes; the request deadline
        // then counts from the end of the headers.
        if ((FTail & 0xffffffffu) == 0x0d0a0d0au || (FTail & 0xffffu) == 0x0a0au) {
            FInHeaders = false;
            FDeadline = TClock::now() + std::chrono::seconds(TGuardedServer::RequestDeadlineSeconds);
        }
    }
    // Checked once per chunk after the loop, so a limit is noticed at the end of the read that
    // crosses it, however many reads the headers span.
    if (FInHeaders &&
        (FHeaderBytes > TGuardedServer::MaxHeaderBytes || FHeaderLines > TGuardedServer::MaxHeaderLines))
        FFailed = true;
}

ssize_t TGuardedStream::read(char *APointer, size_t ASize)
{
    // A failure is sticky: after the first, every read fails without touching the socket.
    if (FFailed || TClock::now() >= FDeadline)
        return -1;
    if (FBufferStart == FBufferEnd && !Fill()) {
        FFailed = true;
        return -1;
    }
    const size_t count = std::min(ASize, FBufferEnd - FBufferStart);
    std::copy_n(FBuffer + FBufferStart, count, APointer);
    FBufferStart += count;
    // Bytes are accounted as they are handed out, so crossing a header limit fails this very read
    // although its bytes were consumed.
    Account(APointer, count);
    return FFailed ? -1 : static_cast<ssize_t>(count);
}

ssize_t TGuardedStream::write(const char *APointer, size_t ASize)
{
    // Each write gets its own WriteTimeoutSeconds for the socket to become writable; there is no
    // overall write deadline.
    if (!WaitFor(POLLOUT, WriteWait()))
        return -1;
    if (FTls) {
        // SSL_write takes an int length, so one call sends at most 1 GiB and returns the count it
        // wrote.
        const int written = SSL_write(FTls, APointer, static_cast<int>(std::min<size_t>(ASize, 1 << 30)));
        return written > 0 ? written : -1;
    }
    ssize_t written = 0;
    do {
        written = ::send(FSocket, APointer, ASize, MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    return written;
}

void TGuardedStream::Address(bool ALocal, std::string &AIp, int &APort) const
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto *pointer = reinterpret_cast<sockaddr *>(&storage);
    // On failure AIp and APort stay untouched; an unknown address family gives an empty AIp and
    // leaves APort untouched.
    if ((ALocal ? ::getsockname(FSocket, pointer, &length) : ::getpeername(FSocket, pointer, &length)) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto *address = reinterpret_cast<sockaddr_in *>(&storage);
        ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        APort = ntohs(address->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
        ::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
        APort = ntohs(address->sin6_port);
    }
    AIp = text;
}

// A blocking TLS handshake must not wait forever on a silent client.
void SetSocketTimeouts(int ASocket)
{
    timeval timeout{TGuardedServer::ReadTimeoutSeconds, 0};
    ::setsockopt(ASocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(ASocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// After refusing a request whose body was not read, closing at once would make the
// kernel reset the connection while the client is still sending, and the client would
// lose the answer. Read and discard for a bounded time and amount instead.
void DrainBeforeClose(int ASocket)
{
    ::shutdown(ASocket, SHUT_WR);
    // Closing the write side first lets the client see the end of the answer while its remaining
    // bytes are read; at most 2 s and about 8 MiB are discarded.
    const auto deadline = TClock::now() + std::chrono::seconds(2);
    size_t drained = 0;
    char buffer[16 * 1024];
    while (drained < 8 * 1024 * 1024) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        pollfd descriptor{ASocket, POLLIN, 0};
        if (left <= 0 || ::poll(&descriptor, 1, static_cast<int>(left)) <= 0)
            return;
        const ssize_t count = ::recv(ASocket, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        drained += static_cast<size_t>(count);
    }
}

} // namespace

TGuardedServer::TGuardedServer()
{
    // httplib runs each accepted connection as a task of this pool, with WorkerThreads threads.
    new_task_queue = [] { return new TWorkerPool(WorkerThreads); };
    set_keep_alive_max_count(KeepAliveMaxCount);
    set_keep_alive_timeout(KeepAliveTimeoutSeconds);
    set_read_timeout(ReadTimeoutSeconds, 0);
    set_write_timeout(WriteTimeoutSeconds, 0);
    set_payload_max_length(TApiRouter::MaxUploadBodyBytes);
    set_tcp_nodelay(true);
}

TGuardedServer::~TGuardedServer()
{
    if (FTlsContext)
        SSL_CTX_free(FTlsContext);
}

bool TGuardedServer::EnableTls(const QString &ACertFile, const QString &AKeyFile, QString &AError)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    const QByteArray cert = ACertFile.toLocal8Bit();
    const QByteArray key = AKeyFile.toLocal8Bit();
    // TLS 1.2 is the lowest version offered, and the key must match the certificate chain.
    if (!context || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context, cert.constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.constData(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        AError =
            u"TLS-Zertifikat oder Schlüssel kann nicht geladen werden: %1, %2"_s.arg(ACertFile, AKeyFile);
        // On any failure the new context is freed and FTlsContext stays as it was, so the server
        // keeps its former mode.
        if (context)
            SSL_CTX_free(context);
        return false;
    }
    FTlsContext = context;
    return true;
}

bool TGuardedServer::UsesTls() const
{
    return FTlsContext != nullptr;
}

void TGuardedServer::CloseConnectionAfterResponse()
{
    // Outside a request thread there is no current stream, and the call does nothing.
    if (TCurrentStream)
        TCurrentStream->RequestClose();
}

bool TGuardedServer::process_and_close_socket(socket_t ASocket)
{
    SSL *tls = nullptr;
    if (FTlsContext) {
        SetSocketTimeouts(ASocket);
        tls = SSL_new(FTlsContext);
        if (!tls || SSL_set_fd(tls, ASocket) != 1 || SSL_accept(tls) != 1) {
            if (tls)
                SSL_free(tls);
            ::shutdown(ASocket, SHUT_RDWR);
            ::close(ASocket);
            return false;
        }
    }
    bool ok = true;
    {
        TGuardedStream stream(ASocket, tls);
        TCurrentStream = &stream;
        // Stops after KeepAliveMaxCount requests, or once the listening socket is invalid.
        for (size_t left = KeepAliveMaxCount; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.WaitForNextRequest())
                break;
            stream.BeginRequest();
            bool connectionClosed = false;
            // left == 1 tells httplib this is the last request on the connection, so its answer
            // closes it.
            ok = process_request(stream, left == 1, connectionClosed, nullptr);
            if (!ok || connectionClosed || stream.Failed() || stream.CloseRequested())
                break;
        }
        // Cleared before the stream is destroyed, so no later handler on this thread sees a
        // dangling pointer.
        TCurrentStream = nullptr;
        if (!tls && stream.CloseRequested())
            DrainBeforeClose(ASocket);
    }
    if (tls) {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    ::shutdown(ASocket, SHUT_RDWR);
    ::close(ASocket);
    return ok;
}
