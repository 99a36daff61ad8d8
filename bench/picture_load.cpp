// What loading the game's pictures costs at start-up, with and without pixels to draw: every
// PNG and JPEG of the built resources through the texture cache, as a window loads them (sized
// from the headers, decoded on the worker threads, every picture's pixels then taken as its
// first drawing takes them), as a headless ride does (the null renderer: sizes only, nothing
// decoded), and, for comparison, decoded one after another on the calling thread. Reports the
// pictures and megapixels per pass.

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

// How a pass loads the pictures.
enum Pass : int { SizesOnly = 0, DecodedAhead = 1, DecodedInTurn = 2 };

void BM_LoadGamePictures(benchmark::State& state) {
    const auto pass = Pass(state.range(0));
    const bool decode = pass != SizesOnly;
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
        if (pass == DecodedInTurn) {
            for (const std::string& path : paths) {
                const engine::Image image = engine::Image::load(path);
                megapixels += image.width * double(image.height) / 1e6;
            }
            continue;
        }
        std::vector<const engine::Texture2D*> textures;
        for (const std::string& path : paths) {
            if (const engine::Texture2D* texture = cache->addImage(path)) {
                textures.push_back(texture);
                megapixels += texture->getPixelsWide() * double(texture->getPixelsHigh()) / 1e6;
            }
        }
        if (pass == DecodedAhead) {
            for (const engine::Texture2D* texture : textures) {
                benchmark::DoNotOptimize(texture->getImage().pixels.data());
            }
        }
        cache->removeAllTextures();
        engine::AutoreleasePool::current().drain();
    }
    state.SetLabel(pass == DecodedAhead    ? "decoded ahead on workers (window)"
                   : pass == DecodedInTurn ? "decoded in turn on one thread"
                                           : "sizes only (headless)");
    state.counters["pictures"] = double(paths.size());
    state.counters["megapixels"] = megapixels;
    engine::Renderer::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
}

} // namespace

BENCHMARK(BM_LoadGamePictures)
    ->Arg(DecodedAhead)
    ->Arg(DecodedInTurn)
    ->Arg(SizesOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
