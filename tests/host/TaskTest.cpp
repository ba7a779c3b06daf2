// Request tasks: coroutines started on a component run at once to their first suspension, the
// frame loop resumes them (delay, next frame, a completion signalled by another thread), they
// end with their component (their frames destroyed), and an escaping exception is logged.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HostTestSupport.h"
#include "host/Task.h"

using namespace host;

namespace {

class TaskTest : public hosttest::SceneTest {
  protected:
    // The owner is a component on a live object, and its lifetime bounds the tasks started on it.
    // The scene owns it; the fixture keeps a plain pointer.
    TaskTest() { owner = scene->CreateObject("Owner")->AddComponent<hosttest::Recorder>(); }
    hosttest::Recorder* owner;
};

// Placed as a local in a coroutine, it counts the end of that coroutine's frame, whether the body
// ran to its end or was destroyed while suspended.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// The coroutine frame keeps a reference to the log, not a copy, so the vector must outlive the
// task.
Task Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await NextFrame{};
    log.push_back("frame " + std::to_string(Time::frameCount()));
    co_await WaitSeconds{0.5};
    log.push_back("delay at " + std::to_string(Time::frameCount()));
    co_await WaitUntil{[] { return Time::frameCount() >= 40; }};
    log.push_back("condition");
}

TEST_F(TaskTest, RunsAtOnceToTheFirstSuspensionThenFromTheFrameLoop) {
    std::vector<std::string> log;
    auto id = scene->tasks().Start(owner, Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "runs at once";
    EXPECT_TRUE(scene->tasks().IsRunning(id));
    // Frame 1 ends the NextFrame wait at t = 0.1, and the half second starts there, so it is due
    // at 0.6.
    Frames(1, 0.1f);
    EXPECT_EQ(log.back(), "frame 1");
    Frames(4, 0.1f);  // t = 0.5: the delay began at 0.1
    EXPECT_EQ(log.size(), 2u);
    // Frame 6 reaches t = 0.6 and resumes the task; frame 7 adds nothing, because the condition
    // waits for frame 40.
    Frames(2, 0.1f);
    EXPECT_EQ(log.back(), "delay at 6") << "resumed in the first frame at or past its time";
    Frames(40, 0.1f);
    EXPECT_EQ(log.back(), "condition");
    EXPECT_FALSE(scene->tasks().IsRunning(id));
    EXPECT_EQ(scene->tasks().Count(), 0u);
}

TEST_F(TaskTest, ATaskThatNeverSuspendsFinishesInStart) {
    int ran = 0;
    // A lambda's captures live in the lambda object and not in the coroutine frame. It therefore
    // needs a name and must outlive any task made from it, as in the tests below.
    auto quick = [&]() -> Task {
        ++ran;
        co_return;
    };
    // Start returns 0 when the task has already finished, since there is nothing left to ask about
    // or cancel.
    EXPECT_EQ(scene->tasks().Start(owner, quick()), 0u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scene->tasks().Count(), 0u);
    auto ready = [&]() -> Task {
        co_await WaitSeconds{0};
        ++ran;
    };
    scene->tasks().Start(owner, ready());
    EXPECT_EQ(ran, 2) << "a zero delay does not suspend";
}

TEST_F(TaskTest, CompletionSignalledByAnotherThreadResumesOnTheMainThread) {
    Completion<std::string> answer;
    std::string got;
    std::thread::id resumedOn;
    auto wait = [&]() -> Task {
        got = co_await answer;
        resumedOn = std::this_thread::get_id();
    };
    scene->tasks().Start(owner, wait());
    // The worker holds its own copy of the Completion. Copies share one state, so Set here reaches
    // the coroutine waiting on the original.
    std::thread worker([answer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answer.Set("payload");
        answer.Set("ignored");  // the first value wins
    });
    // The limit on rounds makes a lost signal fail the test instead of hanging it.
    for (int i = 0; i < 2000 && got.empty(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(got, "payload");
    // Set was called on the worker, yet the coroutine continued inside Frames, on the thread that
    // runs the test.
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(scene->tasks().Count(), 0u);
}

TEST_F(TaskTest, ManyTasksInFlightEachWithItsOwnCompletion) {
    constexpr int kTasks = 64;
    std::vector<Completion<int>> completions(kTasks);
    // Starts at -1 because no square is negative. With zeros, task 0 would pass without having
    // run.
    std::vector<int> results(kTasks, -1);
    // The index is a by-value parameter, so each coroutine frame keeps its own copy after the loop
    // has moved on.
    auto one = [&](int i) -> Task { results[i] = co_await completions[i]; };
    for (int i = 0; i < kTasks; ++i) scene->tasks().Start(owner, one(i));
    EXPECT_EQ(scene->tasks().Count(), size_t(kTasks));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 4, t + 8 and so on, so no completion is set twice; thread 1
            // covers 1, 5, up to 61.
            for (int i = t; i < kTasks; i += 4) completions[i].Set(i * i);
        });
    }
    for (auto& t : threads) t.join();
    // All threads are joined by now, so a single frame must resume all 64 tasks.
    Frames(1);
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(results[i], i * i);
    EXPECT_EQ(scene->tasks().Count(), 0u);
}

TEST_F(TaskTest, TasksEndWithTheirComponentAndTheirFramesAreDestroyed) {
    int destroyed = 0;
    bool resumed = false;
    Completion<int> never;
    auto waiting = [&]() -> Task {
        Guard g{&destroyed};
        co_await never;
        resumed = true;
    };
    auto delayed = [&]() -> Task {
        Guard g{&destroyed};
        co_await WaitSeconds{100};
        resumed = true;
    };
    ViewObject* o = scene->CreateObject("Doomed");
    auto* c = o->AddComponent<hosttest::Recorder>();
    scene->tasks().Start(c, waiting());
    scene->tasks().Start(c, delayed());
    // The same coroutine on another owner must survive the destruction of Doomed.
    auto other = scene->tasks().Start(owner, delayed());
    Frames(1);
    EXPECT_EQ(destroyed, 0);
    scene->Destroy(o);
    Frames(1);
    EXPECT_EQ(destroyed, 2) << "both coroutine frames of the destroyed component are gone";
    EXPECT_TRUE(scene->tasks().IsRunning(other));
    // The waiting coroutine no longer exists when its completion is set, so the signal must find
    // nothing to resume.
    never.Set(1);
    Frames(1);
    EXPECT_FALSE(resumed);
    // Cancel destroys the coroutine frame inside the call, with no frame loop needed, and returns
    // false once the id is unknown.
    EXPECT_TRUE(scene->tasks().Cancel(other));
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(scene->tasks().Cancel(other));

    // The scene going away takes its tasks with it.
    auto scoped = [&]() -> Task {
        Guard g{&destroyed};
        co_await WaitSeconds{100};
    };
    // With a null owner no component can end the task, which leaves the scene's own destruction to
    // do it.
    scene->tasks().Start(nullptr, scoped());
    scene.reset();
    EXPECT_EQ(destroyed, 4);
}

TEST_F(TaskTest, AnExceptionEscapingATaskIsLoggedNotThrown) {
    hosttest::LogCapture log;
    auto early = [&]() -> Task {
        throw std::runtime_error("failed before suspending");
        // Never reached, but it makes the lambda a coroutine. Without it the body would run as a
        // plain function and throw from early() itself, before Start was entered.
        co_return;
    };
    auto late = [&]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("failed after a frame");
    };
    EXPECT_NO_THROW(scene->tasks().Start(owner, early()));
    EXPECT_NO_THROW(scene->tasks().Start(owner, late()));
    EXPECT_NO_THROW(Frames(2));
    EXPECT_TRUE(log.Contains("request task threw: failed before suspending"));
    EXPECT_TRUE(log.Contains("request task threw: failed after a frame"));
    EXPECT_EQ(scene->tasks().Count(), 0u);
}

TEST_F(TaskTest, TasksStartedFromATaskOrAHookRunAtOnceToo) {
    std::vector<std::string> log;
    auto inner = [&]() -> Task {
        log.push_back("inner");
        co_await NextFrame{};
        log.push_back("inner resumed");
    };
    auto outer = [&]() -> Task {
        co_await NextFrame{};
        log.push_back("outer");
        // Start runs inner up to its first wait before it returns, so "inner" lands between
        // outer's two entries.
        scene->tasks().Start(owner, inner());
        log.push_back("outer after start");
        co_await NextFrame{};
        log.push_back("outer resumed");
    };
    scene->tasks().Start(owner, outer());
    Frames(3);
    // Inner waits for the frame after the one it was started in, and tasks resume in the order
    // they were started, so outer comes back first.
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer after start", "outer resumed",
                                             "inner resumed"}));
}

}  // namespace
