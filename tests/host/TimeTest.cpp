// Time, scheduling (after, every, cancel, catching up, ending with the component) and tweens.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Scheduler.h"
#include "host/Tween.h"

using namespace host;

namespace {

// Drives a scene by hand with chosen frame lengths, then compares clock readings, callback counts
// and tweened values with numbers worked out in advance. The scheduler and the tween runner both
// belong to the scene, so running a frame moves the clock and runs whatever has come due. Work is
// registered first and frames are run afterwards, since scheduled callbacks fire during a frame.
class TimeTest : public hosttest::SceneTest {};

TEST_F(TimeTest, FrameTimeAdvancesWithTheFrames) {
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::targetFrameRate(), 30);
    Frames(3, 0.5f);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_DOUBLE_EQ(Time::time(), 1.5);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f);
    scene->Frame(-1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0) << "time never runs backwards";
    EXPECT_DOUBLE_EQ(Time::time(), 1.5);
    Time::SetTargetFrameRate(60);
    EXPECT_EQ(Time::targetFrameRate(), 60);

    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    // The deltas below add up to 0.06, 0.12 and 0.37, so the marks at 0.1, 0.2 and 0.3 are passed
    // in the second and third frames.
    Time::SetFixedDeltaTime(0.1f);
    auto* f = scene->CreateObject("F")->AddComponent<Fixed>();
    Frames(1, 0.06f);  // Start runs; not yet a step
    Frames(1, 0.06f);  // one step
    Frames(1, 0.25f);  // two more
    EXPECT_EQ(f->steps, 3) << "fixed steps follow scene time, several in a long frame";
}

TEST_F(TimeTest, AfterEveryAndCancel) {
    auto* owner = scene->CreateObject("Owner")->AddComponent<hosttest::Recorder>();
    Scheduler& s = scene->scheduler();
    std::vector<std::string> log;
    auto at = [&](const char* what) {
        // what is copied because it is a parameter of the outer lambda, gone by the time the
        // callback runs; log outlives both and is captured by reference.
        return [&, what] {
            log.push_back(what + std::string("@") + std::to_string(Time::frameCount()));
        };
    };
    s.After(owner, 0.25, at("after"));
    // First delay 0.1, then interval 0.2: due at 0.1, 0.3 and 0.5, which is frames 1, 3 and 5. The
    // one-shot at 0.25 falls between frames 2 and 3, so it runs in frame 3.
    auto every = s.Every(owner, 0.1, 0.2, at("every"));
    auto cancelled = s.After(owner, 0.15, at("never"));
    EXPECT_TRUE(s.IsScheduled(cancelled));
    EXPECT_TRUE(s.Cancel(cancelled));
    EXPECT_FALSE(s.Cancel(cancelled));
    EXPECT_FALSE(s.IsScheduled(cancelled));
    Frames(6, 0.1f);  // t = 0.1 .. 0.6
    EXPECT_EQ(log, (std::vector<std::string>{"every@1", "after@3", "every@3", "every@5"}));
    s.Cancel(every);
    Frames(3, 0.1f);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(s.Count(), 0u);
}

TEST_F(TimeTest, ARepeatingEntryThatFellBehindRunsOncePerMissedInterval) {
    Scheduler& s = scene->scheduler();
    std::vector<double> runs;
    s.Every(nullptr, 0.1, 0.1, [&] { runs.push_back(Time::time()); });
    scene->Frame(0.45f);  // due at 0.1, 0.2, 0.3, 0.4
    EXPECT_EQ(runs.size(), 4u);
    // The next run stays on the 0.1 grid, at 0.5. Counted from the late frame at 0.45 it would be
    // 0.55, and this frame would add nothing.
    scene->Frame(0.06f);  // 0.51
    EXPECT_EQ(runs.size(), 5u);
    scene->Frame(0.01f);
    EXPECT_EQ(runs.size(), 5u);
}

TEST_F(TimeTest, ScheduledWorkEndsWithItsComponentAndSurvivesItsOwnErrors) {
    hosttest::LogCapture log;
    ViewObject* o = scene->CreateObject("O");
    auto* owner = o->AddComponent<hosttest::Recorder>();
    Scheduler& s = scene->scheduler();
    int ticks = 0, failures = 0, orphan = 0;
    s.Every(owner, 0.05, 0.1, [&] { ++ticks; });
    s.Every(nullptr, 0.05, 0.1, [&] {
        ++failures;
        throw std::runtime_error("tick failed");
    });
    // Work may cancel itself and schedule more while it runs.
    Scheduler::Id self = 0;
    // The callback reads self by reference, and the id is stored before a frame can run it. Had
    // the cancel failed, later runs would queue more one-shots and orphan would pass 1.
    self = s.Every(nullptr, 0.05, 0.1, [&] {
        s.Cancel(self);
        s.After(nullptr, 0.5, [&] { ++orphan; });
    });
    Frames(3, 0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(failures, 3);
    EXPECT_TRUE(log.Contains("scheduled work threw: tick failed"));
    scene->Destroy(o);
    Frames(5, 0.1f);
    EXPECT_EQ(ticks, 4) << "the destroying frame's work ran, then nothing";
    EXPECT_EQ(orphan, 1);
}

TEST_F(TimeTest, TweensEaseToTheEndAndEndWithTheirComponent) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic,
                   Ease::InOutSine, Ease::OutBack}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << int(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << int(e);
        EXPECT_NEAR(Evaluate(e, 2), 1, 1e-5) << "clamped";
    }
    // 0.5 squared is 0.25; the out curve mirrors it, 1 - 0.25 = 0.75; the in-out curve gives 2 *
    // 0.25 * 0.25 = 0.125.
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-5);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1) << "overshoots";

    ViewObject* o = scene->CreateObject("O");
    auto* owner = o->AddComponent<hosttest::Recorder>();
    TweenRunner& t = scene->tweens();
    std::vector<float> values;
    int completed = 0;
    t.To(
        owner, 10, 20, 0.5f, Ease::Linear, [&](float v) { values.push_back(v); },
        [&] { ++completed; });
    Frames(5, 0.125f);
    // Frames of 0.125 cover the 0.5 seconds in four updates, 12.5, 15, 17.5 and 20, and the fifth
    // frame finds the tween finished. ASSERT stops a short list here, before the lines below index
    // into it.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 12.5f, 1e-4);
    EXPECT_NEAR(values[1], 15, 1e-4);
    EXPECT_NEAR(values[3], 20, 1e-4);
    EXPECT_EQ(completed, 1);

    // Kill, with and without completing.
    float last = 0;
    auto a = t.To(
        owner, 0, 1, 1, Ease::Linear, [&](float v) { last = v; }, [&] { ++completed; });
    auto b = t.To(owner, 0, 1, 1, Ease::Linear, nullptr, [&] { completed += 10; });
    Frames(1, 0.1f);
    // Completing on kill applies the end value and calls back at once, so completed goes from 1 to
    // 2. The plain kill of b skips its callback, which would have added 10.
    EXPECT_TRUE(t.Kill(a, true));
    EXPECT_EQ(last, 1);
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(t.Kill(b));
    EXPECT_FALSE(t.IsRunning(b));
    EXPECT_EQ(completed, 2);

    // A tween of a destroyed component stops; one that throws is logged.
    hosttest::LogCapture log;
    int updates = 0;
    t.To(owner, 0, 1, 1, Ease::Linear, [&](float) { ++updates; });
    t.To(nullptr, 0, 1, 1, Ease::Linear, [&](float) { throw std::runtime_error("tween failed"); });
    scene->Destroy(o);
    EXPECT_NO_THROW(Frames(3, 0.1f));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.Contains("tween failed"));
}

}  // namespace
