// velorak-engine-demo: runs a small scene of the engine layer headless and prints what it does.

#include "CommandLine.h"

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kDefaultFrames = 120;
constexpr int kReportEvery = 30; // frames

constexpr const char* kHelp =
    "usage: velorak-engine-demo [--frames N] [--help]\n"
    "\n"
    "Runs a small scene of Velorak's engine layer headless: coloured layers and\n"
    "sprites running move, scale and fade sequences and a repeat-forever turn, for\n"
    "N frames (0-1000000, default 120) of 1/60 s with the null renderer. Every 30\n"
    "frames it prints each node's position, scale and opacity and the renderer's\n"
    "counts.\n";

/// A square picture with a soft diagonal gradient in one colour (premultiplied, opaque).
Texture2D* makeTexture(int size, Color3B color) {
    Image image;
    image.width = size;
    image.height = size;
    image.pixels.resize(std::size_t(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Runs from 0.5 at the first pixel to just under 1 at the last: for size 32, 0.5 + 0.5
            // * 62 / 64 is about 0.98, so the products below fit a byte.
            const float shade = 0.5f + 0.5f * float(x + y) / float(2 * size);
            std::uint8_t* p = &image.pixels[std::size_t((y * size + x) * 4)];
            p[0] = std::uint8_t(color.r * shade);
            p[1] = std::uint8_t(color.g * shade);
            p[2] = std::uint8_t(color.b * shade);
            // With full alpha, premultiplied and plain colours are the same.
            p[3] = 255;
        }
    }
    return Texture2D::createWithImage(std::move(image));
}

// A label and a plain pointer that keeps no node alive; the reports are all printed before the
// director is reset.
struct Named {
    const char* name;
    Node* node;
};

void report(int frame, const std::vector<Named>& nodes, const Renderer& renderer) {
    std::printf("frame %d\n", frame);
    for (const Named& n : nodes) {
        std::printf("  %-8s position (%7.2f, %7.2f)  scale (%4.2f, %4.2f)  rotation %7.2f  "
                    "opacity %3d  %s\n",
                    n.name, n.node->getPositionX(), n.node->getPositionY(), n.node->getScaleX(),
                    n.node->getScaleY(), n.node->getRotation(), n.node->getOpacity(),
                    n.node->isVisible() ? "visible" : "hidden");
    }
    const RenderStats& stats = renderer.stats();
    std::printf("  renderer: %zu draw calls, %zu quads, %zu strips, %zu vertices\n",
                stats.drawCalls, stats.quads, stats.triangleStrips, stats.vertices);
}

} // namespace

int main(int argc, char** argv) {
    int frames = kDefaultFrames;
    CommandLine args("velorak-engine-demo", kHelp);
    args.number("--frames", {0, 1000000}, &frames);
    args.optionsOnly();
    // A value means the program ends now with that exit code; an empty result means carry on.
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return *status;
    }

    // Set-up: a headless platform with a 960 × 640 window (480 × 320 design units).
    // A fixed scratch directory, so repeated runs do not litter the temporary directory.
    NullPlatform platform(
        (std::filesystem::temp_directory_path() / "velorak-engine-demo").string());
    // The size is set before the director is asked for its window size, which the band's width
    // depends on.
    platform.setWindowSizeInPixels({960, 640});
    Platform::setCurrent(&platform);
    NullRenderer renderer;
    // Platform and renderer are locals of main registered by address, so both registrations are
    // cleared before main returns.
    Renderer::setCurrent(&renderer);
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();

    Scene* scene = Scene::create();
    LayerColor* sky = LayerColor::create({40, 90, 160, 255});
    scene->addChild(sky, -1);
    LayerColor* band = LayerColor::create({250, 200, 60, 160}, win.width, 60);
    band->setPosition(0, 40);
    scene->addChild(band);

    // The RefPtrs hold the textures for the whole run; the green one is shared by wheel and ghost.
    RefPtr<Texture2D> red(makeTexture(32, {230, 60, 50}));
    RefPtr<Texture2D> green(makeTexture(32, {60, 200, 90}));

    Sprite* rider = Sprite::createWithTexture(red.get());
    rider->setPosition(60, 160);
    scene->addChild(rider, 1);
    // Steps run one after another: x goes from 60 to 240 by about frame 30, the scale reaches 1.5
    // by about frame 60, and x ends at 420 by about frame 90. The rider then stands still for the
    // rest of a default run.
    rider->runAction(Sequence::create({
        MoveTo::create(0.5f, {240, 160}),
        CallFunc::create([] { std::puts("  (rider reached the middle)"); }),
        EaseBackOut::create(ScaleTo::create(0.5f, 1.5f)),
        MoveBy::create(0.5f, {180, 0}),
    }));

    Sprite* wheel = Sprite::createWithTexture(green.get());
    wheel->setPosition(240, 260);
    scene->addChild(wheel, 1);
    // 360 degrees a second is 6 degrees a frame.
    wheel->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));

    Sprite* ghost = Sprite::createWithTexture(green.get());
    ghost->setPosition(400, 100);
    scene->addChild(ghost, 2);
    // One fade out and in takes 1 s, so two rounds fill the 120 frames of a default run.
    ghost->runAction(
        Repeat::create(Sequence::create({FadeOut::create(0.5f), FadeIn::create(0.5f)}), 2));

    // The band holds its opacity for about 60 frames, then fades to 40 by about frame 90.
    band->runAction(Sequence::create({DelayTime::create(1.0f), FadeTo::create(0.5f, 40)}));

    // The sky is left out because it runs no action.
    const std::vector<Named> nodes = {
        {"band", band}, {"rider", rider}, {"wheel", wheel}, {"ghost", ghost}};

    // Loop.
    director->runWithScene(scene);
    for (int frame = 1; frame <= frames; ++frame) {
        // Time advances by a fixed step instead of a clock, so the animation does not depend on
        // how fast the machine is.
        director->mainLoop(kFrameSeconds);
        // The last frame is reported even off the interval: 100 frames give reports at 30, 60, 90
        // and 100, while 120 frames give the last one once. With 0 frames nothing is reported.
        if (frame % kReportEvery == 0 || frame == frames) {
            report(frame, nodes, renderer);
        }
    }

    // Tear-down.
    director->reset();
    // Cleared only after the director's reset, so the renderer and platform stay registered while
    // the scene is taken down.
    Renderer::setCurrent(nullptr);
    Platform::setCurrent(nullptr);
    return 0;
}
