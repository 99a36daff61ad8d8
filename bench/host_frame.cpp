// Frame cost of the desktop host's sample scene, the way `velorak` runs it: one director frame
// (input step, scheduler, scene drawn through the host's overlay renderer onto GL ES 2), then
// present, on the machine's GL (Mesa's software rasteriser on CI). Reports the median
// draw+present time and the draw calls per frame at 480 × 320 and 1280 × 720; the baseline is an
// empty scene through the same path at the same size, measured in the same run.

#include "HostOverlay.h"
#include "OverlayRenderer.h"
#include "SampleLayer.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/backends/GLContext.h"
#include "engine/backends/GLES2Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;

void runFrames(benchmark::State& state, bool sample) {
    const int width = int(state.range(0)), height = int(state.range(1));
    NullPlatform platform((std::filesystem::temp_directory_path() / "velorak-bench-host").string());
    Platform::setCurrent(&platform);
    FileUtils::getInstance()->setResourceRoot(VELORAK_BENCH_RESOURCES);

    GLContext::Options options;
    options.width = width;
    options.height = height;
    options.headless = true;
    std::string error;
    auto context = GLContext::create(options, &error);
    if (!context) {
        state.SkipWithError(("no GL ES 2 context: " + error).c_str());
        Platform::setCurrent(nullptr);
        return;
    }
    platform.setWindowSizeInPixels(context->drawableSizeInPixels());
    {
        GLES2Renderer renderer(*context);
        HostOverlay overlay;
        OverlayRenderer host(renderer, [&](Renderer& r) { overlay.draw(r); });
        Renderer::setCurrent(&host);
        Director* director = Director::getInstance();
        director->runWithScene(sample ? SampleLayer::scene() : Scene::create());
        director->mainLoop(kFrameSeconds); // textures upload in the first frame

        std::vector<double> milliseconds;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            director->mainLoop(kFrameSeconds);
            renderer.present();
            renderer.finish(); // the software rasteriser works behind the calls; wait for it
            const auto elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
            state.SetIterationTime(elapsed.count());
            milliseconds.push_back(elapsed.count() * 1000.0);
        }
        std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2,
                         milliseconds.end());
        state.counters["median_ms"] =
            milliseconds.empty() ? 0 : milliseconds[milliseconds.size() / 2];
        state.counters["draw_calls"] = double(host.stats().drawCalls);
        state.SetLabel(context->glDescription());
        director->reset();
        Renderer::setCurrent(nullptr);
    }
    Platform::setCurrent(nullptr);
}

void BM_HostEmptyFrame(benchmark::State& state) {
    runFrames(state, false);
}
void BM_HostSampleFrame(benchmark::State& state) {
    runFrames(state, true);
}

BENCHMARK(BM_HostEmptyFrame)
    ->Args({480, 320})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostSampleFrame)
    ->Args({480, 320})
    ->Args({1280, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
