// Per-frame cost of drawing the terrain of a long level (the camera bounds' full 20480 units of
// ground, road and rails, 3000 segments) through the null renderer: bounding-box culling of every
// quad plus building the three strips of what is visible. The baseline, measured in the same
// run, is the same draw zoomed out so far that every quad is visible: the ratio shows what the
// culling saves. Also reports the time to build the terrain (quads and the static body).

#include "CNPhysics.h"
#include "MXTerrain.h"

#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSegments = 3000;
constexpr float kLevelWidth = 20480; // screen units

engine::RefPtr<engine::Texture2D> makeTexture(int width, int height) {
    engine::Image image{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 4))};
    engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::createWithImage(std::move(image)));
    engine::AutoreleasePool::current().drain();
    return texture;
}

// Rolling ground with its road, and a rail above every fourth piece.
std::vector<CNLineTag> longLevel() {
    std::vector<CNLineTag> lines;
    const int grounds = kSegments * 4 / 5;
    const float step = kLevelWidth / float(grounds);
    const auto height = [](float x) {
        return 400 + 150 * std::sin(x / 700) + 40 * std::sin(x / 90);
    };
    for (int i = 0; i < grounds; ++i) {
        const float x0 = 1 + step * float(i);
        const float x1 = x0 + step;
        lines.push_back({{x0, height(x0)}, {x1, height(x1)}, kCNLineKindGround});
        if (i % 4 == 0 && int(lines.size()) < kSegments) {
            lines.push_back(
                {{x0, height(x0) + 120}, {x1 + step * 3, height(x1) + 140}, kCNLineKindRail});
        }
    }
    return lines;
}

struct Fixture {
    Fixture() {
        engine::Platform::setCurrent(&platform);
        engine::Director::getInstance()->reset();
        controller = engine::Node::create();
        layer = engine::Node::create();
        terrain = MXTerrain::createWithTextures(nullptr, longLevel(),
                                                {rail.get(), ground.get(), road.get()});
        controller->addChild(layer.get());
        layer->addChild(terrain.get());
        engine::AutoreleasePool::current().drain();
    }
    ~Fixture() {
        terrain = nullptr;
        layer = nullptr;
        controller = nullptr;
        engine::AutoreleasePool::current().drain();
        engine::Platform::setCurrent(nullptr);
    }

    engine::NullPlatform platform;
    engine::RefPtr<engine::Texture2D> rail = makeTexture(64, 16);
    engine::RefPtr<engine::Texture2D> ground = makeTexture(256, 256);
    engine::RefPtr<engine::Texture2D> road = makeTexture(128, 32);
    engine::RefPtr<engine::Node> controller;
    engine::RefPtr<engine::Node> layer;
    engine::RefPtr<MXTerrain> terrain;
};

void drawFrames(benchmark::State& state, float scale) {
    Fixture fixture;
    engine::NullRenderer renderer;
    fixture.layer->setScale(scale);
    float x = 0;
    for (auto _ : state) {
        // The camera sweeps the level as a ride would.
        x = x > kLevelWidth - 600 ? 0 : x + 7;
        fixture.layer->setPosition(-x * scale, -250 * scale);
        renderer.beginFrame({480, 320}, {});
        fixture.controller->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        benchmark::DoNotOptimize(renderer.stats().vertices);
    }
    state.counters["quads"] =
        double(fixture.terrain->getGroundCount() * 2 + fixture.terrain->getRailCount());
}

void BM_TerrainFrameInView(benchmark::State& state) {
    drawFrames(state, 1.0f);
}
BENCHMARK(BM_TerrainFrameInView);

// Baseline: the whole level in view (nothing culled).
void BM_TerrainFrameAllVisible(benchmark::State& state) {
    drawFrames(state, 480 / (kLevelWidth + 1200));
}
BENCHMARK(BM_TerrainFrameAllVisible);

void BM_TerrainBuildWithBody(benchmark::State& state) {
    Fixture fixture;
    const std::vector<CNLineTag> lines = longLevel();
    for (auto _ : state) {
        const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
        engine::RefPtr<MXTerrain> terrain(MXTerrain::createWithTextures(
            world.get(), lines, {fixture.rail.get(), fixture.ground.get(), fixture.road.get()}));
        engine::AutoreleasePool::current().drain();
        benchmark::DoNotOptimize(terrain->getBody());
    }
}
BENCHMARK(BM_TerrainBuildWithBody)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
