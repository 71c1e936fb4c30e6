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

// 1 s at the first failure beyond the free ones, doubling up to the maximum.
qint64 DelayMilliseconds(int AFailures, int AFreeFailures)
{
    const int beyond = AFailures - AFreeFailures;
    if (beyond < 0)
        return 0;
    const qint64 seconds = beyond >= 16 ? TLoginThrottle::MaxDelaySeconds : qint64(1) << beyond;
    return std::min<qint64>(seconds, TLoginThrottle::MaxDelaySeconds) * 1000;
}

} // namespace

TLoginThrottle::TLoginThrottle(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

int TLoginThrottle::SecondsToWait(const QString &AEmail, const QString &AAddress)
{
    TPreparedStatement statement(
        FConnection,
        u"SELECT MAX(blocked_until) FROM login_failures WHERE throttle_key IN (:account, :address)"_s);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":account"_s, AccountKey(AEmail));
    query.bindValue(u":address"_s, AddressKey(AAddress));
    ExecPrepared(query);
    const qint64 left = (query.next() ? query.value(0).toLongLong() : 0) - NowMilliseconds();
    return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

void TLoginThrottle::RecordFailure(const QString &AEmail, const QString &AAddress)
{
    const qint64 now = NowMilliseconds();
    QSqlQuery purge =
        PrepareStatement(FConnection, u"DELETE FROM login_failures WHERE last_failure < :stale"_s);
    purge.bindValue(u":stale"_s, now - ForgetAfterSeconds * qint64(1000));
    ExecPrepared(purge);
    CountFailure(AccountKey(AEmail), FreeAccountFailures, now);
    CountFailure(AddressKey(AAddress), FreeAddressFailures, now);
}

void TLoginThrottle::RecordSuccess(const QString &AEmail)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"DELETE FROM login_failures WHERE throttle_key = :key"_s);
    query.bindValue(u":key"_s, AccountKey(AEmail));
    ExecPrepared(query);
}

// The write lock makes read and write one step, also across instances.
void TLoginThrottle::CountFailure(const QString &AKey, int AFreeFailures, qint64 ANow)
{
    QSqlQuery read =
        PrepareStatement(FConnection, u"SELECT failures FROM login_failures WHERE throttle_key = :key"_s);
    read.bindValue(u":key"_s, AKey);
    ExecPrepared(read);
    const int failures = (read.next() ? read.value(0).toInt() : 0) + 1;
    read.finish();
    QSqlQuery write = PrepareStatement(
        FConnection,
        u"INSERT INTO login_failures (throttle_key, failures, last_failure, blocked_until) VALUES "
        "(:key, :failures, :now, :until) ON CONFLICT (throttle_key) DO UPDATE SET failures = "
        "excluded.failures, last_failure = excluded.last_failure, blocked_until = "
        "excluded.blocked_until"_s);
    write.bindValue(u":key"_s, AKey);
    write.bindValue(u":failures"_s, failures);
    write.bindValue(u":now"_s, ANow);
    const qint64 delay = DelayMilliseconds(failures, AFreeFailures);
    write.bindValue(u":until"_s, delay > 0 ? ANow + delay : 0);
    ExecPrepared(write);
}
