#pragma once
// Runs jobs on a worker pool one after another, in the order they were posted: a job starts
// only when the one before it has ended, so a read posted after a write sees what was written.
// The remembered login's store and lookup run here, off the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/WorkerPool.h"

namespace account {

class OrderedJobs {
  public:
    using Job = std::function<void()>;

    explicit OrderedJobs(platform::WorkerPool& pool) : pool_(pool) {}
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;
    // Waits for the jobs posted so far.
    ~OrderedJobs() { WaitIdle(); }

    // Queues `job` after every job posted before it. False (and the job dropped) when the pool
    // no longer takes work. A job that throws is logged; the next one runs all the same.
    bool Post(Job job);
    // Waits until every job posted so far has ended. Not from one of the jobs.
    void WaitIdle();

  private:
    void RunQueued();

    platform::WorkerPool& pool_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool running_ = false;  // a worker is running the queue
};

}  // namespace account
