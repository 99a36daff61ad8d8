#include "engine/FontRasterizer.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<FontRasterizer*> g_installed{nullptr};

} // namespace

FontRasterizer& FontRasterizer::current() {
    FontRasterizer* installed = g_installed.load();
    return installed != nullptr ? *installed : builtIn();
}

void FontRasterizer::setCurrent(FontRasterizer* rasterizer) {
    g_installed.store(rasterizer);
}

} // namespace engine
