#include "IsmsDatabase.h"

#include "SqlTransaction.h"
#include "StorageSql.h"

#include "IsmsDomain.h"

#include <QFileInfo>

#include <atomic>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// SQLITE_READONLY, as the driver reports it.
const QString SqliteReadOnlyCode = u"8"_s;

QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"isms-local-%1"_s.arg(++counter);
}

QStringList SchemaStatements()
{
    return {
        u"CREATE TABLE IF NOT EXISTS catalog_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS bausteine (id INTEGER PRIMARY KEY AUTOINCREMENT, standard TEXT NOT "
        "NULL, external_id TEXT NOT NULL, title TEXT NOT NULL, group_name TEXT, catalog_version TEXT NOT "
        "NULL, UNIQUE(standard, external_id, catalog_version))"_s,
        u"CREATE TABLE IF NOT EXISTS requirements (id INTEGER PRIMARY KEY AUTOINCREMENT, baustein_id INTEGER "
        "NOT NULL, standard TEXT NOT NULL, external_id TEXT NOT NULL, baustein_external_id TEXT NOT NULL, "
        "title TEXT NOT NULL, text TEXT, level TEXT NOT NULL, responsible_role TEXT, withdrawn INTEGER NOT "
        "NULL DEFAULT 0, FOREIGN KEY(baustein_id) REFERENCES bausteine(id) ON DELETE CASCADE, "
        "UNIQUE(standard, external_id, baustein_id))"_s,
        u"CREATE TABLE IF NOT EXISTS projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
        "description TEXT, catalog_version TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT "
        "NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS target_objects (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id "
        "INTEGER NOT NULL, parent_id INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL, protection_need TEXT "
        "NOT NULL DEFAULT 'Normal (Basis + Standard)', confidentiality TEXT NOT NULL DEFAULT 'normal', "
        "integrity TEXT NOT NULL DEFAULT 'normal', availability TEXT NOT NULL DEFAULT 'normal', "
        "inherit_protection_need INTEGER NOT NULL DEFAULT 0, protection_need_note TEXT NOT NULL DEFAULT '', "
        "name TEXT NOT NULL, description TEXT, model_locked INTEGER NOT NULL DEFAULT 0, FOREIGN "
        "KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE IF NOT EXISTS baustein_applicability (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "project_id INTEGER NOT NULL, target_object_id INTEGER NOT NULL, baustein_id INTEGER NOT NULL, "
        "status TEXT NOT NULL, FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE, FOREIGN "
        "KEY(target_object_id) REFERENCES target_objects(id) ON DELETE CASCADE, FOREIGN KEY(baustein_id) "
        "REFERENCES bausteine(id) ON DELETE CASCADE, UNIQUE(project_id, target_object_id, baustein_id))"_s,
        u"CREATE TABLE IF NOT EXISTS requirement_assessments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "project_id INTEGER NOT NULL, target_object_id INTEGER NOT NULL DEFAULT 0, requirement_id INTEGER "
        "NOT NULL, status TEXT NOT NULL, note TEXT, responsible TEXT, due_date TEXT, FOREIGN KEY(project_id) "
        "REFERENCES projects(id) ON DELETE CASCADE, FOREIGN KEY(requirement_id) REFERENCES requirements(id) "
        "ON DELETE CASCADE, UNIQUE(project_id, target_object_id, requirement_id))"_s,
        u"CREATE TABLE IF NOT EXISTS measures (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT "
        "NULL, target_object_id INTEGER NOT NULL, requirement_id INTEGER NOT NULL, title TEXT NOT NULL, "
        "description TEXT, responsible TEXT, due_date TEXT, status TEXT NOT NULL, FOREIGN KEY(project_id) "
        "REFERENCES projects(id) ON DELETE CASCADE, FOREIGN KEY(target_object_id) REFERENCES "
        "target_objects(id) ON DELETE CASCADE, FOREIGN KEY(requirement_id) REFERENCES requirements(id) ON "
        "DELETE CASCADE)"_s,
    };
}

QStringList IndexStatements()
{
    return {
        u"CREATE INDEX IF NOT EXISTS idx_requirements_baustein ON requirements(baustein_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_assessments_project ON requirement_assessments(project_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_assessments_target ON requirement_assessments(project_id, target_object_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_target_objects_project ON target_objects(project_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_applicability_target ON baustein_applicability(project_id, target_object_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_measures_requirement ON measures(project_id, target_object_id, requirement_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_baustein_deviations_target ON baustein_deviations(project_id, target_object_id)"_s,
    };
}

} // namespace

// SQLite's driver defaults are the wanted settings: read-write, create when missing,
// UTF-8 text for a new file, normal (shared) locking.
TIsmsDatabase::TIsmsDatabase(const QString &ALocation, TDatabaseCreation ACreation)
    : TIsmsDatabase(TDatabaseAddress::FromText(ALocation), ACreation)
{
}

TIsmsDatabase::TIsmsDatabase(const TDatabaseAddress &AAddress, TDatabaseCreation ACreation)
    : FConnectionName(NextConnectionName()), FCreation(ACreation),
      FFilePath(AAddress.IsPostgres() ? QString() : AAddress.FilePath()),
      FConnection(AAddress.AddConnection(FConnectionName))
{
}

TIsmsDatabase::~TIsmsDatabase()
{
    Close();
    // The registry refuses to remove a connection while a handle to it is alive.
    FConnection = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

bool TIsmsDatabase::Open()
{
    if (IsOpen())
        return true;
    const bool ok = RunReported(FLastError, [this] {
        Connect();
        PrepareSchema();
    });
    if (!ok)
        Close();
    return ok;
}

void TIsmsDatabase::Close()
{
    if (FConnection.isOpen())
        FConnection.close();
}

bool TIsmsDatabase::IsOpen() const
{
    return FConnection.isOpen();
}

QSqlDatabase TIsmsDatabase::Connection() const
{
    return FConnection;
}

QString TIsmsDatabase::LastError() const
{
    return FLastError;
}

void TIsmsDatabase::Connect()
{
    // SQLite would create a missing file on connecting.
    if (FCreation == dcExistingOnly && !FFilePath.isEmpty() && !QFileInfo(FFilePath).isFile())
        throw EDatabaseError(u"Die Datenbankdatei gibt es nicht."_s);
    // The callers name the file themselves; the reason is the database's own message.
    if (!FConnection.open())
        throw EDatabaseError(DatabaseMessage(FConnection.lastError()));
    // A PostgreSQL server has checked the connection already and always keeps foreign
    // keys; its notices about tables that exist already need not reach the log.
    if (IsPostgres(FConnection)) {
        ExecSchema(FConnection, u"SET client_min_messages = warning"_s);
        return;
    }
    // SQLite reads the file only on first use. Reading the catalog here stops a file
    // that is no database before any statement could write to it.
    QSqlQuery probe(FConnection);
    if (!probe.exec(u"SELECT COUNT(*) FROM sqlite_master"_s))
        throw EDatabaseError(DatabaseMessage(probe.lastError()));
    probe.finish();
    ExecStatement(FConnection, u"PRAGMA foreign_keys = ON"_s);
}

// PostgreSQL serves the team server, which prepares its store once at start, while no
// request runs; the statements are harmless on a current store.
void TIsmsDatabase::PrepareSchema()
{
    if (IsPostgres(FConnection))
        CreateAndMigrate();
    else
        PrepareSqliteSchema();
}

void TIsmsDatabase::PrepareSqliteSchema()
{
    // A newer release's file is left as it is: this release knows no way back.
    if (StoredSchemaVersion() >= SchemaVersion)
        return;
    // An empty file or another program's database has no project table.
    if (FCreation == dcExistingOnly && !TableExists(u"projects"_s))
        throw EDatabaseError(u"Die Datei ist keine Datenbank dieses Programms."_s);
    // One transaction: a failure leaves the file as it was, and a second instance that
    // opens the file meanwhile waits instead of migrating it at the same time.
    TSqlTransaction transaction(FConnection);
    if (!StampSchemaVersion())
        return;
    CreateAndMigrate();
    transaction.Commit();
}

void TIsmsDatabase::CreateAndMigrate()
{
    ExecAll(SchemaStatements(), u"Schema: "_s);
    RunMigrations();
    ExecAll(IndexStatements(), u"Index: "_s);
}

int TIsmsDatabase::StoredSchemaVersion()
{
    QSqlQuery query = ExecStatement(FConnection, u"PRAGMA user_version"_s);
    return query.next() ? query.value(0).toInt() : 0;
}

// The first write of a migration. False when the file cannot be written (a read-only
// file, or one opened read-only): it is then read in the layout it has.
bool TIsmsDatabase::StampSchemaVersion()
{
    QSqlQuery stamp(FConnection);
    if (stamp.exec(u"PRAGMA user_version = %1"_s.arg(SchemaVersion)))
        return true;
    if (stamp.lastError().nativeErrorCode() == SqliteReadOnlyCode && TableExists(u"projects"_s))
        return false;
    throw EDatabaseError(DatabaseMessage(stamp.lastError()));
}

void TIsmsDatabase::RunMigrations()
{
    // Each migration lists only what the file still lacks, so running all of them on
    // every open is harmless. None runs in a transaction.
    const std::pair<QStringList (TIsmsDatabase::*)(), QString> migrations[] = {
        {&TIsmsDatabase::AssessmentTargetMigration, u"Migration: "_s},
        {&TIsmsDatabase::AssessmentDueDateMigration, u"Migration (Frist): "_s},
        {&TIsmsDatabase::ProtectionNeedMigration, u"Migration (Schutzbedarf): "_s},
        {&TIsmsDatabase::CiaLevelsMigration, u"Migration (C/I/A-Schutzbedarf): "_s},
        {&TIsmsDatabase::ModelLockMigration, u"Migration (Modellschloss): "_s},
        {&TIsmsDatabase::DeviationsMigration, u"Migration (Abweichungen): "_s},
    };
    for (const auto &[PendingStatements, ErrorPrefix] : migrations)
        ExecAll((this->*PendingStatements)(), ErrorPrefix);
}

// Rebuilds an assessment table without the target-object column; the old rows keep
// their ids and get target object 0. The due date column follows in the next migration.
QStringList TIsmsDatabase::AssessmentTargetMigration()
{
    if (!TableExists(u"requirement_assessments"_s) ||
        ColumnExists(u"requirement_assessments"_s, u"target_object_id"_s))
        return {};
    QStringList statements;
    // Left over from an interrupted earlier run.
    if (TableExists(u"requirement_assessments_new"_s))
        statements << u"DROP TABLE requirement_assessments_new"_s;
    statements
        << u"CREATE TABLE requirement_assessments_new (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id "
           "INTEGER NOT NULL, target_object_id INTEGER NOT NULL DEFAULT 0, requirement_id INTEGER NOT NULL, "
           "status TEXT NOT NULL, note TEXT, responsible TEXT, FOREIGN KEY(project_id) REFERENCES "
           "projects(id) ON DELETE CASCADE, FOREIGN KEY(requirement_id) REFERENCES requirements(id) ON "
           "DELETE CASCADE, UNIQUE(project_id, target_object_id, requirement_id))"_s
        << u"INSERT INTO requirement_assessments_new (id, project_id, target_object_id, requirement_id, "
           "status, note, responsible) SELECT id, project_id, 0, requirement_id, status, note, responsible "
           "FROM requirement_assessments"_s
        << u"DROP TABLE requirement_assessments"_s
        << u"ALTER TABLE requirement_assessments_new RENAME TO requirement_assessments"_s;
    return statements;
}

QStringList TIsmsDatabase::AssessmentDueDateMigration()
{
    if (!TableExists(u"requirement_assessments"_s) ||
        ColumnExists(u"requirement_assessments"_s, u"due_date"_s))
        return {};
    return {u"ALTER TABLE requirement_assessments ADD COLUMN due_date TEXT"_s};
}

QStringList TIsmsDatabase::ProtectionNeedMigration()
{
    if (!TableExists(u"target_objects"_s) || ColumnExists(u"target_objects"_s, u"protection_need"_s))
        return {};
    return {u"ALTER TABLE target_objects ADD COLUMN protection_need TEXT NOT NULL DEFAULT 'Normal (Basis + "
            "Standard)'"_s};
}

// Adds the three levels and their companions, then gives files written before the
// levels existed "hoch" wherever the overall need was already elevated. The update
// runs on every open; it touches only rows still in that old state.
QStringList TIsmsDatabase::CiaLevelsMigration()
{
    if (!TableExists(u"target_objects"_s))
        return {};
    const std::pair<QString, QString> columns[] = {
        {u"confidentiality"_s,
         u"ALTER TABLE target_objects ADD COLUMN confidentiality TEXT NOT NULL DEFAULT 'normal'"_s},
        {u"integrity"_s, u"ALTER TABLE target_objects ADD COLUMN integrity TEXT NOT NULL DEFAULT 'normal'"_s},
        {u"availability"_s,
         u"ALTER TABLE target_objects ADD COLUMN availability TEXT NOT NULL DEFAULT 'normal'"_s},
        {u"inherit_protection_need"_s,
         u"ALTER TABLE target_objects ADD COLUMN inherit_protection_need INTEGER NOT NULL DEFAULT 0"_s},
        {u"protection_need_note"_s,
         u"ALTER TABLE target_objects ADD COLUMN protection_need_note TEXT NOT NULL DEFAULT ''"_s},
    };
    QStringList statements;
    for (const auto &[Column, Statement] : columns) {
        if (!ColumnExists(u"target_objects"_s, Column))
            statements << Statement;
    }
    statements
        << u"UPDATE target_objects SET confidentiality = 'hoch', integrity = 'hoch', availability = 'hoch' "
           "WHERE protection_need LIKE 'Erhöht%' AND confidentiality = 'normal' AND integrity = 'normal' AND "
           "availability = 'normal'"_s;
    return statements;
}

QStringList TIsmsDatabase::ModelLockMigration()
{
    if (!TableExists(u"target_objects"_s) || ColumnExists(u"target_objects"_s, u"model_locked"_s))
        return {};
    return {u"ALTER TABLE target_objects ADD COLUMN model_locked INTEGER NOT NULL DEFAULT 0"_s};
}

// New files get the deviations table here too; the schema step does not create it.
QStringList TIsmsDatabase::DeviationsMigration()
{
    if (TableExists(u"baustein_deviations"_s))
        return {};
    return {u"CREATE TABLE baustein_deviations (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT "
            "NULL, target_object_id INTEGER NOT NULL, baustein_id INTEGER NOT NULL, note TEXT NOT NULL "
            "DEFAULT '', FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE, FOREIGN "
            "KEY(target_object_id) REFERENCES target_objects(id) ON DELETE CASCADE, FOREIGN KEY(baustein_id) "
            "REFERENCES bausteine(id) ON DELETE CASCADE, UNIQUE(project_id, target_object_id, "
            "baustein_id))"_s};
}

// Stops at the first failing statement; those before it stay committed.
void TIsmsDatabase::ExecAll(const QStringList &AStatements, const QString &AErrorPrefix)
{
    for (const QString &statement : AStatements)
        ExecSchema(FConnection, statement, AErrorPrefix);
}

bool TIsmsDatabase::TableExists(const QString &ATable)
{
    return ::TableExists(FConnection, ATable);
}

bool TIsmsDatabase::ColumnExists(const QString &ATable, const QString &AColumn)
{
    return ::ColumnExists(FConnection, ATable, AColumn);
}
