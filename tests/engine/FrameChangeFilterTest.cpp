/*
 * Checks that FrameChangeFilter, placed in front of another Renderer, hands a frame on just when
 * it differs from the one last handed on. A Scene draws itself into the filter, a case alters one
 * thing, and the Scene draws again; the FrameCounter behind the filter shows what got through and
 * whether it went whole or in part. The order matters: a filter has to see a first frame before it
 * can hold a second one back.
 */
#include "engine/FrameChangeFilter.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::RecordingRenderer;
using enginetest::whiteTexture;

namespace {

// Counts the frames that reach it.
class FrameCounter : public RecordingRenderer {
public:
    void beginFrame(Size designSize, Color4F clear) override {
        ++frames;
        RecordingRenderer::beginFrame(designSize, clear);
    }
    void beginPartialFrame(Size designSize, Color4F clear, const Rect& changed) override {
        // The call ends in this class's own beginFrame, so `frames` counts partial and whole
        // frames alike, while `parts` grows for partial ones alone.
        parts.push_back(changed);
        beginFrame(designSize, clear);
    }
    void invalidateDeviceObjects() override { ++invalidations; }
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend, const AffineTransform& transform) override {
        strips.push_back({{vertices, vertices + count}, transform});
        RecordingRenderer::drawTriangleStrip(texture, vertices, count, blend, transform);
    }
    struct Strip {
        std::vector<Vertex> vertices;
        AffineTransform transform;
    };
    std::vector<Strip> strips; ///< every strip passed on, as it came
    std::vector<Rect> parts;   ///< the area of each partial frame
    int frames = 0;
    int invalidations = 0;
};

// A 10 by 10 quad with its bottom left corner at (x, y), so quadAt(20, 30) reaches to (30, 40).
// The expected areas further down are worked out from this size.
Quad quadAt(float x, float y) {
    Quad q;
    q.bl.position = {x, y};
    q.br.position = {x + 10, y};
    q.tl.position = {x, y + 10};
    q.tr.position = {x + 10, y + 10};
    q.tr.texCoords = {1, 1};
    return q;
}

// What a scene submits in one frame, changed by the case under test.
struct Scene {
    Texture2D* texture = nullptr;
    Quad quad = quadAt(20, 30);
    BlendFunc blend = BlendFunc::premultiplied();
    Color4F clear{0, 0, 0, 1};
    Rect scissor{0, 0, 100, 100};
    std::vector<Vertex> strip = {Vertex{{100, 100}, {}, {}}, Vertex{{110, 100}, {}, {}},
                                 Vertex{{100, 110}, {}, {}}};
    AffineTransform stripTransform; // the strip's own, applied before the filter compares

    // Sends one complete frame. The scissor encloses the quad alone: it is popped before the
    // strip, which lies beyond the scissor's 100 by 100 area. Two calls with no change between
    // them send equal frames.
    void draw(Renderer& renderer) const {
        renderer.beginFrame({480, 320}, clear);
        renderer.pushScissor(scissor);
        renderer.drawQuads(texture, &quad, 1, blend);
        renderer.popScissor();
        renderer.drawTriangleStrip(texture, strip.data(), strip.size(), blend, stripTransform);
        renderer.endFrame();
    }
};

using FrameChangeFilterTest = EngineTest;

TEST_F(FrameChangeFilterTest, OnlyFramesThatDifferFromTheShownOneArePassedOn) {
    RefPtr<Texture2D> picture(whiteTexture(8, 8));
    RefPtr<Texture2D> other(whiteTexture(8, 8));
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool passed;
    };
    // No tolerance is set, so a move of 0.001 already counts as a difference. The wrap case alters
    // the texture object while its pointer stays the same, so comparing pointers would not be
    // enough.
    const std::vector<Case> cases = {
        {"nothing", [](Scene&) {}, false},
        {"quad moved by a thousandth", [](Scene& s) { s.quad.tr.position.x += 1e-3f; }, true},
        {"another texture", [&](Scene& s) { s.texture = other.get(); }, true},
        {"same texture, new wrap",
         [&](Scene&) { picture->setWrap(TextureWrap::Repeat, TextureWrap::Repeat); }, true},
        {"blend", [](Scene& s) { s.blend = BlendFunc::additive(); }, true},
        {"clear colour", [](Scene& s) { s.clear.r = 0.5f; }, true},
        {"scissor", [](Scene& s) { s.scissor.size.width = 99; }, true},
        {"vertex colour", [](Scene& s) { s.quad.bl.color.a = 254; }, true},
        {"texture coordinate", [](Scene& s) { s.quad.tr.texCoords.x = 0.5f; }, true},
        {"strip vertex", [](Scene& s) { s.strip[1].position.y = 1; }, true},
        {"strip transform", [](Scene& s) { s.stripTransform.ty += 1e-3f; }, true},
        {"one strip vertex fewer", [](Scene& s) { s.strip.pop_back(); }, true},
        {"a NaN that stays a NaN", [](Scene& s) { s.quad.bl.position.x = std::nanf(""); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameCounter target;
        FrameChangeFilter filter(target);
        Scene scene;
        scene.texture = picture.get();
        scene.draw(filter);
        EXPECT_TRUE(filter.lastFrameChanged()); // the first frame always goes
        c.change(scene);
        scene.draw(filter);
        EXPECT_EQ(filter.lastFrameChanged(), c.passed);
        EXPECT_EQ(target.frames, c.passed ? 2 : 1);
        // The cases share this texture, so its wrap is put back; otherwise those after the wrap
        // case would start from Repeat.
        picture->setWrap(TextureWrap::ClampToEdge, TextureWrap::ClampToEdge);
    }
}

TEST_F(FrameChangeFilterTest, PassedFramesArriveWholeAndTheShownFrameHoldsItsTextures) {
    FrameCounter target;
    FrameChangeFilter filter(target);
    Scene scene;
    scene.texture = whiteTexture(8, 8);
    const unsigned references = scene.texture->getReferenceCount();
    scene.draw(filter);
    ASSERT_EQ(target.submitted.size(), 1u);
    EXPECT_EQ(target.submitted[0].texture, scene.texture);
    EXPECT_EQ(target.submitted[0].quad.tr.position, scene.quad.tr.position);
    ASSERT_EQ(target.scissors.size(), 1u);
    EXPECT_EQ(target.scissors[0], scene.scissor);
    EXPECT_EQ(target.poppedScissors, 1);
    EXPECT_EQ(target.stats().triangleStrips, 1u);
    EXPECT_EQ(filter.stats().quads, 1u);
    // Kept for the comparison: the texture cannot die and be replaced at its address meanwhile.
    EXPECT_GT(scene.texture->getReferenceCount(), references);
}

TEST_F(FrameChangeFilterTest, ToleranceBoundsTheDriftFromTheShownFrame) {
    FrameCounter target;
    FrameChangeFilter filter(target);
    filter.setPositionTolerance(0.01f);
    Scene scene;
    scene.draw(filter);
    // Creeping by 0.004 a frame: the third step is 0.012 from the frame on the screen.
    std::vector<bool> passed;
    // The filter compares with the last frame passed on, not the last one sent. From x = 20 the
    // offsets are 0.004 and 0.008, within 0.01, then 0.012, which passes and makes 20.012 the new
    // base; steps 4 to 6 repeat the pattern. Measured against its predecessor, a step is a mere
    // 0.004, and the drift would go unseen.
    for (int step = 1; step <= 6; ++step) {
        scene.quad = quadAt(20 + 0.004f * float(step), 30);
        scene.draw(filter);
        passed.push_back(filter.lastFrameChanged());
    }
    EXPECT_EQ(passed, (std::vector<bool>{false, false, true, false, false, true}));

    // Anything the screen may have lost passes the next frame on, whatever it holds.
    filter.invalidate();
    // The scene equals the shown frame, since step 6 passed, so nothing but the invalidation can
    // make it go.
    scene.draw(filter);
    EXPECT_TRUE(filter.lastFrameChanged());
    filter.invalidateDeviceObjects();
    // One, although invalidate() ran before: that call does not reach the target as a loss of
    // device objects, this one does.
    EXPECT_EQ(target.invalidations, 1);
    scene.draw(filter);
    EXPECT_TRUE(filter.lastFrameChanged());
    scene.draw(filter);
    EXPECT_FALSE(filter.lastFrameChanged());
}

TEST_F(FrameChangeFilterTest, FramesThatChangeInPartGoAsPartialFramesOverWhatShows) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool passed;
        std::optional<Rect> part; // nullopt: a whole frame
    };
    // An expected area is the box around the old and new places, cut to the 480 by 320 screen but
    // not to the scissor. The quad at (25, 32) ends at (35, 42), which with (20, 30) gives 15 by
    // 12. At x = 600 the box would run to 610 and is cut at 480, leaving 460. At (-40, 500) it
    // would span -40 to 30 and 30 to 510, cut to 30 by 290 from (0, 30).
    const std::vector<Case> cases = {
        {"quad moved: old and new place", [](Scene& s) { s.quad = quadAt(25, 32); }, true,
         Rect(20, 30, 15, 12)},
        {"quad recoloured", [](Scene& s) { s.quad.tr.color.g = 0; }, true, Rect(20, 30, 10, 10)},
        {"strip vertex", [](Scene& s) { s.strip[2].position.y = 120; }, true,
         Rect(100, 100, 10, 20)},
        {"strip scrolled by its transform",
         [](Scene& s) { s.stripTransform = AffineTransform::translation(5, 0); }, true,
         Rect(100, 100, 15, 10)},
        {"moved beyond the screen only", [](Scene& s) { s.quad = quadAt(600, 30); }, true,
         Rect(20, 30, 460, 10)},
        {"moved off the screen: where it was", [](Scene& s) { s.quad = quadAt(-40, 500); }, true,
         Rect(0, 30, 30, 290)},
        {"most of the screen",
         [](Scene& s) {
             // The quad now spans 450 by 280, about 82 per cent of the screen, and is expected to
             // go as a whole frame.
             s.quad.tr.position = {470, 310};
         },
         true, std::nullopt},
        {"another blend", [](Scene& s) { s.blend = BlendFunc::additive(); }, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameCounter target;
        FrameChangeFilter filter(target);
        Scene scene;
        scene.draw(filter);
        c.change(scene);
        scene.draw(filter);
        EXPECT_EQ(filter.lastFrameChanged(), c.passed);
        // The first draw goes as a whole frame, so a single entry belongs to the second draw; no
        // entry means that one went whole too.
        ASSERT_EQ(target.parts.size(), c.part ? 1u : 0u);
        if (c.part) {
            EXPECT_EQ(target.parts[0], *c.part);
        }
    }

    // A wide layer whose far corner, thousands of points off the screen, wobbles by a float's
    // last bits has not moved where it shows.
    FrameCounter target;
    FrameChangeFilter filter(target);
    filter.setPositionTolerance(0.004f);
    Scene scene;
    scene.quad = quadAt(-6, -36);
    scene.quad.br.position.x = scene.quad.tr.position.x = 10234;
    scene.quad.tl.position.y = scene.quad.tr.position.y = 475;
    scene.draw(filter);
    // The corner moves by about 0.009, over twice the tolerance, but 10240 away from the left
    // edge. At the screen's right border, 486 from that edge, the picture shifts by about 0.009 *
    // 486 / 10240 = 0.0004, well within 0.004.
    scene.quad.br.position.x = scene.quad.tr.position.x = 10234.009f;
    scene.draw(filter);
    EXPECT_FALSE(filter.lastFrameChanged());
    scene.quad.bl.position.x = scene.quad.tl.position.x = -5.99f; // moves on the screen
    scene.draw(filter);
    EXPECT_TRUE(filter.lastFrameChanged());
}

TEST_F(FrameChangeFilterTest, AStripGoesOnWithItsTransformAndMovesOnlyAsFarAsItMovesIt) {
    FrameCounter target;
    FrameChangeFilter filter(target);
    filter.setPositionTolerance(0.004f);
    Scene scene;
    // The scale acts first, then the translation: (100, 100) becomes (200, 200) and then (150,
    // 220).
    scene.stripTransform = AffineTransform::translation(-50, 20) * AffineTransform::scale(2, 2);
    scene.draw(filter);
    ASSERT_EQ(target.strips.size(), 1u);
    // Passed on as sent: the vertices in their own coordinates, with the transform.
    EXPECT_EQ(target.strips[0].vertices[1].position, Vec2(110, 100));
    EXPECT_EQ(target.strips[0].transform, scene.stripTransform);

    // A zoom settling by a hair: the strip's corners (at 150 … 170 on the screen) move by
    // less than the tolerance.
    scene.stripTransform.tx += 0.002f;
    scene.draw(filter);
    EXPECT_FALSE(filter.lastFrameChanged());
    // A scroll: redrawn where the strip was and where it is now, (150, 220) … (170, 240)
    // moved 10 to the right.
    scene.stripTransform.tx += 10;
    scene.draw(filter);
    EXPECT_TRUE(filter.lastFrameChanged());
    ASSERT_EQ(target.parts.size(), 1u);
    EXPECT_NEAR(target.parts[0].getMinX(), 150, 1e-3);
    // The held-back frame did not become the base, so the strip has moved 10.002 from the shown
    // one and its right edge lies at 180.002; hence the wider margin here.
    EXPECT_NEAR(target.parts[0].getMaxX(), 180, 1e-2);
    EXPECT_NEAR(target.parts[0].getMinY(), 220, 1e-3);
    EXPECT_NEAR(target.parts[0].getMaxY(), 240, 1e-3);
    EXPECT_EQ(target.strips.back().transform, scene.stripTransform);
}

} // namespace
