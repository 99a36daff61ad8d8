/*
 * Checks what reaches the renderer: batching counts, skipped invisible sprites, and the positions,
 * colours and texture coordinates of quads. Some tests call a renderer or sprite directly; others
 * build a scene, hand it to the Director and run one mainLoop, after which the fixture's
 * m_renderer holds the submitted quads and statistics. The current renderer is global state, which
 * the fallback test changes and puts back.
 */
#include "engine/Renderer.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::whiteTexture;

namespace {

class RendererTest : public EngineTest {
protected:
    RendererTest() : EngineTest({960, 640}) {}
};

TEST_F(RendererTest, NullRendererCountsTheDrawCallsBatchingWouldIssue) {
    RefPtr<Texture2D> a(whiteTexture(2, 2));
    RefPtr<Texture2D> b(whiteTexture(2, 2));
    const Quad quads[3] = {};
    const Vertex strip[4] = {};
    NullRenderer renderer;
    renderer.beginFrame({480, 320}, {});
    renderer.drawQuads(a.get(), quads, 3, BlendFunc::premultiplied());
    renderer.drawQuads(a.get(), quads, 1, BlendFunc::premultiplied());    // same batch
    renderer.drawQuads(a.get(), quads, 1, BlendFunc::additive());         // blend change
    renderer.drawQuads(b.get(), quads, 1, BlendFunc::additive());         // texture change
    renderer.drawTriangleStrip(b.get(), strip, 4, BlendFunc::additive()); // own call
    renderer.drawQuads(b.get(), quads, 1, BlendFunc::additive());         // strip broke the batch
    renderer.drawTriangleStrip(b.get(), strip, 4, BlendFunc::additive(),
                               AffineTransform::scale(2, 2)); // counted alike
    renderer.drawQuads(b.get(), quads, 1, BlendFunc::additive());
    renderer.pushScissor({0, 0, 10, 10});
    renderer.drawQuads(b.get(), quads, 1, BlendFunc::additive()); // scissor broke it
    renderer.popScissor();
    renderer.endFrame();
    // The calls are: a premultiplied, a additive, b additive, strip, quads, strip, quads, quads
    // under the scissor. Quads count by number submitted, 3 + 6 × 1 = 9, so the vertices are 36 +
    // 8 = 44.
    EXPECT_EQ(renderer.stats().drawCalls, 8u);
    EXPECT_EQ(renderer.stats().quads, 9u);
    EXPECT_EQ(renderer.stats().triangleStrips, 2u);
    EXPECT_EQ(renderer.stats().vertices, 9u * 4 + 2 * 4);
    int width = 1, height = 1;
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(renderer.readPixels(width, height, pixels));

    // Statistics stay readable after endFrame and start from zero at the next beginFrame.
    renderer.beginFrame({480, 320}, {});
    EXPECT_EQ(renderer.stats().drawCalls, 0u);
}

TEST_F(RendererTest, AFadedOutSpriteIsNotSentWhereItsBlendKeepsWhatIsBelow) {
    RefPtr<Texture2D> texture(whiteTexture(8, 8));
    struct Case {
        const char* name;
        std::uint8_t opacity;
        BlendFunc blend;
        bool sent;
    };
    // At opacity 0 the premultiplied colour is all zero, so premultiplied and additive blending
    // leave the pixels below as they are. One/Zero overwrites them with that zero colour, so the
    // quad has a visible effect and must be sent. Opacity 1 guards against cutting off too early.
    const Case cases[] = {
        {"faded out, premultiplied", 0, BlendFunc::premultiplied(), false},
        {"faded out, additive", 0, BlendFunc::additive(), false},
        {"faded out, replacing what is below", 0, {BlendFactor::One, BlendFactor::Zero}, true},
        {"nearly faded out", 1, BlendFunc::premultiplied(), true},
    };
    Director* director = Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sprite = Sprite::createWithTexture(texture.get());
        sprite->setOpacity(c.opacity);
        sprite->setBlendFunc(c.blend);
        auto* scene = Scene::create();
        scene->addChild(sprite);
        director->runWithScene(scene);
        // Forget what was recorded before, so that the count covers this one frame.
        m_renderer.clear();
        director->mainLoop(1 / 60.0f);
        EXPECT_EQ(m_renderer.submitted.size(), c.sent ? 1u : 0u);
        director->reset();
    }
}

TEST_F(RendererTest, CurrentRendererFallsBackToTheBuiltInOne) {
    EXPECT_EQ(&Renderer::current(), &m_renderer);
    Renderer::setCurrent(nullptr);
    EXPECT_NE(&Renderer::current(), &m_renderer);
    Renderer::setCurrent(&m_renderer);
}

TEST_F(RendererTest, SpriteQuadInWorldCoordinatesWithPremultipliedColour) {
    RefPtr<Texture2D> texture(whiteTexture(64, 32));
    auto* sprite = Sprite::createWithTexture(texture.get());
    sprite->setPosition(100, 50);
    sprite->setColor({255, 0, 255});
    sprite->setOpacity(128);
    auto* scene = Scene::create();
    scene->addChild(sprite);
    Director* director = Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1 / 60.0f);

    ASSERT_EQ(m_renderer.submitted.size(), 1u);
    const auto& s = m_renderer.submitted[0];
    EXPECT_EQ(s.texture, texture.get());
    EXPECT_EQ(s.blend, BlendFunc::premultiplied());
    // The sprite is centred on its position: 100 ∓ 32 and 50 ∓ 16 give (68, 34) and (132, 66).
    EXPECT_EQ(s.quad.bl.position, Vec2(68, 34));
    EXPECT_EQ(s.quad.tr.position, Vec2(132, 66));
    // The colour is scaled by 128 / 255, so 255 becomes 128, 0 stays 0 and alpha is the opacity
    // itself.
    EXPECT_EQ(s.quad.bl.color, (Color4B{128, 0, 128, 128}));
    // v = 0 is the picture's top row.
    EXPECT_EQ(s.quad.tl.texCoords, Vec2(0, 0));
    EXPECT_EQ(s.quad.br.texCoords, Vec2(1, 1));
}

TEST_F(RendererTest, TextureRectWiderThanTheTextureRepeatsIt) {
    RefPtr<Texture2D> texture(whiteTexture(64, 32));
    // Repeat on the horizontal axis is what lets u run past 1; vertically the rectangle stays
    // within the picture.
    texture->setWrap(TextureWrap::Repeat, TextureWrap::ClampToEdge);
    RefPtr<Sprite> sprite(Sprite::createWithTexture(texture.get()));
    Rect rect = sprite->getTextureRect();
    rect.size.width = 10240;
    sprite->setTextureRect(rect);
    EXPECT_EQ(sprite->getContentSize(), Size(10240, 32));
    Quad quad = sprite->localQuad();
    EXPECT_FLOAT_EQ(quad.br.texCoords.x, 160); // 10240 / 64 repetitions
    EXPECT_FLOAT_EQ(quad.br.position.x, 10240);

    sprite->setFlipX(true); // mirrors the picture, keeps the box
    quad = sprite->localQuad();
    // Flipping swaps the u values of the left and right edges while the positions stay, so the
    // left edge now has u = 160.
    EXPECT_FLOAT_EQ(quad.bl.texCoords.x, 160);
    EXPECT_FLOAT_EQ(quad.bl.position.x, 0);
}

TEST_F(RendererTest, SceneOfSpritesAndLayersBatchesBySharedTexture) {
    RefPtr<Texture2D> texture(whiteTexture(8, 8));
    auto* scene = Scene::create();
    scene->addChild(Sprite::createWithTexture(texture.get()));
    scene->addChild(Sprite::createWithTexture(texture.get()));
    auto* shade = LayerColor::create({0, 0, 0, 153});
    scene->addChild(shade);
    scene->addChild(Sprite::createWithTexture(texture.get()));
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1 / 60.0f);
    EXPECT_EQ(m_renderer.stats().quads, 4u);
    // The first two sprites share a batch; the layer has no texture and another blend, which
    // breaks it, so the last sprite needs a third call although its texture is the same.
    EXPECT_EQ(m_renderer.stats().drawCalls, 3u);
    // The colour layer covers the window, untextured, straight alpha.
    const auto& layer = m_renderer.submitted[2];
    EXPECT_EQ(layer.texture, nullptr);
    EXPECT_EQ(layer.blend, BlendFunc::alphaNonPremultiplied());
    EXPECT_EQ(layer.quad.tr.position, Vec2(480, 320));
    EXPECT_EQ(layer.quad.tr.color, (Color4B{0, 0, 0, 153}));
}

} // namespace
