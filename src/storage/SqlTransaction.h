#pragma once

// One explicit transaction on a connection. It rolls back on destruction unless
// Commit succeeded, so every early exit, also by exception, leaves the store as it
// was before. Begin and commit failures throw EDatabaseError.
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
    QSqlDatabase FConnection;
    bool FPending = false;
    bool FJoined = false;
};
