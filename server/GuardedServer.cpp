#include "GuardedServer.h"

#include "ApiRouter.h"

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

thread_local TGuardedStream *TCurrentStream = nullptr;

void TGuardedStream::BeginRequest()
{
    FInHeaders = true;
    FHeaderBytes = 0;
    FHeaderLines = 0;
    FTail = 0;
    FDeadline = TClock::now() + std::chrono::seconds(TGuardedServer::HeaderDeadlineSeconds);
}

TClock::duration TGuardedStream::ReadWait() const
{
    const TClock::duration Left = FDeadline - TClock::now();
    return std::min<TClock::duration>(Left, std::chrono::seconds(TGuardedServer::ReadTimeoutSeconds));
}

bool TGuardedStream::WaitFor(short AEvents, TClock::duration AWait) const
{
    const auto Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(AWait).count();
    if (Milliseconds <= 0)
        return false;
    pollfd Descriptor{FSocket, AEvents, 0};
    int Result = 0;
    do {
        Result = ::poll(&Descriptor, 1, static_cast<int>(Milliseconds));
    } while (Result < 0 && errno == EINTR);
    return Result > 0 && (Descriptor.revents & (AEvents | POLLHUP | POLLERR)) != 0;
}

bool TGuardedStream::Fill()
{
    if (!HasBufferedData() && !WaitFor(POLLIN, ReadWait()))
        return false;
    ssize_t Count = 0;
    if (FTls) {
        const int Read = SSL_read(FTls, FBuffer, sizeof FBuffer);
        Count = Read > 0 ? Read : -1;
    } else {
        do {
            Count = ::recv(FSocket, FBuffer, sizeof FBuffer, 0);
        } while (Count < 0 && errno == EINTR);
    }
    if (Count <= 0)
        return false;
    FBufferStart = 0;
    FBufferEnd = static_cast<size_t>(Count);
    return true;
}

// Counts header bytes and lines until the blank line; afterwards only the deadline applies.
void TGuardedStream::Account(const char *AData, size_t ASize)
{
    for (size_t Index = 0; Index < ASize && FInHeaders; ++Index) {
        const auto Byte = static_cast<unsigned char>(AData[Index]);
        ++FHeaderBytes;
        FTail = (FTail << 8) | Byte;
        if (Byte != '\n')
            continue;
        ++FHeaderLines;
        if ((FTail & 0xffffffffu) == 0x0d0a0d0au || (FTail & 0xffffu) == 0x0a0au) {
            FInHeaders = false;
            FDeadline = TClock::now() + std::chrono::seconds(TGuardedServer::RequestDeadlineSeconds);
        }
    }
    if (FInHeaders &&
        (FHeaderBytes > TGuardedServer::MaxHeaderBytes || FHeaderLines > TGuardedServer::MaxHeaderLines))
        FFailed = true;
}

ssize_t TGuardedStream::read(char *APointer, size_t ASize)
{
    if (FFailed || TClock::now() >= FDeadline)
        return -1;
    if (FBufferStart == FBufferEnd && !Fill()) {
        FFailed = true;
        return -1;
    }
    const size_t Count = std::min(ASize, FBufferEnd - FBufferStart);
    std::copy_n(FBuffer + FBufferStart, Count, APointer);
    FBufferStart += Count;
    Account(APointer, Count);
    return FFailed ? -1 : static_cast<ssize_t>(Count);
}

ssize_t TGuardedStream::write(const char *APointer, size_t ASize)
{
    if (!WaitFor(POLLOUT, WriteWait()))
        return -1;
    if (FTls) {
        const int Written = SSL_write(FTls, APointer, static_cast<int>(std::min<size_t>(ASize, 1 << 30)));
        return Written > 0 ? Written : -1;
    }
    ssize_t Written = 0;
    do {
        Written = ::send(FSocket, APointer, ASize, MSG_NOSIGNAL);
    } while (Written < 0 && errno == EINTR);
    return Written;
}

void TGuardedStream::Address(bool ALocal, std::string &AIp, int &APort) const
{
    sockaddr_storage Storage{};
    socklen_t Length = sizeof Storage;
    auto *Pointer = reinterpret_cast<sockaddr *>(&Storage);
    if ((ALocal ? ::getsockname(FSocket, Pointer, &Length) : ::getpeername(FSocket, Pointer, &Length)) != 0)
        return;
    char Text[INET6_ADDRSTRLEN] = {};
    if (Storage.ss_family == AF_INET) {
        const auto *Address = reinterpret_cast<sockaddr_in *>(&Storage);
        ::inet_ntop(AF_INET, &Address->sin_addr, Text, sizeof Text);
        APort = ntohs(Address->sin_port);
    } else if (Storage.ss_family == AF_INET6) {
        const auto *Address = reinterpret_cast<sockaddr_in6 *>(&Storage);
        ::inet_ntop(AF_INET6, &Address->sin6_addr, Text, sizeof Text);
        APort = ntohs(Address->sin6_port);
    }
    AIp = Text;
}

// A blocking TLS handshake must not wait forever on a silent client.
void SetSocketTimeouts(int ASocket)
{
    timeval Timeout{TGuardedServer::ReadTimeoutSeconds, 0};
    ::setsockopt(ASocket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
    ::setsockopt(ASocket, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
}

// After refusing a request whose body was not read, closing at once would make the
// kernel reset the connection while the client is still sending, and the client would
// lose the answer. Read and discard for a bounded time and amount instead.
void DrainBeforeClose(int ASocket)
{
    ::shutdown(ASocket, SHUT_WR);
    const auto Deadline = TClock::now() + std::chrono::seconds(2);
    size_t Drained = 0;
    char Buffer[16 * 1024];
    while (Drained < 8 * 1024 * 1024) {
        const auto Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
        pollfd Descriptor{ASocket, POLLIN, 0};
        if (Left <= 0 || ::poll(&Descriptor, 1, static_cast<int>(Left)) <= 0)
            return;
        const ssize_t Count = ::recv(ASocket, Buffer, sizeof Buffer, 0);
        if (Count <= 0)
            return;
        Drained += static_cast<size_t>(Count);
    }
}

} // namespace

TGuardedServer::TGuardedServer()
{
    new_task_queue = [] { return new httplib::ThreadPool(WorkerThreads); };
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
    SSL_CTX *Context = SSL_CTX_new(TLS_server_method());
    const QByteArray Cert = ACertFile.toLocal8Bit();
    const QByteArray Key = AKeyFile.toLocal8Bit();
    if (!Context || SSL_CTX_set_min_proto_version(Context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(Context, Cert.constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(Context, Key.constData(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(Context) != 1) {
        AError =
            u"TLS-Zertifikat oder Schlüssel kann nicht geladen werden: %1, %2"_s.arg(ACertFile, AKeyFile);
        if (Context)
            SSL_CTX_free(Context);
        return false;
    }
    FTlsContext = Context;
    return true;
}

bool TGuardedServer::UsesTls() const
{
    return FTlsContext != nullptr;
}

void TGuardedServer::CloseConnectionAfterResponse()
{
    if (TCurrentStream)
        TCurrentStream->RequestClose();
}

bool TGuardedServer::process_and_close_socket(socket_t ASocket)
{
    SSL *Tls = nullptr;
    if (FTlsContext) {
        SetSocketTimeouts(ASocket);
        Tls = SSL_new(FTlsContext);
        if (!Tls || SSL_set_fd(Tls, ASocket) != 1 || SSL_accept(Tls) != 1) {
            if (Tls)
                SSL_free(Tls);
            ::shutdown(ASocket, SHUT_RDWR);
            ::close(ASocket);
            return false;
        }
    }
    bool Ok = true;
    {
        TGuardedStream Stream(ASocket, Tls);
        TCurrentStream = &Stream;
        for (size_t Left = KeepAliveMaxCount; Left > 0 && svr_sock_ != INVALID_SOCKET; --Left) {
            if (!Stream.WaitForNextRequest())
                break;
            Stream.BeginRequest();
            bool ConnectionClosed = false;
            Ok = process_request(Stream, Left == 1, ConnectionClosed, nullptr);
            if (!Ok || ConnectionClosed || Stream.Failed() || Stream.CloseRequested())
                break;
        }
        TCurrentStream = nullptr;
        if (!Tls && Stream.CloseRequested())
            DrainBeforeClose(ASocket);
    }
    if (Tls) {
        SSL_shutdown(Tls);
        SSL_free(Tls);
    }
    ::shutdown(ASocket, SHUT_RDWR);
    ::close(ASocket);
    return Ok;
}
