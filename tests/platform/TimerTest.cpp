/*
 * Drives TimerService and OneShotTimer in two ways. With a ManualClock a test advances the time
 * and then calls Wake, so that the service looks at the clock again; without one, real time passes
 * and delays are short or shrunk by SetTimeScale. Callbacks run on the timer thread, so their
 * results come back through atomics, promises or a Recorder guarded by a mutex, and the tests wait
 * for them in real time with a limit.
 */
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/OneShotTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "support/LogCapture.h"

using platform::ManualClock;
using platform::OneShotTimer;
using platform::TimerService;
using namespace std::chrono_literals;

namespace {

// Waits (in real time) until `done` holds, for at most `limit`.
template <class Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit = 5000ms) {
    // Uses steady_clock, so the limit depends neither on changes of the wall clock nor on a
    // ManualClock under test.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Keeps the numbers of the callbacks in the order they ran. Mark's callback holds a pointer to the
// recorder, which must therefore still exist when the callback runs.
struct Recorder {
    std::mutex mutex;
    std::vector<int> fired;
    std::function<void()> Mark(int n) {
        return [this, n] {
            std::lock_guard lock(mutex);
            fired.push_back(n);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it while the timer thread may
    // still append.
    std::vector<int> Fired() {
        std::lock_guard lock(mutex);
        return fired;
    }
};

}  // namespace

TEST(TimerService, FiresByDueTimeAndInSchedulingOrderForEqualTimes) {
    auto clock = std::make_shared<ManualClock>();
    TimerService timers(clock);
    Recorder r;
    timers.Schedule(3.0, r.Mark(1));
    timers.Schedule(1.0, r.Mark(2));
    timers.Schedule(2.0, r.Mark(3));
    timers.Schedule(2.0, r.Mark(4));
    clock->Advance(10.0);
    timers.Wake();
    ASSERT_TRUE(WaitFor([&] { return r.Fired().size() == 4; }));
    // The marks 1 to 4 are due at 3, 1, 2 and 2; marks 3 and 4 share a time and keep the order in
    // which they were scheduled.
    EXPECT_EQ(r.Fired(), (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(timers.Pending(), 0u);
}

TEST(TimerService, NothingFiresBeforeItsTimeOnAManualClock) {
    auto clock = std::make_shared<ManualClock>();
    TimerService timers(clock);
    std::atomic<bool> fired{false};
    const auto id = timers.Schedule(20.0, [&] { fired = true; });
    clock->Advance(19.999);
    timers.Wake();
    // That nothing fires can only be shown by leaving the timer thread time in which it could do
    // so wrongly.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(timers.IsPending(id));
    clock->Advance(0.001);
    timers.Wake();
    EXPECT_TRUE(WaitFor([&] { return fired.load(); }));
    EXPECT_FALSE(timers.IsPending(id));
}

TEST(TimerService, TimeScaleRunsATwentySecondWatchdogInMilliseconds) {
    TimerService timers;
    timers.SetTimeScale(0.001);
    std::promise<void> fired;
    auto done = fired.get_future();
    const auto start = std::chrono::steady_clock::now();
    timers.Schedule(20.0, [&] { fired.set_value(); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 20 s times 0.001 is 20 ms; the lower bound leaves 1 ms of slack, and the upper one rules out
    // an unscaled wait.
    EXPECT_GE(elapsed, 19ms);  // scaled, not skipped
    EXPECT_LT(elapsed, 2s);
}

TEST(TimerService, DefaultServiceCanBeScaled) {
    TimerService& timers = TimerService::Default();
    timers.SetTimeScale(0.001);
    std::promise<bool> fired;
    auto done = fired.get_future();
    timers.Schedule(20.0, [&] { fired.set_value(timers.OnTimerThread()); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(done.get());  // callbacks run on the timer thread
}

TEST(TimerService, CancelTellsWhetherTheTimerWasStoppedBeforeItRan) {
    auto clock = std::make_shared<ManualClock>();
    TimerService timers(clock);
    // The two callbacks add 10 and 1, so the sum tells which of them ran: 1 means only the second,
    // 11 both.
    std::atomic<int> ran{0};
    const auto cancelled = timers.Schedule(1.0, [&] { ran += 10; });
    const auto fires = timers.Schedule(1.0, [&] { ran += 1; });
    EXPECT_TRUE(timers.Cancel(cancelled));
    EXPECT_FALSE(timers.Cancel(cancelled));  // already cancelled
    clock->Advance(2.0);
    timers.Wake();
    ASSERT_TRUE(WaitFor([&] { return ran.load() != 0; }));
    // Leaves time for the cancelled callback to show itself, had it not been stopped.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_FALSE(timers.Cancel(fires));  // it ran
    EXPECT_FALSE(timers.Cancel(platform::kNoTimer));
    EXPECT_FALSE(timers.Cancel(9999));
}

TEST(TimerService, CancelAndWaitReturnsOnlyAfterARunningCallbackEnded) {
    TimerService timers;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> finished{false};
    // Signals that it has begun and then blocks on the gate, so CancelAndWait meets a callback
    // that is certainly running.
    const auto id = timers.Schedule(0.0, [&] {
        entered.set_value();
        released.wait();
        std::this_thread::sleep_for(20ms);
        finished = true;
    });
    entered.get_future().wait();
    std::atomic<bool> returned{false};
    std::thread canceller([&] {
        EXPECT_FALSE(timers.CancelAndWait(id));  // too late to cancel
        returned = true;
        EXPECT_TRUE(finished);
    });
    std::this_thread::sleep_for(20ms);
    // The callback cannot end before release is set, so the canceller must still be blocked here.
    EXPECT_FALSE(returned);
    release.set_value();
    canceller.join();
    EXPECT_TRUE(returned);
}

TEST(TimerService, DestructionDropsPendingTimersAndJoins) {
    std::atomic<bool> fired{false};
    // The callback holds a copy of this pointer. A use count of 1 after the block shows that the
    // pending callback was destroyed with the service, not merely skipped.
    auto capture = std::make_shared<int>(0);
    {
        TimerService timers;
        timers.Schedule(60.0, [&fired, capture] { fired = true; });
        EXPECT_EQ(timers.Pending(), 1u);
    }
    EXPECT_FALSE(fired);
    EXPECT_EQ(capture.use_count(), 1);
}

TEST(TimerService, AThrowingCallbackIsLoggedAndLaterTimersStillFire) {
    test_support::LogCapture log;
    TimerService timers;
    std::atomic<bool> later{false};
    // Due before the other timer, so the exception comes first and the later one shows that the
    // timer thread survived it.
    timers.Schedule(0.0, [] { throw std::runtime_error("timer boom"); });
    timers.Schedule(0.001, [&] { later = true; });
    EXPECT_TRUE(WaitFor([&] { return later.load(); }));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(OneShotTimer, RestartReplacesTheEarlierStartAndStopCancels) {
    auto clock = std::make_shared<ManualClock>();
    TimerService timers(clock);
    Recorder r;
    OneShotTimer timer(timers);
    timer.Start(1.0, r.Mark(1));
    // Takes the place of the timer due at 1.0: the service then holds one timer, and advancing to
    // 5.0 records only mark 2.
    timer.Start(2.0, r.Mark(2));
    EXPECT_TRUE(timer.Pending());
    EXPECT_EQ(timers.Pending(), 1u);
    clock->Advance(5.0);
    timers.Wake();
    ASSERT_TRUE(WaitFor([&] { return !r.Fired().empty(); }));
    EXPECT_FALSE(timer.Pending());
    EXPECT_FALSE(timer.Stop());  // it already fired
    timer.Start(1.0, r.Mark(3));
    EXPECT_TRUE(timer.Stop());
    clock->Advance(5.0);
    timers.Wake();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(r.Fired(), std::vector<int>{2});
}

TEST(OneShotTimer, DestroyedTimerNeverFires) {
    TimerService timers;
    timers.SetTimeScale(0.001);
    std::atomic<bool> fired{false};
    {
        OneShotTimer timer(timers);
        timer.Start(5.0, [&] { fired = true; });
    }
    // 5 s scaled by 0.001 is 5 ms, so this wait goes well past the due time.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(fired);
    EXPECT_EQ(timers.Pending(), 0u);
}
