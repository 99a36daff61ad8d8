/*
 * Moves a node by an offset over time. startWithTarget records where the node stands, and each
 * update places it at that base plus the offset times t, first shifting the base by whatever else
 * moved the node.
 */
#include "engine/MoveBy.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* action = new MoveBy;
    return finishCreate(action, action->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, Vec2 delta) {
    ActionInterval::initWithDuration(duration);
    m_delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return copyTag(create(m_duration, m_delta), *this);
}

MoveBy* MoveBy::reverse() const {
    return create(m_duration, -m_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    m_previousPosition = m_startPosition;
}

void MoveBy::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    // Stacking: whatever moved the node since our last update shifts our base with it.
    const Vec2 current = m_target->getPosition();
    // With an offset of 100, t = 0.5 gives 50; if something then moves the node to 70, the base
    // becomes 20 and t = 0.6 gives 80.
    m_startPosition += current - m_previousPosition;
    const Vec2 next = m_startPosition + m_delta * t;
    m_target->setPosition(next);
    m_previousPosition = next;
}

} // namespace engine
