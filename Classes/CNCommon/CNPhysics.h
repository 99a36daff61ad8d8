#pragma once

#include "CNLineTag.h"
#include "SHPlatform.h"

#include "engine/Geometry.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

/// Ride frames (world steps) per second of ride time.
constexpr float kCNFramesPerSecond = 60.0f;
/// Fixed time step of every world step, whatever the real frame time, in s (1/60 as a float).
constexpr float kCNPhysicsTimeStep = 1.0f / kCNFramesPerSecond;
/// Velocity iterations of every world step.
constexpr int kCNVelocityIterations = 8;
/// Position iterations of every world step.
constexpr int kCNPositionIterations = 3;
/// Gravity of the ride, in m/s² (downwards).
constexpr float kCNGravity = -10.0f;
/// Screen units per metre before the UI scale (one metre is 32 units).
constexpr float kCNUnitsPerMetre = 32.0f;
/// Degrees per radian.
constexpr float kCNDegreesPerRadian = 57.29578f;
/// Radians per degree (a double: the lean target is worked out in double precision).
constexpr double kCNRadiansPerDegree = 0.017453292;
/// Box2D body angle (rad, counter-clockwise) to node rotation (degrees, clockwise).
constexpr float kCNRadiansToRotation = -kCNDegreesPerRadian;

/// Part kinds: held (through the node's user data) by every body that takes part in contacts.
enum CNPartKind : int {
    kCNPartBike = 1,
    kCNPartTerrain = 2,
    kCNPartFrontWheel = 3,
    kCNPartRearWheel = 4,
};

/// Settings of every terrain edge fixture.
struct CNTerrainFixtureDef {
    /// Friction coefficient.
    float friction = 4.0f;
    /// Restitution: the ground does not bounce.
    float restitution = 0.0f;
    /// Density in kg/m² (a static body has no mass).
    float density = 0.0f;
    /// Collision category of the terrain.
    std::uint16_t categoryBits = 0x0001;
    /// Categories the terrain collides with: all.
    std::uint16_t maskBits = 0xFFFF;
    /// Collision group (0: none).
    std::int16_t groupIndex = 0;
};

/// A design length (design units) in screen units: every design length of the game goes through
/// the platform's UI scale (`SHPlatform::getUIValue`) before use.
inline float CNUIValue(float designLength) {
    return SHPlatform::sharedPlatform()->getUIValue(designLength);
}

/// A level-layer point (screen units) in metres.
b2Vec2 CNConvertToPhysics(engine::Vec2 point);
/// A point in metres in level-layer screen units.
inline engine::Vec2 CNConvertToScene(b2Vec2 vector) {
    return {vector.x * CNUIValue(kCNUnitsPerMetre), vector.y * CNUIValue(kCNUnitsPerMetre)};
}
/// A Box2D body angle (rad, counter-clockwise) as a node rotation (degrees, clockwise).
constexpr float CNConvertToRotation(float angle) {
    return angle * kCNRadiansToRotation;
}

/// Creates the ride's world: gravity (0, −10) m/s², sleeping off, continuous collision on, with
/// `listener` (may be null) as its contact listener.
std::unique_ptr<b2World> CNCreatePhysicsWorld(b2ContactListener* listener);

/// Spring of a wheel joint given as a frequency and a damping ratio. A wheel joint whose user
/// data points at one is kept at that spring by every world step (`CNStepWorld`).
struct CNWheelSpring {
    /// Undamped natural frequency, in Hz.
    float frequency = 0;
    /// Damping ratio (1 = critically damped).
    float dampingRatio = 0;
};

/// Mass the joint's spring moves along its axis, in kg, from the joint's current geometry:
/// 1 / (1/mA + 1/mB + sAx²/IA + sBx²/IB), with the lever arms sAx, sBx of the two bodies about
/// their centres of mass and their rotational inertia IA, IB about them, so the turning of
/// either body counts. 0 when neither body can move.
float CNWheelJointAxialMass(b2WheelJoint& joint);

/// Sets a wheel joint's stiffness to m·ω² and its damping to 2·m·ζ·ω, with m the joint's axial
/// mass now, ω = 2π·frequency and ζ the damping ratio.
void CNTuneWheelSpring(b2WheelJoint& joint, const CNWheelSpring& spring);

/// Retunes every wheel joint of the world that carries a `CNWheelSpring` in its user data.
void CNTuneWheelSprings(b2World& world);

/// Advances the world by one fixed step (kCNPhysicsTimeStep, 8 velocity, 3 position iterations),
/// with every sprung wheel joint retuned to its current geometry first.
void CNStepWorld(b2World& world);

/// Told right before (`stepDone` false) and right after (true) each `CNStepWorld`, retuning
/// included; none by default. A benchmark's clock for the steps taken inside a ride frame.
using CNWorldStepObserver = void (*)(const b2World& world, bool stepDone);
/// Sets the observer (nullptr: none).
void CNSetWorldStepObserver(CNWorldStepObserver observer);

/// Creates the static terrain body at the origin with one two-sided edge fixture per segment, in
/// list order; each fixture's user data holds the segment kind as an integer. `terrainNode`
/// becomes the body's user data (the node whose user data points at its part kind). Segments
/// with a non-finite end are left out.
b2Body* CNCreateTerrainBody(b2World& world, const std::vector<CNLineTag>& lines,
                            void* terrainNode = nullptr,
                            const CNTerrainFixtureDef& fixtureDef = CNTerrainFixtureDef());

/// The segment kind a terrain fixture was made from.
inline std::uint8_t CNSegmentKind(b2Fixture& fixture) {
    return static_cast<std::uint8_t>(fixture.GetUserData().pointer);
}
