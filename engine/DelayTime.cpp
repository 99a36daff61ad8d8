/*
 * Creates and copies waiting actions, whose only setting here is the duration held by the base
 * class.
 */
#include "engine/DelayTime.h"

#include "engine/ActionHelpers.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime;
    return finishCreate(action, action->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const {
    return copyTag(create(m_duration), *this);
}

} // namespace engine
