#include "DatabaseAddress.h"
#include "IsmsDatabase.h"
#include "ProjectRepository.h"
#include "SqlTransaction.h"
#include "StorageSql.h"
#include "StorageTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList ExpectedTables = {
    u"baustein_applicability"_s,
    u"baustein_deviations"_s,
    u"bausteine"_s,
    u"catalog_meta"_s,
    u"measures"_s,
    u"projects"_s,
    u"requirement_assessments"_s,
    u"requirements"_s,
    u"target_objects"_s,
};

const QStringList ExpectedIndexes = {
    u"idx_applicability_target"_s,       u"idx_assessments_project"_s,  u"idx_assessments_target"_s,
    u"idx_baustein_deviations_target"_s, u"idx_measures_requirement"_s, u"idx_requirements_baustein"_s,
    u"idx_target_objects_project"_s,
};

const QStringList CurrentTargetObjectColumns = {
    u"id"_s,
    u"project_id"_s,
    u"parent_id"_s,
    u"type"_s,
    u"protection_need"_s,
    u"confidentiality"_s,
    u"integrity"_s,
    u"availability"_s,
    u"inherit_protection_need"_s,
    u"protection_need_note"_s,
    u"name"_s,
    u"description"_s,
    u"model_locked"_s,
};

QStringList SchemaNames(const QSqlDatabase &AConnection, const QString &AType)
{
    return QueryRows(AConnection, u"SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE "
                                  "'sqlite_%' ORDER BY name"_s.arg(AType));
}

QByteArray ReadFile(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestIsmsDatabase : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();

    void openCreatesSchemaOnMissingFile();
    void reopenChangesNothing();
    void openWhenOpenRunsNothing();
    void migratesOldAssessmentTable();
    void migratesTargetObjects_data();
    void migratesTargetObjects();
    void failingStepNamesItself_data();
    void failingStepNamesItself();
    void refusesFileThatIsNoDatabase();
    void readOnlyFileServesReads_data();
    void readOnlyFileServesReads();
    void existingOnlyLeavesOtherFilesAlone_data();
    void existingOnlyLeavesOtherFilesAlone();
    void reportsFolderThatCannotBeWritten_data();
    void reportsFolderThatCannotBeWritten();
    void joinedTransaction_data();
    void joinedTransaction();
    void databaseAddress_data();
    void databaseAddress();

  private:
    QString DatabasePath() const { return FDir.filePath(u"isms.db"_s); }

    QTemporaryDir FDir;
};

void TestIsmsDatabase::init()
{
    QFile::remove(DatabasePath());
}

void TestIsmsDatabase::openCreatesSchemaOnMissingFile()
{
    TIsmsDatabase database(DatabasePath());
    QVERIFY(!QFile::exists(DatabasePath()));
    QVERIFY(!database.IsOpen());

    QVERIFY2(database.Open(), qPrintable(database.LastError()));

    QVERIFY(database.IsOpen());
    QVERIFY(QFile::exists(DatabasePath()));
    QCOMPARE(SchemaNames(database.Connection(), u"table"_s), ExpectedTables);
    QCOMPARE(SchemaNames(database.Connection(), u"index"_s), ExpectedIndexes);
    QCOMPARE(QueryValue(database.Connection(), u"PRAGMA foreign_keys"_s).toInt(), 1);
    QCOMPARE(QueryValue(database.Connection(), u"PRAGMA encoding"_s).toString(), u"UTF-8"_s);
    QCOMPARE(ColumnNames(database.Connection(), u"target_objects"_s), CurrentTargetObjectColumns);
    QVERIFY(database.LastError().isEmpty());

    database.Close();
    QVERIFY(!database.IsOpen());
}

void TestIsmsDatabase::reopenChangesNothing()
{
    QStringList schemaBefore;
    {
        TIsmsDatabase database(DatabasePath());
        QVERIFY(database.Open());
        ExecSql(database.Connection(),
                {u"INSERT INTO projects (name, catalog_version, created_at, updated_at) VALUES ('P', '2023', "
                 "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z')"_s,
                 u"INSERT INTO target_objects (project_id, type, protection_need, confidentiality, name) "
                 "VALUES (1, 'IT-System', 'Erhöht (Basis + Standard + Erhöht)', 'sehr hoch', 'Server')"_s});
        schemaBefore = SchemaSnapshot(database.Connection());
    }
    const QString rowsQuery = u"SELECT * FROM target_objects"_s;
    TRawConnection raw(DatabasePath());
    const QStringList rowsBefore = QueryRows(raw.Connection(), rowsQuery);
    const QByteArray fileBefore = ReadFile(DatabasePath());

    TIsmsDatabase database(DatabasePath());
    QVERIFY(database.Open());

    QCOMPARE(SchemaSnapshot(database.Connection()), schemaBefore);
    QCOMPARE(QueryRows(raw.Connection(), rowsQuery), rowsBefore);
    QCOMPARE(QueryValue(database.Connection(), u"PRAGMA user_version"_s).toInt(),
             TIsmsDatabase::SchemaVersion);
    // Not a byte written: SQLite counts every change in the file's header.
    database.Close();
    QCOMPARE(ReadFile(DatabasePath()), fileBefore);
}

void TestIsmsDatabase::openWhenOpenRunsNothing()
{
    TIsmsDatabase database(DatabasePath());
    QVERIFY(database.Open());
    ExecSql(database.Connection(), {u"DROP TABLE catalog_meta"_s});

    QVERIFY(database.Open());

    QVERIFY(!SchemaNames(database.Connection(), u"table"_s).contains(u"catalog_meta"_s));
}

// A file of the oldest layout: assessments without target object and due date, and
// a rebuilt table left behind by an interrupted earlier migration.
void TestIsmsDatabase::migratesOldAssessmentTable()
{
    {
        TRawConnection raw(DatabasePath());
        ExecSql(
            raw.Connection(),
            {u"CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description "
             "TEXT, catalog_version TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"_s,
             u"CREATE TABLE bausteine (id INTEGER PRIMARY KEY AUTOINCREMENT, standard TEXT NOT NULL, "
             "external_id TEXT NOT NULL, title TEXT NOT NULL, group_name TEXT, catalog_version TEXT NOT "
             "NULL)"_s,
             u"CREATE TABLE requirements (id INTEGER PRIMARY KEY AUTOINCREMENT, baustein_id INTEGER NOT "
             "NULL, standard TEXT NOT NULL, external_id TEXT NOT NULL, baustein_external_id TEXT NOT NULL, "
             "title TEXT NOT NULL, text TEXT, level TEXT NOT NULL, responsible_role TEXT, withdrawn INTEGER "
             "NOT NULL DEFAULT 0)"_s,
             u"CREATE TABLE requirement_assessments (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id "
             "INTEGER NOT NULL, requirement_id INTEGER NOT NULL, status TEXT NOT NULL, note TEXT, "
             "responsible TEXT, UNIQUE(project_id, requirement_id))"_s,
             u"CREATE TABLE requirement_assessments_new (leftover TEXT)"_s,
             u"INSERT INTO projects VALUES (1, 'Alt', NULL, '2023', '2020-01-01T00:00:00Z', "
             "'2020-01-01T00:00:00Z')"_s,
             u"INSERT INTO bausteine VALUES (1, 'IT-Grundschutz', 'SYS.1.1', 'Server', 'SYS', '2023')"_s,
             u"INSERT INTO requirements VALUES (3, 1, 'IT-Grundschutz', 'SYS.1.1.A1', 'SYS.1.1', 'Titel', "
             "'Text', 'Basis', NULL, 0)"_s,
             u"INSERT INTO requirements VALUES (4, 1, 'IT-Grundschutz', 'SYS.1.1.A2', 'SYS.1.1', 'Titel', "
             "'Text', 'Standard', NULL, 0)"_s,
             u"INSERT INTO requirement_assessments VALUES (5, 1, 3, 'Erfüllt', 'Notiz', 'Anna')"_s,
             u"INSERT INTO requirement_assessments VALUES (9, 1, 4, 'Teilweise', NULL, NULL)"_s});
    }

    TIsmsDatabase database(DatabasePath());
    QVERIFY2(database.Open(), qPrintable(database.LastError()));

    QCOMPARE(ColumnNames(database.Connection(), u"requirement_assessments"_s),
             QStringList({u"id"_s, u"project_id"_s, u"target_object_id"_s, u"requirement_id"_s, u"status"_s,
                          u"note"_s, u"responsible"_s, u"due_date"_s}));
    QCOMPARE(QueryRows(database.Connection(),
                       u"SELECT id, project_id, target_object_id, requirement_id, status, note, responsible, "
                       "due_date FROM requirement_assessments ORDER BY id"_s),
             QStringList({u"5|1|0|3|Erfüllt|Notiz|Anna|NULL"_s, u"9|1|0|4|Teilweise|NULL|NULL|NULL"_s}));
    QVERIFY(!SchemaNames(database.Connection(), u"table"_s).contains(u"requirement_assessments_new"_s));
    // The deviations table and its index come with the same open.
    QCOMPARE(SchemaNames(database.Connection(), u"table"_s), ExpectedTables);
    QCOMPARE(SchemaNames(database.Connection(), u"index"_s), ExpectedIndexes);
}

void TestIsmsDatabase::migratesTargetObjects_data()
{
    QTest::addColumn<QString>("CreateTable");
    QTest::addColumn<QString>("InsertRow");
    QTest::addColumn<QString>("Expected");

    const QString prefix =
        u"CREATE TABLE target_objects (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, "
        "parent_id INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL, name TEXT NOT NULL, description TEXT"_s;
    const QString withNeed =
        prefix + u", protection_need TEXT NOT NULL DEFAULT 'Normal (Basis + Standard)')"_s;
    const QString current = prefix + u", protection_need TEXT, confidentiality TEXT, integrity TEXT, "
                                     "availability TEXT, inherit_protection_need INTEGER, "
                                     "protection_need_note TEXT, model_locked INTEGER)"_s;

    QTest::newRow("without-protection-need")
        << prefix + u")"_s
        << u"INSERT INTO target_objects (project_id, type, name) VALUES (1, 'Netz', 'LAN')"_s
        << u"Normal (Basis + Standard)|normal|normal|normal|0||0"_s;
    QTest::newRow("elevated-before-levels-gets-hoch")
        << withNeed
        << u"INSERT INTO target_objects (project_id, type, name, protection_need) VALUES (1, 'Netz', 'LAN', "
           "'Erhöht (Basis + Standard + Erhöht)')"_s
        << u"Erhöht (Basis + Standard + Erhöht)|hoch|hoch|hoch|0||0"_s;
    QTest::newRow("normal-before-levels-stays-normal")
        << withNeed
        << u"INSERT INTO target_objects (project_id, type, name, protection_need) VALUES (1, 'Netz', 'LAN', "
           "'Normal (Basis + Standard)')"_s
        << u"Normal (Basis + Standard)|normal|normal|normal|0||0"_s;
    QTest::newRow("elevated-with-own-level-unchanged")
        << current
        << u"INSERT INTO target_objects VALUES (1, 1, 0, 'Netz', 'LAN', NULL, 'Erhöht (Basis + Standard + "
           "Erhöht)', 'sehr hoch', 'normal', 'normal', 1, 'weil', 1)"_s
        << u"Erhöht (Basis + Standard + Erhöht)|sehr hoch|normal|normal|1|weil|1"_s;
}

void TestIsmsDatabase::migratesTargetObjects()
{
    QFETCH(QString, CreateTable);
    QFETCH(QString, InsertRow);
    QFETCH(QString, Expected);
    {
        TRawConnection raw(DatabasePath());
        ExecSql(raw.Connection(),
                {u"CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                 "description TEXT, catalog_version TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT "
                 "NOT NULL)"_s,
                 u"INSERT INTO projects VALUES (1, 'Alt', NULL, '2023', '2020-01-01T00:00:00Z', "
                 "'2020-01-01T00:00:00Z')"_s,
                 CreateTable, InsertRow});
    }

    TIsmsDatabase database(DatabasePath());
    QVERIFY2(database.Open(), qPrintable(database.LastError()));

    QVERIFY(ColumnNames(database.Connection(), u"target_objects"_s).size() ==
            CurrentTargetObjectColumns.size());
    QCOMPARE(
        QueryRows(
            database.Connection(),
            u"SELECT protection_need, confidentiality, integrity, availability, inherit_protection_need, "
            "protection_need_note, model_locked FROM target_objects"_s),
        QStringList{Expected});
}

void TestIsmsDatabase::failingStepNamesItself_data()
{
    QTest::addColumn<QStringList>("Setup");
    QTest::addColumn<QString>("ExpectedError");

    QTest::newRow("schema") << QStringList{u"CREATE TABLE t (a)"_s, u"CREATE INDEX catalog_meta ON t(a)"_s}
                            << u"Schema: there is already an index named catalog_meta"_s;
    QTest::newRow("deviations-migration")
        << QStringList{u"CREATE VIEW baustein_deviations AS SELECT 1 AS a"_s}
        << u"Migration (Abweichungen): view baustein_deviations already exists"_s;
    QTest::newRow("index") << QStringList{u"CREATE TABLE idx_measures_requirement (a)"_s}
                           << u"Index: there is already a table named idx_measures_requirement"_s;
}

void TestIsmsDatabase::failingStepNamesItself()
{
    QFETCH(QStringList, Setup);
    QFETCH(QString, ExpectedError);
    {
        TRawConnection raw(DatabasePath());
        ExecSql(raw.Connection(), Setup);
    }

    TIsmsDatabase database(DatabasePath());

    QVERIFY(!database.Open());
    QCOMPARE(database.LastError(), ExpectedError);
    QVERIFY(!database.IsOpen());
}

void TestIsmsDatabase::refusesFileThatIsNoDatabase()
{
    const QByteArray content = QByteArray("Das ist eine Textdatei, keine Datenbank.\n").repeated(50);
    {
        QFile file(DatabasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TIsmsDatabase database(DatabasePath());

    QVERIFY(!database.Open());

    QCOMPARE(database.LastError(), u"Die Datei ist keine Datenbank."_s);
    QVERIFY(!database.IsOpen());
    QCOMPARE(ReadFile(DatabasePath()), content);
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files), QStringList{u"isms.db"_s});
}

// A file that cannot be written is opened as it is, in the current layout as in that of
// the release before the layout was versioned; reads work, writes fail with the reason.
// Root may write any file whatever its permissions, so for root the connection is opened
// read-only as well.
void TestIsmsDatabase::readOnlyFileServesReads_data()
{
    QTest::addColumn<bool>("versioned");

    QTest::newRow("current-file") << true;
    QTest::newRow("file-without-schema-version") << false;
}

void TestIsmsDatabase::readOnlyFileServesReads()
{
    QFETCH(bool, versioned);
    {
        TIsmsDatabase database(DatabasePath());
        QVERIFY(database.Open());
        QVERIFY(TProjectRepository(database.Connection()).CreateProject(u"Werk"_s, {}, u"2023"_s, {}).Id > 0);
        if (!versioned)
            ExecSql(database.Connection(), {u"PRAGMA user_version = 0"_s});
    }
    const QByteArray fileBefore = ReadFile(DatabasePath());
    QVERIFY(QFile::setPermissions(DatabasePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    {
        TIsmsDatabase database(DatabasePath());
        if (geteuid() == 0) {
            QSqlDatabase connection = database.Connection();
            connection.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        }
        QVERIFY2(database.Open(), qPrintable(database.LastError()));
        TProjectRepository projects(database.Connection());

        QCOMPARE(projects.LoadProjects().size(), 1);
        QCOMPARE(projects.CreateProject(u"Neu"_s, {}, u"2023"_s, {}).Id, 0);
        QCOMPARE(projects.GetLastError(),
                 u"Die Datenbank ist schreibgeschützt; Änderungen können nicht gespeichert werden."_s);
    }
    QCOMPARE(ReadFile(DatabasePath()), fileBefore);
    QVERIFY(QFile::setPermissions(DatabasePath(), QFile::ReadOwner | QFile::WriteOwner));
}

// Only a command that may create a database turns a file into one; any other use leaves a
// missing, empty or foreign file as it is.
void TestIsmsDatabase::existingOnlyLeavesOtherFilesAlone_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    const QString noIsmsDatabase = u"Die Datei ist keine Datenbank dieses Programms."_s;
    QTest::newRow("missing") << QStringList() << QByteArray() << u"Die Datenbankdatei gibt es nicht."_s;
    QTest::newRow("empty") << QStringList() << QByteArray("") << noIsmsDatabase;
    QTest::newRow("other-program") << QStringList{u"CREATE TABLE kontakte (name TEXT)"_s} << QByteArray()
                                   << noIsmsDatabase;
    QTest::newRow("text") << QStringList() << QByteArray("Notizen\n").repeated(100)
                          << u"Die Datei ist keine Datenbank."_s;
    QTest::newRow("isms-database") << QStringList() << QByteArray() << QString();
}

void TestIsmsDatabase::existingOnlyLeavesOtherFilesAlone()
{
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    if (!setup.isEmpty()) {
        TRawConnection raw(DatabasePath());
        ExecSql(raw.Connection(), setup);
    } else if (!content.isNull()) {
        QFile file(DatabasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (error.isEmpty()) {
        TIsmsDatabase created(DatabasePath());
        QVERIFY(created.Open());
    }
    const bool existed = QFile::exists(DatabasePath());
    const QByteArray fileBefore = ReadFile(DatabasePath());

    TIsmsDatabase database(DatabasePath(), dcExistingOnly);
    const bool opened = database.Open();
    database.Close();

    QCOMPARE(opened, error.isEmpty());
    QCOMPARE(database.LastError(), error);
    QCOMPARE(QFile::exists(DatabasePath()), existed);
    QCOMPARE(ReadFile(DatabasePath()), fileBefore);
}

void TestIsmsDatabase::reportsFolderThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("ReadOnlyFolder");

    QTest::newRow("missing-folder") << false;
    QTest::newRow("read-only-folder") << true;
}

void TestIsmsDatabase::reportsFolderThatCannotBeWritten()
{
    QFETCH(bool, ReadOnlyFolder);
    const QString folder = FDir.filePath(ReadOnlyFolder ? u"readonly"_s : u"missing/sub"_s);
    if (ReadOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + u"/probe"_s);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("This user may write into read-only folders (root); the missing folder covers the case.");
        }
    }
    const QString path = folder + u"/isms.db"_s;
    TIsmsDatabase database(path);

    QVERIFY(!database.Open());

    QCOMPARE(database.LastError(), u"Die Datenbankdatei kann nicht geöffnet werden."_s);
    QVERIFY(!database.IsOpen());
    QVERIFY(!QFile::exists(path));
}

// A transaction opened inside another joins it: its commit stores nothing yet, and
// ending it without commit keeps the outer one from committing.
void TestIsmsDatabase::joinedTransaction_data()
{
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<int>("stored");

    QTest::newRow("both-commit") << true << true << 1;
    QTest::newRow("inner-fails") << false << false << 0;
}

void TestIsmsDatabase::joinedTransaction()
{
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(int, stored);
    TIsmsDatabase database(DatabasePath());
    QVERIFY2(database.Open(), qPrintable(database.LastError()));
    const QSqlDatabase connection = database.Connection();
    {
        TSqlTransaction outer(connection);
        {
            TSqlTransaction inner(connection);
            ExecStatement(connection, u"INSERT INTO catalog_meta (key, value) VALUES ('k', 'v')"_s);
            if (innerCommits)
                inner.Commit();
        }
        QString error;
        QCOMPARE(RunReported(error, [&] { outer.Commit(); }), outerCommits);
    }
    QCOMPARE(CountRows(connection, u"catalog_meta"_s), stored);
}

// A store is named by a path or a URL; a URL's parts become the driver's settings, its
// options reach libpq quoted, and the text shown in messages never holds the password.
void TestIsmsDatabase::databaseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("settings");

    QTest::newRow("file") << u"/var/lib/ismsd/ismsd.db"_s << false << true
                          << u"QSQLITE /var/lib/ismsd/ismsd.db"_s;
    QTest::newRow("empty") << u""_s << false << false << u""_s;
    QTest::newRow("full-url") << u"postgresql://isms:ge%40heim@db.intern:5433/team?sslmode=require"_s << true
                              << true << u"QPSQL team db.intern 5433 isms ge@heim sslmode='require'"_s;
    QTest::newRow("short-scheme-default-port")
        << u"postgres://db.intern/team"_s << true << true << u"QPSQL team db.intern -1   "_s;
    QTest::newRow("option-with-blank-and-quote")
        << u"postgresql://isms@/team?host=/run/postgresql&options=-c%20search_path%3D'a'"_s << true << true
        << u"QPSQL team  -1 isms  host='/run/postgresql';options='-c search_path=\\'a\\''"_s;
    QTest::newRow("no-database-name") << u"postgresql://isms@db.intern:5432"_s << true << false << u""_s;
    QTest::newRow("path-in-database-name") << u"postgresql://db.intern/a/b"_s << true << false << u""_s;
}

void TestIsmsDatabase::databaseAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, postgres);
    QFETCH(bool, usable);
    QFETCH(QString, settings);
    const TDatabaseAddress address = TDatabaseAddress::FromText(text);
    QCOMPARE(address.IsPostgres(), postgres);
    QCOMPARE(address.Problem().isEmpty(), usable);
    QVERIFY(!address.DisplayText().contains(u"heim"_s));
    if (!usable)
        return;
    {
        const QSqlDatabase connection = address.AddConnection(u"address-test"_s);
        const QStringList parts =
            postgres ? QStringList{connection.driverName(),    connection.databaseName(),
                                   connection.hostName(),      QString::number(connection.port()),
                                   connection.userName(),      connection.password(),
                                   connection.connectOptions()}
                     : QStringList{connection.driverName(), connection.databaseName()};
        QCOMPARE(parts.join(u' '), settings);
    }
    QSqlDatabase::removeDatabase(u"address-test"_s);
}

QTEST_GUILESS_MAIN(TestIsmsDatabase)
#include "tst_isms_database.moc"
