#include "RawHttpClient.h"

#include "ServerRequest.h"

#include <QJsonDocument>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

using namespace Qt::Literals::StringLiterals;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto ExchangeTimeout = std::chrono::seconds(60);

THttpResult ToResult(http::response<http::string_body> &AResponse)
{
    THttpResult result;
    result.Status = static_cast<int>(AResponse.result_int());
    for (const auto &field : AResponse)
        result.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    result.Body = QByteArray::fromStdString(AResponse.body());
    const QJsonDocument document = QJsonDocument::fromJson(result.Body);
    result.Json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return result;
}

// Writes the request and reads the whole answer; a broken exchange leaves Status 0.
template <class TStream> THttpResult ExchangeOn(TStream &AStream, http::request<http::string_body> &ARequest)
{
    beast::error_code error;
    http::write(AStream, ARequest, error);
    // A server that refuses early may close while the body is still on its way; its
    // answer is read all the same.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    http::read(AStream, buffer, parser, error);
    if (!parser.is_done())
        return {};
    return ToResult(parser.get());
}

} // namespace

QString THttpResult::ErrorCode() const
{
    return Object().value(u"error"_s).toString();
}

int THttpResult::Id() const
{
    return Object().value(u"id"_s).toInt();
}

std::string THttpResult::Header(const std::string &AName) const
{
    for (const auto &[Name, Value] : Headers) {
        if (EqualsIgnoringCase(Name, AName))
            return Value;
    }
    return {};
}

TRawHttpClient::TRawHttpClient(const TIsmsdProcess &AServer)
    : TRawHttpClient(AServer.Host(), AServer.Port(), AServer.Prefix(), AServer.Url().startsWith(u"https:"_s))
{
}

TRawHttpClient::TRawHttpClient(const QString &AHost, int APort, const QString &APrefix, bool ATls)
    : FHost(AHost.toStdString()), FPort(APort), FPrefix(APrefix.toStdString()), FTls(ATls)
{
}

THttpResult TRawHttpClient::Send(const QString &AMethod, const QString &APath, const QString &AToken,
                                 const QByteArray &ABody) const
{
    THttpHeaders headers;
    if (!AToken.isEmpty())
        headers.emplace_back("Authorization", "Bearer " + AToken.toStdString());
    if (AMethod == u"POST"_s || AMethod == u"PUT"_s || AMethod == u"PATCH"_s)
        headers.emplace_back("Content-Type", "application/json");
    return SendWithHeaders(AMethod, APath, headers, ABody);
}

THttpResult TRawHttpClient::SendJson(const QString &AMethod, const QString &APath, const QString &AToken,
                                     const QJsonObject &ABody) const
{
    return Send(AMethod, APath, AToken, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

THttpResult TRawHttpClient::SendWithHeaders(const QString &AMethod, const QString &APath,
                                            const THttpHeaders &AHeaders, const QByteArray &ABody) const
{
    return Exchange(AMethod.toStdString(), FPrefix + APath.toStdString(), AHeaders, ABody.toStdString());
}

THttpResult TRawHttpClient::Upload(const QString &APath, const QString &AToken, const QByteArray &AContent,
                                   const QList<std::pair<QByteArray, QByteArray>> &AFields) const
{
    return UploadFiles(APath, AToken, {{"file", "XML_Kompendium_2023.xml", AContent}}, AFields);
}

THttpResult TRawHttpClient::UploadFiles(const QString &APath, const QString &AToken,
                                        const QList<TFormFile> &AFiles,
                                        const QList<std::pair<QByteArray, QByteArray>> &AFields) const
{
    const std::string boundary = "isms-test-grenze-7f3a";
    std::string body;
    for (const TFormFile &file : AFiles)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + file.Field.toStdString() +
                "\"; filename=\"" + file.FileName.toStdString() +
                "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + file.Content.toStdString() + "\r\n";
    for (const auto &[name, value] : AFields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toStdString() +
                "\"\r\n\r\n" + value.toStdString() + "\r\n";
    body += "--" + boundary + "--\r\n";
    const THttpHeaders headers{{"Authorization", "Bearer " + AToken.toStdString()},
                               {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    return Exchange("POST", FPrefix + APath.toStdString(), headers, body);
}

QString TRawHttpClient::Login(const QString &AEmail, const QString &APassword) const
{
    const THttpResult result = SendJson(u"POST"_s, u"/api/v1/auth/login"_s, {},
                                        QJsonObject{{u"email"_s, AEmail}, {u"password"_s, APassword}});
    return result.Object().value(u"accessToken"_s).toString();
}

THttpResult TRawHttpClient::Exchange(const std::string &AMethod, const std::string &ATarget,
                                     const THttpHeaders &AHeaders, const std::string &ABody) const
{
    http::request<http::string_body> request;
    request.method_string(AMethod);
    request.target(ATarget);
    request.version(11);
    request.set(http::field::host, FHost);
    for (const auto &[Name, Value] : AHeaders)
        request.insert(Name, Value);
    request.keep_alive(false);
    request.body() = ABody;
    if (!ABody.empty() || AMethod == "POST" || AMethod == "PUT" || AMethod == "PATCH")
        request.prepare_payload();

    asio::io_context io;
    beast::error_code error;
    const tcp::resolver::results_type endpoints =
        tcp::resolver(io).resolve(FHost, std::to_string(FPort), error);
    beast::tcp_stream stream(io);
    stream.expires_after(ExchangeTimeout);
    if (!error)
        stream.connect(endpoints, error);
    if (error)
        return {};
    if (!FTls)
        return ExchangeOn(stream, request);
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.set_verify_mode(asio::ssl::verify_none);
    beast::ssl_stream<beast::tcp_stream> tls(std::move(stream), context);
    tls.handshake(asio::ssl::stream_base::client, error);
    return error ? THttpResult() : ExchangeOn(tls, request);
}
