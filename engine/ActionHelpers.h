#pragma once

// Private helpers of the action classes' sources; not part of the engine's interface.

#include "engine/Action.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

/// Progress clamped to [0, 1].
inline float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

/// A byte channel (opacity, colour) a fraction t of the way from `from` to `to`, rounded.
inline std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    const float value = float(from) + (float(to) - float(from)) * t;
    return std::uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

/// Ends a factory: the new action autoreleased when its init succeeded, else released and null.
template <typename T> T* finishCreate(T* action, bool ok) {
    if (!ok) {
        action->release();
        return nullptr;
    }
    return autoreleased(action);
}

/// Gives a clone the tag of the action it was copied from; passes null through.
template <typename T> T* copyTag(T* copy, const Action& from) {
    if (copy != nullptr) {
        copy->setTag(from.getTag());
    }
    return copy;
}

} // namespace engine
