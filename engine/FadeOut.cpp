/*
 * Computes opacity afresh from progress at each update, so a half-transparent node jumps to near
 * 255 before it fades.
 */
#include "engine/FadeOut.h"

#include "engine/ActionHelpers.h"
#include "engine/FadeIn.h"
#include "engine/Node.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut;
    return finishCreate(action, action->initWithDuration(duration));
}

FadeOut* FadeOut::clone() const {
    return copyTag(create(m_duration), *this);
}

// Unlike clone, the result does not go through copyTag.
ActionInterval* FadeOut::reverse() const {
    return FadeIn::create(m_duration);
}

void FadeOut::update(float t) {
    if (m_target != nullptr) {
        m_target->setOpacity(lerpByte(255, 0, clamp01(t)));
    }
}

} // namespace engine
