// The frame loop's pacing against an injected clock.
#include <gtest/gtest.h>

#include <chrono>

#include "gfx/Window.h"
#include "platform/Clock.h"

namespace {

double Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(FramePacer, SleepsTheRestOfEachFrameAndDoesNotCatchUp) {
    auto clock = std::make_shared<platform::ManualClock>(100.0);
    platform::Clock::SetDefault(clock);
    gfx::FramePacer pacer(30);
    pacer.Wait();  // first frame: sets the schedule
    // Frames that took no time at all wait out their 1/30 s.
    auto start = std::chrono::steady_clock::now();
    pacer.Wait();
    pacer.Wait();
    EXPECT_GE(Elapsed(start), 2.0 / 30 - 0.002);
    // A frame that ran long (a second) does not make the next ones rush to catch up.
    clock->Advance(1.0);
    start = std::chrono::steady_clock::now();
    pacer.Wait();
    EXPECT_LT(Elapsed(start), 0.02);
    // A frame that used most of its time sleeps only the rest.
    clock->Advance(1.0 / 30 - 0.005);
    start = std::chrono::steady_clock::now();
    pacer.Wait();
    EXPECT_LT(Elapsed(start), 0.025);
    platform::Clock::SetDefault(nullptr);
}

TEST(FramePacer, ZeroRateNeverSleeps) {
    gfx::FramePacer pacer(0);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) pacer.Wait();
    EXPECT_LT(Elapsed(start), 0.02);
}

}  // namespace

namespace {

// The frame loop sets the host's rate every frame: setting the same rate again must keep the
// schedule (and so keep sleeping), only a new rate starts a new one.
TEST(FramePacer, SettingTheSameRateKeepsTheSchedule) {
    auto clock = std::make_shared<platform::ManualClock>(100.0);
    platform::Clock::SetDefault(clock);
    gfx::FramePacer pacer(30);
    pacer.Wait();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        pacer.SetRate(30);
        pacer.Wait();
    }
    EXPECT_GE(Elapsed(start), 3.0 / 30 - 0.003);
    // A new rate starts afresh: its first frame does not wait.
    pacer.SetRate(10);
    start = std::chrono::steady_clock::now();
    pacer.Wait();
    EXPECT_LT(Elapsed(start), 0.02);
    EXPECT_EQ(pacer.rate(), 10);
    platform::Clock::SetDefault(nullptr);
}

}  // namespace
