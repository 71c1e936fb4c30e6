/*
 * Re-checks signed-in directory users on a thread of its own. The constructor starts Run, which
 * waits RecheckSeconds at a time on FWake and, unless FStopping is set, releases FMutex for one
 * round of CheckSignedInUsers. The destructor sets the flag, wakes the thread and joins it, so a
 * round under way is finished first.
 */
#include "DirectoryWatch.h"

#include "DirectoryAccounts.h"
#include "ServerStore.h"
#include "UserStore.h"

#include <chrono>
#include <cstdio>

// FThread is declared last, so FSettings, FMutex and FStopping exist before Run starts.
TDirectoryWatch::TDirectoryWatch(const TDirectorySettings &ASettings)
    : FSettings(ASettings), FThread([this] { Run(); })
{
}

TDirectoryWatch::~TDirectoryWatch()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TDirectoryWatch::Run()
{
    std::unique_lock<std::mutex> lock(FMutex);
    while (
        !FWake.wait_for(lock, std::chrono::seconds(FSettings.RecheckSeconds), [this] { return FStopping; })) {
        // Unlocked during a round so the destructor can set FStopping without waiting for the
        // directory.
        lock.unlock();
        CheckSignedInUsers();
        lock.lock();
    }
}

// A failing store is logged and tried again next round, on a new connection.
void TDirectoryWatch::CheckSignedInUsers()
{
    try {
        for (const TSignedInDirectoryUser &user :
             TUserStore(TServerStore::ThreadConnection()).SignedInDirectoryUsers()) {
            // A false return means the directory is unreachable, and the remaining users keep
            // their state until the next round.
            if (!CheckUser(user.UserId, user.Dn))
                return;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: Prüfung der Verzeichnisbenutzer: %s\n", e.what());
        TServerStore::ForgetThreadConnection();
    }
}

bool TDirectoryWatch::CheckUser(int AUserId, const QString &ADn)
{
    // Asked before the transaction opens, so no write lock is held while the directory answers.
    const TDirectoryAccount account = TDirectoryAccounts(FSettings).Recheck(ADn);
    if (account.Verdict == dvUnreachable)
        return false;
    const QSqlDatabase connection = TServerStore::ThreadConnection();
    TUserStore users(connection);
    TWriteTransaction transaction(connection);
    if (account.Verdict == dvAccepted) {
        users.UpdateDirectoryRoles(AUserId, account.Record.IsAdmin, account.Record.MayCreateProjects);
    } else {
        users.EndSessions(AUserId);
        std::fprintf(stderr, "Verzeichnisdienst: Sitzungen von Benutzer %d beendet\n", AUserId);
    }
    transaction.Commit();
    return true;
}
