/*
 * Makes the target node invisible on each update, ignoring the time argument and a missing target;
 * its reverse is a new Show.
 */
#include "engine/Hide.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"
#include "engine/Show.h"

namespace engine {

Hide* Hide::create() {
    return autoreleased(new Hide);
}

Hide* Hide::clone() const {
    return copyTag(create(), *this);
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float) {
    if (m_target != nullptr) {
        m_target->setVisible(false);
    }
}

} // namespace engine
