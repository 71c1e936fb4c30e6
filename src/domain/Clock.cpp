#include "Clock.h"

#include <atomic>

namespace {

// Atomic because the team server reads the clock from its worker threads.
std::atomic<qint64> clockOffsetMs{0};

} // namespace

QDateTime TClock::CurrentDateTime()
{
    return QDateTime::currentDateTime().addMSecs(clockOffsetMs.load());
}

QDate TClock::CurrentDate()
{
    return CurrentDateTime().date();
}

qint64 TClock::CurrentMSecsSinceEpoch()
{
    return QDateTime::currentMSecsSinceEpoch() + clockOffsetMs.load();
}

void TClock::SetOffsetForTesting(qint64 AOffsetMs)
{
    clockOffsetMs.store(AOffsetMs);
}

qint64 TClock::OffsetForTesting()
{
    return clockOffsetMs.load();
}
