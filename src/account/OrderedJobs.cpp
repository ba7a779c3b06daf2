/*
 * Drains a locked queue with one worker task at a time: Post submits RunQueued only when none is
 * running, and RunQueued clears the flag when the queue is empty.
 */
#include "account/OrderedJobs.h"

#include "platform/ThreadJob.h"

namespace account {

bool OrderedJobs::Post(Job job) {
    if (!job) return false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (running_) return true;  // the worker that runs the queue takes it
        running_ = true;
    }
    if (pool_.Submit([this] { RunQueued(); })) return true;
    std::lock_guard lock(mutex_);
    queue_.clear();
    running_ = false;
    idle_.notify_all();
    return false;
}

void OrderedJobs::RunQueued() {
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            // The empty check and the reset of running_ share one lock; otherwise a job posted
            // between them could stay queued with no worker.
            if (queue_.empty()) {
                running_ = false;
                idle_.notify_all();
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        platform::RunLoggingExceptions("an ordered job", job);
    }
}

void OrderedJobs::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && queue_.empty(); });
}

}  // namespace account
