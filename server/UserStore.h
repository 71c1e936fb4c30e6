#pragma once

// Users and their bearer tokens in the server's store. E-mail addresses are kept
// trimmed and lower-cased, so that sign-in and duplicates ignore their case.
// Queries that fail throw EDatabaseError; the caller turns that into an answer.

#include "IsmsDomain.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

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

    int CountUsers();
    QVector<TServerUser> ListUsers();
    TServerUser FindUser(int AUserId);
    // Id 0 when there is no such user.
    TServerUser FindUserByEmail(const QString &AEmail);
    TCreateUserResult CreateUser(const QString &AEmail, const QString &ADisplayName, const QString &APassword,
                                 bool AIsAdmin);
    // The user when e-mail and password match; Id 0 otherwise, in about the same time
    // for an unknown address as for a wrong password.
    TServerUser Authenticate(const QString &AEmail, const QString &APassword);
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
    QSqlDatabase FConnection;
};
