/*
 * Drives the follow camera by hand and checks where it puts the layer, the backgrounds and the
 * bike. The fixture builds a small node tree in which the bike is a child of the layer, so moving
 * the layer is what moves the bike on the screen. follow() starts an action on the layer, after
 * which a test places the bike, calls step() or placeView() itself and reads the positions back;
 * the last test lets the Director's loop step the action instead. The expected layer positions
 * come from one rule: the hold point minus the zoomed bike position, clamped to the bounds.
 */
#include "MXFollow.h"

#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Vec2;

// The ride's bounds: 20480 × 4096 from the origin.
const Rect kRideBounds(0, 0, 20480, 4096);

class MXFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        engine::Director::getInstance()->reset();
        m_controller = engine::Node::create();
        m_near = engine::Node::create();
        m_far = engine::Node::create();
        m_layer = engine::Node::create();
        m_bike = engine::Node::create();
        m_controller->addChild(m_far.get());
        m_controller->addChild(m_near.get());
        m_controller->addChild(m_layer.get());
        m_layer->addChild(m_bike.get());
    }
    void TearDown() override {
        // follow() starts the action with startWithTarget() rather than runAction(), so it is
        // stopped by hand here, while the nodes it points at still exist.
        if (m_follow) {
            m_follow->stop();
        }
        m_follow = nullptr;
        engine::AutoreleasePool::current().drain();
        // The Director is reset while the platform is still installed, the reverse of the order in
        // SetUp().
        engine::Director::getInstance()->reset();
        engine::Platform::setCurrent(nullptr);
    }

    // m_follow holds the action, so rely on the returned pointer only until the next call, which
    // puts another action in its place.
    MXFollow* follow(const Rect& bounds = kRideBounds) {
        m_follow = MXFollow::create(m_bike.get(), bounds);
        m_follow->setBackgroundLayers(m_near.get(), m_far.get());
        m_follow->startWithTarget(m_layer.get());
        return m_follow.get();
    }

    // Where the bike shows on the screen.
    Vec2 bikeOnScreen() const { return m_layer->convertToWorldSpace(m_bike->getPosition()); }

    engine::NullPlatform m_platform; // a directory of its own: tests run side by side
    engine::RefPtr<engine::Node> m_controller, m_near, m_far, m_layer, m_bike;
    engine::RefPtr<MXFollow> m_follow;
};

TEST_F(MXFollowTest, HoldsTheBikeAt35And40PercentInsideTheLevel) {
    struct Case {
        const char* name;
        Vec2 bike;
        Vec2 layer;
    };
    // Window 480 × 320: hold point (168, 128); the layer stays in [-20000, 0] × [-3776, 0].
    const Case cases[] = {
        {"near the left edge", {100, 50}, {0, 0}},
        {"mid level", {5000, 1000}, {-4832, -872}},
        {"left of the level but high", {20, 2000}, {0, -1872}},
        {"past the right edge", {30000, 5000}, {-20000, -3776}},
        {"below the bottom", {3000, -80}, {-2832, 0}},
    };
    MXFollow* camera = follow();
    EXPECT_EQ(camera->getHoldPoint(), Vec2(168, 128));
    // The boundaries are positions of the layer, not edges of the level: "left" is its lowest x,
    // −(20480 − 480), reached when the bike is at the right end.
    EXPECT_FLOAT_EQ(camera->getLeftBoundary(), -20000);
    EXPECT_FLOAT_EQ(camera->getRightBoundary(), 0);
    EXPECT_FLOAT_EQ(camera->getBottomBoundary(), -3776);
    EXPECT_FLOAT_EQ(camera->getTopBoundary(), 0);
    for (const Case& c : cases) {
        m_bike->setPosition(c.bike);
        camera->step(1 / 60.0f);
        EXPECT_EQ(m_layer->getPosition(), c.layer) << c.name;
    }
    // In the open the bike sits exactly at the hold point; at the left edge further left.
    m_bike->setPosition(5000, 1000);
    camera->step(0);
    EXPECT_EQ(bikeOnScreen(), Vec2(168, 128));
    m_bike->setPosition(100, 1000);
    // The layer would need x = 68 to hold the bike but stops at 0, so the bike shows at x = 100.
    camera->step(0);
    EXPECT_LT(bikeOnScreen().x, 168);
}

TEST_F(MXFollowTest, HoldPointFollowsTheWindowShape) {
    // The size is set before follow() creates the action, whose hold point becomes (198.8, 128)
    // and whose lowest x becomes −19912.
    m_platform.setWindowSizeInPixels({1136, 640}); // 16:9 → 568 × 320 design units
    MXFollow* camera = follow();
    EXPECT_FLOAT_EQ(camera->getHoldPoint().x, 568 * 0.35f);
    EXPECT_FLOAT_EQ(camera->getHoldPoint().y, 320 * 0.4f);
    EXPECT_FLOAT_EQ(camera->getLeftBoundary(), -(20480 - 568));
}

TEST_F(MXFollowTest, ZoomKeepsTheBikeAtTheHoldPoint) {
    MXFollow* camera = follow();
    m_bike->setPosition(5000, 1000);
    // Zooming shrinks the bike's offset inside the layer. At 0.8 the bike's (5000, 1000) counts as
    // (4000, 800), so the layer has to go to (−3832, −672) instead of (−4832, −872).
    for (float zoom : {1.0f, 0.8f, 0.66f}) {
        m_layer->setScale(zoom);
        camera->step(1 / 60.0f);
        EXPECT_NEAR(bikeOnScreen().x, 168, 1e-3) << zoom;
        EXPECT_NEAR(bikeOnScreen().y, 128, 1e-3) << zoom;
    }
    // The bounds are not scaled by the zoom: the clamp range is the unzoomed one.
    m_bike->setPosition(100, 50);
    camera->step(1 / 60.0f);
    EXPECT_EQ(m_layer->getPosition(), Vec2(0, 0));
}

TEST_F(MXFollowTest, BackgroundsDriftAtTheirOwnRates) {
    MXFollow* camera = follow();
    m_bike->setPosition(5000, 1000); // layer at (-4832, -872)
    camera->step(1 / 60.0f);
    EXPECT_EQ(m_near->getPosition(), Vec2(-4832 * 0.25f, -872 * 0.0625f));
    EXPECT_EQ(m_far->getPosition(), Vec2(-4832 * 0.0625f, -872 * 0.03125f));

    // Backgrounds zoomed with the layer drift as at zoom 1 against the layer's new position; a
    // background left unzoomed drifts 1/zoom as far.
    m_layer->setScale(0.5f);
    // At zoom 0.5 the layer goes to (−2332, −372). The near background, scaled alike, lands at x =
    // −2332 × 0.25 = −583. The far one keeps scale 1 and gets the extra factor 1 / 0.5 = 2, which
    // gives x = −291.5.
    m_near->setScale(0.5f);
    camera->step(1 / 60.0f);
    const Vec2 p = m_layer->getPosition();
    EXPECT_FLOAT_EQ(m_near->getPosition().x, p.x * 0.25f);
    EXPECT_FLOAT_EQ(m_far->getPosition().x, p.x * 0.0625f * 2);
    EXPECT_FLOAT_EQ(m_far->getPosition().y, p.y * 0.03125f * 2);
}

TEST_F(MXFollowTest, FirstPlacementIsClampedWithoutZoomOrParallax) {
    MXFollow* camera = follow();
    m_bike->setPosition(5000, 1000);
    // A marker position: any parallax done by placeView() would overwrite it.
    m_near->setPosition(7, 7);
    camera->placeView();
    EXPECT_EQ(m_layer->getPosition(), Vec2(-4832, -872));
    EXPECT_EQ(m_near->getPosition(), Vec2(7, 7));
    m_bike->setPosition(50, 50);
    camera->placeView();
    EXPECT_EQ(m_layer->getPosition(), Vec2(0, 0));
}

TEST_F(MXFollowTest, AfterAPitTheViewStopsGoingDown) {
    MXFollow* camera = follow();
    m_bike->setPosition(6000, 1500);
    camera->step(1 / 60.0f);
    const float layerY = m_layer->getPositionY(); // -1372
    // The bike re-aims the camera with the bounds' origin at the pit floor.
    const float pitFloor = -layerY;
    // The action is initialised again while it is running and keeps its layer: the steps below
    // still move m_layer without another startWithTarget().
    ASSERT_TRUE(camera->initWithTarget(m_bike.get(), Rect(0, pitFloor, 20480, 4096)));
    EXPECT_FLOAT_EQ(camera->getTopBoundary(), layerY);
    EXPECT_EQ(camera->getHoldPoint(), Vec2(168, 128));

    struct Case {
        Vec2 bike;
        Vec2 layer;
    };
    // At y = 1400 the bike asks for 128 − 1400 = −1272, above the new limit of −1372, so the limit
    // wins. At y = 1600 the result is −1472, below the limit, and is used as it is.
    const Case path[] = {
        {{6100, 1400}, {-5932, layerY}}, // falling: the view holds its height
        {{6200, 900}, {-6032, layerY}},
        {{6300, 1600}, {-6132, -1472}}, // climbing out: followed upwards again
    };
    for (const Case& c : path) {
        m_bike->setPosition(c.bike);
        camera->step(1 / 60.0f);
        EXPECT_EQ(m_layer->getPosition(), c.layer);
    }
}

TEST_F(MXFollowTest, BoundsSmallerThanTheScreenHoldTheLayerStill) {
    MXFollow* camera = follow(Rect(0, 0, 100, 100));
    m_layer->setPosition(3, 4);
    m_near->setPosition(5, 6);
    m_bike->setPosition(5000, 1000);
    camera->step(1 / 60.0f);
    EXPECT_EQ(m_layer->getPosition(), Vec2(3, 4));
    EXPECT_EQ(m_near->getPosition(), Vec2(5, 6)); // not even the parallax moves

    // No bounds at all: the layer follows without a clamp.
    MXFollow* free = follow(Rect());
    m_bike->setPosition(-100, -100);
    free->step(1 / 60.0f);
    // An empty Rect switches the clamp off, whereas the small one above freezes the layer. The
    // result is 168 + 100 and 128 + 100, whatever the layer's position was before.
    EXPECT_EQ(m_layer->getPosition(), Vec2(268, 228));
}

TEST_F(MXFollowTest, CreateRefusesANullNodeAndCloneKeepsTheBackgrounds) {
    EXPECT_EQ(MXFollow::create(nullptr, kRideBounds), nullptr);
    MXFollow* camera = follow();
    // The copy is not started on a layer, so it needs no stop(); the RefPtr alone keeps it alive.
    engine::RefPtr<MXFollow> copy(camera->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFollowedNode(), m_bike.get());
    EXPECT_EQ(copy->getNearBackground(), m_near.get());
    EXPECT_EQ(copy->getFarBackground(), m_far.get());
    EXPECT_EQ(copy->getHoldPoint(), camera->getHoldPoint());
}

TEST_F(MXFollowTest, RunsAsTheLayersActionEveryFrame) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(m_controller.get());
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1 / 60.0f);

    m_follow = MXFollow::create(m_bike.get(), kRideBounds);
    // From here the layer's own action handling calls step(), once per mainLoop().
    m_layer->runAction(m_follow.get());
    m_bike->setPosition(5000, 1000);
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(m_layer->getPosition(), Vec2(-4832, -872));
    m_bike->setPosition(5010, 1000);
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(m_layer->getPosition(), Vec2(-4842, -872));
    // Dropping the reference keeps TearDown() from calling stop() on an action that the layer is
    // running.
    m_follow = nullptr;
}

} // namespace
