#pragma once

// Where a store lives: a SQLite file named by its path, or a PostgreSQL database named by
// a URL postgresql://user[:password]@host[:port]/dbname[?option=value&...]. The options
// are passed on to libpq as they are (sslmode, connect_timeout, host=/socket/folder, ...).

#include <QSqlDatabase>
#include <QString>
#include <QUrl>

class TDatabaseAddress
{
  public:
    // A text starting with "postgresql://" or "postgres://" is a URL, anything else a path.
    static TDatabaseAddress FromText(const QString &AText);

    bool IsPostgres() const { return FPostgres; }
    // Empty when the address can be used; otherwise the German reason.
    QString Problem() const;
    QString FilePath() const { return FFilePath; }
    // For messages and logs: the URL without its password.
    QString DisplayText() const;
    // Registers a connection of that name with the right driver and settings; the
    // caller opens it.
    QSqlDatabase AddConnection(const QString &AConnectionName) const;

  private:
    bool FPostgres = false;
    QString FFilePath;
    QUrl FUrl;
};
