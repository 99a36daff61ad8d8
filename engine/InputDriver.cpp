/*
 * Turns input from the host or from scripts into entries and holds them until dispatchPending
 * hands them to the touch, keypad and accelerometer receivers. Entries wait in m_local, which the
 * dispatching thread fills without a lock, or in m_queue, shared under m_mutex; m_queued tells
 * whether the shared one must be looked at. The finger maps and the blocked flag have no lock, so
 * calls that use them belong on the dispatching thread. One Touch object follows a finger from its
 * start to its end or cancellation.
 */
#include "engine/InputDriver.h"

#include "engine/Platform.h"
#include "engine/TouchDispatcher.h"

#include <algorithm>
#include <utility>

namespace engine {

InputDriver* InputDriver::getInstance() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static InputDriver* instance = new InputDriver;
    return instance;
}

void InputDriver::queueTouch(TouchPhase phase, int id, Vec2 pixelLocation) {
    Entry entry;
    entry.kind = Kind::Touch;
    entry.phase = phase;
    entry.id = id;
    entry.pixelLocation = pixelLocation;
    queue(entry);
}

void InputDriver::queue(const Entry& entry) {
    // Both tests matter: m_local is delivered first, so adding to it while shared entries wait
    // would overtake them. Until the first dispatch no thread matches, and every event takes the
    // lock.
    if (!m_queued.load(std::memory_order_acquire) &&
        m_dispatchThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        m_local.push_back(entry);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(entry);
    m_queued.store(true, std::memory_order_release);
}

void InputDriver::touchBeganInPixels(int id, Vec2 pixelLocation) {
    queueTouch(TouchPhase::Began, id, pixelLocation);
}

void InputDriver::touchMovedInPixels(int id, Vec2 pixelLocation) {
    queueTouch(TouchPhase::Moved, id, pixelLocation);
}

void InputDriver::touchEndedInPixels(int id, Vec2 pixelLocation) {
    queueTouch(TouchPhase::Ended, id, pixelLocation);
}

void InputDriver::touchCancelledInPixels(int id, Vec2 pixelLocation) {
    queueTouch(TouchPhase::Cancelled, id, pixelLocation);
}

void InputDriver::keyPressed(KeypadKey key) {
    Entry entry;
    entry.kind = Kind::Key;
    entry.key = key;
    queue(entry);
}

void InputDriver::accelerated(const Acceleration& acceleration) {
    Entry entry;
    entry.kind = Kind::Acceleration;
    entry.acceleration = acceleration;
    queue(entry);
}

void InputDriver::touchDown(int id, Vec2 designPoint) {
    // Converted when queued, so scripted touches take the same path as the window's.
    touchBeganInPixels(id, Touch::convertToPixels(designPoint));
}

void InputDriver::touchMove(int id, Vec2 designPoint) {
    touchMovedInPixels(id, Touch::convertToPixels(designPoint));
}

void InputDriver::touchUp(int id, Vec2 designPoint) {
    touchEndedInPixels(id, Touch::convertToPixels(designPoint));
}

void InputDriver::touchCancel(int id, Vec2 designPoint) {
    touchCancelledInPixels(id, Touch::convertToPixels(designPoint));
}

// The phases differ, so dispatch delivers two batches, the press first.
void InputDriver::tap(Vec2 designPoint, int id) {
    touchDown(id, designPoint);
    touchUp(id, designPoint);
}

void InputDriver::tilt(double x, double y, double z) {
    // The stamp is the clock as of the latest dispatch, not the time of delivery.
    accelerated(Acceleration{x, y, z, m_clock});
}

bool InputDriver::hasPending() const {
    // m_local is the dispatching thread's own: only it may look at it.
    if (m_dispatchThread.load(std::memory_order_relaxed) == std::this_thread::get_id() &&
        !m_local.empty()) {
        return true;
    }
    // Holds other threads' entries and those this thread queued behind them.
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_queue.empty();
}

void InputDriver::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& [id, touch] : m_activeTouches) {
        down.emplace_back(id, touch->getLocationInView());
    }
    for (const auto& [id, location] : down) {
        // Only queued here: the finger stays in m_activeTouches until the next dispatch delivers
        // this.
        touchCancelledInPixels(id, location);
    }
}

// Leaves m_clock running on, so later stamps do not restart from zero.
void InputDriver::clear() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_queued.store(false, std::memory_order_relaxed);
    }
    m_local.clear();
    m_activeTouches.clear();
    m_ignoredTouches.clear();
    m_blocked = false;
    Accelerometer::getInstance()->reset();
}

void InputDriver::setBlocked(bool blocked) {
    if (blocked == m_blocked) {
        return;
    }
    m_blocked = blocked;
    // Unblocking keeps the ignored ids: a finger held since before the block stays silent until it
    // lifts or its id begins again.
    if (!blocked || m_activeTouches.empty()) {
        return;
    }
    Touches touches;
    // Touches gets bare pointers, so these references keep the objects alive once the map is
    // cleared.
    std::vector<RefPtr<Touch>> keep;
    for (const auto& [id, touch] : m_activeTouches) {
        keep.push_back(touch);
        touches.push_back(touch.get());
        m_ignoredTouches.insert(id);
    }
    // Emptied before the callback, so a receiver that calls back into the driver finds no finger
    // down.
    m_activeTouches.clear();
    TouchDispatcher::getInstance()->touchesCancelled(touches);
}

// Updates the finger maps for a batch of one phase, then hands the surviving touches over in a
// single call. Expects each id at most once in the batch.
void InputDriver::deliverTouches(TouchPhase phase, const std::vector<Entry>& batch) {
    Touches touches;
    std::vector<RefPtr<Touch>> keep;
    for (const Entry& entry : batch) {
        if (phase == TouchPhase::Began) {
            m_ignoredTouches.erase(entry.id); // a new finger with an old id
            if (m_blocked) {
                // Ignored for the whole stroke, so unblocking midway never delivers a move or an
                // end without its start.
                m_ignoredTouches.insert(entry.id);
                continue;
            }
        } else if (m_ignoredTouches.count(entry.id) != 0) {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                m_ignoredTouches.erase(entry.id);
            }
            continue;
        }
        auto found = m_activeTouches.find(entry.id);
        if (phase == TouchPhase::Began) {
            if (found != m_activeTouches.end()) {
                // A window that loses an end event reuses the id: the old finger is gone.
                log("InputDriver: touch %d began again while down; the new one replaces it",
                    entry.id);
                Touch* old = found->second.get();
                // Taken before the erase, which could otherwise drop the last reference.
                keep.emplace_back(old);
                m_activeTouches.erase(found);
                TouchDispatcher::getInstance()->touchesCancelled({old});
            }
            RefPtr<Touch> touch(Touch::create(entry.id, entry.pixelLocation));
            m_activeTouches.emplace(entry.id, touch);
            keep.push_back(touch);
            touches.push_back(touch.get());
        } else {
            if (found == m_activeTouches.end()) {
                continue; // a finger we never saw go down
            }
            RefPtr<Touch> touch = found->second;
            // The same object is updated, so receivers can recognise the finger by its pointer.
            touch->setTouchInfo(entry.id, entry.pixelLocation);
            keep.push_back(touch);
            touches.push_back(touch.get());
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                // Gone from the map before delivery, so activeTouchCount no longer includes it
                // while receivers handle the end; keep still holds the object.
                m_activeTouches.erase(found);
            }
        }
    }
    if (!touches.empty()) {
        TouchDispatcher::getInstance()->dispatch(touches, phase);
    }
}

void InputDriver::dispatchPending(double elapsedSeconds) {
    // Zero or negative times are skipped, so the clock never runs backwards.
    if (elapsedSeconds > 0) {
        m_clock += elapsedSeconds;
    }
    // The events are delivered from the spare buffer, which changes places with the queue, so
    // both keep their room and a steady stream of readings allocates nothing. A delivery inside
    // a delivery finds no spare buffer and makes do with a new one.
    m_dispatchThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    std::vector<Entry> queue;
    queue.swap(m_spare);
    // This thread's own events first: they came before any in m_queue (see queue()).
    queue.swap(m_local);
    // Most frames bring nothing from other threads: those skip the lock. An event queued just
    // after this look is delivered next frame, as one queued just after taking the lock would be.
    if (m_queued.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without local entries a swap avoids copying; otherwise the shared ones are appended to
        // stay behind them.
        if (queue.empty()) {
            queue.swap(m_queue);
        } else {
            queue.insert(queue.end(), m_queue.begin(), m_queue.end());
            m_queue.clear();
        }
        m_queued.store(false, std::memory_order_relaxed);
    }
    std::size_t i = 0;
    // Began 1, Began 2, Moved 1, Moved 2, Moved 1 makes three batches: both begin, both move, then
    // 1 moves again. Splitting at the repeated finger keeps its first move from being overwritten.
    while (i < queue.size()) {
        const Entry& entry = queue[i];
        if (entry.kind == Kind::Touch) {
            // One batch: the same phase, each finger at most once.
            std::vector<Entry> batch{entry};
            std::size_t j = i + 1;
            while (j < queue.size() && queue[j].kind == Kind::Touch &&
                   queue[j].phase == entry.phase &&
                   std::none_of(batch.begin(), batch.end(),
                                [&](const Entry& e) { return e.id == queue[j].id; })) {
                batch.push_back(queue[j]);
                ++j;
            }
            deliverTouches(entry.phase, batch);
            i = j;
        } else if (entry.kind == Kind::Key) {
            // Read for each entry, so a receiver that blocks input midway also silences the keys
            // and readings after it.
            if (!m_blocked) {
                KeypadDispatcher::getInstance()->dispatchKeypad(entry.key);
            }
            ++i;
        } else {
            if (!m_blocked) {
                Accelerometer::getInstance()->receive(entry.acceleration);
            }
            ++i;
        }
    }
    if (!m_blocked) {
        Accelerometer::getInstance()->update(elapsedSeconds);
    }
    queue.clear();
    // The larger buffer is kept, since a nested dispatch may already have refilled m_spare.
    if (m_spare.capacity() < queue.capacity()) {
        m_spare.swap(queue);
    }
}

} // namespace engine
