#pragma once

#include "engine/Geometry.h"

/// The design space every screen is laid out in, and the one place where design lengths could be
/// mapped to another device class. One instance, made on first use.
class SHPlatform {
public:
    /// The single instance; created by the first call. Inline: the ride asks for it in every
    /// design length it converts, many times a frame.
    static SHPlatform* sharedPlatform() { return s_shared != nullptr ? s_shared : create(); }
    /// Frees the instance; the next `sharedPlatform` makes a new one.
    static void purgeSharedPlatform();

    /// Size of the design space in points: 480 × 320.
    engine::Size getDeviceSize() const { return kDeviceSize; }
    /// Whether the design space is the tablet one; always false.
    bool isIpad() const { return false; }
    /// A design-space length or font size (points) as laid out on this device: unchanged.
    float getUIValue(float value) const { return value; }
    /// Standard margin of dialogs, in points.
    float getUIWhiteSpace() const { return getUIValue(kWhiteSpace); }

    /// The design space, 480 × 320 points.
    static constexpr engine::Size kDeviceSize{480, 320};

private:
    SHPlatform() = default;
    static SHPlatform* create();

    static inline SHPlatform* s_shared = nullptr;

    static constexpr float kWhiteSpace = 10; // points
};
