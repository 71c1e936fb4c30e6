// Feeds any bytes to the server's request reading as one connection would receive them:
// Boost.Beast's parser with the server's limits, the header taken into a request, the
// router's admission (lengths, encodings, prefix, route, body limit, forwarded address),
// the bearer token, the body within the route's limit and the strict multipart reader.
// Requests follow one another on the connection as long as the bytes last. Nothing here
// touches a store; Beast's and our checks must hold for any input.

#include "ApiRouter.h"
#include "HttpRequestHeader.h"
#include "HttpServer.h"
#include "MultipartForm.h"
#include "ServerConfig.h"
#include "ServerRoutes.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace http = boost::beast::http;

namespace {

const std::string PeerAddress = "127.0.0.1";

// The bytes a client sent, handed out as a socket would, then end of stream.
class TByteStream
{
  public:
    explicit TByteStream(std::string_view ABytes) : FRest(ABytes) {}

    template <class TBuffers> size_t read_some(const TBuffers &ABuffers, boost::system::error_code &AError)
    {
        AError = {};
        if (FRest.empty()) {
            AError = boost::asio::error::eof;
            return 0;
        }
        const size_t copied =
            boost::asio::buffer_copy(ABuffers, boost::asio::buffer(FRest.data(), FRest.size()));
        FRest.remove_prefix(copied);
        return copied;
    }

    template <class TBuffers> size_t read_some(const TBuffers &ABuffers)
    {
        boost::system::error_code error;
        const size_t copied = read_some(ABuffers, error);
        if (error)
            throw boost::system::system_error(error);
        return copied;
    }

  private:
    std::string_view FRest;
};

// The server's routes behind a proxy on the loopback address, so that X-Forwarded-For counts.
const TApiRouter &Router()
{
    static const TApiRouter router = [] {
        TServerConfig config;
        config.TrustedProxies = {QString::fromStdString(PeerAddress)};
        TApiRouter routes(config);
        RegisterAllRoutes(routes);
        return routes;
    }();
    return router;
}

void ReadForm(const TServerRequest &ARequest)
{
    TMultipartForm form;
    std::string error;
    if (!form.Parse(ARequest.Header("Content-Type"), ARequest.Body, error))
        return;
    for (const TFormPart &part : form.Parts()) {
        if (form.Find(part.Name) != &part)
            std::abort();
    }
}

// False when the connection ends after this request.
bool ServeOne(TByteStream &AStream, boost::beast::flat_buffer &ABuffer)
{
    TRequestParser parser;
    PrepareRequestParser(parser);
    boost::beast::error_code error;
    http::read_header(AStream, ABuffer, parser, error);
    if (IsConnectionError(error))
        return false;
    TServerRequest request;
    if (TakeRequestHeader(error, parser, PeerAddress, request))
        return false;
    TAdmission admission = Router().Admit(request);
    if (admission.Refusal)
        return false;
    (void)BearerToken(request);
    parser.body_limit(admission.BodyLimit);
    if (!parser.is_done())
        http::read(AStream, ABuffer, parser, error);
    if (error)
        return false;
    request.Body = std::move(parser.get().body());
    if (request.Body.size() > admission.BodyLimit)
        std::abort();
    ReadForm(request);
    return parser.get().keep_alive();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    TByteStream stream(std::string_view(reinterpret_cast<const char *>(AData), ASize));
    boost::beast::flat_buffer buffer;
    for (size_t served = 0; served < THttpServer::KeepAliveMaxCount; ++served) {
        if (!ServeOne(stream, buffer))
            break;
    }
    return 0;
}
