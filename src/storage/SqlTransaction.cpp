#include "SqlTransaction.h"

#include "StorageSql.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

// Connection name -> whether a joined transaction ended without committing. Connections
// are used by the thread that opened them only, so one registry per thread suffices.
QHash<QString, bool> &OpenTransactions()
{
    thread_local QHash<QString, bool> open;
    return open;
}

} // namespace

TSqlTransaction::TSqlTransaction(const QSqlDatabase &AConnection)
    : FConnection(AConnection), FJoined(OpenTransactions().contains(AConnection.connectionName()))
{
    if (!FJoined) {
        Begin();
        OpenTransactions().insert(FConnection.connectionName(), false);
    }
    FPending = true;
}

// Qt's driver commits and rolls back with plain COMMIT and ROLLBACK, whatever began the transaction.
void TSqlTransaction::Begin()
{
    if (IsPostgres(FConnection)) {
        if (!FConnection.transaction())
            throw EDatabaseError(DatabaseMessage(FConnection.lastError()));
        return;
    }
    QSqlQuery begin(FConnection);
    if (!begin.exec(u"BEGIN IMMEDIATE"_s))
        throw EDatabaseError(DatabaseMessage(begin.lastError()));
}

TSqlTransaction::~TSqlTransaction()
{
    if (FJoined) {
        if (FPending)
            OpenTransactions()[FConnection.connectionName()] = true;
        return;
    }
    if (FPending)
        FConnection.rollback();
    OpenTransactions().remove(FConnection.connectionName());
}

void TSqlTransaction::Commit()
{
    if (!FJoined && OpenTransactions().value(FConnection.connectionName()))
        throw EDatabaseError(u"Ein Teil der Transaktion ist fehlgeschlagen; nichts wurde gespeichert."_s);
    if (!FJoined && !FConnection.commit())
        throw EDatabaseError(DatabaseMessage(FConnection.lastError()));
    FPending = false;
}
