#pragma once

// The server's store: the local schema of TIsmsDatabase (catalog, projects, target
// objects, assignments, deviations, assessments, measures) plus the team tables
// (users, tokens, members, reviews, review events, notifications) and the columns
// server mode adds (visibility, workflow, versions).
//
// The store is a SQLite file or a PostgreSQL database (see TDatabaseAddress); several
// ismsd processes may share a PostgreSQL database, and then nothing that must be shared
// lives in one process: tokens, versions and reviews are rows, and the locks below are
// the database's.
//
// Qt SQL connections belong to the thread that opened them, so every worker thread
// gets its own connection on first use. SQLite runs in WAL mode: readers never wait
// for a writer. Writing requests run in TWriteTransaction, one writer at a time, because
// SQLite has a single writer anyway and a deferred transaction that has to upgrade its
// lock would otherwise fail with "database is locked" instead of waiting.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "SqlTransaction.h"

#include <functional>
#include <mutex>

class TIsmsDatabase;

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

    // Names the store (a file path or a postgresql:// URL) for every connection to come;
    // false with the reason when the address cannot be used.
    [[nodiscard]] static bool Configure(const QString &ADatabase, QString &AError);
    // Runs AStep while no other process on the same PostgreSQL database runs its own: two
    // instances starting together must not both create the schema, the first administrator
    // or the catalog. On SQLite it simply runs AStep.
    [[nodiscard]] static bool RunAlone(const std::function<bool(QString &)> &AStep, QString &AError);
    // Creates or upgrades the schema; at start, before any worker runs.
    [[nodiscard]] static bool Prepare(QString &AError);
    // Opens ADatabase with the server's full schema, created or upgraded as needed.
    [[nodiscard]] static bool OpenWithSchema(TIsmsDatabase &ADatabase, QString &AError);
    // This thread's connection, opened on first use. Throws EDatabaseError when the
    // store cannot be opened.
    static QSqlDatabase ThreadConnection();
    // After a request failed in the store: on PostgreSQL this thread's connection is closed
    // and the next request opens a new one, so that a database server that restarted or
    // failed over is reached again without restarting ismsd. No handle to it may be alive.
    static void ForgetThreadConnection();
    // Whether the store answers a trivial statement on this thread's connection, opened when
    // needed. A failure forgets the connection (see ForgetThreadConnection), so that the next
    // call tries a new one. Never throws.
    [[nodiscard]] static bool IsReachable();
    // UTC now as "yyyy-MM-ddTHH:mm:ssZ".
    static QString NowIsoUtc();
};

// Every writing request runs in one transaction and as the only writer: in this process
// and, on PostgreSQL, in every process on the database (an advisory lock held to the end
// of the transaction), so that read-check-write sequences such as a review transition or
// the last-owner rule hold across instances, and a request's changes land together or
// not at all (with one commit, one flush of the log). Without Commit it rolls back.
// Throws EDatabaseError when the transaction or the lock cannot be had.
class TWriteTransaction
{
  public:
    explicit TWriteTransaction(const QSqlDatabase &AConnection);
    Q_DISABLE_COPY_MOVE(TWriteTransaction)

    void Commit() { FTransaction.Commit(); }

  private:
    std::unique_lock<std::mutex> FLocalLock;
    TSqlTransaction FTransaction;
};

// One snapshot for all reads of a request on SQLite: consistent answers, and SQLite
// takes its file locks once instead of once per statement. On PostgreSQL each statement
// reads a committed state of its own: a snapshot would cost two more round trips per
// request, and a read that straddles a concurrent write answers as if it had come a
// moment earlier or later.
class TReadSnapshot
{
  public:
    explicit TReadSnapshot(const QSqlDatabase &AConnection);
    ~TReadSnapshot();
    Q_DISABLE_COPY_MOVE(TReadSnapshot)

  private:
    QSqlDatabase FConnection;
    bool FOpen = false;
};
