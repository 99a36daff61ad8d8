#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// A few threads that run posted jobs in the order they were posted: work a later frame needs
/// (decoding pictures and sounds at start-up) is done beside the main thread. The threads start
/// with the first job, so a pool that is never used costs nothing.
class WorkerPool {
public:
    /// A pool of at most `threads` threads (at least one); each runs `threadEnds` (when given)
    /// as it ends, to free what libraries keep for it.
    explicit WorkerPool(unsigned threads, std::function<void()> threadEnds = {});
    /// Drops the jobs nobody has begun and waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Queues a job; it runs on one of the pool's threads.
    void post(std::function<void()> job);
    /// Drops the jobs nobody has begun and waits for the running ones; later posts are dropped.
    void stop();

    /// Threads for background decoding on this machine: one core is left to the main thread,
    /// and a few are enough for a screen's pictures.
    static unsigned decodingThreads();

private:
    void work();

    const unsigned m_maxThreads;
    const std::function<void()> m_threadEnds;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    unsigned m_idle = 0;
    bool m_stopping = false;
};

} // namespace engine
