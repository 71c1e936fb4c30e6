#include "UserStore.h"

#include "SecretHash.h"
#include "ServerStore.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString UserColumns = u"id, email, display_name, is_admin"_s;

TServerUser ReadUser(const QSqlQuery &AQuery)
{
    TServerUser User;
    User.Id = AQuery.value(u"id"_s).toInt();
    User.Email = AQuery.value(u"email"_s).toString();
    User.DisplayName = AQuery.value(u"display_name"_s).toString();
    User.IsAdmin = AQuery.value(u"is_admin"_s).toInt() != 0;
    return User;
}

bool LooksLikeEmail(const QString &AEmail)
{
    const qsizetype At = AEmail.indexOf(u'@');
    return At > 0 && At < AEmail.size() - 1 && !AEmail.contains(u' ') && AEmail.size() <= 254;
}

} // namespace

TUserStore::TUserStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QString TUserStore::NormalizeEmail(const QString &AEmail)
{
    return AEmail.trimmed().toLower();
}

int TUserStore::CountUsers()
{
    QSqlQuery Query = ExecStatement(FConnection, u"SELECT COUNT(*) FROM users"_s);
    return Query.next() ? Query.value(0).toInt() : 0;
}

QVector<TServerUser> TUserStore::ListUsers()
{
    QSqlQuery Query =
        ExecStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users ORDER BY email"_s);
    QVector<TServerUser> Users;
    while (Query.next())
        Users.append(ReadUser(Query));
    return Users;
}

TServerUser TUserStore::FindUser(int AUserId)
{
    QSqlQuery Query =
        PrepareStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users WHERE id = :id"_s);
    Query.bindValue(u":id"_s, AUserId);
    ExecPrepared(Query);
    return Query.next() ? ReadUser(Query) : TServerUser{};
}

TServerUser TUserStore::FindUserByEmail(const QString &AEmail)
{
    QSqlQuery Query =
        PrepareStatement(FConnection, u"SELECT "_s + UserColumns + u" FROM users WHERE email = :email"_s);
    Query.bindValue(u":email"_s, NormalizeEmail(AEmail));
    ExecPrepared(Query);
    return Query.next() ? ReadUser(Query) : TServerUser{};
}

TCreateUserResult TUserStore::CreateUser(const QString &AEmail, const QString &ADisplayName,
                                         const QString &APassword, bool AIsAdmin)
{
    TCreateUserResult Result;
    const QString Email = NormalizeEmail(AEmail);
    if (!LooksLikeEmail(Email)) {
        Result.Status = cusInvalidEmail;
        return Result;
    }
    if (ADisplayName.trimmed().isEmpty()) {
        Result.Status = cusInvalidName;
        return Result;
    }
    if (APassword.size() < MinimumPasswordLength) {
        Result.Status = cusPasswordTooShort;
        return Result;
    }
    if (FindUserByEmail(Email).Id > 0) {
        Result.Status = cusDuplicateEmail;
        return Result;
    }
    const QString Hash = TSecretHash::HashPassword(APassword);
    if (Hash.isEmpty())
        return Result;
    QSqlQuery Query = PrepareStatement(
        FConnection, u"INSERT INTO users (email, display_name, password_hash, is_admin, created_at) VALUES "
                     "(:email, :name, :hash, :admin, :now) ON CONFLICT (email) DO NOTHING RETURNING id"_s);
    Query.bindValue(u":email"_s, Email);
    Query.bindValue(u":name"_s, ADisplayName.trimmed());
    Query.bindValue(u":hash"_s, Hash);
    Query.bindValue(u":admin"_s, FlagParam(AIsAdmin));
    Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(Query);
    if (!Query.next()) {
        Result.Status = cusDuplicateEmail;
        return Result;
    }
    Result.User = {Query.value(0).toInt(), Email, ADisplayName.trimmed(), AIsAdmin};
    Result.Status = cusOk;
    return Result;
}

TServerUser TUserStore::Authenticate(const QString &AEmail, const QString &APassword)
{
    QSqlQuery Query = PrepareStatement(FConnection, u"SELECT "_s + UserColumns +
                                                        u", password_hash FROM users WHERE email = :email"_s);
    Query.bindValue(u":email"_s, NormalizeEmail(AEmail));
    ExecPrepared(Query);
    if (!Query.next()) {
        TSecretHash::VerifyAgainstDummy(APassword);
        return {};
    }
    const TServerUser User = ReadUser(Query);
    const QString Hash = Query.value(u"password_hash"_s).toString();
    Query.finish();
    return TSecretHash::VerifyPassword(APassword, Hash) ? User : TServerUser{};
}

TIssuedToken TUserStore::IssueToken(int AUserId, int ATtlSeconds)
{
    const QDateTime Now = QDateTime::currentDateTimeUtc();
    QSqlQuery Purge = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE expires_at <= :now"_s);
    Purge.bindValue(u":now"_s, Now.toSecsSinceEpoch());
    ExecPrepared(Purge);

    TIssuedToken Issued{TSecretHash::NewToken(), Now.addSecs(ATtlSeconds)};
    QSqlQuery Insert = PrepareStatement(
        FConnection,
        u"INSERT INTO access_tokens (token_hash, user_id, expires_at) VALUES (:hash, :uid, :exp)"_s);
    Insert.bindValue(u":hash"_s, TSecretHash::TokenHash(Issued.Token));
    Insert.bindValue(u":uid"_s, AUserId);
    Insert.bindValue(u":exp"_s, Issued.ExpiresAt.toSecsSinceEpoch());
    ExecPrepared(Insert);
    return Issued;
}

TServerUser TUserStore::UserForToken(const QString &AToken)
{
    TPreparedStatement Statement(
        FConnection, u"SELECT u.id, u.email, u.display_name, u.is_admin FROM access_tokens t JOIN users u ON "
                     "u.id = t.user_id WHERE t.token_hash = :hash AND t.expires_at > :now"_s);
    QSqlQuery &Query = Statement.Query();
    Query.bindValue(u":hash"_s, TSecretHash::TokenHash(AToken));
    Query.bindValue(u":now"_s, QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    ExecPrepared(Query);
    return Query.next() ? ReadUser(Query) : TServerUser{};
}
