/*
 * Switches a node's visibility according to the action's progress, and on stop puts back the
 * visibility saved at the start.
 */
#include "engine/Blink.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

Blink* Blink::create(float duration, unsigned blinks) {
    auto* action = new Blink;
    return finishCreate(action, action->initWithDuration(duration, blinks));
}

bool Blink::initWithDuration(float duration, unsigned blinks) {
    ActionInterval::initWithDuration(duration);
    // Zero blinks count as one, which keeps update from dividing by zero.
    m_times = std::max(1u, blinks);
    return true;
}

Blink* Blink::clone() const {
    return copyTag(create(m_duration, m_times), *this);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::stop() {
    if (m_target != nullptr) {
        m_target->setVisible(m_originalVisible);
    }
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (m_target == nullptr || isDone()) {
        return;
    }
    const float slice = 1.0f / float(m_times);
    // With 2 blinks a slice is 0.5: t = 0.6 leaves a phase of 0.1, below 0.25, so the node is
    // hidden; t = 0.8 leaves 0.3 and shows it.
    const float phase = std::fmod(clamp01(t), slice);
    m_target->setVisible(phase > slice / 2);
}

} // namespace engine
