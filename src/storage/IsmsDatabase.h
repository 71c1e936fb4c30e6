#pragma once

// The local SQLite database file, or for the team server also a PostgreSQL database
// (see TDatabaseAddress). Owns its one connection (a QSqlDatabase connection of its
// own name); the local repositories use that connection but never close or remove it,
// and must be destroyed before this object.
//
// Open creates a missing file, switches foreign keys on, creates missing tables,
// brings files of earlier releases up to the current layout and creates the
// indexes. It never throws: on failure it returns false, keeps the reason in
// LastError and leaves the connection closed.
//
// A SQLite file records its layout in its schema version (PRAGMA user_version). A file
// of the current version is opened without writing anything, so a read-only file serves
// reads; changes to it fail with the database's reason. An older file is brought up to
// date in one transaction. When it cannot be written, it is served as it is.

#include "DatabaseAddress.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether Open may make a database of a missing, empty or foreign file.
enum TDatabaseCreation { dcCreate, dcExistingOnly };

class TIsmsDatabase
{
  public:
    // The layout a SQLite file of this release records in PRAGMA user_version.
    static constexpr int SchemaVersion = 1;

    // Sets the connection up for a file path or a postgresql:// URL; does not touch the store.
    // With dcExistingOnly, Open refuses a SQLite file that is missing, empty or holds no
    // tables of this program, and leaves it as it is.
    explicit TIsmsDatabase(const QString &ALocation, TDatabaseCreation ACreation = dcCreate);
    explicit TIsmsDatabase(const TDatabaseAddress &AAddress, TDatabaseCreation ACreation = dcCreate);
    ~TIsmsDatabase();
    Q_DISABLE_COPY_MOVE(TIsmsDatabase)

    // True at once when already open; nothing is run again then.
    [[nodiscard]] bool Open();
    void Close();
    bool IsOpen() const;
    QSqlDatabase Connection() const;
    QString LastError() const;

  private:
    void Connect();
    void PrepareSchema();
    void PrepareSqliteSchema();
    void CreateAndMigrate();
    bool StampSchemaVersion();
    int StoredSchemaVersion();
    void RunMigrations();
    QStringList AssessmentTargetMigration();
    QStringList AssessmentDueDateMigration();
    QStringList ProtectionNeedMigration();
    QStringList CiaLevelsMigration();
    QStringList ModelLockMigration();
    QStringList DeviationsMigration();
    void ExecAll(const QStringList &AStatements, const QString &AErrorPrefix);
    bool TableExists(const QString &ATable);
    bool ColumnExists(const QString &ATable, const QString &AColumn);

    QString FConnectionName;
    TDatabaseCreation FCreation;
    QString FFilePath;
    QSqlDatabase FConnection;
    QString FLastError;
};
