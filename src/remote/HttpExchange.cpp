#include "HttpExchange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// As many as a browser follows before it gives up.
constexpr int MaxRedirects = 20;

enum class TStall { stNone, stConnect, stRead };

// One hop: the answer, and where a redirect answer points to.
struct THopAnswer
{
    THttpAnswer Answer;
    QByteArray Location;
};

QString ServerOf(const QUrl &AUrl)
{
    return AUrl.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString StallText(TStall AStall, const QUrl &AUrl)
{
    if (AStall == TStall::stConnect)
        return u"Zeitüberschreitung beim Verbindungsaufbau zu %1."_s.arg(ServerOf(AUrl));
    return u"Zeitüberschreitung beim Warten auf die Antwort von %1."_s.arg(ServerOf(AUrl));
}

QNetworkRequest BuildNetworkRequest(const THttpRequest &ARequest)
{
    QNetworkRequest request(ARequest.Url);
    // Redirects are followed hop by hop in RunHttpExchange, each on a new connection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Our own timers bound connecting and reading separately.
    request.setTransferTimeout(0);
    for (const auto &[name, value] : ARequest.Headers)
        request.setRawHeader(name, value);
    if (ARequest.FileParts.isEmpty() && ARequest.Body.isEmpty())
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    if (ARequest.SkipTlsVerify) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
    }
    return request;
}

// A quotation mark would end the file name in the part's header.
QByteArray FormDataDisposition(const THttpFilePart &APart)
{
    QByteArray fileName = APart.FileName.toUtf8();
    fileName.replace('"', "%22");
    return "form-data; name=\"" + APart.FieldName + "\"; filename=\"" + fileName + '"';
}

std::unique_ptr<QHttpMultiPart> BuildMultipart(const THttpRequest &ARequest)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const THttpFilePart &file : ARequest.FileParts) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", FormDataDisposition(file));
        part.setRawHeader("Content-Type", file.ContentType);
        // A redirected upload sends the file again from its start.
        file.Content->seek(0);
        part.setBodyDevice(file.Content);
        multipart->append(part);
    }
    for (const auto &[name, value] : ARequest.FormFields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + '"');
        part.setBody(value);
        multipart->append(part);
    }
    return multipart;
}

QNetworkReply *Send(QNetworkAccessManager &AManager, const QNetworkRequest &ARequest,
                    const THttpRequest &AExchange, QHttpMultiPart *AMultipart)
{
    if (AMultipart != nullptr)
        return AManager.post(ARequest, AMultipart);
    if (AExchange.Method == "GET")
        return AManager.get(ARequest);
    if (AExchange.Method == "DELETE")
        return AManager.deleteResource(ARequest);
    if (AExchange.Method == "POST")
        return AManager.post(ARequest, AExchange.Body);
    if (AExchange.Method == "PUT")
        return AManager.put(ARequest, AExchange.Body);
    return AManager.sendCustomRequest(ARequest, AExchange.Method, AExchange.Body);
}

// Network and proxy failures, and answers that could not be parsed. HTTP error statuses
// (401, 404, 500, ...) are answers like any other.
bool IsTransportFailure(QNetworkReply::NetworkError AError)
{
    return (AError > QNetworkReply::NoError && AError < QNetworkReply::ContentAccessDenied) ||
           AError == QNetworkReply::ProtocolUnknownError || AError == QNetworkReply::ProtocolFailure;
}

// Waits for the reply's end. The connect deadline runs until the request has gone out;
// from then on the read deadline restarts with every sign of progress, so a long but
// steady transfer never times out while a silent server does.
TStall WaitForReply(QNetworkReply *AReply, const THttpTimeouts &ATimeouts)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool connected = false;
    TStall stall = TStall::stNone;

    const auto progressed = [&] {
        connected = true;
        deadline.start(ATimeouts.ReadMs);
    };
    QObject::connect(AReply, &QNetworkReply::requestSent, &loop, progressed);
    QObject::connect(AReply, &QNetworkReply::metaDataChanged, &loop, progressed);
    QObject::connect(AReply, &QNetworkReply::downloadProgress, &loop, progressed);
    QObject::connect(AReply, &QNetworkReply::uploadProgress, &loop, [&](qint64 ASent, qint64) {
        if (ASent > 0)
            progressed();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        stall = connected ? TStall::stRead : TStall::stConnect;
        AReply->abort();
    });
    QObject::connect(AReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(ATimeouts.ConnectMs);
    if (!AReply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    return stall;
}

THopAnswer ReadAnswer(QNetworkReply *AReply, TStall AStall, const QUrl &AUrl)
{
    THopAnswer hop;
    THttpAnswer &answer = hop.Answer;
    answer.FinalUrl = AUrl;
    if (AStall != TStall::stNone) {
        answer.Error = StallText(AStall, AUrl);
        return hop;
    }
    const QVariant status = AReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || IsTransportFailure(AReply->error())) {
        answer.Error = AReply->errorString();
        return hop;
    }
    answer.Answered = true;
    answer.Status = status.toInt();
    answer.Body = AReply->readAll();
    hop.Location = AReply->rawHeader("Location");
    return hop;
}

// A network access manager of its own: its connection cache dies with it, so no
// connection outlives the exchange.
THopAnswer RunSingleHop(const THttpRequest &ARequest)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QHttpMultiPart> multipart;
    if (!ARequest.FileParts.isEmpty())
        multipart = BuildMultipart(ARequest);
    // Declared after the multipart body, so destroyed before it.
    std::unique_ptr<QNetworkReply> reply(
        Send(manager, BuildNetworkRequest(ARequest), ARequest, multipart.get()));
    const TStall stall = WaitForReply(reply.get(), ARequest.Timeouts);
    return ReadAnswer(reply.get(), stall, ARequest.Url);
}

bool IsRedirect(int AStatus)
{
    return AStatus == 301 || AStatus == 302 || AStatus == 303 || AStatus == 307 || AStatus == 308;
}

bool CarriesToken(const THttpRequest &ARequest)
{
    for (const auto &[name, value] : ARequest.Headers)
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsHttps(const QUrl &AUrl)
{
    return AUrl.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

int DefaultedPort(const QUrl &AUrl)
{
    return AUrl.port(IsHttps(AUrl) ? 443 : 80);
}

// Never from https to http. A bearer token stays on its server: the same host and port,
// or the same host moving up to https.
QString RedirectRefusal(const THttpRequest &AFrom, const QUrl &ATo)
{
    if (IsHttps(AFrom.Url) && !IsHttps(ATo))
        return u"Weiterleitung von https auf http abgelehnt: %1"_s.arg(ATo.toDisplayString());
    const bool sameHost = AFrom.Url.host().compare(ATo.host(), Qt::CaseInsensitive) == 0;
    const bool samePlace =
        sameHost && AFrom.Url.scheme() == ATo.scheme() && DefaultedPort(AFrom.Url) == DefaultedPort(ATo);
    const bool upgrade = sameHost && !IsHttps(AFrom.Url) && IsHttps(ATo);
    if (CarriesToken(AFrom) && !samePlace && !upgrade)
        return u"Weiterleitung zu einem anderen Server abgelehnt: %1"_s.arg(ServerOf(ATo));
    return {};
}

// 303 asks for the result with GET; the other redirects repeat the request as it was.
THttpRequest RedirectedRequest(const THttpRequest &AFrom, const QUrl &ATo, int AStatus)
{
    THttpRequest next = AFrom;
    next.Url = ATo;
    if (AStatus == 303) {
        next.Method = "GET";
        next.Body.clear();
        next.FileParts.clear();
        next.FormFields.clear();
        next.Headers.removeIf([](const QPair<QByteArray, QByteArray> &AHeader) {
            return AHeader.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        });
    }
    return next;
}

THttpAnswer Failure(const QUrl &AUrl, const QString &AText)
{
    THttpAnswer answer;
    answer.FinalUrl = AUrl;
    answer.Error = AText;
    return answer;
}

} // namespace

THttpAnswer RunHttpExchange(const THttpRequest &ARequest)
{
    THttpRequest request = ARequest;
    for (int redirects = 0;; ++redirects) {
        THopAnswer hop = RunSingleHop(request);
        if (!hop.Answer.Answered || !IsRedirect(hop.Answer.Status) || hop.Location.isEmpty())
            return hop.Answer;
        if (redirects == MaxRedirects)
            return Failure(request.Url,
                           u"Zu viele Weiterleitungen ab %1."_s.arg(ARequest.Url.toDisplayString()));
        const QUrl target = request.Url.resolved(QUrl::fromEncoded(hop.Location));
        const QString refusal = RedirectRefusal(request, target);
        if (!refusal.isEmpty())
            return Failure(request.Url, refusal);
        request = RedirectedRequest(request, target, hop.Answer.Status);
    }
}

void StartHttpExchange(const THttpRequest &ARequest)
{
    // Owned by the application until the answer arrives, so that the caller may be gone by then.
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkReply *reply = Send(*manager, BuildNetworkRequest(ARequest), ARequest, nullptr);
    QObject::connect(reply, &QNetworkReply::finished, manager, &QObject::deleteLater);
    QTimer::singleShot(ARequest.Timeouts.ConnectMs + ARequest.Timeouts.ReadMs, reply, &QNetworkReply::abort);
}
