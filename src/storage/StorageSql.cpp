/*
 * Thin wrappers over QSqlQuery that turn every failed prepare or exec into an EDatabaseError, plus
 * converters between domain values and the values bound to or read from columns.
 */
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

QString DatabaseMessage(const QSqlError &AError)
{
    const QString message = AError.databaseText();
    // databaseText is the driver's own wording; when it is empty, Qt's text is used instead.
    return message.isEmpty() ? AError.text() : message;
}

QSqlQuery PrepareStatement(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery query(AConnection);
    // Forward-only: callers only step with next(), so rows need not be kept for scrolling back.
    query.setForwardOnly(true);
    if (!query.prepare(ASql))
        throw EDatabaseError(DatabaseMessage(query.lastError()));
    return query;
}

void ExecPrepared(QSqlQuery &AQuery)
{
    if (!AQuery.exec())
        throw EDatabaseError(DatabaseMessage(AQuery.lastError()));
}

QSqlQuery ExecStatement(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery query = PrepareStatement(AConnection, ASql);
    ExecPrepared(query);
    return query;
}

int LastInsertRowId(const QSqlDatabase &AConnection)
{
    QSqlQuery query = ExecStatement(AConnection, u"SELECT last_insert_rowid()"_s);
    // 0 when the statement gives no row.
    return query.next() ? query.value(0).toInt() : 0;
}

QVariant TextParam(const QString &AText)
{
    return AText.isNull() ? QVariant(u""_s) : QVariant(AText);
}

QVariant FlagParam(bool AValue)
{
    // Integers 1 and 0, matching reads of flag columns as toInt() != 0.
    return AValue ? 1 : 0;
}

QVariant DateParam(TDateTime ADate)
{
    return IsValidDate(ADate) ? QVariant(DateToIsoDate(ADate)) : QVariant(QMetaType::fromType<QString>());
}

TDateTime DateColumn(const QVariant &AValue)
{
    const QString text = AValue.toString();
    return text.isEmpty() ? 0 : IsoDateToDate(text);
}
