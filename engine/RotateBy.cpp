/*
 * Turns a node by a relative angle, writing an absolute rotation computed from the start angle on
 * each update. reverse negates the angle and keeps the duration.
 */
#include "engine/RotateBy.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy;
    return finishCreate(action, action->initWithDuration(duration, degrees));
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    ActionInterval::initWithDuration(duration);
    m_angle = degrees;
    return true;
}

RotateBy* RotateBy::clone() const {
    return copyTag(create(m_duration, m_angle), *this);
}

RotateBy* RotateBy::reverse() const {
    return create(m_duration, -m_angle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Reading the angle at each start makes a repeated run continue from where the node is. From
    // 30 by 90, t = 0.5 sets 75.
    m_startAngle = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target != nullptr) {
        m_target->setRotation(m_startAngle + m_angle * t);
    }
}

} // namespace engine
