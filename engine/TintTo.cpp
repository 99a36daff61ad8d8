/*
 * The start colour is not fixed at creation: startWithTarget reads it from the node, and update
 * then blends each channel separately from m_from to m_to.
 */
#include "engine/TintTo.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto* action = new TintTo;
    return finishCreate(action, action->initWithDuration(duration, Color3B{red, green, blue}));
}

bool TintTo::initWithDuration(float duration, Color3B color) {
    ActionInterval::initWithDuration(duration);
    m_to = color;
    return true;
}

TintTo* TintTo::clone() const {
    // Only the duration and end colour carry over, so a copy takes its start colour from whatever
    // node it is started on.
    return copyTag(create(m_duration, m_to.r, m_to.g, m_to.b), *this);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (m_target != nullptr) {
        t = clamp01(t);
        m_target->setColor({lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                            lerpByte(m_from.b, m_to.b, t)});
    }
}

} // namespace engine
