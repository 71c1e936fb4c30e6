#pragma once

// Ends the sessions of people the directory no longer lets in. Every RecheckSeconds a
// thread of its own reads, for each directory user who holds a live token, their entry
// again: a person who is gone, disabled or locked, or out of the user group loses every
// token (on every instance, since tokens are rows), and the administrator and creator
// flags follow the groups. While the directory cannot be reached, nothing changes: an
// outage must not sign everybody out.
//
// Each instance on a shared PostgreSQL database runs its own watch; two that check the
// same person reach the same verdict.

#include "DirectorySettings.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class TDirectoryWatch
{
  public:
    // Starts the thread.
    explicit TDirectoryWatch(const TDirectorySettings &ASettings);
    // Stops it, waiting for a check under way.
    ~TDirectoryWatch();
    Q_DISABLE_COPY_MOVE(TDirectoryWatch)

  private:
    void Run();
    void CheckSignedInUsers();
    // False while the directory cannot be reached: the round ends there.
    bool CheckUser(int AUserId, const QString &ADn);

    TDirectorySettings FSettings;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FThread;
};
