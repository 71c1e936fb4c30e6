#pragma once

// The wall clock that every rule about time reads: token expiry, session checks, due
// dates and report time stamps. Tests move it instead of waiting for real time to pass,
// so no test sleeps for seconds and a check near midnight cannot flip.

#include <QDate>
#include <QDateTime>

class TClock
{
  public:
    TClock() = delete;

    // Local time, shifted by the offset a test set.
    static QDateTime CurrentDateTime();
    static QDate CurrentDate();
    // The same moment as milliseconds since the epoch, without the local time zone.
    static qint64 CurrentMSecsSinceEpoch();
    // Test seam: every later reading is AOffsetMs ahead of the real clock (behind for a
    // negative value); 0 restores the real clock. Not for production code.
    static void SetOffsetForTesting(qint64 AOffsetMs);
    static qint64 OffsetForTesting();
};
