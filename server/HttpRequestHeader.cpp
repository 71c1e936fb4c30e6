#include "HttpRequestHeader.h"

#include "HttpServer.h"

#include <boost/beast/http/error.hpp>

using namespace Qt::Literals::StringLiterals;

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string ToStdString(beast::string_view AText)
{
    return {AText.data(), AText.size()};
}

TApiAnswer BadRequest()
{
    return ErrorAnswer(400, u"bad_request"_s, u"Ungültige Anfrage."_s);
}

TApiAnswer UriTooLong()
{
    return ErrorAnswer(414, u"uri_too_long"_s, u"Die Adresse der Anfrage ist zu lang."_s);
}

// Errors of the request's syntax get an answer; a connection that broke, closed or timed
// out gets none.
bool IsSyntaxError(const beast::error_code &AError)
{
    return AError.category() == http::make_error_code(http::error::bad_field).category() &&
           AError != http::error::end_of_stream && AError != http::error::partial_message;
}

// The start line did not end within the header limit, or named a target beyond its
// own limit. The parser keeps the target as soon as it has read the start line.
bool RequestLineTooLong(const TRequestParser &AParser)
{
    const size_t length = AParser.get().target().size();
    return length == 0 || length > THttpServer::MaxTargetBytes;
}

} // namespace

void PrepareRequestParser(TRequestParser &AParser)
{
    AParser.header_limit(static_cast<std::uint32_t>(THttpServer::MaxHeaderBytes));
    AParser.body_limit(boost::none);
}

bool IsConnectionError(const beast::error_code &AError)
{
    return AError && AError != http::error::header_limit && !IsSyntaxError(AError);
}

TRefusal TakeRequestHeader(const beast::error_code &AError, const TRequestParser &AParser,
                           const std::string &APeerAddress, TServerRequest &ARequest)
{
    if (AError == http::error::header_limit)
        return RequestLineTooLong(AParser) ? UriTooLong() : BadRequest();
    if (AError)
        return BadRequest();
    const auto &message = AParser.get();
    ARequest.Method = ToStdString(message.method_string());
    ARequest.Target = ToStdString(message.target());
    ARequest.ClientAddress = APeerAddress;
    for (const auto &field : message)
        ARequest.Headers.emplace_back(ToStdString(field.name_string()), ToStdString(field.value()));
    if (ARequest.Target.size() > THttpServer::MaxTargetBytes)
        return UriTooLong();
    if (ARequest.Headers.size() > THttpServer::MaxHeaderFields || !ARequest.Target.starts_with('/'))
        return BadRequest();
    return std::nullopt;
}
