#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace engine {

/// Work done ahead of need on another thread (a picture or a sound decoded while the main
/// thread goes on), whose result is taken once by whoever needs it. Taking never waits for work
/// nobody has begun: the taker then does it itself, so nothing is ever slower than doing the
/// work at the point of need; work a worker has begun is waited for.
template <typename T> class AheadTask {
public:
    /// A task that will run `work` once, on whichever thread comes first.
    explicit AheadTask(std::function<T()> work) : m_work(std::move(work)) {}
    AheadTask(const AheadTask&) = delete;
    AheadTask& operator=(const AheadTask&) = delete;

    /// Runs the work unless it has been begun already (by a worker or by `take`).
    void runAhead() {
        if (!begin()) {
            return;
        }
        T result = m_work();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_result = std::move(result);
        m_state = State::Done;
        m_done.notify_all();
    }

    /// The result: the work runs here if nobody has begun it, else it is waited for. Call once:
    /// a second take gives an empty result.
    T take() {
        if (begin()) {
            T result = m_work();
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_state = State::Taken;
            return result;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_state != State::Running; });
        m_state = State::Taken;
        T result = m_result ? std::move(*m_result) : T{}; // empty when taken before
        m_result.reset();
        return result;
    }

    /// The result when the work has finished and it has not been taken yet; otherwise nothing,
    /// and work nobody has begun never will be (for giving up a task at shutdown).
    std::optional<T> takeIfDone() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::Queued) {
            m_state = State::Taken;
        }
        if (m_state != State::Done) {
            return std::nullopt;
        }
        m_state = State::Taken;
        std::optional<T> result = std::move(m_result);
        m_result.reset();
        return result;
    }

    /// True once the work has finished on a worker (and not been taken yet).
    bool isDone() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_state == State::Done;
    }

    /// Posts `task` to `pool` as a job that holds it weakly: a task its owner dropped is skipped.
    template <typename Pool>
    static void postTo(Pool& pool, const std::shared_ptr<AheadTask>& task) {
        pool.post([weak = std::weak_ptr<AheadTask>(task)] {
            if (const std::shared_ptr<AheadTask> held = weak.lock()) {
                held->runAhead();
            }
        });
    }

private:
    enum class State { Queued, Running, Done, Taken };

    // Claims the work for the calling thread; false when it was begun already.
    bool begin() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != State::Queued) {
            return false;
        }
        m_state = State::Running;
        return true;
    }

    const std::function<T()> m_work;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::Queued;
    std::optional<T> m_result;
};

} // namespace engine
