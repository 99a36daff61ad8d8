/*
 * Checks the scale factors and layer placement that fit a 480 × 320 design area into windows of
 * other shapes. Each test sets a pixel size on the fixture's platform, reads the window back from
 * the director in design units, and compares the helpers' results with values worked out from that
 * window. Placement is judged by converting corners of the design area to world coordinates, so
 * the tests do not depend on how a layer's position is stored.
 */
#include "SHUtility.h"
#include "SHPlatform.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using SHSupports::SHUtility;

/// Window shapes the game meets: 4:3 tablets, the 3:2 design shape and 16:9 phones.
struct WindowShape {
    const char* name;
    engine::Size pixels;
};
// At 320 units high these windows are 426.67, 480 and 568.89 units wide: narrower than, equal to
// and wider than the design.
constexpr WindowShape kShapes[] = {
    {"4:3", {1024, 768}},
    {"3:2", {960, 640}},
    {"16:9", {1920, 1080}},
};

class SHUtilityTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Platform::setCurrent(&m_platform); }
    // The platform is a member of the fixture, so the global pointer is cleared before the object
    // dies.
    void TearDown() override { engine::Platform::setCurrent(nullptr); }

    /// Makes the window this shape; returns its size in design units (320 high).
    engine::Size useWindow(engine::Size pixels) {
        m_platform.setWindowSizeInPixels(pixels);
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        EXPECT_FLOAT_EQ(window.height, 320);
        // The height is fixed and the width follows the aspect ratio: 1920 × 1080 gives 320 * 1920
        // / 1080 = 568.89.
        EXPECT_NEAR(window.width, 320 * pixels.width / pixels.height, 1e-3);
        return window;
    }

    engine::NullPlatform m_platform;
};

TEST_F(SHUtilityTest, ScaleFactors) {
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    EXPECT_EQ(design, engine::Size(480, 320));

    useWindow({1024, 768}); // 426.67 × 320
    // Fit takes the smaller of the width and height ratios, fill the larger. Here they are 426.67
    // / 480 = 0.889 and 320 / 320 = 1.
    EXPECT_NEAR(SHUtility::calculateFitScaleTimes(design), 426.6667f / 480, 1e-5);
    EXPECT_FLOAT_EQ(SHUtility::calculateFillScaleTimes(design), 1.0f);
    useWindow({1920, 1080}); // 568.89 × 320
    EXPECT_FLOAT_EQ(SHUtility::calculateFitScaleTimes(design), 1.0f);
    EXPECT_NEAR(SHUtility::calculateFillScaleTimes(design), 568.8889f / 480, 1e-5);
    // The ratios are 568.89 / 1024 = 0.556 and 320 / 512 = 0.625, so this time the height decides
    // the fill.
    EXPECT_FLOAT_EQ(SHUtility::calculateFillScaleTimes({1024, 512}), 320.0f / 512);

    // With a and b as the target's width and height over the size's, scaleFit returns the larger
    // when both are below 1 and otherwise the smaller.
    struct FitCase {
        engine::Size size, target;
        float expected;
    };
    const FitCase cases[] = {
        {{112, 112}, {56, 56}, 0.5f}, // both shrink: the larger
        {{100, 200}, {50, 40}, 0.5f}, // a 0.5, b 0.2: the larger
        {{28, 28}, {56, 56}, 2.0f},   // both grow: the smaller
        {{28, 112}, {56, 56}, 0.5f},  // one grows, one shrinks: the smaller
        {{56, 56}, {56, 56}, 1.0f},
    };
    for (const FitCase& c : cases) {
        EXPECT_FLOAT_EQ(SHUtility::scaleFit(c.size, c.target), c.expected)
            << c.size.width << "x" << c.size.height;
    }
}

TEST_F(SHUtilityTest, LayersKeepTheDesignAreaCentredOnEveryWindowShape) {
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    for (const WindowShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const engine::Size window = useWindow(shape.pixels);
        const float s = SHUtility::calculateFitScaleTimes(design);
        // A layer's content starts as the window and it places by its origin, not its anchor;
        // the placement must not depend on either.
        for (const auto& [likeLayer, content] :
             {std::pair{true, window}, std::pair{true, design}, std::pair{false, window}}) {
            SCOPED_TRACE(likeLayer ? "layer" : "node");
            SCOPED_TRACE(content.width);
            engine::Node* layer = engine::Node::create();
            // Keeps the node alive through the checks. The release and drain at the end of each
            // pass balance this and the autoreleased create().
            layer->retain();
            layer->setIgnoreAnchorPointForPosition(likeLayer);
            layer->setContentSize(content);

            SHUtility::scaleLayerToCenter(layer, design);
            EXPECT_FLOAT_EQ(layer->getScale(), s);
            EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
            const engine::Vec2 low = layer->convertToWorldSpace({0, 0});
            const engine::Vec2 high = layer->convertToWorldSpace({design.width, design.height});
            // The scaled design area leaves equal margins on opposite sides. At 16:9 s is 1, so x
            // runs from 44.44 to 524.44; at 4:3 s is 0.889, so y runs from 17.78 to 302.22.
            EXPECT_NEAR(low.x, (window.width - s * design.width) / 2, 1e-3);
            EXPECT_NEAR(low.y, (window.height - s * design.height) / 2, 1e-3);
            EXPECT_NEAR(high.x, (window.width + s * design.width) / 2, 1e-3);
            EXPECT_NEAR(high.y, (window.height + s * design.height) / 2, 1e-3);

            // The same layer is placed again, so this call must replace the anchor and position
            // left by the centring.
            SHUtility::scaleLayerToMiddleBottom(layer, design);
            EXPECT_FLOAT_EQ(layer->getScale(), s);
            EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0, 0));
            const engine::Vec2 bottomLeft = layer->convertToWorldSpace({0, 0});
            const engine::Vec2 topRight = layer->convertToWorldSpace({design.width, design.height});
            EXPECT_NEAR(bottomLeft.x, window.width / 2 - s * design.width / 2, 1e-3);
            // All the spare height goes above the design area: at 4:3 its top is at 284.44 of 320.
            EXPECT_NEAR(bottomLeft.y, 0, 1e-3);
            EXPECT_NEAR(topRight.x, window.width / 2 + s * design.width / 2, 1e-3);
            EXPECT_NEAR(topRight.y, s * design.height, 1e-3);
            layer->release();
            engine::AutoreleasePool::current().drain();
        }
    }
    // A null layer must be accepted without a crash.
    SHUtility::scaleLayerToCenter(nullptr, design);
}

TEST_F(SHUtilityTest, EngineLayerOnANarrowWindow) {
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    const engine::Size window = useWindow({1024, 768});
    engine::Layer* layer = engine::Layer::create();
    layer->retain();
    SHUtility::scaleLayerToCenter(layer, design);
    // The design centre is the window centre, and the design area just fills the width.
    const engine::Vec2 centre = layer->convertToWorldSpace({240, 160});
    EXPECT_NEAR(centre.x, window.width / 2, 1e-3);
    EXPECT_NEAR(centre.y, window.height / 2, 1e-3);
    EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).x, 0, 1e-3);
    // The scale is window.width / 480, so design x 480 lands exactly on the right edge.
    EXPECT_NEAR(layer->convertToWorldSpace({480, 0}).x, window.width, 1e-3);
    layer->release();
    engine::AutoreleasePool::current().drain();
}

TEST_F(SHUtilityTest, PlatformValues) {
    SHPlatform* platform = SHPlatform::sharedPlatform();
    EXPECT_FALSE(platform->isIpad());
    EXPECT_FLOAT_EQ(platform->getUIValue(37.5f), 37.5f);
    EXPECT_FLOAT_EQ(platform->getUIWhiteSpace(), 10.0f);
    // The old pointer is not used after the purge; the next call must supply an instance again.
    SHPlatform::purgeSharedPlatform();
    EXPECT_NE(SHPlatform::sharedPlatform(), nullptr);
}

} // namespace
