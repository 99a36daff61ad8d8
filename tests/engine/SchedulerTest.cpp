/*
 * Checks when and in which order a scheduler runs actions, per-frame updates, timers and functions
 * queued from other threads. Probes and a logging action write into a log, and the tests drive the
 * steps by hand with m_scheduler.update(dt), so frame times are inputs and not measured. The
 * scheduler holds references to its targets, so tests and fixture have to unschedule them before
 * what they refer to is destroyed.
 */
#include "engine/Scheduler.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Node.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A scheduling target that writes "name.what" into a shared log.
class Probe : public Ref {
public:
    Probe(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void update(float) { m_log.push_back(m_name + ".update"); }
    void tick(float) { m_log.push_back(m_name + ".tick"); }
    void tock(float) { m_log.push_back(m_name + ".tock"); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

// An action that logs each step.
class LogAction : public ActionInterval {
public:
    // 10 seconds is far longer than the one 0.016 s frame run with it, so the action cannot finish
    // and drop out.
    explicit LogAction(std::vector<std::string>& log) : m_log(log) { initWithDuration(10); }
    LogAction* clone() const override { return autoreleased(new LogAction(m_log)); }
    void update(float) override { m_log.push_back("action"); }
    std::vector<std::string>& m_log;
};

// priority counts for 'u' alone; timers are scheduled without one.
struct Registration {
    char kind; // 'u' update, 't' tick timer, 'o' tock timer
    int probe;
    int priority;
};

struct OrderCase {
    const char* name;
    std::vector<Registration> registrations;
    std::vector<std::string> expected;
};

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() { m_scheduler.setActionManager(&m_actions); }
    // Members go in reverse order of declaration, so m_probes and m_log die before the scheduler
    // and the action manager. Emptying both here keeps them from holding targets or actions that
    // refer to a dead log.
    ~SchedulerTest() override {
        m_scheduler.unscheduleAll();
        m_actions.removeAllActions();
        // Nodes made with create() wait in the pool until the end of a frame; no frame runs here.
        AutoreleasePool::current().drain();
    }

    Probe* probe(const std::string& name) {
        m_probes.push_back(RefPtr<Probe>(new Probe(name, m_log)));
        m_probes.back()->release(); // the RefPtr keeps it
        return m_probes.back().get();
    }

    /// Runs steps of dt and returns the 1-based steps in which `what` was logged.
    std::vector<int> firingSteps(const std::string& what, int steps, float dt) {
        // The log is cleared before each step, so an entry belongs to that step alone. A step in
        // which it appears twice is returned twice, which makes double calls visible.
        std::vector<int> fired;
        for (int step = 1; step <= steps; ++step) {
            m_log.clear();
            m_scheduler.update(dt);
            for (const auto& entry : m_log) {
                if (entry == what) {
                    fired.push_back(step);
                }
            }
        }
        return fired;
    }

    ActionManager m_actions;
    Scheduler m_scheduler;
    std::vector<std::string> m_log;
    std::vector<RefPtr<Probe>> m_probes;
};

TEST_F(SchedulerTest, FrameOrderFollowsActionsThenUpdatesByPriorityThenTimersByTarget) {
    // In the first case p1 has priority -5 and goes first, p0 and p2 tie at 0 and keep their
    // scheduling order, and p3 comes last with 7. In the second, p2.tock is scheduled after
    // p0.tick but runs before it, because p2 already had its place in the timer order.
    const std::vector<OrderCase> cases = {
        {"updates by priority, equal in scheduling order",
         {{'u', 0, 0}, {'u', 1, -5}, {'u', 2, 0}, {'u', 3, 7}},
         {"action", "p1.update", "p0.update", "p2.update", "p3.update"}},
        {"timers in order of first scheduling of their target",
         {{'t', 2, 0}, {'t', 0, 0}, {'o', 2, 0}, {'u', 1, 0}},
         {"action", "p1.update", "p2.tick", "p2.tock", "p0.tick"}},
        {"timers after every update",
         {{'t', 0, 0}, {'u', 0, 3}, {'u', 1, -1}},
         {"action", "p1.update", "p0.update", "p0.tick"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_scheduler.unscheduleAll();
        m_actions.removeAllActions();
        m_probes.clear();
        std::vector<Probe*> probes;
        for (int i = 0; i < 4; ++i) {
            probes.push_back(probe("p" + std::to_string(i)));
        }
        RefPtr<Node> node(Node::create());
        auto* action = new LogAction(m_log);
        m_actions.addAction(action, node.get(), false);
        action->release(); // the manager holds it
        for (const Registration& r : c.registrations) {
            Probe* p = probes[std::size_t(r.probe)];
            if (r.kind == 'u') {
                m_scheduler.scheduleUpdate(p, schedule_selector(&Probe::update), r.priority, false);
            } else {
                m_scheduler.scheduleSelector(r.kind == 't' ? schedule_selector(&Probe::tick)
                                                           : schedule_selector(&Probe::tock),
                                             p, 0, false);
            }
        }
        m_log.clear();
        m_scheduler.update(0.016f);
        EXPECT_EQ(m_log, c.expected);
        m_actions.removeAllActions();
    }
}

TEST_F(SchedulerTest, OneShotWithoutDelayFiresOnTheNextFrameOnly) {
    Probe* p = probe("p");
    m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, 0, 0, 0, false);
    // Scheduled between frames (scene entry, input): the very next frame.
    EXPECT_EQ(firingSteps("p.tick", 4, 1 / 60.0f), std::vector<int>{1});
    EXPECT_FALSE(m_scheduler.isScheduled(schedule_selector(&Probe::tick), p));
}

TEST_F(SchedulerTest, OneShotScheduledInsideACallbackFiresOnTheFollowingFrame) {
    Probe* p = probe("p");
    // Both callbacks capture step by reference, so fired records the loop's current step when the
    // inner callback runs, not when it was scheduled.
    int step = 0;
    std::vector<int> fired;
    m_scheduler.schedule(
        [&](float) {
            if (step == 3) {
                m_scheduler.schedule([&](float) { fired.push_back(step); }, p, "once", 0, 0, 0,
                                     false);
            }
        },
        p, "driver", 0, kRepeatForever, 0, false);
    for (step = 1; step <= 6; ++step) {
        m_scheduler.update(1 / 60.0f);
    }
    EXPECT_EQ(fired, std::vector<int>{4});
}

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    // repeat counts the calls after the first. With 1.0 s of delay at 0.25 s per step, the first
    // call falls on step 4; the interval of 0.5 s puts the second on step 6, and repeat 1 ends it
    // there.
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> expected;
    };
    // dt 0.25 s (exact in binary), scheduled between steps: time counts from the first step.
    const std::vector<Case> cases = {
        {"every frame", 0, kRepeatForever, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"every half second", 0.5f, kRepeatForever, 0, {2, 4, 6, 8}},
        {"repeat 2 fires three times", 0.25f, 2, 0, {1, 2, 3}},
        {"delay then interval, repeat 1", 0.5f, 1, 1.0f, {4, 6}},
        {"one shot after a delay", 0, 0, 0.75f, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scheduler.unscheduleAll();
        Probe* p = probe("p");
        m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, c.interval, c.repeat,
                                     c.delay, false);
        EXPECT_EQ(firingSteps("p.tick", 8, 0.25f), c.expected);
    }
}

TEST_F(SchedulerTest, TimersKeepTimeAcrossFramesThatDoNotDivideTheirInterval) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        int steps;
        int expectedCount;
        std::vector<int> expectedFirst; // the first fire steps
    };
    // 10000 frames at 1/60 s are about 166.7 s, hence 166 calls. At 0.4 s the clock reaches or
    // passes 1, 2, 3 and 4 s at 1.2, 2.0, 3.2 and 4.0 s, which are steps 3, 5, 8 and 10.
    // Restarting from zero at each call would instead fire on steps 3, 6 and 9.
    const std::vector<Case> cases = {
        {"1 s at 60 frames/s", 1.0f, kRepeatForever, 0, 1 / 60.0f, 10000, 166, {60, 120, 180}},
        {"1 s one-shot", 0, 0, 1.0f, 1 / 60.0f, 200, 1, {60}},
        {"30 s at 60 frames/s", 30.0f, kRepeatForever, 0, 1 / 60.0f, 5400, 3, {1800, 3600, 5400}},
        {"0.5 s at 30 frames/s", 0.5f, kRepeatForever, 0, 1 / 30.0f, 90, 6, {15, 30, 45}},
        // 0.4 s frames: remainders 0.2, 0.4 … carry, so fires fall on steps 3, 5, 8, 10.
        {"1 s at 0.4 s frames", 1.0f, kRepeatForever, 0, 0.4f, 10, 4, {3, 5, 8, 10}},
        // One long frame fires once and keeps less than an interval: no burst afterwards.
        {"long frame", 1.0f, kRepeatForever, 0, 3.5f, 2, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scheduler.unscheduleAll();
        Probe* p = probe("p");
        m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, c.interval, c.repeat,
                                     c.delay, false);
        const std::vector<int> fired = firingSteps("p.tick", c.steps, c.dt);
        EXPECT_EQ(int(fired.size()), c.expectedCount);
        // The prefix comparison below would step past the end of fired if it were shorter than the
        // expected list.
        ASSERT_GE(fired.size(), c.expectedFirst.size());
        EXPECT_EQ(std::vector<int>(fired.begin(), fired.begin() + long(c.expectedFirst.size())),
                  c.expectedFirst);
    }
}

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheInterval) {
    Probe* p = probe("p");
    // Repeat 1 allows two calls. The second scheduling asks for kRepeatForever, yet the calls are
    // expected to stop after step 2, so an existing timer must ignore the new repeat count.
    m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, 10.0f, 1, 0, false);
    m_scheduler.update(0.25f); // a quarter of the first interval
    // Same (target, selector): the interval changes, the repeat count (two calls) stays.
    m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, 0.25f, kRepeatForever, 0,
                                 false);
    EXPECT_EQ(firingSteps("p.tick", 6, 0.25f), (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    int aCalls = 0, bCalls = 0, lateCalls = 0;
    m_scheduler.schedule(
        [&](float) {
            ++aCalls;
            // The callback goes on using its captures after unscheduling itself, so the scheduler
            // must keep a running callback alive until it returns.
            m_scheduler.unschedule("a", a);
            m_scheduler.unschedule("b", b); // later in this very step: must not run
            m_scheduler.schedule([&](float) { ++lateCalls; }, a, "late", 0, kRepeatForever, 0,
                                 false);
        },
        a, "a", 0, kRepeatForever, 0, false);
    m_scheduler.schedule([&](float) { ++bCalls; }, b, "b", 0, kRepeatForever, 0, false);
    m_scheduler.update(0.1f);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(lateCalls, 0); // new timers first run next frame
    m_scheduler.update(0.1f);
    m_scheduler.update(0.1f);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(lateCalls, 2);
}

TEST_F(SchedulerTest, UnscheduledTargetIsReleasedAndNotCalled) {
    std::vector<std::string> log;
    auto* p = new Probe("p", log);
    m_scheduler.scheduleUpdate(p, schedule_selector(&Probe::update), 0, false);
    m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, 0, false);
    EXPECT_EQ(p->getReferenceCount(), 3u); // ours + update + timers
    m_scheduler.update(0.1f);
    m_scheduler.unscheduleAllForTarget(p);
    // Both scheduler references are gone, so the release below is the last and deletes the probe.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    log.clear();
    m_scheduler.update(0.1f);
    EXPECT_TRUE(log.empty());
    p->release();
}

TEST_F(SchedulerTest, PausedTargetsSkipUpdatesAndTimers) {
    Probe* p = probe("p");
    m_scheduler.scheduleUpdate(p, schedule_selector(&Probe::update), 0, false);
    m_scheduler.scheduleSelector(schedule_selector(&Probe::tick), p, 0, false);
    m_scheduler.update(0.1f);
    m_scheduler.pauseTarget(p);
    EXPECT_TRUE(m_scheduler.isTargetPaused(p));
    m_log.clear();
    m_scheduler.update(0.1f);
    EXPECT_TRUE(m_log.empty());
    m_scheduler.resumeTarget(p);
    m_scheduler.update(0.1f);
    // Both registrations survive the pause, and the update still comes before the timer.
    EXPECT_EQ(m_log, (std::vector<std::string>{"p.update", "p.tick"}));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryDt) {
    Probe* p = probe("p");
    float seen = 0;
    m_scheduler.schedule([&](float dt) { seen = dt; }, p, "k", 0, kRepeatForever, 0, false);
    m_scheduler.setTimeScale(0.5f);
    m_scheduler.update(0.5f);
    m_scheduler.update(0.5f);
    EXPECT_FLOAT_EQ(seen, 0.25f);
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunOnTheNextStepInOrder) {
    constexpr int kPerThread = 500;
    std::vector<int> order;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it and ends while the threads may still
        // be running; the other captures are objects that outlive the join.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // value is worked out when the function is queued: thread 2 with i = 7 gives 2 ×
                // 500 + 7 = 1007, and dividing by 500 below gives back 2. order needs no lock,
                // since the queued functions run inside update on this thread.
                m_scheduler.performFunctionInMainThread(
                    [&order, value = t * kPerThread + i] { order.push_back(value); });
            }
            ++ready;
        });
    }
    // After the joins all 2000 functions are queued, so a single step has to run them all.
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(ready.load(), 4);
    EXPECT_TRUE(order.empty()); // nothing runs before the step
    m_scheduler.update(0.016f);
    ASSERT_EQ(order.size(), std::size_t(4 * kPerThread));
    // Each thread's functions keep their order.
    std::vector<int> last(4, -1);
    for (int value : order) {
        const int t = value / kPerThread;
        // last starts at -1 so that value 0 from thread 0 passes. Values of one thread must rise;
        // how the threads interleave is left open.
        EXPECT_LT(last[std::size_t(t)], value);
        last[std::size_t(t)] = value;
    }
}

} // namespace
