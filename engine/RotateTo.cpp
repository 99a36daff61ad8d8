/*
 * Turns a node to a target angle by fixing the start and the signed difference when the action
 * starts, then interpolating between them in update.
 */
#include "engine/RotateTo.h"

#include "engine/ActionHelpers.h"
#include "engine/Node.h"

#include <cmath>

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo;
    return finishCreate(action, action->initWithDuration(duration, degrees));
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    ActionInterval::initWithDuration(duration);
    m_endAngle = degrees;
    return true;
}

RotateTo* RotateTo::clone() const {
    return copyTag(create(m_duration, m_endAngle), *this);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startAngle = std::fmod(target->getRotation(), 360.0f);
    m_deltaAngle = std::fmod(m_endAngle, 360.0f) - m_startAngle;
    // A difference beyond half a turn goes the other way: from 350 to 10 it is -340, which becomes
    // 20, so the node ends at 370, the same heading as 10.
    if (m_deltaAngle > 180) {
        m_deltaAngle -= 360;
    } else if (m_deltaAngle < -180) {
        m_deltaAngle += 360;
    }
}

void RotateTo::update(float t) {
    if (m_target != nullptr) {
        m_target->setRotation(m_startAngle + m_deltaAngle * t);
    }
}

} // namespace engine
