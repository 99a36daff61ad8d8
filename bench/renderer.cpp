// Frame cost of the GL ES 2 renderer on the machine's GL (Mesa's software rasteriser on CI) for
// a scene shaped like a ride: two repeating background layers, terrain strips with repeat and
// mirrored-repeat textures, a few dozen sprites in two textures, colour layers and a clipped
// scroll list. Reports the median draw+present time per frame and the draw calls per frame; the
// baseline is an empty frame (clear and present) at the same size, measured in the same run.

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/backends/GLContext.h"
#include "engine/backends/GLES2Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDesignHeight = 320; // design units; the width follows the window's shape

Image patternImage(int width, int height, int seed) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 4))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[std::size_t(y * width + x) * 4];
            const std::uint8_t alpha = std::uint8_t(y < height / 4 ? 160 : 255);
            p[0] = std::uint8_t((x * 7 + seed * 40) & 0xff) * alpha / 255;
            p[1] = std::uint8_t((y * 5 + seed * 90) & 0xff) * alpha / 255;
            p[2] = std::uint8_t(((x ^ y) * 3 + seed * 20) & 0xff) * alpha / 255;
            p[3] = alpha;
        }
    }
    return image;
}

RefPtr<Texture2D> makeTexture(int width, int height, int seed, TextureWrap s, TextureWrap t) {
    RefPtr<Texture2D> texture(Texture2D::createWithImage(patternImage(width, height, seed)));
    AutoreleasePool::current().drain();
    texture->setWrap(s, t);
    return texture;
}

Quad quad(Rect r, float u0, float v0, float u1, float v1, Color4B c = {255, 255, 255, 255}) {
    return {{{r.getMinX(), r.getMinY()}, c, {u0, v1}},
            {{r.getMaxX(), r.getMinY()}, c, {u1, v1}},
            {{r.getMinX(), r.getMaxY()}, c, {u0, v0}},
            {{r.getMaxX(), r.getMaxY()}, c, {u1, v0}}};
}

/// The scene, built once per size and drawn every frame.
struct SampleScene {
    RefPtr<Texture2D> background, terrain, rail, sprites, hud;
    std::vector<Quad> backgroundQuads, spriteQuads, hudQuads, listQuads, layerQuads;
    std::vector<Vertex> ground, road;

    explicit SampleScene(Size design) {
        background = makeTexture(480, 320, 1, TextureWrap::Repeat, TextureWrap::ClampToEdge);
        terrain = makeTexture(256, 256, 2, TextureWrap::Repeat, TextureWrap::Repeat);
        rail = makeTexture(64, 16, 3, TextureWrap::Repeat, TextureWrap::MirroredRepeat);
        sprites = makeTexture(256, 256, 4, TextureWrap::ClampToEdge, TextureWrap::ClampToEdge);
        hud = makeTexture(128, 128, 5, TextureWrap::ClampToEdge, TextureWrap::ClampToEdge);

        // Two background layers: rectangles 10,240 points wide over one repeating picture.
        for (int layer = 0; layer < 2; ++layer) {
            const float scroll = 1200.0f * float(layer + 1);
            backgroundQuads.push_back(
                quad({-scroll, 0, 10240, design.height}, 0, 0, 10240.0f / 480.0f, 1));
        }
        // Terrain as one long strip, u in the 40s as deep into a level.
        for (int i = 0; i <= 64; ++i) {
            const float x = design.width * float(i) / 64.0f;
            const float y = 60 + 25 * std::sin(float(i) * 0.35f);
            const float u = (2000 + x) / 48.0f;
            ground.push_back({{x, y}, {255, 255, 255, 255}, {u, y / 256.0f}});
            ground.push_back({{x, 0}, {255, 255, 255, 255}, {u, 0}});
            road.push_back({{x, y + 4}, {255, 255, 255, 255}, {u, 1}});
            road.push_back({{x, y - 4}, {255, 255, 255, 255}, {u, 0}});
        }
        // Bike, rider, wheels, ghost, flags, coins: one sheet.
        for (int i = 0; i < 48; ++i) {
            const float x = float((i * 37) % int(design.width - 40)),
                        y = float(80 + (i * 53) % 180);
            spriteQuads.push_back(quad({x, y, 40, 40}, float(i % 4) / 4, float(i / 4 % 4) / 4,
                                       float(i % 4 + 1) / 4, float(i / 4 % 4 + 1) / 4));
        }
        for (int i = 0; i < 16; ++i) {
            hudQuads.push_back(
                quad({8.0f + 24 * float(i), design.height - 30, 22, 22}, 0, 0, 1, 1));
        }
        for (int i = 0; i < 12; ++i) {
            listQuads.push_back(quad({design.width - 150, 20.0f + 30 * float(i), 140, 26}, 0, 0, 1,
                                     1, {255, 255, 255, 200}));
        }
        layerQuads.push_back(quad({0, 0, design.width, 40}, 0, 0, 1, 1, {0, 0, 0, 100}));
    }

    void draw(Renderer& r) const {
        const BlendFunc premul = BlendFunc::premultiplied();
        r.drawQuads(background.get(), backgroundQuads.data(), backgroundQuads.size(), premul);
        r.drawTriangleStrip(terrain.get(), ground.data(), ground.size(), premul);
        r.drawTriangleStrip(rail.get(), road.data(), road.size(), premul);
        r.drawQuads(sprites.get(), spriteQuads.data(), spriteQuads.size(), premul);
        r.drawQuads(nullptr, layerQuads.data(), layerQuads.size(),
                    BlendFunc::alphaNonPremultiplied());
        r.drawQuads(hud.get(), hudQuads.data(), hudQuads.size(), premul);
        r.pushScissor({0, 20, 480, 200});
        r.drawQuads(hud.get(), listQuads.data(), listQuads.size(), premul);
        r.popScissor();
    }
};

void runFrames(benchmark::State& state, bool withScene) {
    const int width = int(state.range(0)), height = int(state.range(1));
    GLContext::Options options;
    options.width = width;
    options.height = height;
    options.headless = true;
    std::string error;
    auto context = GLContext::create(options, &error);
    if (!context) {
        state.SkipWithError(("no GL ES 2 context: " + error).c_str());
        return;
    }
    GLES2Renderer renderer(*context);
    if (!renderer.isReady()) {
        state.SkipWithError(renderer.lastError().c_str());
        return;
    }
    const Size drawable = context->drawableSizeInPixels();
    const Size design{kDesignHeight * drawable.width / drawable.height, kDesignHeight};
    SampleScene scene(design);

    std::vector<double> milliseconds;
    std::size_t drawCalls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderer.beginFrame(design, {0.2f, 0.3f, 0.5f, 1});
        if (withScene) {
            scene.draw(renderer);
        }
        renderer.endFrame();
        renderer.present();
        renderer.finish(); // the software rasteriser works behind the calls; wait for it
        const auto elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
        drawCalls = renderer.stats().drawCalls;
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2,
                     milliseconds.end());
    state.counters["median_ms"] = milliseconds.empty() ? 0 : milliseconds[milliseconds.size() / 2];
    state.counters["draw_calls"] = double(drawCalls);
    state.SetLabel(context->glDescription());
}

void BM_EmptyFrame(benchmark::State& state) {
    runFrames(state, false);
}
void BM_SampleSceneFrame(benchmark::State& state) {
    runFrames(state, true);
}

BENCHMARK(BM_EmptyFrame)
    ->Args({480, 320})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSceneFrame)
    ->Args({480, 320})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
