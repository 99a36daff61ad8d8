// GL ES 2 renderer on a headless context (ctest sets SDL_VIDEODRIVER=offscreen; Mesa renders it).
// Golden images: VELORAK_UPDATE_GOLDEN=1 writes them afresh instead of comparing. Setting
// VELORAK_GL_TEST_WINDOW=1 (with a display) draws into a visible window instead, which must give
// the same pixels.

#include "engine/backends/GLES2Renderer.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/backends/GLContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kChannelTolerance = 8;       // per colour channel, 0–255
constexpr double kOutlierFraction = 0.002; // pixels allowed past the tolerance (edge rounding)

struct Rgb {
    int r, g, b;
};

Image solidImage(int width, int height, Color4B color) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
    }
    return image;
}

/// 32 × 32: red top-left, green top-right, blue bottom-left, white bottom-right, so that any
/// flip or turn shows.
Image markerImage() {
    Image image = solidImage(32, 32, {0, 0, 0, 255});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool right = x >= 16, bottom = y >= 16;
            const Color4B c = !bottom
                                  ? (right ? Color4B{0, 255, 0, 255} : Color4B{255, 0, 0, 255})
                                  : (right ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 255, 255});
            std::copy_n(&c.r, 4, &image.pixels[std::size_t(y * 32 + x) * 4]);
        }
    }
    return image;
}

/// 32 × 32 soft disc, premultiplied yellow.
Image discImage() {
    Image image = solidImage(32, 32, {0, 0, 0, 0});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
            const float alpha = std::clamp((15.0f - d) / 6.0f, 0.0f, 1.0f);
            const auto a = std::uint8_t(std::lround(alpha * 255));
            std::uint8_t* p = &image.pixels[std::size_t(y * 32 + x) * 4];
            p[0] = a;
            p[1] = a;
            p[2] = 0;
            p[3] = a;
        }
    }
    return image;
}

/// 16 × 4: four flat bands of 4 texels along u, so sampling in a band's middle gives its exact
/// colour even with linear filtering.
const Color4B kBands[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
Image bandImage() {
    Image image = solidImage(16, 4, {0, 0, 0, 255});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::copy_n(&kBands[x / 4].r, 4, &image.pixels[std::size_t(y * 16 + x) * 4]);
        }
    }
    return image;
}

RefPtr<Texture2D> makeTexture(Image image) {
    RefPtr<Texture2D> texture(Texture2D::createWithImage(std::move(image), "test"));
    AutoreleasePool::current().drain(); // the RefPtr holds the only reference now
    return texture;
}

Color4B premultiplied(Color4B c) {
    auto mul = [&](std::uint8_t v) { return std::uint8_t((v * c.a + 127) / 255); };
    return {mul(c.r), mul(c.g), mul(c.b), c.a};
}

/// A sprite of `size` points whose node transform is `t`, showing the texture part (u0, v0)–(u1,
/// v1) (v = 0 at the picture's top), tinted by `color` (straight alpha; premultiplied here).
Quad spriteQuad(Size size, const AffineTransform& t, Color4B color = {255, 255, 255, 255},
                float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    const Color4B c = premultiplied(color);
    Quad q;
    q.bl = {t.apply({0, 0}), c, {u0, v1}};
    q.br = {t.apply({size.width, 0}), c, {u1, v1}};
    q.tl = {t.apply({0, size.height}), c, {u0, v0}};
    q.tr = {t.apply({size.width, size.height}), c, {u1, v0}};
    return q;
}

Quad rectQuad(Rect r, Color4B color) {
    return spriteQuad(r.size, AffineTransform::translation(r.origin.x, r.origin.y), color);
}

/// Node-style transform: translate(position) · rotate(−degrees clockwise) · scale ·
/// translate(−anchor in points).
AffineTransform nodeTransform(Vec2 position, float clockwiseDegrees, float sx, float sy,
                              Vec2 anchorPoints) {
    return AffineTransform::translation(position.x, position.y) *
           AffineTransform::rotation(-clockwiseDegrees * kDegreesToRadians) *
           AffineTransform::scale(sx, sy) *
           AffineTransform::translation(-anchorPoints.x, -anchorPoints.y);
}

/// A horizontal band from x0 to x1 between y0 and y1 as a triangle strip, u running from u0 to
/// u1 (v = 0 on top), split into `pieces` so the strip is several quads long like terrain.
std::vector<Vertex> bandStrip(float x0, float x1, float y0, float y1, float u0, float u1,
                              int pieces = 8) {
    std::vector<Vertex> strip;
    for (int i = 0; i <= pieces; ++i) {
        const float t = float(i) / float(pieces);
        const float x = x0 + (x1 - x0) * t, u = u0 + (u1 - u0) * t;
        strip.push_back({{x, y1}, {255, 255, 255, 255}, {u, 0}});
        strip.push_back({{x, y0}, {255, 255, 255, 255}, {u, 1}});
    }
    return strip;
}

/// One GL context for the whole run, as the host has: Mesa's EGL keeps a little memory from every
/// context it tears down, which the leak checker would blame on us.
GLContext* sharedContext(std::string& error) {
    static std::string s_error;
    static GLContext* s_context = [] {
        GLContext::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.resizable = false;
        const char* window = std::getenv("VELORAK_GL_TEST_WINDOW");
        options.headless = window == nullptr || std::string(window) != "1";
        return GLContext::create(options, &s_error).release();
    }();
    error = s_error;
    return s_context;
}

class GLES2RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        std::string error;
        m_context = sharedContext(error);
        // No GL means no pixel test ran: that is a failure, never a skip.
        ASSERT_NE(m_context, nullptr) << "no GL ES 2 context: " << error;
        m_renderer = std::make_unique<GLES2Renderer>(*m_context);
        ASSERT_TRUE(m_renderer->isReady()) << m_renderer->lastError();
        ASSERT_EQ(m_context->drawableSizeInPixels(), Size(kWidth, kHeight));
    }
    void TearDown() override {
        m_renderer.reset();
        Platform::setCurrent(nullptr);
    }

    /// Draws one frame over a dark background and reads it back.
    Image render(const std::function<void(GLES2Renderer&)>& draw, Size design = {kWidth, kHeight},
                 Color4F clear = {0.1f, 0.1f, 0.15f, 1.0f}) {
        m_renderer->beginFrame(design, clear);
        draw(*m_renderer);
        m_renderer->endFrame();
        Image frame;
        EXPECT_TRUE(m_renderer->readPixels(frame.width, frame.height, frame.pixels));
        m_renderer->present();
        return frame;
    }

    /// Pixel at design-unit-sized pixel (x, y) counted from the bottom-left, as GL does.
    static Rgb at(const Image& frame, int x, int y) {
        const std::uint8_t* p =
            &frame.pixels[(std::size_t(frame.height - 1 - y) * frame.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static void expectColor(const Image& frame, int x, int y, Rgb expected, int tolerance = 2) {
        const Rgb got = at(frame, x, y);
        EXPECT_TRUE(std::abs(got.r - expected.r) <= tolerance &&
                    std::abs(got.g - expected.g) <= tolerance &&
                    std::abs(got.b - expected.b) <= tolerance)
            << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b
            << ", expected " << expected.r << "," << expected.g << "," << expected.b;
    }

    static void expectMatchesGolden(const std::string& name, const Image& frame) {
        const fs::path golden =
            fs::path(VELORAK_SOURCE_DIR) / "tests/engine_gl/golden" / (name + ".png");
        const char* update = std::getenv("VELORAK_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(frame.savePng(golden.string())) << "could not write " << golden;
            std::printf("wrote golden %s\n", golden.c_str());
            return;
        }
        const Image expected = Image::load(golden.string());
        ASSERT_FALSE(expected.empty())
            << golden << " is missing; make it with VELORAK_UPDATE_GOLDEN=1 and look at it";
        ASSERT_EQ(expected.width, frame.width);
        ASSERT_EQ(expected.height, frame.height);
        std::size_t outliers = 0;
        int worst = 0;
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
            int diff = 0;
            for (int c = 0; c < 3; ++c) {
                diff = std::max(diff,
                                std::abs(int(frame.pixels[i + c]) - int(expected.pixels[i + c])));
            }
            worst = std::max(worst, diff);
            outliers += diff > kChannelTolerance;
        }
        const std::size_t allowed =
            std::size_t(kOutlierFraction * double(frame.width) * double(frame.height));
        if (outliers > allowed) {
            const fs::path actual = fs::path(VELORAK_BINARY_DIR) / "golden-actual";
            fs::create_directories(actual);
            (void)frame.savePng((actual / (name + ".png")).string());
            ADD_FAILURE() << name << ": " << outliers << " pixels differ by more than "
                          << kChannelTolerance << " (worst " << worst << "); this frame is in "
                          << actual;
        }
    }

    NullPlatform m_platform;
    GLContext* m_context = nullptr;
    std::unique_ptr<GLES2Renderer> m_renderer;
};

TEST_F(GLES2RendererTest, SpritesWithTransformsOpacityAndBlending) {
    auto marker = makeTexture(markerImage());
    auto disc = makeTexture(discImage());
    auto halfRed = makeTexture(solidImage(8, 8, premultiplied({255, 0, 0, 128})));
    const BlendFunc premul = BlendFunc::premultiplied();
    const Size size{32, 32};
    const Vec2 centre{16, 16};

    const Image frame = render([&](GLES2Renderer& r) {
        // A colour layer: half-transparent blue, straight alpha, over the right half.
        const Quad layer = rectQuad({240, 0, 240, 320}, {0, 0, 255, 128});
        r.drawQuads(nullptr, &layer, 1, premul);

        const Quad sprites[] = {
            spriteQuad(size, nodeTransform({40, 280}, 0, 1, 1, {0, 0})),
            spriteQuad(size, nodeTransform({130, 260}, 30, 1.5f, 1.5f, centre)),
            spriteQuad(size, nodeTransform({210, 260}, 45, -1, 1, centre)), // flipped in x
            spriteQuad(size, nodeTransform({80, 180}, 0, 2, 0.5f, centre)),
            spriteQuad(size, nodeTransform({170, 180}, -20, 0.75f, 1.75f, centre)),
            // Opacity 128 over the background and over the blue layer.
            spriteQuad(size, nodeTransform({300, 260}, 0, 2, 2, centre), {255, 255, 255, 128}),
            // Colour tint.
            spriteQuad(size, nodeTransform({400, 260}, 10, 2, 2, centre), {255, 128, 0, 255}),
            // Sub-rectangle of the texture: only the white quarter.
            spriteQuad(size, nodeTransform({40, 40}, 0, 1, 1, {0, 0}), {255, 255, 255, 255}, 0.5f,
                       0.5f, 1, 1),
        };
        r.drawQuads(marker.get(), sprites, std::size(sprites), premul);

        const Quad discs[] = {
            spriteQuad(size, nodeTransform({100, 80}, 0, 3, 3, centre)),
            spriteQuad(size, nodeTransform({240, 80}, 0, 3, 3, centre)), // straddles the layer
            spriteQuad(size, nodeTransform({380, 80}, 0, 3, 3, centre), {255, 255, 255, 128}),
        };
        r.drawQuads(disc.get(), discs, std::size(discs), premul);
        const Quad glow = spriteQuad(size, nodeTransform({380, 170}, 0, 2, 2, centre));
        r.drawQuads(disc.get(), &glow, 1, BlendFunc::additive());

        const Quad red = rectQuad({300, 150, 40, 40}, {255, 255, 255, 255});
        r.drawQuads(halfRed.get(), &red, 1, premul);
    });

    // Axis-aligned marker at (40, 280): red on top-left, white bottom-right.
    expectColor(frame, 48, 304, {255, 0, 0});
    expectColor(frame, 64, 304, {0, 255, 0});
    expectColor(frame, 48, 288, {0, 0, 255});
    expectColor(frame, 64, 288, {255, 255, 255});
    // The texture sub-rectangle shows only white.
    expectColor(frame, 44, 44, {255, 255, 255});
    expectColor(frame, 50, 68, {255, 255, 255});
    // Premultiplied 50 % red over the blue layer over the background (0.1, 0.1, 0.15).
    const double bgR = 0.1 * 255, bgB = 0.15 * 255;
    const double layerB = 255 * 128 / 255.0 + bgB * (1 - 128 / 255.0);
    const double layerR = bgR * (1 - 128 / 255.0);
    expectColor(frame, 320, 170,
                {int(std::lround(128 + layerR * (1 - 128 / 255.0))),
                 int(std::lround(0.1 * 255 * (1 - 128 / 255.0) * (1 - 128 / 255.0))),
                 int(std::lround(layerB * (1 - 128 / 255.0)))},
                3);
    expectMatchesGolden("sprites", frame);
}

TEST_F(GLES2RendererTest, AStripWithItsTransformLandsWhereItsTransformedVerticesWould) {
    auto bands = makeTexture(bandImage());
    bands->setWrap(TextureWrap::Repeat, TextureWrap::MirroredRepeat);
    auto white = makeTexture(solidImage(8, 8, {255, 255, 255, 255}));
    // A strip in its own coordinates far out along x, brought back by a zoom, a turn and a
    // scroll, as the terrain sends it; a quad after it must not pick up its transform.
    const auto local = bandStrip(20000, 20400, -60, 60, 3, 9);
    const AffineTransform toScreen =
        AffineTransform::translation(240, 170) * AffineTransform::rotation(0.3f) *
        AffineTransform::scale(0.9f, 1.1f) * AffineTransform::translation(-20200, 0);
    std::vector<Vertex> world = local;
    for (Vertex& v : world) {
        v.position = toScreen.apply(v.position);
    }
    const Quad marker = {{{400, 20}, {255, 255, 255, 255}, {0, 1}},
                         {{440, 20}, {255, 255, 255, 255}, {1, 1}},
                         {{400, 60}, {255, 255, 255, 255}, {0, 0}},
                         {{440, 60}, {255, 255, 255, 255}, {1, 0}}};
    const auto draw = [&](const std::vector<Vertex>& strip, const AffineTransform& transform) {
        return render([&](GLES2Renderer& r) {
            r.drawTriangleStrip(bands.get(), strip.data(), strip.size(), BlendFunc::premultiplied(),
                                transform);
            r.drawQuads(white.get(), &marker, 1, BlendFunc::premultiplied());
        });
    };
    const Image transformed = draw(local, toScreen);
    const Image expected = draw(world, AffineTransform::identity());
    EXPECT_EQ(m_renderer->stats().triangleStrips, 1u);
    expectColor(transformed, 420, 40, {255, 255, 255});
    expectColor(transformed, 300, 100, at(expected, 300, 100)); // inside the turned band
    // The same pixels but where the GPU's rounding of a far-out vertex differs from the CPU's
    // by a hair at an edge.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < transformed.pixels.size(); ++i) {
        differing += std::abs(int(transformed.pixels[i]) - int(expected.pixels[i])) > 8;
    }
    EXPECT_LE(differing, 40u);
}

TEST_F(GLES2RendererTest, RepeatAndMirroredRepeatStripsHoldTheirPatternUpToU50) {
    auto repeat = makeTexture(bandImage());
    repeat->setWrap(TextureWrap::Repeat, TextureWrap::MirroredRepeat);
    auto mirrored = makeTexture(bandImage());
    mirrored->setWrap(TextureWrap::MirroredRepeat, TextureWrap::MirroredRepeat);
    auto clamped = makeTexture(bandImage());

    // Across the screen u runs 40 → 50: each repeat is 48 pixels, each band 12.
    constexpr float kU0 = 40, kU1 = 50;
    const auto repeatStrip = bandStrip(0, kWidth, 200, 280, kU0, kU1);
    const auto mirroredStrip = bandStrip(0, kWidth, 100, 180, kU0, kU1);
    const auto clampedStrip = bandStrip(0, kWidth, 20, 80, -0.5f, 1.5f);
    const Image frame = render([&](GLES2Renderer& r) {
        r.drawTriangleStrip(repeat.get(), repeatStrip.data(), repeatStrip.size(),
                            BlendFunc::premultiplied());
        r.drawTriangleStrip(mirrored.get(), mirroredStrip.data(), mirroredStrip.size(),
                            BlendFunc::premultiplied());
        r.drawTriangleStrip(clamped.get(), clampedStrip.data(), clampedStrip.size(),
                            BlendFunc::premultiplied());
    });

    // Every band's middle, in every repeat, has the band's exact colour.
    for (int x = 6; x < kWidth; x += 12) {
        const double u = kU0 + (kU1 - kU0) * (x + 0.5) / kWidth;
        const double repeats = std::floor(u);
        const double fraction = u - repeats;
        const int band = std::min(int(fraction * 4), 3);
        const int mirroredBand = int(repeats) % 2 == 0 ? band : 3 - band;
        const Color4B want = kBands[band], wantMirrored = kBands[mirroredBand];
        SCOPED_TRACE("u " + std::to_string(u));
        expectColor(frame, x, 240, {want.r, want.g, want.b});
        expectColor(frame, x, 140, {wantMirrored.r, wantMirrored.g, wantMirrored.b});
    }
    // Clamped: the edge texels stretch beyond 0 and 1.
    expectColor(frame, 40, 50, {kBands[0].r, kBands[0].g, kBands[0].b});
    expectColor(frame, 440, 50, {kBands[3].r, kBands[3].g, kBands[3].b});
    expectMatchesGolden("strips", frame);

    // Changing the wrap of an uploaded texture takes effect on the next draw.
    clamped->setWrap(TextureWrap::Repeat, TextureWrap::ClampToEdge);
    const Image again = render([&](GLES2Renderer& r) {
        r.drawTriangleStrip(clamped.get(), clampedStrip.data(), clampedStrip.size(),
                            BlendFunc::premultiplied());
    });
    // u at x = 40 is −0.5 + 2 · 40.5 / 480 ≈ −0.33: repeat gives band 2.
    expectColor(again, 40, 50, {kBands[2].r, kBands[2].g, kBands[2].b});
}

TEST_F(GLES2RendererTest, SceneGraphSpritesAndARepeatingBackgroundRect) {
    auto marker = makeTexture(markerImage());
    auto bands = makeTexture(bandImage());
    bands->setWrap(TextureWrap::Repeat, TextureWrap::ClampToEdge);

    RefPtr<Node> root(Node::create());
    // A background: one 16-pixel picture repeated over a rectangle 10,240 points wide.
    Sprite* background = Sprite::createWithTexture(bands.get(), Rect(0, 0, 10240, 4));
    background->setAnchorPoint({0, 0});
    background->setPosition(-4000, 200);
    background->setScaleY(20);
    root->addChild(background);
    Sprite* turned = Sprite::createWithTexture(marker.get());
    turned->setPosition(100, 100);
    turned->setRotation(90); // clockwise
    turned->setScale(2);
    root->addChild(turned);
    Sprite* faded = Sprite::createWithTexture(marker.get());
    faded->setPosition(300, 100);
    faded->setOpacity(128);
    root->addChild(faded);
    AutoreleasePool::current().drain();

    const Image frame =
        render([&](GLES2Renderer& r) { root->visit(r, AffineTransform::identity()); },
               {kWidth, kHeight}, {0, 0, 0, 1});
    for (int x = 2; x < kWidth; x += 4) {
        const int band = ((x + 4000) % 16) / 4;
        SCOPED_TRACE("x " + std::to_string(x));
        expectColor(frame, x, 240, {kBands[band].r, kBands[band].g, kBands[band].b});
    }
    // Turned a quarter clockwise: red goes top-right, blue top-left.
    expectColor(frame, 116, 116, {255, 0, 0});
    expectColor(frame, 84, 116, {0, 0, 255});
    expectColor(frame, 116, 84, {0, 255, 0});
    expectColor(frame, 84, 84, {255, 255, 255});
    expectColor(frame, 292, 108, {128, 0, 0});
    EXPECT_EQ(m_renderer->stats().drawCalls, 2u) << "the two marker sprites share a batch";
}

TEST_F(GLES2RendererTest, NestedScissorsIntersectAndPopBack) {
    const Image frame = render([&](GLES2Renderer& r) {
        const Quad everywhere = rectQuad({0, 0, kWidth, kHeight}, {200, 0, 0, 255});
        const Quad corner = rectQuad({80, 40, 60, 60}, {0, 200, 0, 255});
        const Quad free = rectQuad({400, 250, 50, 50}, {0, 0, 200, 255});
        r.pushScissor({100, 50, 200, 150});
        r.pushScissor({150, 100, 300, 300});
        r.drawQuads(nullptr, &everywhere, 1, BlendFunc::premultiplied());
        r.popScissor();
        r.drawQuads(nullptr, &corner, 1, BlendFunc::premultiplied());
        r.popScissor();
        r.drawQuads(nullptr, &free, 1, BlendFunc::premultiplied());
    });
    const Rgb background{26, 26, 38};
    expectColor(frame, 150, 100, {200, 0, 0}); // inside both
    expectColor(frame, 299, 199, {200, 0, 0}); // last pixel of the intersection
    expectColor(frame, 300, 150, background);  // outside the outer
    expectColor(frame, 149, 150, background);  // outside the inner
    expectColor(frame, 120, 60, {0, 200, 0});  // corner quad, inside the outer only
    expectColor(frame, 90, 60, background);    // corner quad, clipped by the outer
    expectColor(frame, 120, 49, background);
    expectColor(frame, 420, 270, {0, 0, 200}); // after the last pop nothing clips
    expectMatchesGolden("scissor", frame);
}

TEST_F(GLES2RendererTest, PartialFramesOfARetainedFrameMatchTheWholeFrame) {
    // A scene with a scissored panel; between frames one square moves inside the panel and a
    // translucent one changes colour. Drawn in part over what changed, each frame must come out
    // exactly as the same frame drawn whole.
    RefPtr<Texture2D> marker = makeTexture(markerImage());
    const Color4F clear{0.1f, 0.1f, 0.15f, 1.0f};
    auto scene = [&](GLES2Renderer& r, float squareX, std::uint8_t tint) {
        const Quad background = rectQuad({0, 0, kWidth, kHeight}, {40, 90, 160, 255});
        const Quad panel = rectQuad({60, 40, 300, 200}, {20, 20, 20, 200});
        const Quad square = spriteQuad({48, 48}, AffineTransform::translation(squareX, 100));
        const Quad glass = rectQuad({250, 150, 120, 60}, {tint, 255, 0, 128});
        r.drawQuads(nullptr, &background, 1, BlendFunc::premultiplied());
        r.pushScissor({50, 30, 320, 220});
        r.drawQuads(nullptr, &panel, 1, BlendFunc::premultiplied());
        r.drawQuads(marker.get(), &square, 1, BlendFunc::premultiplied());
        r.popScissor();
        r.drawQuads(nullptr, &glass, 1, BlendFunc::premultiplied());
    };
    auto readBack = [&] {
        Image frame;
        EXPECT_TRUE(m_renderer->readPixels(frame.width, frame.height, frame.pixels));
        m_renderer->present();
        return frame;
    };
    m_renderer->setRetainsFrame(true);
    struct Step {
        const char* name;
        float squareX;
        std::uint8_t tint;
        Rect changed;
    };
    const std::vector<Step> steps = {
        {"first partial frame is drawn whole", 100, 0, {0, 0, 1, 1}},
        {"square moved", 130.5f, 0, {100, 100, 78.5f, 48}},
        {"glass tinted", 130.5f, 200, {250, 150, 120, 60}},
        {"both, the square partly under the glass", 240, 90, {130.5f, 100, 239.5f, 110}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        m_renderer->beginPartialFrame({kWidth, kHeight}, clear, step.changed);
        scene(*m_renderer, step.squareX, step.tint);
        m_renderer->endFrame();
        const Image partial = readBack();
        m_renderer->beginFrame({kWidth, kHeight}, clear);
        scene(*m_renderer, step.squareX, step.tint);
        m_renderer->endFrame();
        const Image whole = readBack();
        ASSERT_EQ(partial.pixels.size(), whole.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
            differing += partial.pixels[i] != whole.pixels[i];
        }
        EXPECT_EQ(differing, 0u);
        // The whole frame spoilt the retained picture: the next step starts it again, so
        // redraw this step in part once more to have it hold this frame.
        m_renderer->beginPartialFrame({kWidth, kHeight}, clear, {0, 0, 1, 1});
        scene(*m_renderer, step.squareX, step.tint);
        m_renderer->endFrame();
        m_renderer->present();
    }
}

TEST_F(GLES2RendererTest, DesignUnitsScaleToTheDrawable) {
    // Half the design size: one design unit is two pixels, scissors included.
    const Image frame = render(
        [&](GLES2Renderer& r) {
            const Quad unit = rectQuad({0, 0, 10, 10}, {255, 255, 255, 255});
            const Quad top = rectQuad({230, 150, 10, 10}, {255, 0, 0, 255});
            r.drawQuads(nullptr, &unit, 1, BlendFunc::premultiplied());
            r.drawQuads(nullptr, &top, 1, BlendFunc::premultiplied());
            r.pushScissor({100, 50, 10, 10});
            const Quad clipped = rectQuad({0, 0, 240, 160}, {0, 255, 0, 255});
            r.drawQuads(nullptr, &clipped, 1, BlendFunc::premultiplied());
            r.popScissor();
        },
        {240, 160}, {0, 0, 0, 1});
    ASSERT_EQ(frame.width, kWidth);
    expectColor(frame, 0, 0, {255, 255, 255});
    expectColor(frame, 19, 19, {255, 255, 255});
    expectColor(frame, 20, 20, {0, 0, 0});
    expectColor(frame, 479, 319, {255, 0, 0});
    expectColor(frame, 460, 300, {255, 0, 0});
    expectColor(frame, 459, 299, {0, 0, 0});
    expectColor(frame, 200, 100, {0, 255, 0});
    expectColor(frame, 219, 119, {0, 255, 0});
    expectColor(frame, 220, 120, {0, 0, 0});
    expectColor(frame, 200, 99, {0, 0, 0});
    expectColor(frame, 199, 100, {0, 0, 0});
}

TEST_F(GLES2RendererTest, BatchesConsecutiveQuadsOfOneTextureBlendAndScissor) {
    auto a = makeTexture(solidImage(4, 4, {255, 255, 255, 255}));
    auto b = makeTexture(solidImage(4, 4, {255, 0, 0, 255}));
    const Quad q = rectQuad({10, 10, 20, 20}, {255, 255, 255, 255});
    const Vertex strip[4] = {q.bl, q.br, q.tl, q.tr};
    const BlendFunc premul = BlendFunc::premultiplied();
    const BlendFunc straight = BlendFunc::alphaNonPremultiplied();

    struct Case {
        const char* name;
        std::function<void(GLES2Renderer&)> draw;
        RenderStats expected; // draw calls, quads, strips, vertices
    };
    const Case cases[] = {
        {"one texture, one blend",
         [&](GLES2Renderer& r) {
             for (int i = 0; i < 3; ++i) {
                 r.drawQuads(a.get(), &q, 1, premul);
             }
         },
         {1, 3, 0, 12}},
        {"texture changes",
         [&](GLES2Renderer& r) {
             r.drawQuads(a.get(), &q, 1, premul);
             r.drawQuads(b.get(), &q, 1, premul);
             r.drawQuads(a.get(), &q, 1, premul);
         },
         {3, 3, 0, 12}},
        {"blend changes",
         [&](GLES2Renderer& r) {
             r.drawQuads(a.get(), &q, 1, premul);
             r.drawQuads(a.get(), &q, 1, straight);
         },
         {2, 2, 0, 8}},
        {"untextured quads batch too",
         [&](GLES2Renderer& r) {
             r.drawQuads(nullptr, &q, 1, premul);
             r.drawQuads(nullptr, &q, 1, premul);
             r.drawQuads(a.get(), &q, 1, premul);
         },
         {2, 3, 0, 12}},
        {"a strip ends the batch",
         [&](GLES2Renderer& r) {
             r.drawQuads(a.get(), &q, 1, premul);
             r.drawTriangleStrip(a.get(), strip, 4, premul);
             r.drawQuads(a.get(), &q, 1, premul);
         },
         {3, 2, 1, 12}},
        {"a scissor ends the batch",
         [&](GLES2Renderer& r) {
             r.drawQuads(a.get(), &q, 1, premul);
             r.pushScissor({0, 0, 100, 100});
             r.drawQuads(a.get(), &q, 1, premul);
             r.popScissor();
             r.drawQuads(a.get(), &q, 1, premul);
         },
         {3, 3, 0, 12}},
        {"degenerate strips draw nothing",
         [&](GLES2Renderer& r) {
             r.drawTriangleStrip(a.get(), strip, 2, premul);
             r.drawQuads(a.get(), &q, 0, premul);
         },
         {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render(c.draw);
        const RenderStats& s = m_renderer->stats();
        EXPECT_EQ(s.drawCalls, c.expected.drawCalls);
        EXPECT_EQ(s.quads, c.expected.quads);
        EXPECT_EQ(s.triangleStrips, c.expected.triangleStrips);
        EXPECT_EQ(s.vertices, c.expected.vertices);
    }

    // More quads than 16-bit indices can address in one draw still all appear.
    std::vector<Quad> many(20000, rectQuad({0, 0, kWidth, kHeight}, {0, 0, 0, 255}));
    many.back() = rectQuad({0, 0, kWidth, kHeight}, {0, 255, 0, 255});
    const Image frame =
        render([&](GLES2Renderer& r) { r.drawQuads(nullptr, many.data(), many.size(), premul); });
    EXPECT_EQ(m_renderer->stats().drawCalls, 2u);
    EXPECT_EQ(m_renderer->stats().quads, 20000u);
    expectColor(frame, 240, 160, {0, 255, 0});
}

TEST_F(GLES2RendererTest, TexturesUploadOnFirstDrawAndFreeTheirGLTextureWhenTheyDie) {
    auto texture = makeTexture(solidImage(4, 4, {255, 255, 255, 255}));
    EXPECT_EQ(texture->backendHandle, 0u) << "nothing is uploaded before the first draw";
    const Quad q = rectQuad({0, 0, 10, 10}, {255, 255, 255, 255});
    render(
        [&](GLES2Renderer& r) { r.drawQuads(texture.get(), &q, 1, BlendFunc::premultiplied()); });
    EXPECT_NE(texture->backendHandle, 0u);
    EXPECT_EQ(m_renderer->uploadedTextureCount(), 1u);

    // Dying in the middle of a frame, after its quads were batched: they still draw.
    const Image frame = render([&](GLES2Renderer& r) {
        r.drawQuads(texture.get(), &q, 1, BlendFunc::premultiplied());
        texture = RefPtr<Texture2D>();
    });
    EXPECT_EQ(m_renderer->uploadedTextureCount(), 0u);
    expectColor(frame, 5, 5, {255, 255, 255});

    // A texture without pixels draws nothing and does not break the frame.
    auto empty = makeTexture(Image{});
    const Quad white = rectQuad({20, 0, 10, 10}, {255, 255, 255, 255});
    const Image after = render([&](GLES2Renderer& r) {
        r.drawQuads(empty.get(), &q, 1, BlendFunc::premultiplied());
        r.drawQuads(nullptr, &white, 1, BlendFunc::premultiplied());
    });
    EXPECT_EQ(empty->backendHandle, 0u);
    expectColor(after, 5, 5, {26, 26, 38});
    expectColor(after, 25, 5, {255, 255, 255});
}

TEST_F(GLES2RendererTest, TexturesOutlivingTheRendererUploadAgainInTheNext) {
    auto texture = makeTexture(solidImage(4, 4, {0, 255, 0, 255}));
    const Quad q = rectQuad({0, 0, 10, 10}, {255, 255, 255, 255});
    render(
        [&](GLES2Renderer& r) { r.drawQuads(texture.get(), &q, 1, BlendFunc::premultiplied()); });
    m_renderer.reset();
    EXPECT_EQ(texture->backendHandle, 0u);

    m_renderer = std::make_unique<GLES2Renderer>(*m_context);
    ASSERT_TRUE(m_renderer->isReady());
    const Image frame = render(
        [&](GLES2Renderer& r) { r.drawQuads(texture.get(), &q, 1, BlendFunc::premultiplied()); });
    expectColor(frame, 5, 5, {0, 255, 0});

    // After a lost context everything is made again on the next frame.
    m_renderer->invalidateDeviceObjects();
    EXPECT_EQ(texture->backendHandle, 0u);
    const Image restored = render(
        [&](GLES2Renderer& r) { r.drawQuads(texture.get(), &q, 1, BlendFunc::premultiplied()); });
    expectColor(restored, 5, 5, {0, 255, 0});

    // Only one renderer draws at a time.
    GLES2Renderer second(*m_context);
    EXPECT_FALSE(second.isReady());
}

TEST_F(GLES2RendererTest, ReadsBackTheLastFrameAndSavesItAsPng) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_FALSE(m_renderer->readPixels(width, height, rgba)) << "no frame yet";

    const Quad q = rectQuad({0, 300, 20, 20}, {255, 0, 0, 255});
    m_renderer->beginFrame({kWidth, kHeight}, {0, 0, 1, 1});
    m_renderer->drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
    m_renderer->endFrame();
    ASSERT_TRUE(m_renderer->readPixels(width, height, rgba));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // Rows top to bottom: the red square is in the first rows.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[rgba.size() - 2], 255) << "bottom right is blue";

    const fs::path png = fs::temp_directory_path() / "velorak-gl-frame.png";
    ASSERT_TRUE(m_renderer->saveFrame(png.string()));
    const Image loaded = Image::load(png.string());
    fs::remove(png);
    EXPECT_EQ(loaded.width, kWidth);
    EXPECT_EQ(loaded.pixels, rgba);

    // Once presented, the back buffer is gone unless a copy is kept.
    m_renderer->present();
    EXPECT_FALSE(m_renderer->readPixels(width, height, rgba));
    m_renderer->setKeepsFrameCopy(true);
    m_renderer->beginFrame({kWidth, kHeight}, {0, 1, 0, 1});
    m_renderer->endFrame();
    m_renderer->present();
    ASSERT_TRUE(m_renderer->readPixels(width, height, rgba));
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(GLES2RendererTest, UnbalancedScissorsAndBadSizesDoNotBreakTheFrame) {
    const Quad q = rectQuad({0, 0, 10, 10}, {255, 255, 255, 255});
    m_renderer->popScissor(); // nothing pushed
    const Image frame = render(
        [&](GLES2Renderer& r) {
            r.pushScissor({0, 0, 5, 5}); // never popped
            r.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
        },
        {0, std::nanf("")}, {0, 0, 0, 1});
    expectColor(frame, 2, 2, {255, 255, 255});
    expectColor(frame, 7, 7, {0, 0, 0});
    // The next frame starts without the leftover scissor.
    const Image next =
        render([&](GLES2Renderer& r) { r.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied()); },
               {kWidth, kHeight}, {0, 0, 0, 1});
    expectColor(next, 7, 7, {255, 255, 255});
}

} // namespace
