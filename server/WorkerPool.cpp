/*
 * A fixed set of threads loops in Run, all under one mutex. Enqueue hands a job straight to the
 * worker at the back of FIdle and wakes only that worker through its own condition variable. When
 * no worker is idle, the job goes to FBacklog instead, and workers take from the backlog before
 * they idle again. Shutdown sets the flag, wakes every worker and joins them all, and the workers
 * empty the backlog before they return.
 */
#include "WorkerPool.h"

TWorkerPool::TWorkerPool(size_t AThreadCount)
{
    for (size_t index = 0; index < AThreadCount; ++index)
        FWorkers.push_back(std::make_unique<TWorker>());
    for (const auto &worker : FWorkers)
        FThreads.emplace_back([this, &worker = *worker] { Run(worker); });
}

TWorkerPool::~TWorkerPool()
{
    Shutdown();
}

void TWorkerPool::Enqueue(std::function<void()> AJob)
{
    std::unique_lock lock(FMutex);
    if (FShutdown)
        return;
    if (FIdle.empty()) {
        FBacklog.push_back(std::move(AJob));
        return;
    }
    TWorker *worker = FIdle.back();
    FIdle.pop_back();
    worker->Job = std::move(AJob);
    lock.unlock();
    worker->Wake.notify_one();
}

void TWorkerPool::Shutdown()
{
    {
        const std::lock_guard lock(FMutex);
        if (FShutdown)
            return;
        FShutdown = true;
    }
    for (const auto &worker : FWorkers)
        worker->Wake.notify_one();
    for (std::thread &thread : FThreads)
        thread.join();
}

// Takes from the backlog first; otherwise waits at the top of the idle stack until a job
// is handed over. Jobs already queued still run after shutdown.
void TWorkerPool::Run(TWorker &AWorker)
{
    std::unique_lock lock(FMutex);
    for (;;) {
        std::function<void()> job;
        if (!FBacklog.empty()) {
            job = std::move(FBacklog.front());
            FBacklog.pop_front();
        } else if (FShutdown) {
            return;
        } else {
            FIdle.push_back(&AWorker);
            AWorker.Wake.wait(lock, [&] { return AWorker.Job || FShutdown; });
            if (!AWorker.Job) {
                // Woken by shutdown without a job: the worker leaves the idle stack and loops
                // back, so it drains the backlog or returns.
                std::erase(FIdle, &AWorker);
                continue;
            }
            job = std::move(AWorker.Job);
            AWorker.Job = nullptr;
        }
        // The mutex is released while the job runs, so Enqueue and the other workers are not
        // blocked by a long handler.
        lock.unlock();
        job();
        lock.lock();
    }
}
