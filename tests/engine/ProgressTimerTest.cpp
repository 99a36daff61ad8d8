/*
 * Checks which part of a sprite a bar-type progress timer shows and the geometry it yields. A
 * table of cases sets midpoint, change rate and percentage, then compares the visible fraction
 * with the local quad's positions and texture coordinates. A second test follows a timer through
 * visit() into a recording renderer, where position, sheet rectangle and opacity come together.
 */
#include "engine/ProgressTimer.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::RecordingRenderer;
using enginetest::whiteTexture;

namespace {

using ProgressTimerTest = EngineTest;

TEST_F(ProgressTimerTest, BarShowsTheUncoveredPartOfTheSprite) {
    struct Case {
        const char* title;
        float percentage;
        Vec2 midpoint, rate;
        Rect fraction; // of the sprite, (0, 0) bottom-left
    };
    // A rate of 1 shrinks that axis with the percentage, and 0 leaves it full. The expected origin
    // is midpoint × (1 − shown size): right to left at 25 % gives 1 × 0.75, from the middle at 50
    // % gives 0.5 × 0.5 = 0.25.
    const std::vector<Case> cases = {
        {"loading bar, left to right", 30, {0, 0}, {1, 0}, {0, 0, 0.3f, 1}},
        {"right to left", 25, {1, 0}, {1, 0}, {0.75f, 0, 0.25f, 1}},
        {"bottom up", 50, {0, 0}, {0, 1}, {0, 0, 1, 0.5f}},
        {"from the middle outwards on both axes",
         50,
         {0.5f, 0.5f},
         {1, 1},
         {0.25f, 0.25f, 0.5f, 0.5f}},
        {"full", 100, {0, 0}, {1, 0}, {0, 0, 1, 1}},
        {"clamped above 100", 250, {0, 0}, {1, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ProgressTimer* bar =
            ProgressTimer::create(Sprite::createWithTexture(whiteTexture(200, 20)));
        bar->setType(ProgressTimerType::Bar);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        const Rect f = bar->visibleFraction();
        EXPECT_NEAR(f.origin.x, c.fraction.origin.x, 1e-5);
        EXPECT_NEAR(f.origin.y, c.fraction.origin.y, 1e-5);
        EXPECT_NEAR(f.size.width, c.fraction.size.width, 1e-5);
        EXPECT_NEAR(f.size.height, c.fraction.size.height, 1e-5);
        Quad quad;
        ASSERT_TRUE(bar->localQuad(quad));
        EXPECT_NEAR(quad.bl.position.x, 200 * c.fraction.getMinX(), 1e-3);
        EXPECT_NEAR(quad.tr.position.x, 200 * c.fraction.getMaxX(), 1e-3);
        EXPECT_NEAR(quad.bl.position.y, 20 * c.fraction.getMinY(), 1e-3);
        EXPECT_NEAR(quad.tr.position.y, 20 * c.fraction.getMaxY(), 1e-3);
        // Texture v runs from the top row down.
        EXPECT_NEAR(quad.bl.texCoords.x, c.fraction.getMinX(), 1e-5);
        EXPECT_NEAR(quad.tr.texCoords.x, c.fraction.getMaxX(), 1e-5);
        // v is flipped against y: in the bottom-up case at 50 %, the bottom edge has v = 1 and the
        // top edge v = 0.5.
        EXPECT_NEAR(quad.bl.texCoords.y, 1 - c.fraction.getMinY(), 1e-5);
        EXPECT_NEAR(quad.tr.texCoords.y, 1 - c.fraction.getMaxY(), 1e-5);
    }
}

TEST_F(ProgressTimerTest, PartialDrawingCutsTheTextureRectangleAndEmptyDrawsNothing) {
    // The bar picture is the right half of a 400 × 40 sheet.
    Sprite* sprite = Sprite::createWithTexture(whiteTexture(400, 40), Rect(200, 0, 200, 40));
    ProgressTimer* bar = ProgressTimer::create(sprite);
    EXPECT_EQ(bar->getContentSize(), Size(200, 40));
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    // With the anchor at the bottom-left corner, the position (10, 5) is where the bar's own
    // origin lands.
    bar->setAnchorPoint({0, 0});
    bar->setPosition({10, 5});
    bar->setOpacity(128);

    RecordingRenderer renderer;
    renderer.beginFrame({480, 320}, {});
    bar->visit(renderer, AffineTransform::identity());
    EXPECT_TRUE(renderer.submitted.empty()); // 0 %: nothing

    bar->setPercentage(50);
    bar->visit(renderer, AffineTransform::identity());
    ASSERT_EQ(renderer.submitted.size(), 1u);
    const Quad& q = renderer.submitted[0].quad;
    // Half of 200 is 100, so x runs from 10 to 110, while the height stays whole: 5 + 40 = 45.
    EXPECT_FLOAT_EQ(q.bl.position.x, 10);
    EXPECT_FLOAT_EQ(q.br.position.x, 110);
    EXPECT_FLOAT_EQ(q.tl.position.y, 45);
    // u is measured on the whole sheet: 200 / 400 = 0.5 and (200 + 100) / 400 = 0.75.
    EXPECT_FLOAT_EQ(q.bl.texCoords.x, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.x, 0.75f);
    EXPECT_EQ(q.bl.color.a, 128);
    renderer.endFrame();

    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

} // namespace
