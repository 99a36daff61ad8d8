/*
 * Checks the link between scene units and Box2D: the conversions, the settings of the world, and
 * the static terrain body built from level segments. Segments go in as CNLineTag values in scene
 * units and are inspected as Box2D fixtures in metres. The last test steps a world to see that
 * segments really carry a wheel. Tests that need a world create their own, so no bodies or
 * contacts carry over.
 */
#include "CNPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(CNPhysicsTest, ThirtyTwoUnitsMakeAMetre) {
    // The factor 32 is a power of two, so these conversions lose no digits and can be compared
    // exactly: 48 / 32 = 1.5 and 0.328125 * 32 = 10.5.
    const b2Vec2 metres = CNConvertToPhysics({48, -320});
    EXPECT_EQ(metres.x, 1.5f);
    EXPECT_EQ(metres.y, -10.0f);
    const engine::Vec2 units = CNConvertToScene(b2Vec2(0.328125f, 2));
    EXPECT_EQ(units, (engine::Vec2{10.5f, 64}));
    EXPECT_EQ(CNConvertToScene(CNConvertToPhysics({1234.5f, 77.25f})),
              (engine::Vec2{1234.5f, 77.25f}));

    // Counter-clockwise radians become clockwise degrees.
    EXPECT_EQ(kCNRadiansToRotation, static_cast<float>(-57.295780181884766));
    EXPECT_NEAR(CNConvertToRotation(3.14159265f / 2), -90.0f, 1e-4);
}

TEST(CNPhysicsTest, WorldNeverSleepsAndUsesContinuousCollision) {
    // Declared before the world and therefore destroyed after it; the world holds only a pointer
    // to it.
    b2ContactListener listener;
    const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(&listener);
    EXPECT_EQ(world->GetGravity(), b2Vec2(0, -10));
    EXPECT_FALSE(world->GetAllowSleeping());
    EXPECT_TRUE(world->GetContinuousPhysics());
    EXPECT_EQ(world->GetContactManager().m_contactListener, &listener);
    EXPECT_EQ(kCNPhysicsTimeStep, 1.0f / 60.0f);
}

TEST(CNPhysicsTest, TerrainBodyHasOneEdgePerSegmentWithItsKind) {
    const std::vector<CNLineTag> lines = {
        {{0, 0}, {64, 32}, kCNLineKindRail},
        {{64, 32}, {128, 32}, kCNLineKindGround},
        {{128, 32}, {128, 0}, kCNLineKindWall},
        {{160, 0}, {192, 16}, kCNLineKindPit},
        {{192, 16}, {224, 16}, 7},
    };
    const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
    int node = kCNPartTerrain;
    b2Body* body = CNCreateTerrainBody(*world, lines, &node);

    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(0, 0));
    // The body carries the address of node, not its value.
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<std::uintptr_t>(&node));
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        fixtures.push_back(f);
    }
    std::reverse(fixtures.begin(), fixtures.end()); // Box2D lists the newest fixture first
    ASSERT_EQ(fixtures.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        b2Fixture& fixture = *fixtures[i];
        // Stops the test here on another shape type, because the cast below is valid only for an
        // edge.
        ASSERT_EQ(fixture.GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(fixture.GetShape());
        EXPECT_EQ(edge->m_vertex1, CNConvertToPhysics(lines[i].start));
        EXPECT_EQ(edge->m_vertex2, CNConvertToPhysics(lines[i].end));
        // A two-sided edge stops bodies from either side, whichever way the segment was drawn.
        EXPECT_FALSE(edge->m_oneSided);
        // The segment of kind 7 shows that the number is kept as it is, even outside the named
        // kinds.
        EXPECT_EQ(CNSegmentKind(fixture), lines[i].kind);
        EXPECT_EQ(fixture.GetFriction(), 4.0f);
        EXPECT_EQ(fixture.GetRestitution(), 0.0f);
        EXPECT_EQ(fixture.GetDensity(), 0.0f);
        EXPECT_FALSE(fixture.IsSensor());
        EXPECT_EQ(fixture.GetFilterData().categoryBits, 1);
        EXPECT_EQ(fixture.GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(fixture.GetFilterData().groupIndex, 0);
    }
}

TEST(CNPhysicsTest, NonFiniteSegmentsAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
    b2Body* body =
        CNCreateTerrainBody(*world, {{{0, 0}, {nan, 0}, kCNLineKindRail},
                                     {{0, 0}, {64, 0}, kCNLineKindGround},
                                     {{std::numeric_limits<float>::infinity(), 0}, {1, 1}, 0}});
    ASSERT_NE(body->GetFixtureList(), nullptr);
    // Only the middle segment has finite ends, so exactly one fixture remains, and the step below
    // runs the world with it.
    EXPECT_EQ(body->GetFixtureList()->GetNext(), nullptr);
    CNStepWorld(*world);
}

// Every kind collides, drawn or not: a wheel dropped on a segment of each kind comes to rest on it.
TEST(CNPhysicsTest, WheelRestsOnSegmentsOfEveryKind) {
    constexpr float kWheelRadius = 0.328125f; // m, 10.5 units
    for (const std::uint8_t kind : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
        CNCreateTerrainBody(*world, {{{100, 100}, {400, 100}, kind}});
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // The centre starts at 160 and should rest at 100 + 10.5 = 110.5. Falling 49.5 units,
        // about 1.55 m, takes roughly 0.56 s at gravity 10, so 120 frames of 1/60 s leave over a
        // second to settle.
        def.position = CNConvertToPhysics({250, 160});
        b2Body* wheel = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kWheelRadius;
        wheel->CreateFixture(&circle, 1.0f);
        for (int frame = 0; frame < 120; ++frame) {
            CNStepWorld(*world);
        }
        EXPECT_NEAR(CNConvertToScene(wheel->GetPosition()).y, 110.5f, 0.5f);
        // Bodies cannot fall asleep in this world, so a speed near zero comes from the contact
        // holding the wheel.
        EXPECT_LT(wheel->GetLinearVelocity().Length(), 0.01f);
    }
}

} // namespace
