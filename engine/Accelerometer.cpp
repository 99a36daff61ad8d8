/*
 * Limits how often sensor readings reach the handlers. receive() only stores the newest reading;
 * update(), driven by the frame loop, decides when to pass it on, so handlers run inside update()
 * and not when the sensor reports.
 */
#include "engine/Accelerometer.h"

namespace engine {

namespace {
// Frame times are sums of floats: allow a little slack so a 1/60 s interval is met by 1/60 s
// frames.
constexpr double kIntervalSlack = 1e-6; // s
} // namespace

AccelerometerDelegate::~AccelerometerDelegate() = default;
void AccelerometerDelegate::didAccelerate(const Acceleration&) {}

Accelerometer* Accelerometer::getInstance() {
    static Accelerometer* instance = new Accelerometer;
    return instance;
}

void Accelerometer::setInterval(double seconds) {
    m_interval = seconds > 0 ? seconds : 0;
}

void Accelerometer::receive(const Acceleration& acceleration) {
    m_pendingReading = acceleration;
    m_pending = true;
}

void Accelerometer::update(double elapsedSeconds) {
    if (elapsedSeconds > 0) {
        m_sinceDelivery += elapsedSeconds;
    }
    if (!m_pending) {
        return;
    }
    // The first reading after creation or reset() skips the wait.
    if (m_delivered && m_sinceDelivery + kIntervalSlack < m_interval) {
        return;
    }
    // Settled before the handlers run, so a reset() made by one of them is not overwritten
    // afterwards.
    m_pending = false;
    m_delivered = true;
    // Surplus time is dropped: with an interval of 0.025 s and 1/60 s frames, delivery happens
    // every second frame.
    m_sinceDelivery = 0;
    deliver(m_pendingReading);
}

void Accelerometer::reset() {
    m_pending = false;
    m_delivered = false;
    m_sinceDelivery = 0;
    m_lastDelivered = {};
}

void Accelerometer::deliver(const Acceleration& acceleration) {
    m_lastDelivered = acceleration;
    m_delegates.forEach(
        [&acceleration](AccelerometerDelegate& delegate) { delegate.didAccelerate(acceleration); });
}

} // namespace engine
