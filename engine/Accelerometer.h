#pragma once

#include "engine/DelegateList.h"

#include <memory>
#include <vector>

namespace engine {

/// One reading of the device's accelerometer: x, y, z in g (1 g = 9.81 m/s²) in the device's
/// landscape frame, and when it was taken in seconds.
struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

/// Something that receives accelerometer readings; does nothing by default.
class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate();
    /// A new reading.
    virtual void didAccelerate(const Acceleration& acceleration);
};

/// Hands accelerometer readings to the registered handlers, at most one reading per interval:
/// readings that arrive faster are merged into the newest. Handlers may be added or removed
/// while a reading is delivered. Reference-counted handlers are retained while registered.
class Accelerometer {
public:
    /// The accelerometer of the device.
    static Accelerometer* getInstance();

    /// Registers a handler once (a second registration is ignored).
    void addDelegate(AccelerometerDelegate* delegate) { m_delegates.add(delegate); }
    void removeDelegate(AccelerometerDelegate* delegate) { m_delegates.remove(delegate); }
    void removeAllDelegates() { m_delegates.clear(); }
    bool isRegistered(const AccelerometerDelegate* delegate) const {
        return m_delegates.contains(delegate);
    }
    std::size_t delegateCount() const { return m_delegates.size(); }

    /// Seconds between deliveries (1/60 by default); the host may also sample the sensor at it.
    void setInterval(double seconds);
    double getInterval() const { return m_interval; }

    /// A reading from the sensor (or the input driver); kept until the next delivery.
    void receive(const Acceleration& acceleration);
    /// Called at every frame start with the seconds since the last one: delivers the newest
    /// reading when one is waiting and the interval has passed since the last delivery.
    void update(double elapsedSeconds);
    /// The last reading delivered.
    const Acceleration& lastDelivered() const { return m_lastDelivered; }
    /// Forgets waiting readings and the time of the last delivery.
    void reset();

private:
    Accelerometer() = default;
    void deliver(const Acceleration& acceleration);

    DelegateList<AccelerometerDelegate> m_delegates;
    double m_interval = 1.0 / 60;
    double m_sinceDelivery = 0;
    bool m_delivered = false;
    bool m_pending = false;
    Acceleration m_pendingReading;
    Acceleration m_lastDelivered;
};

} // namespace engine
