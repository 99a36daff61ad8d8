// What loading the game's pictures costs at start-up, with and without pixels to draw: every
// PNG and JPEG of the built resources through the texture cache, once as a window loads them
// (decoded) and once as a headless ride does (the null renderer: sizes from the file headers,
// nothing decoded). Reports the pictures and megapixels per pass.

#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The null renderer as far as drawing goes, but one that wants pixels, like the GL renderer.
class PixelRenderer : public engine::NullRenderer {
public:
    bool drawsPixels() const override { return true; }
};

std::vector<std::string> gamePictures() {
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(VELORAK_BENCH_RESOURCES, error), end;
         !error && it != end; it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".png" || extension == ".jpg")) {
            paths.push_back(it->path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void BM_LoadGamePictures(benchmark::State& state) {
    const bool decode = state.range(0) != 0;
    engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    PixelRenderer pixels;
    engine::Renderer::setCurrent(decode ? &pixels : nullptr);
    const std::vector<std::string> paths = gamePictures();
    if (paths.empty()) {
        state.SkipWithError("no pictures under " VELORAK_BENCH_RESOURCES);
    }
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    double megapixels = 0;
    for (auto _ : state) {
        megapixels = 0;
        for (const std::string& path : paths) {
            const engine::Texture2D* texture = cache->addImage(path);
            if (texture != nullptr) {
                megapixels += texture->getPixelsWide() * double(texture->getPixelsHigh()) / 1e6;
            }
        }
        cache->removeAllTextures();
        engine::AutoreleasePool::current().drain();
    }
    state.SetLabel(decode ? "decoded (window)" : "sizes only (headless)");
    state.counters["pictures"] = double(paths.size());
    state.counters["megapixels"] = megapixels;
    engine::Renderer::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
}

} // namespace

BENCHMARK(BM_LoadGamePictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
