#include "CNPhysics.h"

#include "SHPlatform.h"

#include <cmath>

namespace {

bool isFinite(engine::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

float CNUIValue(float designLength) {
    return SHPlatform::sharedPlatform()->getUIValue(designLength);
}

b2Vec2 CNConvertToPhysics(engine::Vec2 point) {
    return {point.x / CNUIValue(kCNUnitsPerMetre), point.y / CNUIValue(kCNUnitsPerMetre)};
}

engine::Vec2 CNConvertToScene(b2Vec2 vector) {
    return {vector.x * CNUIValue(kCNUnitsPerMetre), vector.y * CNUIValue(kCNUnitsPerMetre)};
}

std::unique_ptr<b2World> CNCreatePhysicsWorld(b2ContactListener* listener) {
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, kCNGravity));
    // A resting bike must still answer the throttle and the tilt at once.
    world->SetAllowSleeping(false);
    world->SetContinuousPhysics(true);
    world->SetContactListener(listener);
    return world;
}

void CNStepWorld(b2World& world) {
    world.Step(kCNPhysicsTimeStep, kCNVelocityIterations, kCNPositionIterations);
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
        def.userData.pointer = line.kind;
        body->CreateFixture(&def);
    }
    return body;
}
