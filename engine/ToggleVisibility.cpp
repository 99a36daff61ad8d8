/*
 * Each update flips the target's current visibility, so a second update would undo the first;
 * without a target nothing happens.
 */
#include "engine/ToggleVisibility.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility);
}

ToggleVisibility* ToggleVisibility::clone() const {
    return copyTag(create(), *this);
}

void ToggleVisibility::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(!m_target->isVisible());
    }
}

} // namespace engine
