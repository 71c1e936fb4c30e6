#pragma once

// The worker threads that run the server's blocking handlers (everything that touches the
// store). A plain pool wakes whichever waiting thread the system picks, which spreads
// requests over all threads in turn. Here the thread that became idle last takes the next
// request, so that under light and moderate load a few warm threads serve everything, and
// with them a few database connections whose server processes keep their caches; with two
// instances on one PostgreSQL database that halves the backends in use. Requests beyond
// the idle threads wait in arrival order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool
{
  public:
    explicit TWorkerPool(size_t AThreadCount);
    // Runs the jobs still queued, then ends every thread.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    void Enqueue(std::function<void()> AJob);
    // Jobs already queued still run; later ones are dropped.
    void Shutdown();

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
