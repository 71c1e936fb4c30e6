#pragma once

// How the HTTP layer takes a request header off Boost.Beast's parser: the parser's limits,
// the answers to a header that breaks them or the syntax, and the request as the router sees
// it. Free of sockets and timers, so that a test or a fuzzer can drive it with bytes alone.

#include "ApiAnswer.h"
#include "ServerRequest.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

using TRequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A fresh parser for the next request, with the header limit set and no body limit yet:
// the router knows each route's limit once the header is read.
void PrepareRequestParser(TRequestParser &AParser);

// The reading of the header ended with AError because the connection broke, closed or
// timed out; such a client gets no answer.
bool IsConnectionError(const boost::beast::error_code &AError);

// Fills ARequest from the header that reading ended on with AError (no connection error),
// or gives the refusal to send before the connection is closed.
[[nodiscard]] TRefusal TakeRequestHeader(const boost::beast::error_code &AError,
                                         const TRequestParser &AParser, const std::string &APeerAddress,
                                         TServerRequest &ARequest);
