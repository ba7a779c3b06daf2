#include "platform/WorkerPool.h"

#include "platform/ThreadJob.h"

#include <algorithm>
#include <string>

namespace platform {

WorkerPool::WorkerPool(std::size_t threads) : threadCount_(std::max<std::size_t>(1, threads)) {
    workers_.reserve(threadCount_);
    for (std::size_t i = 0; i < threadCount_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
    Shutdown(Pending::Drop);
}

WorkerPool& WorkerPool::Default() {
    // Statics end in the reverse order of their making: make the log's state first, so that
    // it is still there while the pool's destructor waits for jobs that log.
    static const bool logFirst = (Log::RemoveSink(0), true);
    (void)logFirst;
    static WorkerPool pool(std::max(2u, std::thread::hardware_concurrency()));
    return pool;
}

bool WorkerPool::Submit(Job job) {
    if (!job) return false;
    {
        std::lock_guard lock(mutex_);
        if (!accepting_) return false;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::Shutdown(Pending pending) {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
        stopping_ = true;
        if (pending == Pending::Drop) dropped.swap(queue_);
    }
    wake_.notify_all();
    // Dropped jobs are destroyed outside the lock: their captures may do anything.
    dropped.clear();

    std::lock_guard joinLock(joinMutex_);
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool WorkerPool::Accepting() const {
    std::lock_guard lock(mutex_);
    return accepting_;
}

void WorkerPool::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping and nothing left to run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        RunLoggingExceptions("worker job", job);
    }
}

}  // namespace platform
