/*
 * Checks how a ThreadGroup accounts for its threads: JoinAll and the destructor return only after
 * the started functions have ended, Reap collects finished threads and leaves running ones alone,
 * and JoinAll may be called from two threads at once or from inside the group. Short sleeps or a
 * promise gate hold threads back, and flags set at the end of their functions show whether a join
 * really waited.
 */
#include "platform/ThreadGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using platform::ThreadGroup;
using namespace std::chrono_literals;

TEST(ThreadGroup, JoinAllWaitsForEveryThread) {
    ThreadGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(group.Start([&] {
            std::this_thread::sleep_for(20ms);
            ++done;
        }));
    }
    group.JoinAll();
    EXPECT_EQ(done.load(), 6);
    EXPECT_EQ(group.Size(), 0u);
    // The group can be used again after joining.
    ASSERT_TRUE(group.Start([&] { ++done; }));
    group.JoinAll();
    EXPECT_EQ(done.load(), 7);
}

TEST(ThreadGroup, ReapJoinsOnlyFinishedThreads) {
    ThreadGroup group;
    std::promise<void> release;
    // A shared_future can be copied into the lambda, so the waiting thread owns its own handle on
    // the gate.
    auto gate = release.get_future().share();
    std::atomic<bool> quickDone{false};
    group.Start([gate] { gate.wait(); });
    group.Start([&] { quickDone = true; });
    while (!quickDone) std::this_thread::sleep_for(1ms);
    // The quick thread has returned from its function; it is reaped once it counts as done.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Running() may still be 2 just after quickDone is set; the deadline turns a hang into failed
    // expectations below.
    while (group.Running() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(group.Reap(), 1u);
    EXPECT_EQ(group.Size(), 1u);
    EXPECT_EQ(group.Running(), 1u);
    // Without this the gated thread never ends, and JoinAll would block forever.
    release.set_value();
    group.JoinAll();
    EXPECT_EQ(group.Size(), 0u);
}

TEST(ThreadGroup, DestructorJoinsRunningThreads) {
    std::atomic<bool> ended{false};
    {
        ThreadGroup group;
        group.Start([&] {
            std::this_thread::sleep_for(30ms);
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

TEST(ThreadGroup, ConcurrentJoinAllCallsBothWaitForTheThreads) {
    ThreadGroup group;
    std::atomic<bool> ended{false};
    group.Start([&] {
        std::this_thread::sleep_for(40ms);
        ended = true;
    });
    std::atomic<bool> secondSawEnd{false};
    std::thread first([&] { group.JoinAll(); });
    // Gives the first caller time to enter JoinAll while the 40 ms thread is still running, so
    // that the two calls overlap.
    std::this_thread::sleep_for(5ms);
    std::thread second([&] {
        group.JoinAll();
        secondSawEnd = ended.load();
    });
    first.join();
    second.join();
    EXPECT_TRUE(secondSawEnd);
}

TEST(ThreadGroup, AThreadOfTheGroupMayCallJoinAll) {
    ThreadGroup group;
    std::promise<void> returned;
    auto done = returned.get_future();
    group.Start([&] {
        group.JoinAll();  // must not wait for itself
        returned.set_value();
    });
    // A JoinAll that waited for its own thread would never reach set_value, and this would time
    // out.
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
    group.JoinAll();
}
