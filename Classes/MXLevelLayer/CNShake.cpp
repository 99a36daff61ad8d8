#include "CNShake.h"

#include "engine/Director.h"
#include "engine/Node.h"

#include <cstdlib>

namespace {

// A uniform number in [0, 1) from the game's one 48-bit generator.
float uniform() {
    return float(double(::lrand48()) * (1.0 / 2147483648.0));
}

} // namespace

CNShake* CNShake::create(float duration, float amplitude, float interval) {
    auto* shake = new CNShake;
    if (!shake->initWithDuration(duration, amplitude, interval)) {
        shake->release();
        return nullptr;
    }
    return engine::autoreleased(shake);
}

bool CNShake::initWithDuration(float duration, float amplitude, float interval) {
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    m_shakeDuration = duration;
    m_amplitude = amplitude;
    m_startAmplitude = amplitude;
    m_interval = interval;
    m_accumulator = 0;
    return true;
}

CNShake* CNShake::clone() const {
    CNShake* copy = create(m_shakeDuration, m_startAmplitude, m_interval);
    if (copy != nullptr) {
        copy->setTag(m_tag);
    }
    return copy;
}

void CNShake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    m_origin = target != nullptr ? target->getPosition() : engine::Vec2();
}

void CNShake::stop() {
    // A shake that ran its course leaves the node where it found it, even when fewer frames
    // than planned (a slow device) used the amplitude up.
    if (m_target != nullptr && isDone()) {
        m_target->setPosition(m_origin);
    }
    ActionInterval::stop();
}

void CNShake::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    m_accumulator += t;
    if (m_accumulator > m_interval) {
        m_accumulator = 0;
        const float dx = (2 * uniform() - 1) * m_amplitude;
        const float dy = (2 * uniform() - 1) * m_amplitude;
        m_target->setPosition(m_origin + engine::Vec2(dx, dy));
    }
    // The amplitude runs out after as many updates as the duration has frames.
    const float frameInterval = float(engine::Director::getInstance()->getAnimationInterval());
    const float frames = frameInterval > 0 ? m_shakeDuration / frameInterval : 0;
    m_amplitude -= frames > 0 ? m_startAmplitude / frames : m_startAmplitude;
    // At 0 the shake is over: an exact 0 must not leave the last jitter in place.
    if (m_amplitude <= 0) {
        m_amplitude = 0;
        m_target->setPosition(m_origin);
    }
}
