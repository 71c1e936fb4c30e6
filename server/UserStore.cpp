#include "UserStore.h"

#include "SecretHash.h"
#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString UserColumns = u"id, email, display_name, is_admin"_s;

TServerUser ReadUser(const QSqlRecord &ARow, const QString &AIdColumn = u"id"_s)
{
    TServerUser user;
    user.Id = ARow.value(AIdColumn).toInt();
    user.Email = ARow.value(u"email"_s).toString();
    user.DisplayName = ARow.value(u"display_name"_s).toString();
    user.IsAdmin = ARow.value(u"is_admin"_s).toInt() != 0;
    return user;
}

bool LooksLikeEmail(const QString &AEmail)
{
    const qsizetype at = AEmail.indexOf(u'@');
    return at > 0 && at < AEmail.size() - 1 && !AEmail.contains(u' ') && AEmail.size() <= 254;
}

} // namespace

TUserStore::TUserStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QString TUserStore::NormalizeEmail(const QString &AEmail)
{
    return AEmail.trimmed().toLower();
}

int TUserStore::CountUsers()
{
    QSqlQuery query = ExecStatement(FConnection, u"SELECT COUNT(*) FROM users"_s);
    return query.next() ? query.value(0).toInt() : 0;
}

QVector<TServerUser> TUserStore::ListUsers()
{
    QSqlQuery query =
        ExecStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users ORDER BY email"_s);
    QVector<TServerUser> users;
    while (query.next())
        users.append(ReadUser(query.record()));
    return users;
}

TServerUser TUserStore::FindUser(int AUserId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users WHERE id = :id"_s);
    query.bindValue(u":id"_s, AUserId);
    ExecPrepared(query);
    return query.next() ? ReadUser(query.record()) : TServerUser{};
}

TServerUser TUserStore::FindUserByEmail(const QString &AEmail)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users WHERE email = :email"_s);
    query.bindValue(u":email"_s, NormalizeEmail(AEmail));
    ExecPrepared(query);
    return query.next() ? ReadUser(query.record()) : TServerUser{};
}

TCreateUserResult TUserStore::CreateUser(const QString &AEmail, const QString &ADisplayName,
                                         const QString &APassword, bool AIsAdmin)
{
    TCreateUserResult result;
    const QString email = NormalizeEmail(AEmail);
    if (!LooksLikeEmail(email)) {
        result.Status = cusInvalidEmail;
        return result;
    }
    if (ADisplayName.trimmed().isEmpty()) {
        result.Status = cusInvalidName;
        return result;
    }
    if (APassword.size() < MinimumPasswordLength) {
        result.Status = cusPasswordTooShort;
        return result;
    }
    if (FindUserByEmail(email).Id > 0) {
        result.Status = cusDuplicateEmail;
        return result;
    }
    const QString hash = TSecretHash::HashPassword(APassword);
    if (hash.isEmpty())
        return result;
    QSqlQuery query = PrepareStatement(
        FConnection, u"INSERT INTO users (email, display_name, password_hash, is_admin, created_at) VALUES "
                     "(:email, :name, :hash, :admin, :now) ON CONFLICT (email) DO NOTHING RETURNING id"_s);
    query.bindValue(u":email"_s, email);
    query.bindValue(u":name"_s, ADisplayName.trimmed());
    query.bindValue(u":hash"_s, hash);
    query.bindValue(u":admin"_s, FlagParam(AIsAdmin));
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(query);
    if (!query.next()) {
        result.Status = cusDuplicateEmail;
        return result;
    }
    result.User = {query.value(0).toInt(), email, ADisplayName.trimmed(), AIsAdmin};
    result.Status = cusOk;
    return result;
}

TServerUser TUserStore::Authenticate(const QString &AEmail, const QString &APassword)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT "_s + UserColumns +
                                                        u", password_hash FROM users WHERE email = :email"_s);
    query.bindValue(u":email"_s, NormalizeEmail(AEmail));
    ExecPrepared(query);
    if (!query.next()) {
        TSecretHash::VerifyAgainstDummy(APassword);
        return {};
    }
    const TServerUser user = ReadUser(query.record());
    const QString hash = query.value(u"password_hash"_s).toString();
    query.finish();
    return TSecretHash::VerifyPassword(APassword, hash) ? user : TServerUser{};
}

TIssuedToken TUserStore::IssueToken(int AUserId, int ATtlSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSqlQuery purge = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE expires_at <= :now"_s);
    purge.bindValue(u":now"_s, now.toSecsSinceEpoch());
    ExecPrepared(purge);

    TIssuedToken issued{TSecretHash::NewToken(), now.addSecs(ATtlSeconds)};
    QSqlQuery insert = PrepareStatement(
        FConnection,
        u"INSERT INTO access_tokens (token_hash, user_id, expires_at) VALUES (:hash, :uid, :exp)"_s);
    insert.bindValue(u":hash"_s, TSecretHash::TokenHash(issued.Token));
    insert.bindValue(u":uid"_s, AUserId);
    insert.bindValue(u":exp"_s, issued.ExpiresAt.toSecsSinceEpoch());
    ExecPrepared(insert);
    return issued;
}

TServerUser TUserStore::UserForToken(const QString &AToken)
{
    TPreparedStatement statement(FConnection, u"SELECT "_s + TokenUserColumns() + u" FROM "_s +
                                                  TokenUserTables() + u" WHERE "_s + TokenUserCondition());
    QSqlQuery &query = statement.Query();
    BindToken(query, AToken);
    ExecPrepared(query);
    return query.next() ? ReadTokenUser(query.record()) : TServerUser{};
}

QString TUserStore::TokenUserTables()
{
    return u"access_tokens t JOIN users u ON u.id = t.user_id"_s;
}

QString TUserStore::TokenUserCondition()
{
    return u"t.token_hash = :hash AND t.expires_at > :now"_s;
}

void TUserStore::BindToken(QSqlQuery &AQuery, const QString &AToken)
{
    AQuery.bindValue(u":hash"_s, TSecretHash::TokenHash(AToken));
    AQuery.bindValue(u":now"_s, QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
}

QString TUserStore::TokenUserColumns()
{
    return u"u.id AS user_id, u.email, u.display_name, u.is_admin"_s;
}

TServerUser TUserStore::ReadTokenUser(const QSqlRecord &ARow)
{
    return ReadUser(ARow, u"user_id"_s);
}

void TUserStore::RevokeToken(const QString &AToken)
{
    QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE token_hash = :hash"_s);
    query.bindValue(u":hash"_s, TSecretHash::TokenHash(AToken));
    ExecPrepared(query);
}
