#pragma once

// Slows down the guessing of passwords. Failed sign-ins are counted per account (the
// e-mail address as typed, known or not, so that the throttle tells nothing about which
// accounts exist) and per client address. A few failures are free; from then on each
// failure closes that account or address for twice as long as the one before, up to
// MaxDelaySeconds. While closed, every sign-in for it is answered at once with 429 and
// Retry-After, without checking the password: no worker thread waits and no password
// hash is computed. Counts are forgotten ForgetAfterSeconds after the last failure; a
// successful sign-in forgets its account's count, not its address's.
//
// The counts are rows in the store, so every instance on one PostgreSQL database sees the
// same ones. Queries that fail throw EDatabaseError.

#include <QSqlDatabase>
#include <QString>

class TLoginThrottle
{
  public:
    explicit TLoginThrottle(const QSqlDatabase &AConnection);

    // Whole seconds until a sign-in for AEmail from AAddress is taken again; 0 when it is now.
    int SecondsToWait(const QString &AEmail, const QString &AAddress);
    // Inside a write transaction.
    void RecordFailure(const QString &AEmail, const QString &AAddress);
    // Inside a write transaction.
    void RecordSuccess(const QString &AEmail);

    static constexpr int FreeAccountFailures = 5;
    // Offices share addresses behind their routers; several people may mistype at once.
    static constexpr int FreeAddressFailures = 20;
    static constexpr int MaxDelaySeconds = 60;
    static constexpr int ForgetAfterSeconds = 15 * 60;

  private:
    void CountFailure(const QString &AKey, int AFreeFailures, qint64 ANow);

    QSqlDatabase FConnection;
};
