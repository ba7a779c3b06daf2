/*
 * Jobs gather in one vector under a mutex, and Drain runs them on whichever thread calls it. A job
 * that throws is logged and the rest of the batch still runs.
 */
#include "platform/MainThreadQueue.h"

#include "platform/Log.h"

#include <exception>
#include <string>

namespace platform {

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(Work work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
    std::vector<Work> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch frees the lock before jobs run, so a job may call Post or Clear
        // without deadlock.
        batch.swap(pending_);
    }
    for (auto& work : batch) {
        try {
            if (work) work();
        } catch (const std::exception& e) {
            Log::Error(std::string("main-thread job threw: ") + e.what());
        } catch (...) {
            Log::Error("main-thread job threw an unknown exception");
        }
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace platform
