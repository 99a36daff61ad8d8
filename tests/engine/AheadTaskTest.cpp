#include "engine/AheadTask.h"
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using engine::AheadTask;
using engine::WorkerPool;

// A gate a job waits at until the test opens it.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> waited{opened.get_future().share()};
    void open() { opened.set_value(); }
    void wait() const { waited.wait(); }
};

// Where and how often a task's work ran.
struct Runs {
    std::atomic<int> count{0};
    std::atomic<std::thread::id> on{};
};

std::shared_ptr<AheadTask<int>> countedTask(Runs& runs, int value, const Gate* gate = nullptr) {
    return std::make_shared<AheadTask<int>>([&runs, value, gate] {
        runs.on = std::this_thread::get_id();
        ++runs.count;
        if (gate != nullptr) {
            gate->wait();
        }
        return value;
    });
}

void waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(condition());
}

TEST(AheadTaskTest, WorkRunsOnceWhereverItIsBegunAndItsResultIsTakenOnce) {
    WorkerPool pool(2);

    // Nobody came to it: the taker does the work itself, at once.
    Runs unbegun;
    auto first = countedTask(unbegun, 7);
    EXPECT_EQ(first->take(), 7);
    EXPECT_EQ(unbegun.count, 1);
    EXPECT_EQ(unbegun.on.load(), std::this_thread::get_id());
    first->runAhead(); // too late: nothing runs again
    EXPECT_EQ(unbegun.count, 1);
    EXPECT_EQ(first->take(), 0); // a second take is empty

    // A worker did it ahead: the result is waiting.
    Runs ahead;
    auto second = countedTask(ahead, 8);
    AheadTask<int>::postTo(pool, second);
    waitUntil([&] { return second->isDone(); });
    EXPECT_NE(ahead.on.load(), std::this_thread::get_id());
    EXPECT_EQ(second->take(), 8);
    EXPECT_EQ(ahead.count, 1);

    // A worker is busy with it: the taker waits for that run rather than starting another.
    Runs busy;
    Gate gate;
    auto third = countedTask(busy, 9, &gate);
    AheadTask<int>::postTo(pool, third);
    waitUntil([&] { return busy.count == 1; });
    std::future<int> taken = std::async(std::launch::async, [&] { return third->take(); });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.open();
    EXPECT_EQ(taken.get(), 9);
    EXPECT_EQ(busy.count, 1);
}

TEST(AheadTaskTest, TasksGivenUpOrDroppedAreNeverRun) {
    WorkerPool pool(1);
    Gate gate;
    Runs blocker, dropped, givenUp, after;
    auto blocking = countedTask(blocker, 1, &gate);
    AheadTask<int>::postTo(pool, blocking);
    waitUntil([&] { return blocker.count == 1; });

    // Queued behind the busy worker: one owner lets go, another gives up at shutdown.
    AheadTask<int>::postTo(pool, countedTask(dropped, 2));
    auto abandoned = countedTask(givenUp, 3);
    AheadTask<int>::postTo(pool, abandoned);
    EXPECT_FALSE(abandoned->takeIfDone().has_value());
    auto last = countedTask(after, 4);
    AheadTask<int>::postTo(pool, last);
    gate.open();
    waitUntil([&] { return last->isDone(); });
    EXPECT_EQ(blocking->takeIfDone(), std::optional<int>(1));
    EXPECT_EQ(last->takeIfDone(), std::optional<int>(4));
    EXPECT_EQ(dropped.count, 0);
    EXPECT_EQ(givenUp.count, 0);
}

TEST(AheadTaskTest, StoppingAPoolWaitsForRunningJobsAndDropsTheQueuedOnes) {
    WorkerPool pool(1);
    Gate gate;
    std::atomic<int> started{0}, finished{0}, queuedRan{0};
    pool.post([&] {
        ++started;
        gate.wait();
        ++finished;
    });
    waitUntil([&] { return started == 1; });
    for (int i = 0; i < 5; ++i) {
        pool.post([&] { ++queuedRan; });
    }
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    pool.stop();
    opener.join();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(queuedRan, 0);
    pool.post([&] { ++queuedRan; }); // after the stop: dropped
    EXPECT_EQ(queuedRan, 0);
}

TEST(AheadTaskTest, APoolGrowsToItsLimitWhenEveryThreadIsBusyAndEachThreadSaysItEnds) {
    std::atomic<int> ended{0};
    WorkerPool pool(3, [&] { ++ended; });
    Gate gate;
    std::atomic<int> running{0};
    for (int i = 0; i < 5; ++i) {
        pool.post([&] {
            ++running;
            gate.wait();
        });
    }
    waitUntil([&] { return running == 3; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(running, 3); // never more threads than asked for
    gate.open();
    waitUntil([&] { return running == 5; });
    EXPECT_EQ(ended, 0);
    pool.stop();
    EXPECT_EQ(ended, 3);
    EXPECT_GE(WorkerPool::decodingThreads(), 1u);
}

} // namespace
