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
// An attempt is counted before its password is checked (Reserve): one statement per key
// raises the count unless the key is closed and returns the new count, so that count and
// verdict are one step in the database. Until its password is known the attempt counts as
// a failure, and the one that uses up the free failures keeps the key closed until its
// check has ended and the wait after it is over. Guesses sent together therefore get
// their verdicts as they arrive, however long the hashes take, on every instance that
// shares the PostgreSQL database. A right password gives the attempt back (Release), and
// so does a check that could not take place (Withdraw).
// Queries that fail throw EDatabaseError.

#include <QSqlDatabase>
#include <QString>

// One throttle key's count as a reservation left it.
struct TThrottleCount
{
    QString Key;
    int FreeFailures = 0;
    // Failures including the reserved attempt.
    int Failures = 0;
    // The end of the wait the reservation set while the password is checked (ms since
    // 1970); 0 while the failure is a free one.
    qint64 BlockedUntil = 0;
};

// A sign-in attempt counted as a failure of its account and its address until its
// password proves otherwise.
struct TLoginReservation
{
    // Whole seconds until a sign-in is taken again; 0 when this attempt was counted.
    int SecondsToWait = 0;
    TThrottleCount Account;
    TThrottleCount Address;
};

class TLoginThrottle
{
  public:
    explicit TLoginThrottle(const QSqlDatabase &AConnection);

    // In a write transaction of its own. Counts nothing while the account or the address
    // is closed, and then says how long.
    [[nodiscard]] TLoginReservation Reserve(const QString &AEmail, const QString &AAddress);
    // Inside a write transaction: the password was wrong; the wait starts now.
    void ConfirmFailure(const TLoginReservation &AReservation);
    // Inside a write transaction: the password was right; the account's count is
    // forgotten, and the address gets its reserved failure back.
    void Release(const TLoginReservation &AReservation);
    // Inside a write transaction: the password could not be checked (the directory did not
    // answer); account and address get their reserved failure back, and nothing is forgotten.
    void Withdraw(const TLoginReservation &AReservation);

    static constexpr int FreeAccountFailures = 5;
    // Offices share addresses behind their routers; several people may mistype at once.
    static constexpr int FreeAddressFailures = 20;
    static constexpr int MaxDelaySeconds = 60;
    static constexpr int ForgetAfterSeconds = 15 * 60;
    // How long a password check may keep its key closed before its outcome is known.
    static constexpr int MaxCheckSeconds = 10;

  private:
    bool ReserveKey(TThrottleCount &ACount, qint64 ANow);
    void GiveBack(const TThrottleCount &ACount);
    void CloseUntil(const QString &AKey, qint64 AUntil, qint64 AIfNotAfter);
    int SecondsToWait(const TLoginReservation &AReservation, qint64 ANow);

    QSqlDatabase FConnection;
};
