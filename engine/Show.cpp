/*
 * Makes the target visible on an update, whatever the time value, and does nothing without a
 * target; its reverse is a Hide.
 */
#include "engine/Show.h"

#include "engine/ActionHelpers.h"
#include "engine/Hide.h"
#include "engine/Node.h"

namespace engine {

Show* Show::create() {
    return autoreleased(new Show);
}

Show* Show::clone() const {
    return copyTag(create(), *this);
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(true);
    }
}

} // namespace engine
