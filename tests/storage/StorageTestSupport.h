#pragma once

// Raw SQL access for the storage tests: building files in the layout of earlier
// releases and checking what the repositories do not show.

#include "IsmsDomain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <utility>

// A connection of its own to a database file, for setting up and inspecting it
// independently of TIsmsDatabase. Foreign keys stay off, as in an old release.
class TRawConnection
{
  public:
    explicit TRawConnection(const QString &AFilePath) : FName(QStringLiteral("raw-%1").arg(++Counter()))
    {
        QSqlDatabase Connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        Connection.setDatabaseName(AFilePath);
        Connection.open();
    }
    ~TRawConnection()
    {
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    Q_DISABLE_COPY_MOVE(TRawConnection)

    QSqlDatabase Connection() const { return QSqlDatabase::database(FName, false); }

  private:
    static int &Counter()
    {
        static int Value = 0;
        return Value;
    }

    QString FName;
};

// Runs the statements in order; the first failure fails the calling test.
inline void ExecSql(const QSqlDatabase &AConnection, const QStringList &AStatements)
{
    for (const QString &Statement : AStatements) {
        QSqlQuery Query(AConnection);
        QVERIFY2(Query.exec(Statement),
                 qPrintable(Statement + QStringLiteral(" -> ") + Query.lastError().text()));
    }
}

// First column of the first row; an invalid QVariant when there is none or the query fails.
inline QVariant QueryValue(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery Query(AConnection);
    if (!Query.exec(ASql) || !Query.next())
        return {};
    return Query.value(0);
}

// Every row as one text of its columns joined by "|", in the statement's order.
inline QStringList QueryRows(const QSqlDatabase &AConnection, const QString &ASql)
{
    QStringList Rows;
    QSqlQuery Query(AConnection);
    if (!Query.exec(ASql))
        return {QStringLiteral("query failed: ") + Query.lastError().text()};
    while (Query.next()) {
        QStringList Columns;
        for (int Index = 0; Index < Query.record().count(); ++Index)
            Columns << (Query.isNull(Index) ? QStringLiteral("NULL") : Query.value(Index).toString());
        Rows << Columns.join(u'|');
    }
    return Rows;
}

inline int CountRows(const QSqlDatabase &AConnection, const QString &ATableAndCondition)
{
    return QueryValue(AConnection, QStringLiteral("SELECT COUNT(*) FROM ") + ATableAndCondition).toInt();
}

inline QStringList ColumnNames(const QSqlDatabase &AConnection, const QString &ATable)
{
    return QueryRows(AConnection, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(ATable));
}

// Tables and indexes of the schema with their statements, SQLite's own left out.
inline QStringList SchemaSnapshot(const QSqlDatabase &AConnection)
{
    return QueryRows(AConnection, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT "
                                                 "LIKE 'sqlite_%' ORDER BY type, name"));
}

inline TBaustein MakeBaustein(const QString &AExternalId, const QString &ATitle, const QString &AGroupName)
{
    TBaustein Baustein;
    Baustein.ExternalId = AExternalId;
    Baustein.Title = ATitle;
    Baustein.GroupName = AGroupName;
    return Baustein;
}

inline TRequirement MakeRequirement(const QString &ABausteinExternalId, const QString &AExternalId,
                                    const QString &ATitle, TRequirementLevel ALevel = rlBasis)
{
    TRequirement Requirement;
    Requirement.BausteinExternalId = ABausteinExternalId;
    Requirement.ExternalId = AExternalId;
    Requirement.Title = ATitle;
    Requirement.Text = ATitle + QStringLiteral(" – Text");
    Requirement.Level = ALevel;
    return Requirement;
}

inline TGrundschutzImportResult MakeImport(const QVector<TBaustein> &ABausteine,
                                           const QVector<TRequirement> &ARequirements)
{
    TGrundschutzImportResult Result;
    Result.CatalogVersion = QStringLiteral("2023");
    Result.Bausteine = ABausteine;
    Result.Requirements = ARequirements;
    Result.Success = true;
    return Result;
}
