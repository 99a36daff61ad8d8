#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

#include <array>
#include <string>

struct BKDataCharacter;
struct BKDataMoto;

/// The pictures a bike is drawn with, in the order the ridden bike and its ghost add them.
enum MXBikePart : int {
    kMXBikePartRearWheel = 0,
    kMXBikePartFrontWheel = 1,
    kMXBikePartFrontFork = 2,
    kMXBikePartChassis = 3,
    kMXBikePartBackFork = 4,
    kMXBikePartRider = 5,
};

/// Number of bike parts.
constexpr int kMXBikePartCount = 6;

/// One bike part's picture, indexed by `MXBikePart`.
using MXBikePartSprites = std::array<engine::Sprite*, kMXBikePartCount>;

/// What the ridden bike and the ghost that replays it share, so a ghost looks like the run it
/// replays: the parts' rest offsets and pictures, the wheel size and the explosion.
class MXBikeParts {
public:
    /// Wheel radius of every bike, in m (10.5 design units).
    static constexpr float kWheelRadius = 0.328125f;
    /// Height of the explosion (and of the crash shield) above the bike's origin, in design
    /// units.
    static constexpr float kBlastHeight = 8.0f;
    /// Scale of the explosion animation.
    static constexpr float kBlastScale = 1.2f;
    /// Time the parts take to fade out when the bike explodes, in s.
    static constexpr float kFadeOutTime = 0.2f;

    /// Where a part sits at rest, in design units from the bike's origin (before the UI scale).
    /// The wheels' offsets are also where the wheel bodies hang from the chassis.
    static constexpr engine::Vec2 kRestOffsets[kMXBikePartCount] = {
        {-21.5f, -4.0f}, // rear wheel
        {21.5f, -4.0f},  // front wheel
        {21.5f, -4.0f},  // front fork, on the front wheel's hub
        {-2.0f, 10.0f},  // chassis
        {-7.5f, -1.5f},  // back fork, at its pivot
        {-8.0f, 21.0f},  // rider
    };

    /// A part's rest offset in screen units (through the UI scale).
    static engine::Vec2 restPosition(MXBikePart part);

    /// A part's picture (resource name) for a bike and a rider of the catalogue; empty when
    /// the bike or rider is missing.
    static std::string image(MXBikePart part, const BKDataMoto* moto, const BKDataCharacter* rider);

    /// A part picture, or an empty sprite when the picture is missing or cannot be loaded, so
    /// that a missing image never takes the ride with it.
    static engine::Sprite* createSprite(const std::string& image);

    /// Blows the bike up: an explosion (z-order 1, at a random whole-degree rotation, removed
    /// when its animation ends, at once without the animation) added to `bike`, and every part
    /// fading out.
    static void explode(engine::Node& bike, const MXBikePartSprites& parts);
};
