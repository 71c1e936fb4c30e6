#pragma once

// The worker threads of the server. cpp-httplib's own pool wakes whichever waiting thread
// the system picks, which spreads requests over all threads in turn. Here the thread that
// became idle last takes the next request, so that under light and moderate load a few
// warm threads serve everything, and with them a few database connections whose server
// processes keep their caches; with two instances on one PostgreSQL database that halves
// the backends in use. Requests beyond the idle threads wait in arrival order.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool : public httplib::TaskQueue
{
  public:
    explicit TWorkerPool(size_t AThreadCount);
    ~TWorkerPool() override;
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    void enqueue(std::function<void()> AJob) override;
    void shutdown() override;

  private:
    struct TWorker
    {
        std::condition_variable Wake;
        std::function<void()> Job;
    };

    void Run(TWorker &AWorker);

    std::mutex FMutex;
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    std::vector<TWorker *> FIdle;
    std::deque<std::function<void()>> FBacklog;
    std::vector<std::thread> FThreads;
    bool FShutdown = false;
};
