#pragma once

// Users and their bearer tokens in the server's store. E-mail addresses are kept
// trimmed and lower-cased, so that sign-in and duplicates ignore their case.
// Queries that fail throw EDatabaseError; the caller turns that into an answer.
//
// A local account has a password hash. A directory user has none (an empty hash) and
// carries the DN of its directory entry instead; its name, address and roles come from the
// directory at each sign-in and re-check.

#include "IsmsDomain.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

enum TCreateUserStatus {
    cusOk,
    cusInvalidEmail,
    cusInvalidName,
    cusPasswordTooShort,
    cusDuplicateEmail,
    cusFailed
};

struct TCreateUserResult
{
    TCreateUserStatus Status = cusFailed;
    TServerUser User;
};

enum TDirectoryUserStatus {
    dusOk,
    // The address belongs to a local account, which the directory never takes over.
    dusLocalAccount,
    dusInvalidEmail
};

// A person as the directory describes them, for the user record.
struct TDirectoryUserRecord
{
    QString Dn;
    QString Email;
    QString DisplayName;
    // Unset: the directory does not decide, the record keeps its flag.
    std::optional<bool> IsAdmin;
    bool MayCreateProjects = true;
};

struct TDirectoryUserResult
{
    TDirectoryUserStatus Status = dusInvalidEmail;
    TServerUser User;
    // A new record, not one found again.
    bool Created = false;
};

// A directory user who holds a token that has not run out.
struct TSignedInDirectoryUser
{
    int UserId = 0;
    QString Dn;
};

struct TIssuedToken
{
    QString Token;
    QDateTime ExpiresAt;
};

class TUserStore
{
  public:
    explicit TUserStore(const QSqlDatabase &AConnection);

    static constexpr int MinimumPasswordLength = 8;
    static QString NormalizeEmail(const QString &AEmail);
    // No address or account name holds a control character; PostgreSQL cannot even store a NUL.
    static bool IsPossibleLogin(const QString &ALogin);

    int CountUsers();
    QVector<TServerUser> ListUsers();
    TServerUser FindUser(int AUserId);
    // Id 0 when there is no such user.
    TServerUser FindUserByEmail(const QString &AEmail);
    TCreateUserResult CreateUser(const QString &AEmail, const QString &ADisplayName, const QString &APassword,
                                 bool AIsAdmin);
    // The user when e-mail and password match a local account; Id 0 otherwise, in about the
    // same time for an unknown address or a directory user as for a wrong password.
    TServerUser Authenticate(const QString &AEmail, const QString &APassword);
    // Whether AEmail belongs to a local account (one with a password).
    bool HasLocalPassword(const QString &AEmail);
    // Inside a write transaction: the record of the directory entry (found by its DN, else by
    // its address among the directory users), updated from ARecord, or a new one.
    TDirectoryUserResult SaveDirectoryUser(const TDirectoryUserRecord &ARecord);
    QVector<TSignedInDirectoryUser> SignedInDirectoryUsers();
    // Inside a write transaction: the roles the directory gives now.
    void UpdateDirectoryRoles(int AUserId, std::optional<bool> AIsAdmin, bool AMayCreateProjects);
    // Every token of the user ends, on every instance.
    void EndSessions(int AUserId);
    bool MayCreateProjects(int AUserId);
    bool OwnsAnyProject(int AUserId);
    // Also removes the expired tokens of every user.
    TIssuedToken IssueToken(int AUserId, int ATtlSeconds);
    // Id 0 for an unknown or expired token.
    TServerUser UserForToken(const QString &AToken);
    // The pieces of a statement that reads the user of a valid token along with other data (one round
    // trip for both): the tables with the user as "u", the condition, its values, and the user's columns.
    static QString TokenUserTables();
    static QString TokenUserCondition();
    static void BindToken(QSqlQuery &AQuery, const QString &AToken);
    static QString TokenUserColumns();
    // From a row with TokenUserColumns.
    static TServerUser ReadTokenUser(const QSqlRecord &ARow);
    // The token is no longer valid, on any instance.
    void RevokeToken(const QString &AToken);

  private:
    int DirectoryUserId(const QString &AColumn, const QString &AValue);
    void UpdateDirectoryUser(int AUserId, const QString &ADn, const QString &AEmail, const QString &AName);
    int InsertDirectoryUser(const QString &ADn, const QString &AEmail, const QString &AName);

    QSqlDatabase FConnection;
};
