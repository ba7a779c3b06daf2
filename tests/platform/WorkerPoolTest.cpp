/*
 * Checks the order and overlap of jobs in a WorkerPool, what shutdown does with queued and running
 * jobs, and that an exception leaves the worker alive. Jobs report through atomics, promises or a
 * vector guarded by a mutex. Where a test needs a job caught in the middle, a started flag shows
 * that it has left the queue, and a gate or a sleep keeps it running.
 */
#include "platform/Log.h"
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/LogCapture.h"

using platform::WorkerPool;
using namespace std::chrono_literals;

TEST(WorkerPool, OneWorkerRunsJobsInSubmissionOrder) {
    std::vector<int> order;
    std::mutex mutex;
    {
        WorkerPool pool(1);
        for (int i = 0; i < 50; ++i) {
            // The job needs its own copy of i, which changes before the job runs; order and mutex
            // can be taken by reference because they outlive the pool's block.
            ASSERT_TRUE(pool.Submit([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }));
        }
        pool.Shutdown(WorkerPool::Pending::Run);
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(WorkerPool, WorkersRunJobsAtTheSameTime) {
    // Four jobs that each wait for all four to have started can only finish on four threads.
    WorkerPool pool(4);
    std::atomic<int> started{0};
    std::vector<std::future<bool>> results;
    for (int i = 0; i < 4; ++i) {
        // A promise cannot be copied, so the job shares it through a pointer, which keeps the
        // lambda copyable.
        auto done = std::make_shared<std::promise<bool>>();
        results.push_back(done->get_future());
        pool.Submit([&started, done] {
            ++started;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            // With fewer than four threads the first job would wait in vain; the deadline makes it
            // report false instead of hanging.
            while (started.load() < 4 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            done->set_value(started.load() == 4);
        });
    }
    // Also waits until the jobs have finished with started, which is destroyed before the pool.
    for (auto& r : results) EXPECT_TRUE(r.get());
}

TEST(WorkerPool, ShutdownRunsQueuedJobsAndRefusesNewOnes) {
    WorkerPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i)
        pool.Submit([&] {
            std::this_thread::sleep_for(1ms);
            ++ran;
        });
    pool.Shutdown(WorkerPool::Pending::Run);
    EXPECT_EQ(ran.load(), 20);
    EXPECT_FALSE(pool.Accepting());
    EXPECT_FALSE(pool.Submit([&] { ++ran; }));
    pool.Shutdown();  // a second call does nothing
    EXPECT_EQ(ran.load(), 20);
}

TEST(WorkerPool, ShutdownCanDropQueuedJobsButLetsTheRunningOneEnd) {
    WorkerPool pool(1);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> firstStarted{false};
    pool.Submit([&] {
        firstStarted = true;
        open.wait();
        std::this_thread::sleep_for(10ms);
        firstEnded = true;
    });
    auto capture = std::make_shared<int>(0);
    std::atomic<int> queuedRan{0};
    for (int i = 0; i < 5; ++i) pool.Submit([&, capture] { ++queuedRan; });
    while (!firstStarted) std::this_thread::sleep_for(1ms);
    // The first job has left the queue and holds the only worker, so exactly the other five are
    // counted.
    EXPECT_EQ(pool.Queued(), 5u);

    // Shutdown blocks until the running job ends, so it needs a thread of its own. The gate opens
    // only once the pool refuses jobs; opened earlier, the worker could go on to a queued job.
    std::thread stopper([&] { pool.Shutdown(WorkerPool::Pending::Drop); });
    while (pool.Accepting()) std::this_thread::sleep_for(1ms);
    gate.set_value();
    stopper.join();

    EXPECT_TRUE(firstEnded);  // Shutdown returned only after the running job ended
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_EQ(capture.use_count(), 1);  // the dropped jobs released what they held
}

TEST(WorkerPool, DestructorWaitsForTheRunningJob) {
    std::atomic<bool> ended{false};
    std::atomic<bool> started{false};
    {
        WorkerPool pool(1);
        // The test waits for started before leaving the block, so the destructor meets a running
        // job and not a queued one.
        pool.Submit([&] {
            started = true;
            std::this_thread::sleep_for(30ms);
            ended = true;
        });
        while (!started) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ended);
}

TEST(WorkerPool, AThrowingJobIsLoggedAndTheWorkerGoesOn) {
    test_support::LogCapture log;
    std::atomic<bool> after{false};
    {
        WorkerPool pool(1);
        pool.Submit([] { throw std::runtime_error("boom"); });
        pool.Submit([&] { after = true; });
        pool.Shutdown(WorkerPool::Pending::Run);
    }
    EXPECT_TRUE(after);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(WorkerPool, DefaultPoolHasAtLeastTwoWorkersAndRunsJobs) {
    WorkerPool& pool = WorkerPool::Default();
    EXPECT_EQ(&pool, &WorkerPool::Default());
    EXPECT_GE(pool.Size(), 2u);
    std::promise<std::thread::id> where;
    auto id = where.get_future();
    pool.Submit([&] { where.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(id.wait_for(5s), std::future_status::ready);
    // A different thread id shows that Submit did not simply run the job in the caller.
    EXPECT_NE(id.get(), std::this_thread::get_id());
}
