/*
 * Supplies the base behaviour of actions: remembering the target and turning frame times into
 * progress. An interval's step() adds up time and calls update(t), which subclasses fill in.
 */
#include "engine/Action.h"

#include "engine/Node.h"

#include <algorithm>

namespace engine {

Action::~Action() = default;

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() {
    m_target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    return nullptr;
}

bool ActionInterval::initWithDuration(float seconds) {
    m_duration = std::max(0.0f, seconds);
    m_elapsed = 0;
    m_firstTick = true;
    return true;
}

bool ActionInterval::isDone() const {
    // The first-tick test keeps a zero-duration action from counting as done before it has been
    // stepped once.
    return !m_firstTick && m_elapsed >= m_duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first dt is ignored: with duration 1 and steps of 0.5, t runs 0, 0.5, 1.
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    const float t = m_duration > 0 ? std::clamp(m_elapsed / m_duration, 0.0f, 1.0f) : 1.0f;
    update(t);
}

void ActionInstant::step(float) {
    update(1);
}

} // namespace engine
