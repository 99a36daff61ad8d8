#pragma once

#include <mutex>

/// A mix-in that gives an object one mutex of its own, made with the object and destroyed with
/// it, for the state that a host callback on another thread may touch.
class BKDataMutexSupport {
public:
    BKDataMutexSupport() = default;
    virtual ~BKDataMutexSupport() = default;
    BKDataMutexSupport(const BKDataMutexSupport&) = delete;
    BKDataMutexSupport& operator=(const BKDataMutexSupport&) = delete;

protected:
    /// Guards the deriving object's shared state.
    std::mutex m_mutex;
};
