#pragma once
// One-shot timers run by a timer thread. A callback runs once on the service's timer thread
// when its time has come, unless it was cancelled first; code that must touch the main thread
// posts from the callback to MainThreadQueue.
//
// Durations pass through a scale factor and the service reads time through a Clock, so tests
// can run a 20-second watchdog in milliseconds (SetTimeScale(0.001)) or drive a ManualClock.
#include "platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform {

using TimerId = std::uint64_t;  // 0 is never a valid timer
inline constexpr TimerId kNoTimer = 0;

class TimerService {
  public:
    using Callback = std::function<void()>;

    // Real time (a steady clock).
    TimerService();
    // Time read from `clock`. The timer thread re-reads a clock it was given every few
    // milliseconds, and at once after Wake(); tests advance a ManualClock and call Wake().
    explicit TimerService(std::shared_ptr<const Clock> clock);
    // Drops the timers that have not fired and joins the timer thread.
    ~TimerService();

    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // The process-wide service (real time) that the program's watchdogs use.
    static TimerService& Default();

    // Runs `callback` once, `seconds` (times the time scale) from now. Timers that are due at
    // the same moment fire in scheduling order. Returns kNoTimer after Shutdown.
    TimerId Schedule(double seconds, Callback callback);
    // True when the timer was still pending and will now never run; false when it already ran,
    // is running right now, was cancelled before, or never existed.
    bool Cancel(TimerId id);
    // As Cancel, and if the callback is running right now on the timer thread, waits until it
    // has returned (unless called from that callback). After it returns the callback no longer
    // runs, so its captures may be destroyed.
    bool CancelAndWait(TimerId id);
    bool IsPending(TimerId id) const;
    std::size_t Pending() const;

    // Multiplies the durations of timers scheduled from now on (1.0 = real durations).
    void SetTimeScale(double factor);
    double TimeScale() const;

    // Makes the timer thread look at the clock again at once.
    void Wake();
    // Drops pending timers, waits for a running callback and joins. Idempotent.
    void Shutdown();

    // True when called from this service's timer thread (that is, from a callback).
    bool OnTimerThread() const;

  private:
    void Run();

    std::shared_ptr<const Clock> clock_;
    const bool realTime_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::map<std::pair<double, TimerId>, Callback> timers_;
    std::unordered_map<TimerId, double> dueById_;
    TimerId nextId_ = 1;
    TimerId running_ = kNoTimer;
    double scale_ = 1.0;
    bool stop_ = false;
    std::thread::id threadId_;
    std::thread thread_;
};

// A single restartable timer owned by one object; cancels (and waits for a running callback)
// when it is stopped or destroyed, so a callback never outlives its owner.
class OneShotTimer {
  public:
    explicit OneShotTimer(TimerService& service = TimerService::Default());
    ~OneShotTimer();

    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Starts the timer; a pending earlier start is cancelled first.
    void Start(double seconds, TimerService::Callback callback);
    // True when the timer was pending and is now cancelled before it ran.
    bool Stop();
    bool Pending() const;

  private:
    TimerService& service_;
    TimerId id_ = kNoTimer;
};

}  // namespace platform
