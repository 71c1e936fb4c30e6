/*
 * Keeps the users table and the access tokens. Local accounts get a password hash that is checked
 * here; directory accounts have an empty hash and a directory_dn and are inserted or updated from
 * directory records; role flags and project ownership are read and written as well. Bearer tokens
 * are stored only as their hash, with an expiry in epoch seconds. E-mail addresses are normalized
 * to trimmed lower case on every write and lookup. UserForToken builds one query from the token
 * helpers, and any query built from them must bind through BindToken, since the condition names
 * :hash and :now.
 */
#include "UserStore.h"

#include "ReviewRules.h"
#include "SecretHash.h"
#include "ServerStore.h"
#include "StorageSql.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// password_hash is left out, so listing and finding users never read it; Authenticate appends it
// itself.
const QString UserColumns = u"id, email, display_name, is_admin"_s;

// AIdColumn exists because the token join renames u.id to user_id.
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
    // Requires an '@' that is neither the first nor the last character, no space, and at most 254
    // characters; for example, "a@b" passes, while "@b" and "a@" fail.
    return at > 0 && at < AEmail.size() - 1 && !AEmail.contains(u' ') && AEmail.size() <= 254;
}

} // namespace

TUserStore::TUserStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QString TUserStore::NormalizeEmail(const QString &AEmail)
{
    return AEmail.trimmed().toLower();
}

bool TUserStore::IsPossibleLogin(const QString &ALogin)
{
    // Refuses any character below 0x20, such as a tab or a newline; an empty login passes this
    // check.
    return std::none_of(ALogin.cbegin(), ALogin.cend(),
                        [](QChar ACharacter) { return ACharacter.unicode() < 0x20; });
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
    // A missing row gives a default TServerUser; callers such as CreateUser test Id > 0.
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
    // Checks run in this order, and the first one that fails sets the status: address form,
    // non-blank name, password length, existing address.
    if (!LooksLikeEmail(email)) {
        result.Status = cusInvalidEmail;
        return result;
    }
    if (ADisplayName.trimmed().isEmpty()) {
        result.Status = cusInvalidName;
        return result;
    }
    // QString::size counts UTF-16 code units, so MinimumPasswordLength is compared in those units.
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
    // The stored name is trimmed, and the returned user holds the same trimmed value.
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
        // An unknown address still runs a password check against the dummy, so every failing path
        // does hash work as a successful one would.
        TSecretHash::VerifyAgainstDummy(APassword);
        return {};
    }
    const TServerUser user = ReadUser(query.record());
    const QString hash = query.value(u"password_hash"_s).toString();
    // finish releases the result set before the password hash is verified.
    query.finish();
    // An empty hash marks a directory account, which cannot sign in with a local password.
    if (hash.isEmpty()) {
        TSecretHash::VerifyAgainstDummy(APassword);
        return {};
    }
    return TSecretHash::VerifyPassword(APassword, hash) ? user : TServerUser{};
}

bool TUserStore::HasLocalPassword(const QString &AEmail)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT 1 FROM users WHERE email = :email AND password_hash <> ''"_s);
    query.bindValue(u":email"_s, NormalizeEmail(AEmail));
    ExecPrepared(query);
    return query.next();
}

TDirectoryUserResult TUserStore::SaveDirectoryUser(const TDirectoryUserRecord &ARecord)
{
    TDirectoryUserResult result;
    const QString email = NormalizeEmail(ARecord.Email);
    if (!LooksLikeEmail(email))
        return result;
    const QString name =
        ARecord.DisplayName.trimmed().isEmpty() ? email.section(u'@', 0, 0) : ARecord.DisplayName.trimmed();
    // The DN is matched first, among directory accounts only. Without a match, an address that
    // belongs to a local account with a password stops here with dusLocalAccount. Otherwise a
    // directory account with the same address is reused, for example after its DN changed.
    int id = DirectoryUserId(u"directory_dn"_s, ARecord.Dn);
    if (id <= 0) {
        if (HasLocalPassword(email)) {
            result.Status = dusLocalAccount;
            return result;
        }
        id = DirectoryUserId(u"email"_s, email);
    }
    if (id > 0) {
        UpdateDirectoryUser(id, ARecord.Dn, email, name);
    } else {
        id = InsertDirectoryUser(ARecord.Dn, email, name);
        result.Created = true;
    }
    // Roles are written on every sync, for new and existing users, and the user is then read back
    // in full.
    UpdateDirectoryRoles(id, ARecord.IsAdmin, ARecord.MayCreateProjects);
    result.User = FindUser(id);
    result.Status = dusOk;
    return result;
}

// A directory user (no password) whose AColumn holds AValue; 0 when there is none.
int TUserStore::DirectoryUserId(const QString &AColumn, const QString &AValue)
{
    // AColumn is formatted into the SQL text; the only callers pass the literals directory_dn and
    // email.
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT id FROM users WHERE %1 = :value AND password_hash = ''"_s.arg(AColumn));
    query.bindValue(u":value"_s, AValue);
    ExecPrepared(query);
    return query.next() ? query.value(0).toInt() : 0;
}

// A changed address is taken unless another user has it already.
void TUserStore::UpdateDirectoryUser(int AUserId, const QString &ADn, const QString &AEmail,
                                     const QString &AName)
{
    // If another row already has the new address, the stored email is kept, so the update never
    // collides with another user's address, while DN and name are still updated.
    QSqlQuery query = PrepareStatement(
        FConnection, u"UPDATE users SET directory_dn = :dn, display_name = :name, email = CASE WHEN EXISTS "
                     "(SELECT 1 FROM users other WHERE other.email = :email AND other.id <> :id) THEN email "
                     "ELSE :email END WHERE id = :id"_s);
    query.bindValue(u":dn"_s, ADn);
    query.bindValue(u":name"_s, AName);
    query.bindValue(u":email"_s, AEmail);
    query.bindValue(u":id"_s, AUserId);
    ExecPrepared(query);
}

int TUserStore::InsertDirectoryUser(const QString &ADn, const QString &AEmail, const QString &AName)
{
    // A directory user starts with an empty hash and is_admin 0; SaveDirectoryUser sets the real
    // roles right afterwards through UpdateDirectoryRoles.
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"INSERT INTO users (email, display_name, password_hash, is_admin, created_at, directory_dn) "
        "VALUES (:email, :name, '', 0, :now, :dn) RETURNING id"_s);
    query.bindValue(u":email"_s, AEmail);
    query.bindValue(u":name"_s, AName);
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    query.bindValue(u":dn"_s, ADn);
    return ExecInsert(query);
}

QVector<TSignedInDirectoryUser> TUserStore::SignedInDirectoryUsers()
{
    // DISTINCT, because a user may hold several valid tokens. Only tokens whose expires_at lies
    // after now in epoch seconds count.
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT DISTINCT u.id, u.directory_dn FROM users u JOIN access_tokens t ON t.user_id = u.id "
        "WHERE u.directory_dn IS NOT NULL AND t.expires_at > :now ORDER BY u.id"_s);
    query.bindValue(u":now"_s, QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    ExecPrepared(query);
    QVector<TSignedInDirectoryUser> users;
    while (query.next())
        users.append({query.value(0).toInt(), query.value(1).toString()});
    return users;
}

void TUserStore::UpdateDirectoryRoles(int AUserId, std::optional<bool> AIsAdmin, bool AMayCreateProjects)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        AIsAdmin ? u"UPDATE users SET is_admin = :admin, may_create_projects = :create WHERE id = :id"_s
                 : u"UPDATE users SET may_create_projects = :create WHERE id = :id"_s);
    if (AIsAdmin)
        query.bindValue(u":admin"_s, FlagParam(*AIsAdmin));
    query.bindValue(u":create"_s, FlagParam(AMayCreateProjects));
    query.bindValue(u":id"_s, AUserId);
    ExecPrepared(query);
}

void TUserStore::EndSessions(int AUserId)
{
    // Removes every token of the user, so every session ends at once.
    QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE user_id = :id"_s);
    query.bindValue(u":id"_s, AUserId);
    ExecPrepared(query);
}

bool TUserStore::MayCreateProjects(int AUserId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT may_create_projects FROM users WHERE id = :id"_s);
    query.bindValue(u":id"_s, AUserId);
    ExecPrepared(query);
    // An unknown user gives false.
    return query.next() && query.value(0).toInt() != 0;
}

bool TUserStore::OwnsAnyProject(int AUserId)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT 1 FROM project_members WHERE user_id = :id AND role = :owner"_s);
    query.bindValue(u":id"_s, AUserId);
    query.bindValue(u":owner"_s, ProjectRoleCode(prOwner));
    ExecPrepared(query);
    return query.next();
}

TIssuedToken TUserStore::IssueToken(int AUserId, int ATtlSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired tokens of all users are deleted on every issue. The <= here matches the strict > in
    // TokenUserCondition, so a token is invalid from its expiry second on.
    QSqlQuery purge = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE expires_at <= :now"_s);
    purge.bindValue(u":now"_s, now.toSecsSinceEpoch());
    ExecPrepared(purge);

    // Only the hash of the new token is stored; the plain token exists only in the returned value.
    // With a TTL of 3600, ExpiresAt lies one hour after now.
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
    // :now is taken at bind time in epoch seconds, the same unit that IssueToken stores.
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
    // The token is hashed the same way as at issue; an unknown token deletes nothing.
    QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM access_tokens WHERE token_hash = :hash"_s);
    query.bindValue(u":hash"_s, TSecretHash::TokenHash(AToken));
    ExecPrepared(query);
}
