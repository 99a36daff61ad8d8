/*
 * Sets opacity from clamped progress alone, so the opacity the node had before the fade plays no
 * part.
 */
#include "engine/FadeIn.h"

#include "engine/ActionHelpers.h"
#include "engine/FadeOut.h"
#include "engine/Node.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn;
    return finishCreate(action, action->initWithDuration(duration));
}

FadeIn* FadeIn::clone() const {
    return copyTag(create(m_duration), *this);
}

ActionInterval* FadeIn::reverse() const {
    return FadeOut::create(m_duration);
}

void FadeIn::update(float t) {
    if (m_target != nullptr) {
        // Progress 1.2 counts as 1 and gives 255.
        m_target->setOpacity(lerpByte(0, 255, clamp01(t)));
    }
}

} // namespace engine
