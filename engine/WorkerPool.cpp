#include "engine/WorkerPool.h"

#include <algorithm>

namespace engine {

namespace {

// More decoding threads than this only compete with the main thread and the GL driver's own.
constexpr unsigned kMaxDecodingThreads = 4;

} // namespace

WorkerPool::WorkerPool(unsigned threads, std::function<void()> threadEnds)
    : m_maxThreads(std::max(threads, 1u)), m_threadEnds(std::move(threadEnds)) {}

WorkerPool::~WorkerPool() {
    stop();
}

unsigned WorkerPool::decodingThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxDecodingThreads);
}

void WorkerPool::post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
        // A new thread only when every running one is busy.
        if (m_idle == 0 && m_threads.size() < m_maxThreads) {
            m_threads.emplace_back([this] { work(); });
            return;
        }
    }
    m_wake.notify_one();
}

void WorkerPool::stop() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (m_stopping) {
            lock.unlock();
            if (m_threadEnds) {
                m_threadEnds();
            }
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr; // whatever the job holds goes before the lock is taken again
        lock.lock();
    }
}

} // namespace engine
