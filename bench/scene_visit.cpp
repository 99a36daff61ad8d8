// Cost of walking and drawing the moving part of a race scene: a camera layer holding a bike
// and a ghost shaped like the game's (a body node turning every frame, two wheels that move and
// turn, a fork that turns, a fork that moves, chassis and rider that ride along, one hidden
// cover), under a root with a HUD-like subtree that does not change. Each frame moves them as
// the race does and visits the root with the null renderer; only the visit is timed.
//
// BM_SceneVisitHot runs frame after frame, everything in the caches. BM_SceneVisitCold walks a
// buffer of the argument's KiB between frames, as the world step does in a ride, so the
// nodes come from further away. Counters: ns per frame (the benchmark's time), quads per frame.

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

constexpr int kTexturePixels = 64;

struct Rider {
    Sprite* body = nullptr;
    Sprite* rearWheel = nullptr;
    Sprite* frontWheel = nullptr;
    Sprite* backFork = nullptr;
    Sprite* frontFork = nullptr;
};

Texture2D* makeTexture() {
    Image image{kTexturePixels, kTexturePixels,
                std::vector<std::uint8_t>(std::size_t(kTexturePixels * kTexturePixels * 4), 255)};
    return Texture2D::createWithImage(std::move(image));
}

Sprite* part(Texture2D* texture, Node* parent, Vec2 position, int z = 0) {
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 32, 24));
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

Rider makeRider(Texture2D* texture, Node* parent) {
    Rider rider;
    rider.body = Sprite::create();
    rider.body->setContentSize(Size(60, 40));
    parent->addChild(rider.body);
    Sprite* cover = part(texture, rider.body, Vec2(0, 30), 1);
    cover->setVisible(false);
    rider.rearWheel = part(texture, rider.body, Vec2(-20, -10));
    rider.frontWheel = part(texture, rider.body, Vec2(20, -10));
    rider.frontFork = part(texture, rider.body, Vec2(20, -10));
    part(texture, rider.body, Vec2(0, 0));
    rider.backFork = part(texture, rider.body, Vec2(-8, -4));
    part(texture, rider.body, Vec2(0, 12));
    return rider;
}

void moveRider(Rider& rider, int frame, float phase) {
    const float t = float(frame) + phase;
    rider.body->setPosition(Vec2(100 + 3.1f * t, 80 + 0.37f * float(frame % 50)));
    rider.body->setRotation(-12.5f + 0.173f * float(frame % 97));
    // Wheels turn without end, as the game's do.
    rider.rearWheel->setPosition(Vec2(-20, -10 + 0.011f * float(frame % 13)));
    rider.rearWheel->setRotation(7.3f * t);
    rider.frontWheel->setPosition(Vec2(20, -10 + 0.013f * float(frame % 11)));
    rider.frontWheel->setRotation(7.3f * t);
    rider.backFork->setRotation(-4 + 0.05f * float(frame % 17));
    rider.frontFork->setPosition(rider.frontWheel->getPosition());
}

struct SceneFixture {
    RefPtr<Node> root;
    Node* camera = nullptr;
    Rider bike, ghost;
    NullRenderer renderer;
    int frame = 0;

    SceneFixture() {
        RefPtr<Texture2D> texture(makeTexture());
        root = RefPtr<Node>(Node::create());
        camera = Node::create();
        root->addChild(camera);
        bike = makeRider(texture.get(), camera);
        ghost = makeRider(texture.get(), camera);
        // A HUD: a few sprites that stay put.
        Node* hud = Node::create();
        root->addChild(hud, 5);
        for (int i = 0; i < 8; ++i) {
            part(texture.get(), hud, Vec2(10 + 30 * float(i), 300));
        }
        AutoreleasePool::current().drain();
        for (int i = 0; i < 4; ++i) {
            step();
        }
    }

    void move() {
        ++frame;
        camera->setPosition(Vec2(-3.1f * float(frame), -0.2f * float(frame % 40)));
        moveRider(bike, frame, 0);
        moveRider(ghost, frame, 0.5f);
    }

    void step() {
        move();
        renderer.beginFrame(Size(480, 320), Color4F{});
        root->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
    }
};

void BM_SceneVisitHot(benchmark::State& state) {
    SceneFixture scene;
    for (auto _ : state) {
        scene.step();
    }
    state.counters["quads"] = double(scene.renderer.stats().quads);
}
BENCHMARK(BM_SceneVisitHot);

void BM_SceneVisitCold(benchmark::State& state) {
    SceneFixture scene;
    std::vector<std::uint8_t> flush(std::size_t(state.range(0)) << 10, 1);
    std::uint64_t sink = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < flush.size(); i += 64) {
            flush[i] = std::uint8_t(flush[i] + 1);
            sink += flush[i];
        }
        scene.move();
        const auto start = std::chrono::steady_clock::now();
        scene.renderer.beginFrame(Size(480, 320), Color4F{});
        scene.root->visit(scene.renderer, AffineTransform::identity());
        scene.renderer.endFrame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    benchmark::DoNotOptimize(sink);
    state.counters["quads"] = double(scene.renderer.stats().quads);
}
// Not flushed (0), flushed with 64 KiB (past L1), 512 KiB (most of L2) and 4 MiB (past L2).
BENCHMARK(BM_SceneVisitCold)
    ->UseManualTime()
    ->Iterations(100000)
    ->Arg(0)
    ->Arg(64)
    ->Arg(512)
    ->Arg(4096);

} // namespace

BENCHMARK_MAIN();
