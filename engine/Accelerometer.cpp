#include "engine/Accelerometer.h"

#include "engine/Ref.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times are sums of floats: allow a little slack so a 1/60 s interval is met by 1/60 s
// frames.
constexpr double kIntervalSlack = 1e-6; // s
} // namespace

AccelerometerDelegate::~AccelerometerDelegate() = default;
void AccelerometerDelegate::didAccelerate(const Acceleration&) {}

struct Accelerometer::Handler {
    AccelerometerDelegate* delegate = nullptr;
    RefPtr<Ref> owner;
    bool removed = false;
};

Accelerometer* Accelerometer::getInstance() {
    static Accelerometer* instance = new Accelerometer;
    return instance;
}

void Accelerometer::addDelegate(AccelerometerDelegate* delegate) {
    if (delegate == nullptr || isRegistered(delegate)) {
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    handler->owner = dynamic_cast<Ref*>(delegate);
    m_handlers.push_back(std::move(handler));
}

void Accelerometer::removeDelegate(AccelerometerDelegate* delegate) {
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [delegate](const auto& h) { return h->delegate == delegate; });
    if (it != m_handlers.end()) {
        const std::shared_ptr<Handler> handler = *it;
        handler->removed = true;
        m_handlers.erase(it);
    }
}

void Accelerometer::removeAllDelegates() {
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers) {
        handler->removed = true;
    }
}

bool Accelerometer::isRegistered(const AccelerometerDelegate* delegate) const {
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [delegate](const auto& h) { return h->delegate == delegate; });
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
    if (m_delivered && m_sinceDelivery + kIntervalSlack < m_interval) {
        return;
    }
    m_pending = false;
    m_delivered = true;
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
    const auto handlers = m_handlers;
    for (const auto& handler : handlers) {
        if (!handler->removed) {
            handler->delegate->didAccelerate(acceleration);
        }
    }
}

} // namespace engine
