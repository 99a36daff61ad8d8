/*
 * Moves the target node to a stored position on update, whatever time is passed in, and does
 * nothing without a target.
 */
#include "engine/Place.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

Place* Place::create(Vec2 position) {
    auto* action = new Place;
    action->m_position = position;
    return autoreleased(action);
}

Place* Place::clone() const {
    return copyTag(create(m_position), *this);
}

void Place::update(float) {
    if (m_target != nullptr) {
        m_target->setPosition(m_position);
    }
}

} // namespace engine
