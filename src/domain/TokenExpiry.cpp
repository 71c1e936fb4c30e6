#include "TokenExpiry.h"

#include "Clock.h"
#include "DomainTexts.h"

namespace {
constexpr qint64 ExpiryMarginMs = 60 * 1000;
} // namespace

TTokenExpiry::TTokenExpiry(TDateTime AExpiresAt)
{
    // A day count beyond what a date-time can hold lies too far ahead to run out.
    const QDateTime expiresAt = AExpiresAt > 0 ? DateTimeToQDateTime(AExpiresAt) : QDateTime();
    if (expiresAt.isValid())
        FRunsOutAtMs = expiresAt.toMSecsSinceEpoch() - ExpiryMarginMs;
}

bool TTokenExpiry::HasRunOut() const
{
    return FRunsOutAtMs != 0 && TClock::CurrentMSecsSinceEpoch() >= FRunsOutAtMs;
}
