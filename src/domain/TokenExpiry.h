#pragma once

// When a bearer token counts as run out: a minute before its expiry already, so that no
// request starts with a token that ends on the way. An unknown expiry (0 or less) never
// runs out; the server's 401 then ends the session. The moment is worked out once, when
// the expiry is set, so that the check before every request only reads the clock's
// milliseconds (TClock, which tests move).

#include "DomainTypes.h"

class TTokenExpiry
{
  public:
    TTokenExpiry() = default;
    // AExpiresAt in local time, as the settings and the server's answer give it.
    explicit TTokenExpiry(TDateTime AExpiresAt);

    [[nodiscard]] bool HasRunOut() const;

  private:
    // Milliseconds since the epoch; 0 for no expiry.
    qint64 FRunsOutAtMs = 0;
};
