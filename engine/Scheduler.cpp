#include "engine/Scheduler.h"

#include "engine/ActionManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Float steps that should add up to an interval may miss it by a rounding error: a timer fires
// when its elapsed time is this close below the interval.
constexpr double kTimerSlack = 1e-5; // s

// What an elapsed time keeps after a fire. The remainder past the fire carries over, so timers
// keep time across frames whose length does not divide the interval; one long frame fires a
// timer once and keeps less than one interval (no burst of catch-up calls). Interval 0 timers
// fire every step and keep nothing.
double carryRemainder(double remainder, float interval) {
    if (!(interval > 0) || !(remainder > 0)) {
        return 0;
    }
    return std::fmod(remainder, double(interval));
}
} // namespace

struct Scheduler::Timer {
    SEL_SCHEDULE selector = nullptr;
    std::string key;
    std::function<void(float)> function;
    float interval = 0;
    float delay = 0;
    unsigned repeat = kRepeatForever;
    unsigned timesExecuted = 0;
    // Seconds since the last fire (or since arming), summed in double precision: a float sum of
    // 1/60 s steps falls short of whole seconds.
    double elapsed = 0;
    bool useDelay = false;
    // Step in which the timer was scheduled; it does not run in that step.
    std::uint64_t addedInStep = ~std::uint64_t(0);
    bool removed = false;

    bool matches(SEL_SCHEDULE s) const { return selector != nullptr && selector == s; }
    bool matches(const std::string& k) const { return selector == nullptr && key == k; }
};

struct Scheduler::TimerTarget {
    Ref* target = nullptr; // retained
    bool paused = false;
    bool removed = false;
    std::vector<std::unique_ptr<Timer>> timers;
};

struct Scheduler::UpdateEntry {
    Ref* target = nullptr; // retained
    SEL_SCHEDULE selector = nullptr;
    int priority = 0;
    std::uint64_t order = 0;
    std::uint64_t addedInStep = ~std::uint64_t(0);
    bool paused = false;
    bool removed = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
    sweep();
}

Scheduler::TimerTarget* Scheduler::findTimerTarget(Ref* target) const {
    for (const auto& entry : m_timerTargets) {
        if (entry->target == target && !entry->removed) {
            return entry.get();
        }
    }
    return nullptr;
}

Scheduler::UpdateEntry* Scheduler::findUpdate(Ref* target) const {
    for (const auto& entry : m_updates) {
        if (entry->target == target && !entry->removed) {
            return entry.get();
        }
    }
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, Ref* target, bool paused) {
    TimerTarget* entry = findTimerTarget(target);
    if (entry == nullptr) {
        auto created = std::make_unique<TimerTarget>();
        created->target = target;
        created->paused = paused;
        target->retain();
        entry = created.get();
        m_timerTargets.push_back(std::move(created));
    }
    timer->useDelay = timer->delay > 0;
    // Time counts from the next step on: scheduled during a step, the timer sits that step out;
    // scheduled between steps (scene entry, input handling), the next step is already its first.
    if (m_inStep) {
        timer->addedInStep = m_stepCount;
    }
    entry->timers.push_back(std::move(timer));
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval,
                                 unsigned repeat, float delay, bool paused) {
    if (selector == nullptr || target == nullptr) {
        return;
    }
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(selector)) {
                timer->interval = std::max(0.0f, interval);
                return;
            }
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->selector = selector;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    addTimer(std::move(timer), target, paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, const std::string& key,
                         float interval, unsigned repeat, float delay, bool paused) {
    if (!callback || target == nullptr) {
        return;
    }
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(key)) {
                timer->interval = std::max(0.0f, interval);
                return;
            }
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->function = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    addTimer(std::move(timer), target, paused);
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Ref* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(selector)) {
                timer->removed = true;
                m_needsSweep = true;
            }
        }
    }
    if (!m_inStep) {
        sweep();
    }
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(key)) {
                timer->removed = true;
                m_needsSweep = true;
            }
        }
    }
    if (!m_inStep) {
        sweep();
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (const auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(selector)) {
                return true;
            }
        }
    }
    return false;
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (const auto& timer : entry->timers) {
            if (!timer->removed && timer->matches(key)) {
                return true;
            }
        }
    }
    return false;
}

void Scheduler::scheduleUpdate(Ref* target, SEL_SCHEDULE selector, int priority, bool paused) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    if (UpdateEntry* existing = findUpdate(target)) {
        if (existing->priority == priority && existing->selector == selector) {
            return;
        }
        // A new priority moves the update: drop the old entry, keep the pause state.
        paused = existing->paused;
        existing->removed = true;
        m_needsSweep = true;
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->selector = selector;
    entry->priority = priority;
    entry->order = m_nextOrder++;
    entry->paused = paused;
    if (m_inStep) {
        entry->addedInStep = m_stepCount;
    }
    target->retain();
    // Sorted insert: after every entry of lower or equal priority.
    auto position = std::upper_bound(
        m_updates.begin(), m_updates.end(), priority,
        [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    m_updates.insert(position, std::move(entry));
    if (!m_inStep) {
        sweep();
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (UpdateEntry* entry = findUpdate(target)) {
        entry->removed = true;
        m_needsSweep = true;
    }
    if (!m_inStep) {
        sweep();
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) {
            timer->removed = true;
        }
        m_needsSweep = true;
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto& entry : m_timerTargets) {
        for (auto& timer : entry->timers) {
            timer->removed = true;
        }
    }
    for (auto& entry : m_updates) {
        entry->removed = true;
    }
    m_needsSweep = true;
    if (!m_inStep) {
        sweep();
    }
}

void Scheduler::pauseTarget(Ref* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        entry->paused = true;
    }
    if (UpdateEntry* entry = findUpdate(target)) {
        entry->paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        entry->paused = false;
    }
    if (UpdateEntry* entry = findUpdate(target)) {
        entry->paused = false;
    }
}

bool Scheduler::isTargetPaused(Ref* target) const {
    if (TimerTarget* entry = findTimerTarget(target)) {
        return entry->paused;
    }
    if (UpdateEntry* entry = findUpdate(target)) {
        return entry->paused;
    }
    return false;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_functionsMutex);
    m_functions.push_back(std::move(function));
    m_functionsQueued.store(true, std::memory_order_release);
}

void Scheduler::runFunctionsInMainThread() {
    // Most frames bring none: those skip the lock. A function queued just after this look runs
    // at the next step, as one queued just after taking the lock would.
    if (!m_functionsQueued.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(m_functionsMutex);
        functions.swap(m_functions);
        m_functionsQueued.store(false, std::memory_order_relaxed);
    }
    // Run outside the lock: a function may queue another (it runs at the next step).
    for (auto& function : functions) {
        function();
    }
}

void Scheduler::fireTimers(TimerTarget& entry, float dt) {
    // Careful: a callback may schedule (appending to this vector) or unschedule timers of this
    // target, so walk by index and re-read the size; removed timers are only marked.
    for (std::size_t i = 0; i < entry.timers.size(); ++i) {
        Timer* timer = entry.timers[i].get();
        if (timer->removed || timer->addedInStep == m_stepCount) {
            continue;
        }
        if (entry.paused || entry.removed) {
            return;
        }
        timer->elapsed += dt;
        bool fire = false;
        const float reported = float(timer->elapsed);
        if (timer->useDelay) {
            if (timer->elapsed + kTimerSlack >= timer->delay) {
                fire = true;
                timer->elapsed = carryRemainder(timer->elapsed - timer->delay, timer->interval);
                timer->useDelay = false;
            }
        } else if (timer->elapsed + kTimerSlack >= timer->interval) {
            fire = true;
            timer->elapsed = carryRemainder(timer->elapsed - timer->interval, timer->interval);
        }
        if (!fire) {
            continue;
        }
        ++timer->timesExecuted;
        const bool last = timer->repeat != kRepeatForever && timer->timesExecuted > timer->repeat;
        if (last) {
            // Marked before the call, so the callback may schedule the same member afresh.
            timer->removed = true;
            m_needsSweep = true;
        }
        // The entry's vector may grow during the call: keep what is needed locally.
        if (timer->selector != nullptr) {
            Ref* target = entry.target;
            SEL_SCHEDULE selector = timer->selector;
            (target->*selector)(reported);
        } else {
            // Copy: the callback may unschedule its own timer.
            std::function<void(float)> function = timer->function;
            function(reported);
        }
    }
}

void Scheduler::update(float dt) {
    runFunctionsInMainThread();
    dt *= m_timeScale;
    ++m_stepCount;
    m_inStep = true;

    if (m_actionManager != nullptr) {
        m_actionManager->update(dt);
    }

    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry* entry = m_updates[i].get();
        if (entry->removed || entry->paused || entry->addedInStep == m_stepCount) {
            continue;
        }
        (entry->target->*entry->selector)(dt);
        // A call may have inserted entries before this one (a lower priority): find it again.
        if (i >= m_updates.size() || m_updates[i].get() != entry) {
            for (std::size_t j = 0; j < m_updates.size(); ++j) {
                if (m_updates[j].get() == entry) {
                    i = j;
                    break;
                }
            }
        }
    }

    for (std::size_t i = 0; i < m_timerTargets.size(); ++i) {
        TimerTarget* entry = m_timerTargets[i].get();
        if (entry->removed || entry->paused) {
            continue;
        }
        fireTimers(*entry, dt);
    }

    m_inStep = false;
    sweep();
}

void Scheduler::sweep() {
    if (!m_needsSweep) {
        return;
    }
    m_needsSweep = false;
    // Collect the targets to release first: releasing may delete a target whose destructor
    // unschedules, which re-enters this scheduler.
    std::vector<Ref*> released;
    for (auto& entry : m_timerTargets) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const std::unique_ptr<Timer>& t) { return t->removed; }),
                     timers.end());
        if (timers.empty() && !entry->removed) {
            entry->removed = true;
        }
    }
    for (auto it = m_timerTargets.begin(); it != m_timerTargets.end();) {
        if ((*it)->removed) {
            released.push_back((*it)->target);
            it = m_timerTargets.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_updates.begin(); it != m_updates.end();) {
        if ((*it)->removed) {
            released.push_back((*it)->target);
            it = m_updates.erase(it);
        } else {
            ++it;
        }
    }
    for (Ref* target : released) {
        target->release();
    }
}

} // namespace engine
