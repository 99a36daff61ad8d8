#pragma once

#include "engine/Ref.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace SHSupports {

/// An engine object that can run one piece of work on a detached worker thread of its own. The
/// worker holds a reference on the object for as long as it runs, so the object can never be
/// freed under it; whoever starts a worker retains the object first and the worker releases it
/// when it ends (`workerDidEnd`).
class SHThread : public engine::Ref {
public:
    /// True from a successful `startThread` until the worker has called `workerDidEnd`.
    bool isWorkerRunning() const { return m_workerRunning.load(std::memory_order_acquire); }
    /// Handle of the worker thread; zero while no worker runs or after `clearThreadHandle`.
    pthread_t getThreadHandle() const;

protected:
    SHThread() = default;
    ~SHThread() override = default;

    /// Retains this object for the worker and starts a detached thread at `entry(argument)`.
    /// False when the thread cannot be started; the reference is then dropped again (the
    /// caller must hold one of its own).
    virtual bool startThread(void* (*entry)(void*), void* argument);
    /// Forgets the worker's handle (the worker itself goes on until it ends).
    void clearThreadHandle();
    /// Called by the worker as the very last thing it does: clears the handle and the running
    /// flag and drops the worker's reference, which may free the object.
    void workerDidEnd();

private:
    mutable std::mutex m_threadMutex; // guards m_thread
    pthread_t m_thread = 0;
    std::atomic<bool> m_workerRunning{false};
};

} // namespace SHSupports
