#pragma once

// The server's store: the local schema of TIsmsDatabase (catalog, projects, target
// objects, assignments, deviations, assessments, measures) plus the team tables
// (users, tokens, members, reviews, review events, notifications) and the columns
// server mode adds (visibility, workflow, versions).
//
// Qt SQL connections belong to the thread that opened them, so every worker thread
// gets its own connection on first use. SQLite runs in WAL mode: readers never wait
// for a writer. Writes go through one process-wide mutex (WriteLock), because SQLite
// has a single writer anyway and a deferred transaction that has to upgrade its lock
// would otherwise fail with "database is locked" instead of waiting.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <mutex>

// A statement that is prepared once per thread and reused when it runs on this
// thread's connection (on any other connection it is simply prepared); the frequent checks of every request
// (token, project, target object) would otherwise spend most of their time in SQLite's parser. The statement
// is reset when this object goes, so no read transaction outlives the request. A second use of the same text
// while the first is alive gets a statement of its own.
class TPreparedStatement
{
  public:
    TPreparedStatement(const QSqlDatabase &AConnection, const QString &ASql);
    ~TPreparedStatement();
    Q_DISABLE_COPY_MOVE(TPreparedStatement)

    QSqlQuery &Query() { return *FQuery; }

  private:
    // The cached statement, or FOwnQuery when the cached one cannot be used.
    QSqlQuery *FQuery = nullptr;
    QSqlQuery FOwnQuery;
    bool *FInUse = nullptr;
};

class TServerStore
{
  public:
    TServerStore() = delete;

    // Creates or upgrades the schema; once at start, before any worker runs.
    [[nodiscard]] static bool Prepare(const QString &ADatabasePath, QString &AError);
    // This thread's connection, opened on first use. Throws EDatabaseError when the
    // file cannot be opened.
    static QSqlDatabase ThreadConnection();
    static std::mutex &WriteMutex();
    // UTC now as "yyyy-MM-ddTHH:mm:ssZ".
    static QString NowIsoUtc();
};
