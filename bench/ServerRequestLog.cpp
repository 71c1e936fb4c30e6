/*
 * Reads the log file of a running ismsd and keeps only the lines that match the request pattern.
 * SettledLines re-reads until the count stops changing. ServerMs and Kinds both parse lines
 * obtained this way with the same expression.
 */
#include "ServerRequestLog.h"

#include "IsmsdProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {
const QRegularExpression &RequestLine()
{
    // Capture 1 is the method, 2 the path and 3 the duration in milliseconds. The timestamp,
    // status and user id are matched but not captured.
    static const QRegularExpression line(uR"(^\S+ (\S+) (\S+) \d+ ([0-9.]+)ms user=\d+$)"_s);
    return line;
}
} // namespace

QStringList TServerRequestLog::Lines(const TIsmsdProcess &AServer)
{
    QFile log(AServer.LogPath());
    // A log that is missing or unreadable gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (RequestLine().match(line).hasMatch())
            lines.append(line);
    }
    return lines;
}

QStringList TServerRequestLog::SettledLines(const TIsmsdProcess &AServer)
{
    QStringList lines = Lines(AServer);
    // Re-reads every 25 ms, at most 40 times (about one second). It stops at the first re-read
    // that finds the same number of lines.
    for (int attempt = 0; attempt < 40; ++attempt) {
        QThread::msleep(25);
        const QStringList again = Lines(AServer);
        if (again.size() == lines.size())
            break;
        lines = again;
    }
    return lines;
}

double TServerRequestLog::ServerMs(const QStringList &ALines)
{
    double sum = 0;
    for (const QString &line : ALines)
        sum += RequestLine().match(line).captured(3).toDouble();
    return sum;
}

QMap<QString, int> TServerRequestLog::Kinds(const QStringList &ALines)
{
    // Only all-digit path segments are replaced, and the lookahead keeps the following slash:
    // "/api/v1/projects/7/targets" becomes "/api/v1/projects/#/targets".
    static const QRegularExpression id(uR"(/\d+(?=/|$))"_s);
    QMap<QString, int> kinds;
    for (const QString &line : ALines) {
        const QRegularExpressionMatch match = RequestLine().match(line);
        QString path = match.captured(2);
        path.replace(id, u"/#"_s);
        ++kinds[match.captured(1) + u' ' + path];
    }
    return kinds;
}
