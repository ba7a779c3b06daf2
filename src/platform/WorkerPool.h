#pragma once
// A fixed set of worker threads taking jobs from one first-in, first-out queue.
// Download jobs run here; their results go back to the main thread through MainThreadQueue.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
  public:
    using Job = std::function<void()>;

    // What Shutdown does with jobs that were queued but not yet started.
    enum class Pending { Run, Drop };

    explicit WorkerPool(std::size_t threads);
    // Drops queued jobs, lets running ones end and joins the workers.
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool, created on first use with max(2, hardware threads) workers.
    static WorkerPool& Default();

    // Queues a job. Returns false (and drops the job) once Shutdown has begun.
    // A job that throws is logged; the worker goes on with the next job.
    bool Submit(Job job);

    // Stops accepting jobs, runs or drops what is queued, waits for running jobs to end and
    // joins the workers. Idempotent; must not be called from one of the pool's own jobs.
    void Shutdown(Pending pending = Pending::Run);

    std::size_t Size() const { return threadCount_; }
    // Jobs queued and not yet started.
    std::size_t Queued() const;
    bool Accepting() const;

  private:
    void WorkerLoop();

    const std::size_t threadCount_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool accepting_ = true;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::mutex joinMutex_;
};

}  // namespace platform
