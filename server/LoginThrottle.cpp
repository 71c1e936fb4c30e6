#include "LoginThrottle.h"

#include "ServerStore.h"
#include "StorageSql.h"
#include "UserStore.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString AccountKey(const QString &AEmail)
{
    return u"account:"_s + TUserStore::NormalizeEmail(AEmail);
}

QString AddressKey(const QString &AAddress)
{
    return u"address:"_s + AAddress;
}

qint64 NowMilliseconds()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 StaleBefore(qint64 ANow)
{
    return ANow - TLoginThrottle::ForgetAfterSeconds * qint64(1000);
}

// Once the free failures are used up the key waits 1 s, then twice as long after each
// further failure, up to the maximum.
qint64 DelayMilliseconds(int AFailures, int AFreeFailures)
{
    const int beyond = AFailures - AFreeFailures;
    if (beyond < 0)
        return 0;
    const qint64 seconds = beyond >= 16 ? TLoginThrottle::MaxDelaySeconds : qint64(1) << beyond;
    return std::min<qint64>(seconds, TLoginThrottle::MaxDelaySeconds) * 1000;
}

// Raises the count unless the key is closed, and returns the new count; no row when closed.
// A count older than the forgetting time starts afresh.
const QString ReserveSql =
    u"INSERT INTO login_failures (throttle_key, failures, last_failure, blocked_until) VALUES (:key, 1, "
    ":now, 0) ON CONFLICT (throttle_key) DO UPDATE SET failures = CASE WHEN login_failures.last_failure < "
    ":stale THEN 1 ELSE login_failures.failures + 1 END, last_failure = excluded.last_failure WHERE "
    "login_failures.blocked_until <= excluded.last_failure RETURNING failures"_s;

} // namespace

TLoginThrottle::TLoginThrottle(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

TLoginReservation TLoginThrottle::Reserve(const QString &AEmail, const QString &AAddress)
{
    TLoginReservation reservation;
    reservation.Account = {AccountKey(AEmail), FreeAccountFailures};
    reservation.Address = {AddressKey(AAddress), FreeAddressFailures};
    const qint64 now = NowMilliseconds();
    TWriteTransaction transaction(FConnection);
    if (ReserveKey(reservation.Account, now) && ReserveKey(reservation.Address, now)) {
        transaction.Commit();
        return reservation;
    }
    // The transaction rolls back: a refused attempt counts for neither key.
    reservation.SecondsToWait = SecondsToWait(reservation, now);
    return reservation;
}

void TLoginThrottle::ConfirmFailure(const TLoginReservation &AReservation)
{
    const qint64 now = NowMilliseconds();
    QSqlQuery purge =
        PrepareStatement(FConnection, u"DELETE FROM login_failures WHERE last_failure < :stale"_s);
    purge.bindValue(u":stale"_s, StaleBefore(now));
    ExecPrepared(purge);
    for (const TThrottleCount *count : {&AReservation.Account, &AReservation.Address}) {
        if (count->BlockedUntil > 0)
            CloseUntil(count->Key, now + DelayMilliseconds(count->Failures, count->FreeFailures),
                       count->BlockedUntil);
    }
}

void TLoginThrottle::Release(const TLoginReservation &AReservation)
{
    QSqlQuery forget =
        PrepareStatement(FConnection, u"DELETE FROM login_failures WHERE throttle_key = :key"_s);
    forget.bindValue(u":key"_s, AReservation.Account.Key);
    ExecPrepared(forget);
    GiveBack(AReservation.Address);
}

void TLoginThrottle::Withdraw(const TLoginReservation &AReservation)
{
    GiveBack(AReservation.Account);
    GiveBack(AReservation.Address);
}

// The reserved failure no longer counts, and a wait the reservation set ends.
void TLoginThrottle::GiveBack(const TThrottleCount &ACount)
{
    QSqlQuery giveBack = PrepareStatement(
        FConnection,
        u"UPDATE login_failures SET failures = failures - 1 WHERE throttle_key = :key AND failures > 0"_s);
    giveBack.bindValue(u":key"_s, ACount.Key);
    ExecPrepared(giveBack);
    if (ACount.BlockedUntil > 0)
        CloseUntil(ACount.Key, 0, ACount.BlockedUntil);
}

// The attempt that uses up the free failures closes the key at once, before its password
// is known: until the check has ended and the wait after it is over, however long the hash
// takes, so that the guesses behind it wait. A check that never ends (its worker died)
// holds the key at most MaxCheckSeconds longer.
bool TLoginThrottle::ReserveKey(TThrottleCount &ACount, qint64 ANow)
{
    TPreparedStatement statement(FConnection, ReserveSql);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":key"_s, ACount.Key);
    query.bindValue(u":now"_s, ANow);
    query.bindValue(u":stale"_s, StaleBefore(ANow));
    ExecPrepared(query);
    if (!query.next())
        return false;
    ACount.Failures = query.value(0).toInt();
    query.finish();
    const qint64 delay = DelayMilliseconds(ACount.Failures, ACount.FreeFailures);
    if (delay > 0) {
        ACount.BlockedUntil = ANow + delay + MaxCheckSeconds * qint64(1000);
        CloseUntil(ACount.Key, ACount.BlockedUntil, ANow);
    }
    return true;
}

// Sets the end of AKey's wait, unless a later wait than AIfNotAfter stands there: one that
// another attempt set since, which stays.
void TLoginThrottle::CloseUntil(const QString &AKey, qint64 AUntil, qint64 AIfNotAfter)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"UPDATE login_failures SET blocked_until = :until "
                                      "WHERE throttle_key = :key AND blocked_until <= :current"_s);
    query.bindValue(u":until"_s, AUntil);
    query.bindValue(u":key"_s, AKey);
    query.bindValue(u":current"_s, AIfNotAfter);
    ExecPrepared(query);
}

int TLoginThrottle::SecondsToWait(const TLoginReservation &AReservation, qint64 ANow)
{
    TPreparedStatement statement(
        FConnection,
        u"SELECT MAX(blocked_until) FROM login_failures WHERE throttle_key IN (:account, :address)"_s);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":account"_s, AReservation.Account.Key);
    query.bindValue(u":address"_s, AReservation.Address.Key);
    ExecPrepared(query);
    const qint64 left = (query.next() ? query.value(0).toLongLong() : 0) - ANow;
    // Refused means closed: at least a second, also when the wait ends this very moment.
    return std::max(1, static_cast<int>((left + 999) / 1000));
}
