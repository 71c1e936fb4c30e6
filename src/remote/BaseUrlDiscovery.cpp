#include "BaseUrlDiscovery.h"

#include "DomainTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString HealthPath = u"/health"_s;
const QString LoginPath = u"/api/v1/auth/login"_s;
const QString PrefixSuffix = u"/isms"_s;

QString WithoutTrailingSlashes(QString AText)
{
    while (AText.endsWith(u'/'))
        AText.chop(1);
    return AText;
}

bool EndsWithAscii(const QString &AText, const QString &ASuffix)
{
    return AsciiLowerCase(AText).endsWith(ASuffix);
}

bool IsLoopbackName(const QString &AHost)
{
    const QString host = AsciiLowerCase(AHost);
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

enum class TProbeResult { prFound, prNotFound, prUnreachable };

struct TProbeOutcome
{
    TProbeResult Result = TProbeResult::prNotFound;
    QString BaseUrl;
};

bool IsHealthyAnswer(const THttpAnswer &AAnswer)
{
    if (AAnswer.Status != 200)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(AAnswer.Body);
    return document.isObject() && SameTextAscii(document.object().value(u"status").toString(), u"ok"_s);
}

// A login endpoint rejects a bodiless GET in one of these ways; a 404 or an HTML page
// of some other web server does not.
bool IsLoginEndpointRefusal(int AStatus)
{
    return AStatus == 400 || AStatus == 401 || AStatus == 405 || AStatus == 415 || AStatus == 422;
}

QString BaseUrlFromHealthAnswer(const THttpAnswer &AAnswer, const QString &ACandidate)
{
    QString url = AAnswer.FinalUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (EndsWithAscii(url, HealthPath))
        url.chop(HealthPath.size());
    url = NormalizeBaseUrl(url);
    return url.isEmpty() ? ACandidate : url;
}

TProbeOutcome ProbeCandidate(const QString &ACandidate, const THttpProbe &AProbe)
{
    const THttpAnswer health = AProbe(ACandidate + HealthPath);
    if (!health.Answered)
        return {TProbeResult::prUnreachable, {}};
    if (IsHealthyAnswer(health))
        return {TProbeResult::prFound, BaseUrlFromHealthAnswer(health, ACandidate)};
    const THttpAnswer login = AProbe(ACandidate + LoginPath);
    if (!login.Answered)
        return {TProbeResult::prUnreachable, {}};
    if (IsLoginEndpointRefusal(login.Status))
        return {TProbeResult::prFound, ACandidate};
    return {TProbeResult::prNotFound, {}};
}

// A server behind a reverse proxy often lives under "/isms"; an address where nothing
// listens is not asked twice.
TProbeOutcome ProbeWithPrefix(const QString &ACandidate, const THttpProbe &AProbe)
{
    const TProbeOutcome outcome = ProbeCandidate(ACandidate, AProbe);
    if (outcome.Result != TProbeResult::prNotFound || EndsWithAscii(ACandidate, PrefixSuffix))
        return outcome;
    return ProbeCandidate(ACandidate + PrefixSuffix, AProbe);
}

} // namespace

QString NormalizeBaseUrl(const QString &AUrl)
{
    QString url = WithoutTrailingSlashes(TrimControl(AUrl));
    // AsciiLowerCase keeps every position, so the index is valid in the original.
    const qsizetype api = AsciiLowerCase(url).indexOf(u"/api/v1");
    if (api >= 0)
        url.truncate(api);
    return WithoutTrailingSlashes(url);
}

QStringList LoopbackAlternatives(const QString &ABaseUrl)
{
    const QUrl url(ABaseUrl);
    const QString host = url.host();
    if (host.contains(u':') || !IsLoopbackName(host))
        return {};
    QStringList alternatives;
    for (const QString &loopback : {u"::1"_s, u"127.0.0.1"_s}) {
        QUrl alternative = url;
        alternative.setHost(loopback);
        const QString text = NormalizeBaseUrl(alternative.toString());
        if (!SameTextAscii(text, NormalizeBaseUrl(ABaseUrl)))
            alternatives.append(text);
    }
    return alternatives;
}

QString DiscoverBaseUrl(const QString &ABaseUrl, const THttpProbe &AProbe)
{
    const QString baseUrl = NormalizeBaseUrl(ABaseUrl);
    if (baseUrl.isEmpty())
        return {};
    for (const QString &alternative : LoopbackAlternatives(baseUrl)) {
        const TProbeOutcome outcome = ProbeWithPrefix(alternative, AProbe);
        if (outcome.Result == TProbeResult::prFound)
            return outcome.BaseUrl;
    }
    const TProbeOutcome outcome = ProbeWithPrefix(baseUrl, AProbe);
    return outcome.Result == TProbeResult::prFound ? outcome.BaseUrl : QString();
}
