/*
 * Blends between an opacity captured at start and a fixed goal, so startWithTarget must run before
 * update.
 */
#include "engine/FadeTo.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo;
    return finishCreate(action, action->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

// The captured start opacity is not copied; the clone reads its own when started.
FadeTo* FadeTo::clone() const {
    return copyTag(create(m_duration, m_toOpacity), *this);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read again at every start; target must not be null here.
    m_fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(m_fromOpacity, m_toOpacity, clamp01(t)));
    }
}

} // namespace engine
