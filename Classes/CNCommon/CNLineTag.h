#pragma once

#include "engine/Geometry.h"

#include <cstdint>

/// Rail: collides and is drawn as a thin textured strip.
constexpr std::uint8_t kCNLineKindRail = 0;
/// Ground: collides and is drawn filled down to y = 0 with a road strip on top.
constexpr std::uint8_t kCNLineKindGround = 1;
/// Pit trigger (in the pit list) or, from curved pieces, an invisible colliding segment.
constexpr std::uint8_t kCNLineKindPit = 2;
/// Side wall under the end of a ground piece; line digits 3–9 behave the same way.
constexpr std::uint8_t kCNLineKindWall = 3;

/// One terrain segment, in level-layer coordinates (screen-scaled units).
struct CNLineTag {
    /// First end.
    engine::Vec2 start;
    /// Second end.
    engine::Vec2 end;
    /// Segment kind: one of the kCNLineKind values, or 4–9 (treated as a wall).
    std::uint8_t kind = kCNLineKindRail;

    constexpr bool operator==(const CNLineTag&) const = default;
};
