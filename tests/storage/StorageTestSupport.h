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

using namespace Qt::Literals::StringLiterals;

// A connection of its own to a database file, for setting up and inspecting it
// independently of TIsmsDatabase. Foreign keys stay off, as in an old release.
class TRawConnection
{
  public:
    explicit TRawConnection(const QString &AFilePath) : FName(u"raw-%1"_s.arg(++Counter()))
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(u"QSQLITE"_s, FName);
        connection.setDatabaseName(AFilePath);
        connection.open();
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
        static int value = 0;
        return value;
    }

    QString FName;
};

// Runs the statements in order; the first failure fails the calling test.
inline void ExecSql(const QSqlDatabase &AConnection, const QStringList &AStatements)
{
    for (const QString &statement : AStatements) {
        QSqlQuery query(AConnection);
        QVERIFY2(query.exec(statement), qPrintable(statement + u" -> "_s + query.lastError().text()));
    }
}

// First column of the first row; an invalid QVariant when there is none or the query fails.
inline QVariant QueryValue(const QSqlDatabase &AConnection, const QString &ASql)
{
    QSqlQuery query(AConnection);
    if (!query.exec(ASql) || !query.next())
        return {};
    return query.value(0);
}

// Every row as one text of its columns joined by "|", in the statement's order.
inline QStringList QueryRows(const QSqlDatabase &AConnection, const QString &ASql)
{
    QStringList rows;
    QSqlQuery query(AConnection);
    if (!query.exec(ASql))
        return {u"query failed: "_s + query.lastError().text()};
    while (query.next()) {
        QStringList columns;
        for (int index = 0; index < query.record().count(); ++index)
            columns << (query.isNull(index) ? u"NULL"_s : query.value(index).toString());
        rows << columns.join(u'|');
    }
    return rows;
}

inline int CountRows(const QSqlDatabase &AConnection, const QString &ATableAndCondition)
{
    return QueryValue(AConnection, u"SELECT COUNT(*) FROM "_s + ATableAndCondition).toInt();
}

inline QStringList ColumnNames(const QSqlDatabase &AConnection, const QString &ATable)
{
    return QueryRows(AConnection, u"SELECT name FROM pragma_table_info('%1')"_s.arg(ATable));
}

// Tables and indexes of the schema with their statements, SQLite's own left out.
inline QStringList SchemaSnapshot(const QSqlDatabase &AConnection)
{
    return QueryRows(AConnection, u"SELECT type, name, sql FROM sqlite_master WHERE name NOT "
                                  "LIKE 'sqlite_%' ORDER BY type, name"_s);
}

inline TBaustein MakeBaustein(const QString &AExternalId, const QString &ATitle, const QString &AGroupName)
{
    TBaustein baustein;
    baustein.ExternalId = AExternalId;
    baustein.Title = ATitle;
    baustein.GroupName = AGroupName;
    return baustein;
}

inline TRequirement MakeRequirement(const QString &ABausteinExternalId, const QString &AExternalId,
                                    const QString &ATitle, TRequirementLevel ALevel = rlBasis)
{
    TRequirement requirement;
    requirement.BausteinExternalId = ABausteinExternalId;
    requirement.ExternalId = AExternalId;
    requirement.Title = ATitle;
    requirement.Text = ATitle + u" – Text"_s;
    requirement.Level = ALevel;
    return requirement;
}

inline TGrundschutzImportResult MakeImport(const QVector<TBaustein> &ABausteine,
                                           const QVector<TRequirement> &ARequirements)
{
    TGrundschutzImportResult result;
    result.CatalogVersion = u"2023"_s;
    result.Bausteine = ABausteine;
    result.Requirements = ARequirements;
    result.Success = true;
    return result;
}
