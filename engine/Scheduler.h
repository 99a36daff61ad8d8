#pragma once

#include "engine/Callbacks.h"
#include "engine/Ref.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class ActionManager;

/// Repeat count of a timer that never stops.
constexpr unsigned kRepeatForever = ~0u;

/// Runs the per-frame work of the main thread. One step (`update`), in this order:
///  1. functions handed over from other threads (`performFunctionInMainThread`);
///  2. the action manager, if one is attached (it steps every running action);
///  3. per-frame updates, lower priority first, equal priorities in order of scheduling;
///  4. interval timers, targets in the order they were first scheduled, each target's timers in
///     the order they were scheduled.
///
/// Timers count time from the step after the one they were scheduled in (or from the next step,
/// when scheduled between steps), so a timer with interval 0 and no delay fires on the next frame
/// wherever it was scheduled, and a 1 s timer at 60 steps per second fires on the 60th step. The
/// time past each fire carries over to the next interval. Timers and updates scheduled during a
/// step are not run in that step; anything unscheduled during a step is not called again. Targets
/// are retained while they have updates or timers.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs one step; dt in seconds (scaled by the time scale).
    void update(float dt);

    /// Factor applied to every dt (1 normal speed, 0.5 half speed).
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    /// The action manager stepped first in every step (not owned).
    void setActionManager(ActionManager* manager) { m_actionManager = manager; }

    /// Timer on a member of `target`: fires every `interval` seconds (0: every frame), `repeat`
    /// + 1 times (kRepeatForever: until unscheduled), the first time after `delay` seconds when
    /// the delay is positive. When (target, selector) is already scheduled only its interval
    /// changes. `paused` applies when the target has no timers yet.
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat,
                          float delay, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
        scheduleSelector(selector, target, interval, kRepeatForever, 0, paused);
    }
    /// Timer on a function, identified by (target, key); `target` may be any object that owns
    /// the function's captures.
    void schedule(std::function<void(float)> callback, Ref* target, const std::string& key,
                  float interval, unsigned repeat, float delay, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, Ref* target);
    /// True when the timer is scheduled (and not unscheduled since).
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;
    bool isScheduled(const std::string& key, Ref* target) const;

    /// Calls `selector` (usually the target's virtual update) every step with the step's dt.
    void scheduleUpdate(Ref* target, SEL_SCHEDULE selector, int priority, bool paused);
    void unscheduleUpdate(Ref* target);

    /// Drops the timers and the update of one target.
    void unscheduleAllForTarget(Ref* target);
    /// Drops everything.
    void unscheduleAll();

    /// Suspends / resumes a target's updates and timers.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    /// Queues a function to run on the main thread at the start of the next step. Safe to call
    /// from any thread.
    void performFunctionInMainThread(std::function<void()> function);
    /// Runs the queued functions now (the director also does this while paused).
    void runFunctionsInMainThread();

    /// Number of steps run so far.
    std::uint64_t getStepCount() const { return m_stepCount; }

private:
    struct Timer;
    struct TimerTarget;
    struct UpdateEntry;

    TimerTarget* findTimerTarget(Ref* target) const;
    UpdateEntry* findUpdate(Ref* target) const;
    void addTimer(std::unique_ptr<Timer> timer, Ref* target, bool paused);
    void fireTimers(TimerTarget& entry, float dt);
    /// Removes what was marked during the step and releases the targets.
    void sweep();

    std::vector<std::unique_ptr<TimerTarget>> m_timerTargets;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates; // sorted by (priority, order)
    std::uint64_t m_nextOrder = 0;
    std::uint64_t m_stepCount = 0;
    bool m_inStep = false;
    bool m_needsSweep = false;
    float m_timeScale = 1;
    ActionManager* m_actionManager = nullptr;

    std::mutex m_functionsMutex;
    std::vector<std::function<void()>> m_functions;
    /// Whether m_functions may hold functions (set with them, under the lock).
    std::atomic<bool> m_functionsQueued{false};
};

} // namespace engine
