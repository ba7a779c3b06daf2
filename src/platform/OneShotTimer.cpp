/*
 * Runs callbacks one at a time on a single thread, each once its due time on the service's clock
 * has passed. Schedule and Cancel edit two maps under one mutex, one ordered by due time and one
 * indexed by id, and wake the thread to look again. An entry must enter and leave both maps
 * together. OneShotTimer keeps one id on a service and replaces it on each start.
 */
#include "platform/OneShotTimer.h"

#include "platform/ThreadJob.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace platform {
namespace {
// How often the timer thread re-reads a clock that is not real time.
constexpr double kPollSeconds = 0.005;
}  // namespace

TimerService::TimerService() : clock_(std::make_shared<SteadyClock>()), realTime_(true) {
    thread_ = std::thread([this] { Run(); });
}

TimerService::TimerService(std::shared_ptr<const Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()), realTime_(false) {
    thread_ = std::thread([this] { Run(); });
}

TimerService::~TimerService() {
    Shutdown();
}

TimerService& TimerService::Default() {
    // The log outlives the service (see WorkerPool::Default).
    static const bool logFirst = (Log::RemoveSink(0), true);
    (void)logFirst;
    static TimerService service;
    return service;
}

TimerId TimerService::Schedule(double seconds, Callback callback) {
    if (!callback) return kNoTimer;
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return kNoTimer;
        id = nextId_++;
        // The scale is applied here only, so a later SetTimeScale leaves waiting timers where they
        // are. At time 10, 2 seconds with scale 0.5 fall due at 11.
        const double due = clock_->Now() + std::max(0.0, seconds) * scale_;
        timers_.emplace(std::make_pair(due, id), std::move(callback));
        dueById_.emplace(id, due);
    }
    wake_.notify_all();
    return id;
}

bool TimerService::Cancel(TimerId id) {
    // Destroying a callback can run destructors of what it captured, which may call back into this
    // service and would deadlock under the lock.
    Callback dropped;
    {
        std::lock_guard lock(mutex_);
        auto due = dueById_.find(id);
        if (due == dueById_.end()) return false;
        auto timer = timers_.find(std::make_pair(due->second, id));
        dropped = std::move(timer->second);
        timers_.erase(timer);
        dueById_.erase(due);
    }
    wake_.notify_all();
    return true;  // `dropped` is destroyed outside the lock
}

bool TimerService::CancelAndWait(TimerId id) {
    const bool cancelled = Cancel(id);
    // A callback that cancels its own timer must not wait for itself. OnTimerThread takes the
    // mutex too, so it has to be asked before the lock below.
    if (!cancelled && id != kNoTimer && !OnTimerThread()) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return running_ != id; });
    }
    return cancelled;
}

bool TimerService::IsPending(TimerId id) const {
    std::lock_guard lock(mutex_);
    return dueById_.count(id) != 0;
}

std::size_t TimerService::Pending() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

void TimerService::SetTimeScale(double factor) {
    std::lock_guard lock(mutex_);
    scale_ = factor > 0.0 ? factor : 1.0;
}

double TimerService::TimeScale() const {
    std::lock_guard lock(mutex_);
    return scale_;
}

void TimerService::Wake() {
    wake_.notify_all();
}

void TimerService::Shutdown() {
    std::map<std::pair<double, TimerId>, Callback> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(timers_);
        dueById_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        if (OnTimerThread()) {
            thread_.detach();  // shut down from a callback: the loop ends on its own
        } else {
            thread_.join();
        }
    }
}

bool TimerService::OnTimerThread() const {
    std::lock_guard lock(mutex_);
    return threadId_ == std::this_thread::get_id();
}

void TimerService::Run() {
    std::unique_lock lock(mutex_);
    threadId_ = std::this_thread::get_id();
    while (!stop_) {
        if (timers_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = timers_.begin();
        const double now = clock_->Now();
        const double due = first->first.first;
        if (due > now) {
            double wait = due - now;
            // Another clock may jump at any moment without a notification, so sleep at most 5 ms
            // of real time before reading it again.
            if (!realTime_) wait = std::min(wait, kPollSeconds);
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        const TimerId id = first->first.second;
        Callback callback = std::move(first->second);
        timers_.erase(first);
        dueById_.erase(id);
        // Set under the same lock as the erase, so CancelAndWait finds the timer either pending or
        // running, with no gap between.
        running_ = id;
        lock.unlock();
        RunLoggingExceptions("timer callback", callback);
        // Captured objects are released before waiters are told the timer has finished.
        callback = nullptr;
        lock.lock();
        running_ = kNoTimer;
        finished_.notify_all();
    }
}

OneShotTimer::OneShotTimer(TimerService& service) : service_(service) {}

OneShotTimer::~OneShotTimer() {
    service_.CancelAndWait(id_);
}

void OneShotTimer::Start(double seconds, TimerService::Callback callback) {
    // Called from the timer's own callback this does not block, so a callback can start its timer
    // again.
    service_.CancelAndWait(id_);
    id_ = service_.Schedule(seconds, std::move(callback));
}

bool OneShotTimer::Stop() {
    const bool cancelled = service_.CancelAndWait(id_);
    id_ = kNoTimer;
    return cancelled;
}

bool OneShotTimer::Pending() const {
    return service_.IsPending(id_);
}

}  // namespace platform
