/*
 * Builds and copies an instant action whose update detaches the target from its parent, passing on
 * the stored clean-up flag.
 */
#include "engine/RemoveSelf.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf;
    action->m_cleanup = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const {
    return copyTag(create(m_cleanup), *this);
}

void RemoveSelf::update(float) {
    if (m_target != nullptr) {
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

} // namespace engine
