#pragma once

// Helpers shared by the database and the local repositories. Every failing
// statement becomes an EDatabaseError carrying the database's message, so that
// load operations simply let it pass and write operations report it in one place
// (RunReported).

#include "RepositoryBase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <exception>

// The database's own message, in German when it is a common one (GermanFailureReason);
// Qt's text when the driver gave none.
QString DatabaseMessage(const QSqlError &AError);

// Prepares a statement once; bind and run it as often as needed with ExecPrepared.
// On PostgreSQL the whole result is fetched at once: the driver's row-by-row mode would
// drop the rest of a result as soon as another statement runs on the connection.
QSqlQuery PrepareStatement(const QSqlDatabase &AConnection, const QString &ASql);
void ExecPrepared(QSqlQuery &AQuery);
// Runs a statement without parameters; a query is left before its first row.
QSqlQuery ExecStatement(const QSqlDatabase &AConnection, const QString &ASql);
// Runs an "INSERT ... RETURNING id" and gives the new row's id.
int ExecInsert(QSqlQuery &AQuery);

// The stores share their SQL; these are the few places where SQLite and PostgreSQL differ.
bool IsPostgres(const QSqlDatabase &AConnection);
// Runs a schema statement, unprepared (PostgreSQL prepares no DDL). Schema statements are
// written for SQLite, with types in upper case. On PostgreSQL an "INTEGER PRIMARY KEY
// AUTOINCREMENT" becomes an identity column, and TEXT columns compare byte-wise ("C")
// as SQLite does, so that every ORDER BY sorts the same in both.
void ExecSchema(const QSqlDatabase &AConnection, const QString &AStatement, const QString &AErrorPrefix = {});
bool TableExists(const QSqlDatabase &AConnection, const QString &ATable);
bool ColumnExists(const QSqlDatabase &AConnection, const QString &ATable, const QString &AColumn);

// A text is bound as text even when empty: a null QString would be stored as NULL
// and violate the NOT NULL columns.
QVariant TextParam(const QString &AText);
QVariant FlagParam(bool AValue);
// "yyyy-mm-dd", or NULL when the date is not set.
QVariant DateParam(TDateTime ADate);
// 0 for NULL or an empty text; throws EConvertError for a text that is not ISO 8601.
TDateTime DateColumn(const QVariant &AValue);

// Runs AAction; any failure is kept in ALastError and turns into false.
template <typename TAction> bool RunReported(QString &ALastError, TAction &&AAction)
{
    try {
        AAction();
        return true;
    } catch (const std::exception &e) {
        ALastError = QString::fromUtf8(e.what());
        return false;
    }
}
