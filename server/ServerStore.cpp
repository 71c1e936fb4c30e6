#include "ServerStore.h"

#include "DatabaseAddress.h"
#include "IsmsDatabase.h"
#include "StorageSql.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace {

TDatabaseAddress GDatabase;

// Keys of PostgreSQL's advisory locks; any two numbers no other application on the
// database uses.
constexpr int LockSpace = 0x49534d53;
constexpr int StartupLockKey = 1;
constexpr int WriteLockKey = 2;

std::mutex GLocalWriteMutex;

QStringList TeamTableStatements()
{
    return {
        u"CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL "
        u"UNIQUE, "
        "display_name TEXT NOT NULL, password_hash TEXT NOT NULL, is_admin INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS access_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
        "expires_at BIGINT NOT NULL, FOREIGN KEY(user_id) REFERENCES users(id) ON DELETE CASCADE)"_s,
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
        // Failed sign-ins per account and per address (TLoginThrottle); times in ms since 1970.
        u"CREATE TABLE IF NOT EXISTS login_failures (throttle_key TEXT PRIMARY KEY, failures INTEGER NOT "
        u"NULL, "
        "last_failure BIGINT NOT NULL, blocked_until BIGINT NOT NULL)"_s,
    };
}

// After the added columns, which some of them index.
QStringList TeamIndexStatements()
{
    return {
        u"CREATE INDEX IF NOT EXISTS idx_tokens_user ON access_tokens(user_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_members_user ON project_members(user_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_review_events_key ON review_events(project_id, target_object_id, "
        "baustein_id)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_notifications_user ON notifications(user_id)"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS idx_users_directory_dn ON users(directory_dn)"_s,
    };
}

// Table, column, definition: the server-only columns on the local tables, and the
// columns the team tables gained later.
const std::tuple<QString, QString, QString> AddedColumns[] = {
    {u"projects"_s, u"visibility"_s, u"TEXT NOT NULL DEFAULT 'private'"_s},
    {u"projects"_s, u"workflow_enabled"_s, u"INTEGER NOT NULL DEFAULT 0"_s},
    {u"requirement_assessments"_s, u"version"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
    {u"measures"_s, u"version"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
    // The entry of a directory user, whose password_hash is empty; NULL for local accounts.
    {u"users"_s, u"directory_dn"_s, u"TEXT"_s},
    {u"users"_s, u"may_create_projects"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
};

void AddTeamSchema(const QSqlDatabase &AConnection)
{
    if (!IsPostgres(AConnection))
        ExecStatement(AConnection, u"PRAGMA journal_mode = WAL"_s);
    for (const QString &statement : TeamTableStatements())
        ExecSchema(AConnection, statement);
    for (const auto &[Table, Column, Definition] : AddedColumns) {
        if (!ColumnExists(AConnection, Table, Column))
            ExecSchema(AConnection, u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(Table, Column, Definition));
    }
    for (const QString &statement : TeamIndexStatements())
        ExecSchema(AConnection, statement);
}

// Closes and unregisters the connection when its worker thread ends.
class TThreadConnection
{
  public:
    TThreadConnection()
    {
        static std::atomic<int> counter{0};
        FName = u"ismsd-worker-%1"_s.arg(++counter);
        FConnection = GDatabase.AddConnection(FName);
        if (!GDatabase.IsPostgres())
            FConnection.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (!FConnection.open())
            throw EDatabaseError(u"Die Datenbank kann nicht geöffnet werden: "_s +
                                 DatabaseMessage(FConnection.lastError()));
        if (GDatabase.IsPostgres()) {
            // The statements are prepared once per connection and are lookups by key; PostgreSQL would
            // otherwise keep planning the access check of every request anew (custom plans), which costs
            // more than executing it.
            // A SET cannot be prepared, hence run as it is.
            QSqlQuery setting(FConnection);
            if (!setting.exec(u"SET plan_cache_mode = force_generic_plan"_s))
                throw EDatabaseError(DatabaseMessage(setting.lastError()));
        } else {
            ExecStatement(FConnection, u"PRAGMA foreign_keys = ON"_s);
            ExecStatement(FConnection, u"PRAGMA synchronous = NORMAL"_s);
        }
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

// Empty until first use and after a reset; a failed open leaves it empty for the next try.
std::unique_ptr<TThreadConnection> &ThreadConnectionSlot()
{
    thread_local std::unique_ptr<TThreadConnection> connection;
    return connection;
}

TThreadConnection &ThisThreadConnection()
{
    std::unique_ptr<TThreadConnection> &connection = ThreadConnectionSlot();
    if (!connection)
        connection = std::make_unique<TThreadConnection>();
    return *connection;
}

// pg_advisory_lock waits for the lock; this session-level lock lasts until it is unlocked
// or the connection ends, so a crashed instance never leaves it behind.
void SetStartupLock(bool ALocked)
{
    TPreparedStatement statement(ThisThreadConnection().Connection(),
                                 ALocked ? u"SELECT pg_advisory_lock(:space, :key)"_s
                                         : u"SELECT pg_advisory_unlock(:space, :key)"_s);
    statement.Query().bindValue(u":space"_s, LockSpace);
    statement.Query().bindValue(u":key"_s, StartupLockKey);
    ExecPrepared(statement.Query());
}

void ExecCached(const QSqlDatabase &AConnection, const QString &ASql)
{
    TPreparedStatement statement(AConnection, ASql);
    ExecPrepared(statement.Query());
}

} // namespace

bool TServerStore::Configure(const QString &ADatabase, QString &AError)
{
    GDatabase = TDatabaseAddress::FromText(ADatabase);
    AError = GDatabase.Problem();
    return AError.isEmpty();
}

bool TServerStore::RunAlone(const std::function<bool(QString &)> &AStep, QString &AError)
{
    if (!GDatabase.IsPostgres())
        return AStep(AError);
    if (!RunReported(AError, [] { SetStartupLock(true); }))
        return false;
    const bool ok = AStep(AError);
    QString unlockError;
    return RunReported(unlockError, [] { SetStartupLock(false); }) && ok;
}

bool TServerStore::Prepare(QString &AError)
{
    TIsmsDatabase database(GDatabase);
    return OpenWithSchema(database, AError);
}

bool TServerStore::OpenWithSchema(TIsmsDatabase &ADatabase, QString &AError)
{
    if (!ADatabase.Open()) {
        AError = ADatabase.LastError();
        return false;
    }
    return RunReported(AError, [&] { AddTeamSchema(ADatabase.Connection()); });
}

QSqlDatabase TServerStore::ThreadConnection()
{
    return ThisThreadConnection().Connection();
}

void TServerStore::ForgetThreadConnection()
{
    if (GDatabase.IsPostgres())
        ThreadConnectionSlot().reset();
}

bool TServerStore::IsReachable()
{
    bool answered = false;
    try {
        TPreparedStatement statement(ThreadConnection(), u"SELECT 1"_s);
        answered = statement.Query().exec() && statement.Query().next();
    } catch (const std::exception &) {
        answered = false;
    }
    if (!answered)
        ForgetThreadConnection();
    return answered;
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

TWriteTransaction::TWriteTransaction(const QSqlDatabase &AConnection)
    : FLocalLock(GLocalWriteMutex), FTransaction(AConnection)
{
    if (!IsPostgres(AConnection))
        return;
    TPreparedStatement statement(AConnection, u"SELECT pg_advisory_xact_lock(:space, :key)"_s);
    statement.Query().bindValue(u":space"_s, LockSpace);
    statement.Query().bindValue(u":key"_s, WriteLockKey);
    ExecPrepared(statement.Query());
}

TReadSnapshot::TReadSnapshot(const QSqlDatabase &AConnection) : FConnection(AConnection)
{
    if (IsPostgres(FConnection))
        return;
    ExecCached(FConnection, u"BEGIN"_s);
    FOpen = true;
}

TReadSnapshot::~TReadSnapshot()
{
    QString ignored;
    if (FOpen)
        (void)RunReported(ignored, [this] { ExecCached(FConnection, u"COMMIT"_s); });
}

QString TServerStore::NowIsoUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}
