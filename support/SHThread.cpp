/*
 * Starts a detached worker and keeps its handle, running flag and reference in step. startThread
 * sets them up on the starter's side and workerDidEnd takes them back on the worker's side, with
 * the mutex deciding which of the two touches the handle first.
 */
#include "SHThread.h"

namespace SHSupports {

bool SHThread::startThread(void* (*entry)(void*), void* argument) {
    // Reference and flag come before pthread_create, because the worker may run to its end before
    // that call returns.
    retain();
    m_workerRunning.store(true, std::memory_order_release);
    pthread_attr_t attributes;
    pthread_t thread = 0;
    int result = pthread_attr_init(&attributes);
    if (result == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        result = pthread_create(&thread, &attributes, entry, argument);
        pthread_attr_destroy(&attributes);
    }
    if (result != 0) {
        m_workerRunning.store(false, std::memory_order_release);
        release();
        return false;
    }
    // The worker may have ended already; a finished worker leaves no handle behind.
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_workerRunning.load(std::memory_order_acquire)) {
        m_thread = thread;
    }
    return true;
}

pthread_t SHThread::getThreadHandle() const {
    std::lock_guard<std::mutex> lock(m_threadMutex);
    return m_thread;
}

void SHThread::clearThreadHandle() {
    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_thread = 0;
}

void SHThread::workerDidEnd() {
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_thread = 0;
        m_workerRunning.store(false, std::memory_order_release);
    }
    // Outside the block, so that the mutex is unlocked before a release that may destroy it with
    // the object.
    release();
}

} // namespace SHSupports
