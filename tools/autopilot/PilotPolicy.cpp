#include "PilotPolicy.h"

#include "RideSession.h"

#include "CNPhysics.h"
#include "MXBike.h"
#include "MXLevelLayer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float kPi = 3.14159265f;
/// How far below a wheel the pilot feels for the ground, m.
constexpr float kGroundReach = 1.6f;
/// Steps of the landing forecast, s, and how far ahead it looks, s.
constexpr float kForecastStep = 1.0f / 30;
constexpr float kForecastTime = 2.5f;
constexpr float kGravity = 10.0f; // m/s²

float wrapAngle(float a) {
    while (a > kPi) {
        a -= 2 * kPi;
    }
    while (a < -kPi) {
        a += 2 * kPi;
    }
    return a;
}

/// Closest terrain hit of a ray.
class TerrainRay : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (fixture->GetBody()->GetType() != b2_staticBody) {
            return -1; // the bike's own parts
        }
        m_hit = true;
        m_point = point;
        m_normal = normal;
        return fraction;
    }
    bool m_hit = false;
    b2Vec2 m_point{0, 0};
    b2Vec2 m_normal{0, 1};
};

std::optional<TerrainRay> castRay(b2World& world, b2Vec2 from, b2Vec2 to) {
    TerrainRay ray;
    if ((to - from).LengthSquared() < 1e-8f) {
        return std::nullopt;
    }
    world.RayCast(&ray, from, to);
    if (!ray.m_hit) {
        return std::nullopt;
    }
    return ray;
}

bool touchesTerrain(b2Body* body) {
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next) {
        if (edge->contact->IsTouching() && edge->other->GetType() == b2_staticBody) {
            return true;
        }
    }
    return false;
}

/// Slope angle of a surface with this normal, rad (counter-clockwise from +x).
float slopeOf(b2Vec2 normal) {
    return std::atan2(-normal.x, normal.y);
}

/// The ground's slope under the bike, felt below both wheels along the bike's own down.
std::optional<float> groundSlope(b2World& world, const MXBike& bike) {
    const b2Body* chassis = bike.getChassisBody();
    const b2Vec2 down = b2Mul(b2Rot(chassis->GetAngle()), b2Vec2(0, -1));
    const b2Vec2 rear = bike.getRearWheelBody()->GetPosition();
    const b2Vec2 front = bike.getFrontWheelBody()->GetPosition();
    const std::optional<TerrainRay> r = castRay(world, rear, rear + kGroundReach * down);
    const std::optional<TerrainRay> f = castRay(world, front, front + kGroundReach * down);
    if (r && f) {
        const b2Vec2 d = f->m_point - r->m_point;
        if (d.LengthSquared() > 0.01f) {
            return std::atan2(d.y, d.x);
        }
        return slopeOf(f->m_normal);
    }
    if (r) {
        return slopeOf(r->m_normal);
    }
    if (f) {
        return slopeOf(f->m_normal);
    }
    return std::nullopt;
}

/// Where a bike in free flight comes down: the slope of the terrain it meets first.
std::optional<float> landingSlope(b2World& world, const MXBike& bike) {
    const b2Body* chassis = bike.getChassisBody();
    b2Vec2 p = chassis->GetPosition();
    b2Vec2 v = chassis->GetLinearVelocity();
    for (float t = 0; t < kForecastTime; t += kForecastStep) {
        const b2Vec2 next =
            p + kForecastStep * v + b2Vec2(0, -0.5f * kGravity * kForecastStep * kForecastStep);
        // The wheels hang about half a metre under the chassis centre.
        const b2Vec2 drop(0, -0.5f);
        if (const std::optional<TerrainRay> hit = castRay(world, p + drop, next + drop)) {
            return slopeOf(hit->m_normal);
        }
        v.y -= kGravity * kForecastStep;
        p = next;
    }
    return std::nullopt;
}

float quantisedLean(float lean) {
    lean = std::clamp(lean, -PilotPolicy::kMaxLean, PilotPolicy::kMaxLean);
    const float steps = std::round(lean / PilotPolicy::kLeanStep);
    // Whole steps written as short decimals (0.05 × 3 is not exactly 0.15).
    return static_cast<float>(static_cast<double>(steps) * 5 / 100);
}

} // namespace

InputLine PilotPolicy::decide(const RideSession& session, const PilotSettings& settings) {
    InputLine line;
    line.frame = session.frame();
    MXBike* bike = session.bike();
    b2World* world = session.ride() != nullptr ? session.ride()->getWorld() : nullptr;
    if (bike == nullptr || world == nullptr) {
        return line;
    }
    const b2Body* chassis = bike->getChassisBody();
    const float angle = wrapAngle(chassis->GetAngle());
    const float spin = chassis->GetAngularVelocity();
    const float speed = chassis->GetLinearVelocity().Length();
    const bool onGround =
        touchesTerrain(bike->getRearWheelBody()) || touchesTerrain(bike->getFrontWheelBody());

    std::optional<float> target =
        onGround ? groundSlope(*world, *bike) : landingSlope(*world, *bike);
    if (!target && !onGround) {
        target = groundSlope(*world, *bike);
    }
    const float error = wrapAngle(angle - target.value_or(0.0f) - settings.noseBias);

    const float gain = onGround ? settings.groundGain : settings.airGain;
    const float damping = onGround ? settings.groundDamping : settings.airDamping;
    line.lean = quantisedLean(settings.holdLean ? settings.lean : gain * error + damping * spin);

    line.throttle = onGround ? settings.groundThrottle : settings.airThrottle;
    if (line.throttle == 1 && onGround && error > settings.wheelieLimit) {
        line.throttle = 0;
    }
    if (line.throttle == 1 && speed > settings.speedCap) {
        line.throttle = 0;
    }
    return line;
}
