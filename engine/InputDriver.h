#pragma once

#include "engine/Accelerometer.h"
#include "engine/Geometry.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Touch.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

/// The queue every input goes through: the host puts the window's touches, keys and sensor
/// readings in it as they arrive, tests and headless tools put scripted ones in it, and the
/// director hands out everything gathered at the start of the next frame (`dispatchPending`):
/// touches to the touch dispatcher, keys to the keypad dispatcher, readings to the accelerometer.
///
/// Consecutive touch events of the same phase for different fingers are delivered together as
/// one multi-touch batch; everything else is delivered in the order it arrived. Queuing is safe
/// from any thread; dispatching happens on the main thread.
class InputDriver {
public:
    /// The queue of the main thread.
    static InputDriver* getInstance();

    // --- From the window: pixels, origin top-left ------------------------------------------------

    void touchBeganInPixels(int id, Vec2 pixelLocation);
    void touchMovedInPixels(int id, Vec2 pixelLocation);
    void touchEndedInPixels(int id, Vec2 pixelLocation);
    void touchCancelledInPixels(int id, Vec2 pixelLocation);
    /// A key press of the device (the desktop host maps Escape to Back).
    void keyPressed(KeypadKey key);
    /// A sensor reading.
    void accelerated(const Acceleration& acceleration);

    // --- Scripted: design units, origin bottom-left ----------------------------------------------

    /// Finger `id` goes down at a design point.
    void touchDown(int id, Vec2 designPoint);
    void touchMove(int id, Vec2 designPoint);
    void touchUp(int id, Vec2 designPoint);
    void touchCancel(int id, Vec2 designPoint);
    /// Down and up at the same point (both delivered at the next frame start).
    void tap(Vec2 designPoint, int id = 0);
    void pressBack() { keyPressed(KeypadKey::Back); }
    void pressMenu() { keyPressed(KeypadKey::Menu); }
    /// A reading of x, y, z in g, stamped with the driver's frame clock.
    void tilt(double x, double y, double z);

    // --- Frame start -----------------------------------------------------------------------------

    /// Delivers everything queued since the last call; `elapsedSeconds` is the time since the
    /// last frame (it paces the accelerometer). The director calls this at every frame start.
    void dispatchPending(double elapsedSeconds = 0);
    /// True when events wait for the next frame.
    bool hasPending() const;
    /// Fingers down right now (as far as delivered events go).
    std::size_t activeTouchCount() const { return m_activeTouches.size(); }
    /// Queues a cancellation of every finger that is down (the app went to the background).
    void cancelAllTouches();
    /// Drops queued events and forgets the fingers that are down, delivering nothing.
    void clear();

    /// While blocked (the director sets it while a scene transition runs) nothing reaches the
    /// scenes: keys, readings and touches are dropped at the frame start, and fingers that go
    /// down stay ignored until they are lifted. Blocking cancels, at once, every finger that was
    /// down, so a button pressed before the transition does not fire under it.
    void setBlocked(bool blocked);
    bool isBlocked() const { return m_blocked; }

private:
    enum class Kind : std::uint8_t { Touch, Key, Acceleration };
    struct Entry {
        Kind kind = Kind::Touch;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 pixelLocation;
        KeypadKey key = KeypadKey::Back;
        Acceleration acceleration;
    };

    InputDriver() = default;
    void queueTouch(TouchPhase phase, int id, Vec2 pixelLocation);
    /// Queues an event: without a lock from the thread that dispatches while nothing from
    /// another thread waits, else under the lock.
    void queue(const Entry& entry);
    void deliverTouches(TouchPhase phase, const std::vector<Entry>& batch);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_queue;
    /// Whether m_queue may hold events (set with them, under the lock).
    std::atomic<bool> m_queued{false};
    /// The thread that dispatches (the main thread), once it has: its events go into m_local,
    /// which only it touches, while m_queue is empty (a frame's events then take no lock). Its
    /// events come before m_queue's at the next dispatch, so the order of arrival holds.
    std::atomic<std::thread::id> m_dispatchThread{};
    std::vector<Entry> m_local;
    // Room for the next frame's delivery (the last one's buffer, emptied).
    std::vector<Entry> m_spare;
    std::map<int, RefPtr<Touch>> m_activeTouches;
    // Fingers that went down (or were down) while input was blocked; their later events are
    // dropped.
    std::set<int> m_ignoredTouches;
    bool m_blocked = false;
    double m_clock = 0; // s, sum of the frame times seen
};

} // namespace engine
