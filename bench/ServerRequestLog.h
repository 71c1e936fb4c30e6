#pragma once

// The request log of an ismsd started with TIsmsdProcess, for benchmarks that count what
// a client asks of the server. ismsd writes one line per answered request:
// "<time> <method> <path> <status> <duration>ms user=<id>".

#include <QMap>
#include <QStringList>

class TIsmsdProcess;

class TServerRequestLog
{
  public:
    TServerRequestLog() = delete;

    // The request lines written so far; other lines (errors, start-up) are left out.
    static QStringList Lines(const TIsmsdProcess &AServer);
    // The same once the log has stopped growing: ismsd writes a request's line after its
    // answer, so the last lines may still be coming.
    static QStringList SettledLines(const TIsmsdProcess &AServer);
    // The time ismsd spent on the requests of these lines.
    static double ServerMs(const QStringList &ALines);
    // How often each kind of request occurs: "<method> <path>" with every id as "#".
    static QMap<QString, int> Kinds(const QStringList &ALines);
};
