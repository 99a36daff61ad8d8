/*
 * Interpolates a node's two scale factors independently from their values at the start to the
 * stored end values. startWithTarget must run before update, since it fills the start and delta
 * fields.
 */
#include "engine/ScaleTo.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo;
    return finishCreate(action, action->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    ActionInterval::initWithDuration(duration);
    m_endScaleX = scaleX;
    m_endScaleY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return copyTag(create(m_duration, m_endScaleX, m_endScaleY), *this);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
    // From scale 2 to 3 the delta is 1, so t = 0.5 sets 2.5. update reads only start and delta,
    // which lets ScaleBy replace the deltas and reuse it.
    m_deltaX = m_endScaleX - m_startScaleX;
    m_deltaY = m_endScaleY - m_startScaleY;
}

void ScaleTo::update(float t) {
    if (m_target == nullptr) {
        return;
    }
    m_target->setScaleX(m_startScaleX + m_deltaX * t);
    m_target->setScaleY(m_startScaleY + m_deltaY * t);
}

} // namespace engine
