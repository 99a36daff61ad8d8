/*
 * Wraps one retained interval action and hands it each frame's time multiplied by a factor, so the
 * inner action keeps its own clock and decides when the whole is done.
 */
#include "engine/Speed.h"

#include "engine/ActionHelpers.h"

namespace engine {

Speed* Speed::create(ActionInterval* action, float speed) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* result = new Speed;
    return finishCreate(result, result->initWithAction(action, speed));
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (action == nullptr) {
        return false;
    }
    action->retain();
    m_inner = action;
    m_speed = speed;
    return true;
}

Speed::~Speed() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

Speed* Speed::clone() const {
    return copyTag(create(m_inner->clone(), m_speed), *this);
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop() {
    // Without a target the wrapper is not running, so the inner action is left alone.
    if (m_target != nullptr) {
        m_inner->stop();
    }
    Action::stop();
}

void Speed::step(float dt) {
    if (m_target != nullptr) {
        // With a factor of 2, a frame of 0.1 seconds advances the inner action by 0.2.
        m_inner->step(dt * m_speed);
    }
}

bool Speed::isDone() const {
    return m_inner->isDone();
}

} // namespace engine
