/*
 * Builds and advances the Box2D world of a ride and turns level segments into its static ground.
 * Wheel springs are given as a frequency and a damping ratio, but Box2D takes stiffness and
 * damping, so each step first derives those from the joint's present geometry and only then runs
 * the solver. Calling the world's own Step instead would skip both the retuning and the observer
 * calls. The observer is the one piece of state kept here, and it is shared by all worlds.
 */
#include "CNPhysics.h"

#include "SHPlatform.h"

#include <cmath>

namespace {

CNWorldStepObserver g_stepObserver = nullptr;

bool isFinite(engine::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// If the scaled metre is 64 units, the point (128, 32) becomes (2, 0.5). `CNConvertToScene`
// multiplies by the same factor, so the two must change together.
b2Vec2 CNConvertToPhysics(engine::Vec2 point) {
    return {point.x / CNUIValue(kCNUnitsPerMetre), point.y / CNUIValue(kCNUnitsPerMetre)};
}

std::unique_ptr<b2World> CNCreatePhysicsWorld(b2ContactListener* listener) {
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, kCNGravity));
    // A resting bike must still answer the throttle and the tilt at once.
    world->SetAllowSleeping(false);
    world->SetContinuousPhysics(true);
    world->SetContactListener(listener);
    return world;
}

float CNWheelJointAxialMass(b2WheelJoint& joint) {
    const b2Body& a = *joint.GetBodyA();
    const b2Body& b = *joint.GetBodyB();
    // Inverse masses and inverse inertias about the centres of mass, as the solver uses them;
    // a static or kinematic body does not give way.
    auto inverseMass = [](const b2Body& body) {
        return body.GetType() == b2_dynamicBody && body.GetMass() > 0 ? 1.0f / body.GetMass()
                                                                      : 0.0f;
    };
    auto inverseInertia = [](const b2Body& body) {
        if (body.GetType() != b2_dynamicBody || body.IsFixedRotation()) {
            return 0.0f;
        }
        // Box2D reports inertia about the body's origin, so m·c² is taken off to move it to the
        // centre of mass: 5 kg·m² for 2 kg centred 1 m away leaves 3.
        const b2Vec2 c = body.GetLocalCenter();
        const float inertia = body.GetInertia() - body.GetMass() * b2Dot(c, c);
        return inertia > 0 ? 1.0f / inertia : 0.0f;
    };
    const b2Rot qA = a.GetTransform().q;
    const b2Rot qB = b.GetTransform().q;
    const b2Vec2 rA = b2Mul(qA, joint.GetLocalAnchorA() - a.GetLocalCenter());
    const b2Vec2 rB = b2Mul(qB, joint.GetLocalAnchorB() - b.GetLocalCenter());
    const b2Vec2 d = b.GetWorldCenter() + rB - a.GetWorldCenter() - rA;
    const b2Vec2 axis = b2Mul(qA, joint.GetLocalAxisA());
    // d + rA runs from A's centre of mass to B's anchor, so A's lever arm changes as the
    // suspension travels and the mass cannot be worked out once and kept.
    const float sA = b2Cross(d + rA, axis);
    const float sB = b2Cross(rB, axis);
    const float inverse =
        inverseMass(a) + inverseMass(b) + inverseInertia(a) * sA * sA + inverseInertia(b) * sB * sB;
    return inverse > 0 ? 1.0f / inverse : 0.0f;
}

void CNTuneWheelSpring(b2WheelJoint& joint, const CNWheelSpring& spring) {
    const float mass = CNWheelJointAxialMass(joint);
    const float omega = 2.0f * b2_pi * spring.frequency;
    // For 2 kg, 1 Hz and a ratio of 0.5, ω is about 6.28, which gives a stiffness near 79 and a
    // damping near 12.6. A mass of 0 makes both 0.
    joint.SetStiffness(mass * omega * omega);
    joint.SetDamping(2.0f * mass * spring.dampingRatio * omega);
}

void CNTuneWheelSprings(b2World& world) {
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext()) {
        // Dereferenced only after the type check below, so other joint types may keep something
        // else there. On a wheel joint a non-null value must point at a live CNWheelSpring.
        const auto* spring = reinterpret_cast<const CNWheelSpring*>(joint->GetUserData().pointer);
        if (joint->GetType() == e_wheelJoint && spring != nullptr) {
            CNTuneWheelSpring(*static_cast<b2WheelJoint*>(joint), *spring);
        }
    }
}

void CNSetWorldStepObserver(CNWorldStepObserver observer) {
    g_stepObserver = observer;
}

void CNStepWorld(b2World& world) {
    // Read once, so both calls reach the same observer even if it is replaced during the step.
    const CNWorldStepObserver observer = g_stepObserver;
    if (observer != nullptr) {
        observer(world, false);
    }
    CNTuneWheelSprings(world);
    world.Step(kCNPhysicsTimeStep, kCNVelocityIterations, kCNPositionIterations);
    if (observer != nullptr) {
        observer(world, true);
    }
}

b2Body* CNCreateTerrainBody(b2World& world, const std::vector<CNLineTag>& lines, void* terrainNode,
                            const CNTerrainFixtureDef& fixtureDef) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_staticBody;
    bodyDef.position.Set(0.0f, 0.0f);
    bodyDef.userData.pointer = reinterpret_cast<std::uintptr_t>(terrainNode);
    b2Body* body = world.CreateBody(&bodyDef);

    for (const CNLineTag& line : lines) {
        // Box2D's broad phase cannot place a shape with a non-finite bound.
        if (!isFinite(line.start) || !isFinite(line.end)) {
            continue;
        }
        // CreateFixture clones the shape, so a local edge is enough.
        b2EdgeShape edge;
        edge.SetTwoSided(CNConvertToPhysics(line.start), CNConvertToPhysics(line.end));
        b2FixtureDef def;
        def.shape = &edge;
        def.friction = fixtureDef.friction;
        def.restitution = fixtureDef.restitution;
        def.density = fixtureDef.density;
        def.isSensor = false;
        def.filter.categoryBits = fixtureDef.categoryBits;
        def.filter.maskBits = fixtureDef.maskBits;
        def.filter.groupIndex = fixtureDef.groupIndex;
        // The kind is stored as the number itself, not as an address, and a rail's 0 equals unset
        // user data.
        def.userData.pointer = line.kind;
        body->CreateFixture(&def);
    }
    return body;
}
