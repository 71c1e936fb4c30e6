#pragma once

// One explicit transaction on a connection. It rolls back on destruction unless
// Commit succeeded, so every early exit, also by exception, leaves the store as it
// was before. Begin and commit failures throw EDatabaseError.
//
// On SQLite it begins IMMEDIATE, taking the write lock at once, where the connection's
// busy time-out lets it wait for another writer. A deferred transaction reads first and
// fails with "database is locked" without waiting when it later needs the write lock
// while someone else holds it.
//
// A transaction opened while another one is open on the same connection (the server
// runs each writing request in one) joins it: it begins and commits nothing itself,
// and if it ends without Commit, the outer one can no longer commit either.

#include <QSqlDatabase>

class TSqlTransaction
{
  public:
    explicit TSqlTransaction(const QSqlDatabase &AConnection);
    ~TSqlTransaction();
    Q_DISABLE_COPY_MOVE(TSqlTransaction)

    void Commit();

  private:
    void Begin();

    QSqlDatabase FConnection;
    bool FPending = false;
    bool FJoined = false;
};
