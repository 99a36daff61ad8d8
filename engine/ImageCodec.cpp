/*
 * Keeps the installed codec in an atomic pointer, with null selecting the built-in one.
 */
#include "engine/ImageCodec.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<ImageCodec*> g_installed{nullptr};

} // namespace

ImageCodec& ImageCodec::current() {
    // Loaded once, so a change by another thread between test and use cannot yield null.
    ImageCodec* installed = g_installed.load();
    return installed != nullptr ? *installed : builtIn();
}

void ImageCodec::setCurrent(ImageCodec* codec) {
    g_installed.store(codec);
}

} // namespace engine
