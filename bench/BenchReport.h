#pragma once

// What every bench prints the same way: elapsed milliseconds and a failure on stderr.

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

inline double Milliseconds(const QElapsedTimer &ATimer)
{
    return double(ATimer.nsecsElapsed()) / 1e6;
}

// Says AMessage on stderr; the bench's exit code.
inline int Fail(const QString &AMessage)
{
    std::fprintf(stderr, "%s\n", qPrintable(AMessage));
    return 1;
}
