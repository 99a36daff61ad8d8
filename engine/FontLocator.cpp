#include "engine/FontLocator.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<FontLocator*> g_installed{nullptr};

} // namespace

FontLocator& FontLocator::current() {
    FontLocator* installed = g_installed.load();
    return installed != nullptr ? *installed : builtIn();
}

void FontLocator::setCurrent(FontLocator* locator) {
    g_installed.store(locator);
}

} // namespace engine
