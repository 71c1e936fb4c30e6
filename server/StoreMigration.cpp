/*
 * Copies every row of one store into an empty second store. Run opens both stores through
 * TServerStore::OpenWithSchema, refuses a source with a table outside CopiedTables and a target
 * that already holds rows, and then copies each table in CopiedTables order inside one target
 * transaction while a transaction on the source stays open. Before any row is inserted, each
 * table's column names are compared, and rows keep their stored ids; PostgreSQL identity sequences
 * are then moved past the highest id. Row counts of both sides are compared last, and FCopied is
 * set only when the whole run succeeds.
 */
#include "StoreMigration.h"

#include "DatabaseAddress.h"
#include "IsmsDatabase.h"
#include "ServerStore.h"
#include "SqlTransaction.h"
#include "StorageSql.h"

#include <QFile>
#include <QSet>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every table of the server's schema, each after the tables its foreign keys name.
const QStringList CopiedTables = {
    u"catalog_meta"_s,
    u"bausteine"_s,
    u"requirements"_s,
    u"users"_s,
    u"access_tokens"_s,
    u"projects"_s,
    u"project_members"_s,
    u"target_objects"_s,
    u"baustein_applicability"_s,
    u"baustein_deviations"_s,
    u"requirement_assessments"_s,
    u"measures"_s,
    u"baustein_reviews"_s,
    u"review_events"_s,
    u"notifications"_s,
    u"login_failures"_s,
};

// The table name is joined into the SQL text, so it is only ever called with names from
// CopiedTables; a query that yields no row counts as 0.
int RowCount(const QSqlDatabase &AConnection, const QString &ATable)
{
    QSqlQuery query = ExecStatement(AConnection, u"SELECT COUNT(*) FROM "_s + ATable);
    return query.next() ? query.value(0).toInt() : 0;
}

// Names starting with sqlite_ are SQLite's own bookkeeping tables, such as sqlite_sequence;
// dropping them keeps RequireKnownTables from refusing every SQLite source.
QStringList StoredTables(const QSqlDatabase &AConnection)
{
    QStringList tables;
    for (const QString &table : AConnection.tables(QSql::Tables)) {
        if (!table.startsWith(u"sqlite_"_s))
            tables << table;
    }
    return tables;
}

// A table the driver does not know gives an empty record and so an empty list.
QStringList Columns(const QSqlDatabase &AConnection, const QString &ATable)
{
    const QSqlRecord record = AConnection.record(ATable);
    QStringList columns;
    for (int index = 0; index < record.count(); ++index)
        columns << record.fieldName(index);
    return columns;
}

// Runs after OpenWithSchema, so every listed table exists on the target. The first table with any
// row stops the migration; for example, 3 rows in users throw with users and 3 in the message.
void RequireEmptyTarget(const QSqlDatabase &ATarget)
{
    for (const QString &table : CopiedTables) {
        if (const int rows = RowCount(ATarget, table); rows > 0)
            throw EDatabaseError(u"Das Ziel ist nicht leer: Tabelle %1 enthält %2 Zeilen. Die Migration "
                                 "braucht eine leere Datenbank."_s.arg(table)
                                     .arg(rows));
    }
}

// Checks only one direction: a source table missing from CopiedTables is refused, because the copy
// loop would skip it.
void RequireKnownTables(const QSqlDatabase &ASource)
{
    for (const QString &table : StoredTables(ASource)) {
        if (!CopiedTables.contains(table))
            throw EDatabaseError(
                u"Die Quelle enthält die unbekannte Tabelle %1; sie würde nicht kopiert."_s.arg(table));
    }
}

// Both stores have the same schema after their preparation; the columns are compared
// all the same, since a value would otherwise land in the wrong column.
QStringList SharedColumns(const QSqlDatabase &ASource, const QSqlDatabase &ATarget, const QString &ATable)
{
    QStringList source = Columns(ASource, ATable);
    QStringList target = Columns(ATarget, ATable);
    // Sorting makes the comparison ignore column order, so (id, name) and (name, id) count as
    // equal; this is enough because the INSERT names its columns explicitly.
    source.sort();
    target.sort();
    if (source != target)
        throw EDatabaseError(u"Die Spalten der Tabelle %1 unterscheiden sich: %2 / %3"_s.arg(
            ATable, source.join(u", "_s), target.join(u", "_s)));
    return source;
}

// Returns the number of rows inserted, which Run records per table.
int CopyTable(const QSqlDatabase &ASource, const QSqlDatabase &ATarget, const QString &ATable)
{
    const QStringList columns = SharedColumns(ASource, ATarget, ATable);
    QStringList placeholders;
    // Placeholders are numbered :c0, :c1, … by position, so a column's name never has to be a
    // valid placeholder name.
    for (qsizetype index = 0; index < columns.size(); ++index)
        placeholders << u":c%1"_s.arg(index);
    QSqlQuery insert =
        PrepareStatement(ATarget, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(ATable, columns.join(u", "_s),
                                                                           placeholders.join(u", "_s)));
    QSqlQuery rows =
        ExecStatement(ASource, u"SELECT %1 FROM %2 ORDER BY 1"_s.arg(columns.join(u", "_s), ATable));
    int copied = 0;
    while (rows.next()) {
        for (qsizetype index = 0; index < columns.size(); ++index)
            insert.bindValue(placeholders.at(index), rows.value(static_cast<int>(index)));
        ExecPrepared(insert);
        ++copied;
    }
    return copied;
}

// Rows came with their ids, so PostgreSQL's identity counters must move past them;
// SQLite follows the highest id by itself.
void ContinueIdentities(const QSqlDatabase &ATarget)
{
    // With false as the third argument, setval makes the next value equal to the given one. For a
    // table whose highest id is 41, the next insert gets 42; an empty table starts at 1.
    if (!IsPostgres(ATarget))
        return;
    for (const QString &table : CopiedTables) {
        if (Columns(ATarget, table).contains(u"id"_s))
            ExecStatement(ATarget,
                          u"SELECT setval(pg_get_serial_sequence('%1', 'id'), COALESCE(MAX(id), 0) + 1, "
                          "false) FROM %1"_s.arg(table));
    }
}

// Runs after the target commit but while the source transaction is still open, so the source
// counts come from the same transaction as the copied rows.
void CompareCounts(const QSqlDatabase &ASource, const QSqlDatabase &ATarget)
{
    for (const QString &table : CopiedTables) {
        const int source = RowCount(ASource, table);
        const int target = RowCount(ATarget, table);
        if (source != target)
            throw EDatabaseError(
                u"Tabelle %1: %2 Zeilen in der Quelle, aber %3 im Ziel."_s.arg(table).arg(source).arg(
                    target));
    }
}

} // namespace

TStoreMigration::TStoreMigration(const QString &ASource, const QString &ATarget)
    : FSource(ASource), FTarget(ATarget)
{
}

bool TStoreMigration::Run(QString &AError)
{
    const TDatabaseAddress source = TDatabaseAddress::FromText(FSource);
    // Only a SQLite source is checked for an existing file before anything is opened; the target
    // is not checked here.
    if (!source.IsPostgres() && !QFile::exists(source.FilePath())) {
        AError = u"Die Quelldatei %1 gibt es nicht."_s.arg(source.FilePath());
        return false;
    }
    TIsmsDatabase sourceStore(source);
    TIsmsDatabase targetStore(FTarget);
    if (!TServerStore::OpenWithSchema(sourceStore, AError) ||
        !TServerStore::OpenWithSchema(targetStore, AError))
        return false;
    const QSqlDatabase from = sourceStore.Connection();
    const QSqlDatabase to = targetStore.Connection();
    QVector<TTableCount> copied;
    // The order matters: both refusals come before the source transaction and before any write to
    // the target, so a refused run changes nothing.
    const bool ok = RunReported(AError, [&] {
        RequireKnownTables(from);
        RequireEmptyTarget(to);
        // A snapshot of the source, even if a server still writes to it.
        TSqlTransaction snapshot(from);
        {
            // The inner block ends the target transaction before the counts are compared, so
            // CompareCounts reads committed data on the target.
            TSqlTransaction transaction(to);
            for (const QString &table : CopiedTables)
                copied.append({table, CopyTable(from, to, table)});
            ContinueIdentities(to);
            transaction.Commit();
        }
        CompareCounts(from, to);
    });
    // A failed run leaves FCopied as it was, so partial counts never appear in Copied().
    if (ok)
        FCopied = copied;
    return ok;
}
