/*
 * Moves a node to a fixed position by turning it into an offset for MoveBy, whose update does the
 * moving.
 */
#include "engine/MoveTo.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, Vec2 position) {
    auto* action = new MoveTo;
    return finishCreate(action, action->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, Vec2 position) {
    ActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return copyTag(create(m_duration, m_endPosition), *this);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out at the start, when the node's position is known: from (30, 10) to (100, 50) the
    // offset is (70, 40).
    m_delta = m_endPosition - target->getPosition();
}

} // namespace engine
