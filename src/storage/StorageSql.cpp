#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

QString DatabaseMessage(const QSqlError &AError)
{
    const QString Message = AError.databaseText();
    return Message.isEmpty() ? AError.text() : Message;
}

QSqlQuery PrepareStatement(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery Query(AConnection);
    Query.setForwardOnly(true);
    if (!Query.prepare(ASql))
        throw EDatabaseError(DatabaseMessage(Query.lastError()));
    return Query;
}

void ExecPrepared(QSqlQuery &AQuery)
{
    if (!AQuery.exec())
        throw EDatabaseError(DatabaseMessage(AQuery.lastError()));
}

QSqlQuery ExecStatement(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery Query = PrepareStatement(AConnection, ASql);
    ExecPrepared(Query);
    return Query;
}

int LastInsertRowId(const QSqlDatabase &AConnection)
{
    QSqlQuery Query = ExecStatement(AConnection, u"SELECT last_insert_rowid()"_s);
    return Query.next() ? Query.value(0).toInt() : 0;
}

QVariant TextParam(const QString &AText)
{
    return AText.isNull() ? QVariant(u""_s) : QVariant(AText);
}

QVariant FlagParam(bool AValue)
{
    return AValue ? 1 : 0;
}

QVariant DateParam(TDateTime ADate)
{
    return IsValidDate(ADate) ? QVariant(DateToIsoDate(ADate)) : QVariant(QMetaType::fromType<QString>());
}

TDateTime DateColumn(const QVariant &AValue)
{
    const QString Text = AValue.toString();
    return Text.isEmpty() ? 0 : IsoDateToDate(Text);
}
