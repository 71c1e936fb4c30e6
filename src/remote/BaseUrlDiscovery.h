#pragma once

// Where the ISMS server's API lives. Users type a server address in many forms (with
// or without "/api/v1", with trailing slashes, "localhost" while the server listens on
// IPv6 only, without the "/isms" prefix of a reverse proxy); the client turns it into
// the base URL that "/api/v1/..." paths are appended to.

#include "HttpExchange.h"

#include <QString>
#include <QStringList>

#include <functional>

// Trimmed, without trailing "/", cut before "/api/v1" (any case):
// " http://h:8080/api/v1// " gives "http://h:8080", "https://h/isms/API/V1/x" "https://h/isms".
QString NormalizeBaseUrl(const QString &AUrl);

// For a loopback host name or IPv4 address: the same URL on "[::1]", then on
// "127.0.0.1", leaving out the one that is the URL itself. Nothing for other hosts and
// for IPv6 literals. Host names connect over whichever address family the resolver
// offers first, so a server that listens on one family only is found through these.
QStringList LoopbackAlternatives(const QString &ABaseUrl);

// Sends one GET without token or body and returns what came back.
using THttpProbe = std::function<THttpAnswer(const QString &AUrl)>;

// Probes the loopback alternatives, then the base URL itself, each also with "/isms"
// appended when the address answered but not as an ISMS server. An address answers as
// an ISMS server when "/health" gives 200 with {"status":"ok"} (the URL that answered,
// after redirects, less "/health", is the result), or when a GET of the login path gives
// 400, 401, 405, 415 or 422 (the probed address is the result). Returns the empty text
// when no candidate answered that way; the caller then keeps its base URL.
QString DiscoverBaseUrl(const QString &ABaseUrl, const THttpProbe &AProbe);
