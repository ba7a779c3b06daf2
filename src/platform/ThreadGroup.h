#pragma once
// Short-lived threads that their owner can still join: each Start runs a function on a new
// thread; finished threads are reaped (joined) on the next Start or Reap, and JoinAll (also
// run by the destructor) waits for every thread still running. The downloaders start one such
// dispatch thread per download and join them all when they are destroyed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class ThreadGroup {
  public:
    ThreadGroup() = default;
    ~ThreadGroup();

    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Runs `fn` on a new thread. A function that throws is logged. Returns false when the
    // group is joining (JoinAll in progress from another thread) or the thread could not start.
    bool Start(std::function<void()> fn);
    // Joins the threads that have finished. Returns how many were joined.
    std::size_t Reap();
    // Waits for every thread of the group. A thread of the group that calls this does not
    // wait for itself (it is detached instead). Starting is possible again afterwards.
    void JoinAll();
    // Threads started and not yet joined (running or finished).
    std::size_t Size() const;
    // Threads whose function has not yet returned.
    std::size_t Running() const;

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    mutable std::mutex mutex_;
    std::list<Entry> threads_;
    std::condition_variable joined_;
    std::size_t joiners_ = 0;   // JoinAll calls in progress
    std::size_t inFlight_ = 0;  // threads taken out of the list and being joined
};

}  // namespace platform
