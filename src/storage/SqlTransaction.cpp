#include "SqlTransaction.h"

#include "StorageSql.h"

TSqlTransaction::TSqlTransaction(const QSqlDatabase &AConnection) : FConnection(AConnection)
{
    if (!FConnection.transaction())
        throw EDatabaseError(DatabaseMessage(FConnection.lastError()));
    FPending = true;
}

TSqlTransaction::~TSqlTransaction()
{
    if (FPending)
        FConnection.rollback();
}

void TSqlTransaction::Commit()
{
    if (!FConnection.commit())
        throw EDatabaseError(DatabaseMessage(FConnection.lastError()));
    FPending = false;
}
