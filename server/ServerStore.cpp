#include "ServerStore.h"

#include "IsmsDatabase.h"
#include "StorageSql.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace {

QString GDatabasePath;

QStringList TeamTableStatements()
{
    return {
        u"CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL "
        u"UNIQUE, "
        "display_name TEXT NOT NULL, password_hash TEXT NOT NULL, is_admin INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS access_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
        "expires_at INTEGER NOT NULL, FOREIGN KEY(user_id) REFERENCES users(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE IF NOT EXISTS project_members (project_id INTEGER NOT NULL, user_id INTEGER NOT NULL, "
        "role TEXT NOT NULL, PRIMARY KEY(project_id, user_id), FOREIGN KEY(project_id) REFERENCES "
        "projects(id) ON DELETE CASCADE, FOREIGN KEY(user_id) REFERENCES users(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE IF NOT EXISTS baustein_reviews (project_id INTEGER NOT NULL, target_object_id INTEGER "
        "NOT NULL, baustein_id INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'in_progress', review_note TEXT "
        "NOT NULL DEFAULT '', returned_requirement_ids TEXT NOT NULL DEFAULT '', assigned_reviewer_id "
        "INTEGER "
        "NOT NULL DEFAULT 0, submitted_by INTEGER NOT NULL DEFAULT 0, updated_at TEXT NOT NULL, PRIMARY "
        "KEY(project_id, target_object_id, baustein_id), FOREIGN KEY(project_id) REFERENCES projects(id) ON "
        "DELETE CASCADE, FOREIGN KEY(target_object_id) REFERENCES target_objects(id) ON DELETE CASCADE, "
        "FOREIGN KEY(baustein_id) REFERENCES bausteine(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE IF NOT EXISTS review_events (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER "
        "NOT NULL, target_object_id INTEGER NOT NULL, baustein_id INTEGER NOT NULL, action TEXT NOT NULL, "
        "from_state TEXT NOT NULL, to_state TEXT NOT NULL, note TEXT NOT NULL DEFAULT '', "
        "returned_requirement_ids TEXT NOT NULL DEFAULT '', actor_id INTEGER NOT NULL, created_at TEXT NOT "
        "NULL, FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE, FOREIGN "
        "KEY(target_object_id) REFERENCES target_objects(id) ON DELETE CASCADE, FOREIGN KEY(baustein_id) "
        "REFERENCES bausteine(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER "
        u"NOT "
        "NULL, project_id INTEGER NOT NULL, target_object_id INTEGER NOT NULL DEFAULT 0, baustein_id INTEGER "
        "NOT NULL DEFAULT 0, kind TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, link_path TEXT NOT "
        "NULL, read_at TEXT, created_at TEXT NOT NULL, FOREIGN KEY(user_id) REFERENCES users(id) ON DELETE "
        "CASCADE, FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_tokens_user ON access_tokens(user_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_members_user ON project_members(user_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_review_events_key ON review_events(project_id, target_object_id, "
        "baustein_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_notifications_user ON notifications(user_id)"_s,
    };
}

// Table, column, definition: the server-only columns on the local tables.
const std::tuple<QString, QString, QString> AddedColumns[] = {
    {u"projects"_s, u"visibility"_s, u"TEXT NOT NULL DEFAULT 'private'"_s},
    {u"projects"_s, u"workflow_enabled"_s, u"INTEGER NOT NULL DEFAULT 0"_s},
    {u"requirement_assessments"_s, u"version"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
    {u"measures"_s, u"version"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
};

bool HasColumn(const QSqlDatabase &AConnection, const QString &ATable, const QString &AColumn)
{
    QSqlQuery query = ExecStatement(AConnection, u"PRAGMA table_info("_s + ATable + u")"_s);
    while (query.next()) {
        if (query.value(u"name"_s).toString() == AColumn)
            return true;
    }
    return false;
}

void AddTeamSchema(const QSqlDatabase &AConnection)
{
    ExecStatement(AConnection, u"PRAGMA journal_mode = WAL"_s);
    for (const auto &[Table, Column, Definition] : AddedColumns) {
        if (!HasColumn(AConnection, Table, Column))
            ExecStatement(AConnection, u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(Table, Column, Definition));
    }
    for (const QString &statement : TeamTableStatements())
        ExecStatement(AConnection, statement);
}

// Closes and unregisters the connection when its worker thread ends.
class TThreadConnection
{
  public:
    TThreadConnection()
    {
        static std::atomic<int> counter{0};
        FName = u"ismsd-worker-%1"_s.arg(++counter);
        FConnection = QSqlDatabase::addDatabase(u"QSQLITE"_s, FName);
        FConnection.setDatabaseName(GDatabasePath);
        FConnection.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (!FConnection.open())
            throw EDatabaseError(u"Die Datenbank kann nicht geöffnet werden: "_s +
                                 DatabaseMessage(FConnection.lastError()));
        ExecStatement(FConnection, u"PRAGMA foreign_keys = ON"_s);
        ExecStatement(FConnection, u"PRAGMA synchronous = NORMAL"_s);
    }
    ~TThreadConnection()
    {
        FStatements.clear();
        FConnection.close();
        // The registry refuses to remove a connection while a handle to it is alive.
        FConnection = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
    Q_DISABLE_COPY_MOVE(TThreadConnection)

    QSqlDatabase Connection() const { return FConnection; }

    struct TCachedStatement
    {
        QSqlQuery Query;
        bool InUse = false;
    };
    // Node-based, so references stay valid while other statements are added.
    std::unordered_map<QString, TCachedStatement> FStatements;

  private:
    QString FName;
    QSqlDatabase FConnection;
};

TThreadConnection &ThisThreadConnection()
{
    thread_local TThreadConnection connection;
    return connection;
}

} // namespace

bool TServerStore::Prepare(const QString &ADatabasePath, QString &AError)
{
    GDatabasePath = ADatabasePath;
    TIsmsDatabase database(ADatabasePath);
    if (!database.Open()) {
        AError = database.LastError();
        return false;
    }
    return RunReported(AError, [&] { AddTeamSchema(database.Connection()); });
}

QSqlDatabase TServerStore::ThreadConnection()
{
    return ThisThreadConnection().Connection();
}

TPreparedStatement::TPreparedStatement(const QSqlDatabase &AConnection, const QString &ASql)
{
    TThreadConnection &connection = ThisThreadConnection();
    if (AConnection.connectionName() != connection.Connection().connectionName()) {
        FOwnQuery = PrepareStatement(AConnection, ASql);
        FQuery = &FOwnQuery;
        return;
    }
    auto found = connection.FStatements.find(ASql);
    if (found == connection.FStatements.end())
        found = connection.FStatements
                    .emplace(ASql,
                             TThreadConnection::TCachedStatement{
                                 PrepareStatement(connection.Connection(), ASql), false})
                    .first;
    if (found->second.InUse) {
        FOwnQuery = PrepareStatement(connection.Connection(), ASql);
        FQuery = &FOwnQuery;
        return;
    }
    found->second.InUse = true;
    FInUse = &found->second.InUse;
    FQuery = &found->second.Query;
}

TPreparedStatement::~TPreparedStatement()
{
    FQuery->finish();
    if (FInUse)
        *FInUse = false;
}

std::mutex &TServerStore::WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString TServerStore::NowIsoUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}
