#pragma once
// Injectable clocks. Code that waits (time-outs, watchdogs, schedules) reads time through a
// Clock so that tests can run a 20-second watchdog in milliseconds.
#include <atomic>
#include <chrono>
#include <memory>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never goes backwards.
    virtual double Now() const = 0;

    // The process-wide clock (a steady clock unless a test installed another).
    static Clock& Default();
    static void SetDefault(std::shared_ptr<Clock> clock);  // nullptr restores the steady clock
};

class SteadyClock final : public Clock {
  public:
    double Now() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double Now() const override { return now_.load(); }
    void Advance(double seconds) { now_.store(now_.load() + seconds); }
    void Set(double seconds) { now_.store(seconds); }

  private:
    std::atomic<double> now_;
};

}  // namespace platform
