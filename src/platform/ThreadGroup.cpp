/*
 * Each function runs on its own thread, and the thread is listed beside a shared flag that it sets
 * as its last step. Start first has Reap join whatever has finished, so dead threads do not pile
 * up, while JoinAll takes the list away in batches until nothing is left. Both join with the mutex
 * released; the mutex guards the list and the two counters through which overlapping JoinAll calls
 * wait for each other.
 */
#include "platform/ThreadGroup.h"

#include "platform/ThreadJob.h"

#include <string>
#include <system_error>

namespace platform {

ThreadGroup::~ThreadGroup() {
    JoinAll();
}

bool ThreadGroup::Start(std::function<void()> fn) {
    if (!fn) return false;
    Reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    // Refusing while a JoinAll is counted keeps its loop from chasing newly started threads.
    if (joiners_ > 0) return false;
    try {
        std::thread thread([fn = std::move(fn), done]() mutable {
            RunLoggingExceptions("thread", fn);
            fn = nullptr;  // captures are released before the thread counts as done
            done->store(true, std::memory_order_release);
        });
        threads_.push_back(Entry{std::move(thread), std::move(done)});
    } catch (const std::system_error& e) {
        Log::Error(std::string("could not start a thread: ") + e.what());
        return false;
    }
    return true;
}

std::size_t ThreadGroup::Reap() {
    std::list<Entry> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            auto next = std::next(it);
            if (it->done->load(std::memory_order_acquire)) {
                // The splice moves the node into the other list, so `next` had to be taken before
                // it.
                finished.splice(finished.end(), threads_, it);
            }
            it = next;
        }
    }
    for (auto& entry : finished) entry.thread.join();  // returns at once: the function ended
    return finished.size();
}

void ThreadGroup::JoinAll() {
    std::unique_lock lock(mutex_);
    ++joiners_;
    for (;;) {
        if (threads_.empty()) {
            // Another JoinAll may still be joining a batch it took: wait for it too.
            joined_.wait(lock, [this] { return inFlight_ == 0 || !threads_.empty(); });
            if (threads_.empty()) break;
        }
        std::list<Entry> batch;
        batch.swap(threads_);
        inFlight_ += batch.size();
        // The lock is released because a thread being joined may itself need the mutex, for
        // instance in Size, before it can end.
        lock.unlock();
        for (auto& entry : batch) {
            if (entry.thread.get_id() == std::this_thread::get_id()) {
                entry.thread.detach();
            } else {
                entry.thread.join();
            }
        }
        lock.lock();
        // `batch` still holds its joined entries, so its size undoes exactly what was added above.
        inFlight_ -= batch.size();
        joined_.notify_all();
    }
    --joiners_;
}

std::size_t ThreadGroup::Size() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

std::size_t ThreadGroup::Running() const {
    std::lock_guard lock(mutex_);
    std::size_t running = 0;
    for (const auto& entry : threads_) {
        if (!entry.done->load(std::memory_order_acquire)) ++running;
    }
    return running;
}

}  // namespace platform
