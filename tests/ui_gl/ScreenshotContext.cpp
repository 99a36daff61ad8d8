/*
 * Hands out one cached headless GL context per pixel size, creating it on the first request and
 * making it current on every successful call.
 */
#include "ScreenshotContext.h"

#include <map>
#include <utility>

engine::GLContext* screenshotContext(int width, int height, std::string& error) {
    // Never destroyed (like the contexts it holds).
    static auto* contexts = new std::map<std::pair<int, int>, engine::GLContext*>;
    const auto key = std::make_pair(width, height);
    auto found = contexts->find(key);
    if (found == contexts->end()) {
        engine::GLContext::Options options;
        options.width = width;
        options.height = height;
        options.headless = true;
        options.resizable = false;
        // A null result is stored too, so a size that failed once is not tried again.
        found = contexts->emplace(key, engine::GLContext::create(options, &error).release()).first;
    }
    if (found->second != nullptr && !found->second->makeCurrent()) {
        error = "the context cannot be made current";
        return nullptr;
    }
    return found->second;
}
