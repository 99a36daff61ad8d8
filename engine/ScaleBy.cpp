#include "engine/ScaleBy.h"

#include "engine/ActionHelpers.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleBy;
    return finishCreate(action, action->initWithDuration(duration, scaleX, scaleY));
}

ScaleBy* ScaleBy::clone() const {
    return copyTag(create(m_duration, m_endScaleX, m_endScaleY), *this);
}

ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no inverse; keep the scale rather than divide by zero.
    const float rx = m_endScaleX != 0 ? 1 / m_endScaleX : 1;
    const float ry = m_endScaleY != 0 ? 1 / m_endScaleY : 1;
    return create(m_duration, rx, ry);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_deltaX = m_startScaleX * m_endScaleX - m_startScaleX;
    m_deltaY = m_startScaleY * m_endScaleY - m_startScaleY;
}

} // namespace engine
