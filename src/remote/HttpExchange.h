#pragma once

// One HTTP exchange on Qt Network, run to its end before the call returns (StartHttpExchange
// excepted). The caller's thread keeps processing events in a local loop that leaves out
// user input, so windows repaint while a request runs but take no clicks.
//
// Every exchange gets a network access manager of its own, and with it its own
// connection cache, which is destroyed when the exchange ends: no connection is ever
// reused for a later request. Redirects are followed hop by hop, each on a new
// connection, up to 20, never from https to http; a request that carries a token
// ("Authorization") follows them only on its own server (same host and port, or the same
// host moving up to https). 303 turns the request into a bodiless GET; the other
// redirects repeat it as it was.
// https verifies the server's certificate chain and host name against the system's
// certificate store unless SkipTlsVerify is set.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QIODevice;

struct THttpTimeouts
{
    // Until the request has gone out on an open (and, for https, encrypted) connection.
    int ConnectMs = 15000;
    // The longest silence while the request body is sent or the answer is read.
    int ReadMs = 30000;
};

// A file part of a multipart form body.
struct THttpFilePart
{
    QByteArray FieldName;
    QString FileName;
    QByteArray ContentType;
    QIODevice *Content = nullptr; // open for reading; stays the caller's
};

struct THttpRequest
{
    QByteArray Method; // "GET", "POST", "PUT", "PATCH" or "DELETE"
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    // Sent as given. An empty body is sent as Content-Length 0.
    QByteArray Body;
    // When there are file parts, the body is a multipart form of these files followed by
    // the plain FormFields (name, value) instead of Body.
    QList<THttpFilePart> FileParts;
    QList<QPair<QByteArray, QByteArray>> FormFields;
    bool SkipTlsVerify = false;
    THttpTimeouts Timeouts;
};

struct THttpAnswer
{
    // A status line arrived and the whole body with it. False for a refused connection,
    // a time-out, a TLS failure, a broken or truncated answer.
    bool Answered = false;
    int Status = 0;
    QByteArray Body;
    // The URL that answered, after redirects.
    QUrl FinalUrl;
    // Why no answer arrived: the network library's text, or our own for time-outs.
    QString Error;
};

// Needs a QCoreApplication on the calling thread.
THttpAnswer RunHttpExchange(const THttpRequest &ARequest);

// For a request whose answer nobody waits for, such as revoking a token on sign-out:
// sends ARequest (without file parts) and returns at once. The exchange owns what it
// needs, drops the answer, follows no redirect, and ends by itself after the answer or
// after both time-outs together, or with the application. Needs a QCoreApplication.
void StartHttpExchange(const THttpRequest &ARequest);
