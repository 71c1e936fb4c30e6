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

#include "DatabaseAddress.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TIsmsDatabase
{
  public:
    // Sets the connection up for a file path or a postgresql:// URL; does not touch the store.
    explicit TIsmsDatabase(const QString &ALocation);
    explicit TIsmsDatabase(const TDatabaseAddress &AAddress);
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
    QSqlDatabase FConnection;
    QString FLastError;
};
