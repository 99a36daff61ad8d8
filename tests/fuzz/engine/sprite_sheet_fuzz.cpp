// Sprite sheets as found in a resource directory: any bytes as the sheet's property list, over a
// small picture. Loading never crashes, every frame it keeps lies inside the picture with a
// positive size, and dropping the sheet drops every frame it added.
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/// Size of the picture under every sheet, in pixels.
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 32;

/// The sheet lives in memory-backed storage when there is some: every input writes it.
std::string fuzzDirectory() {
    std::error_code error;
    const std::string base = std::filesystem::is_directory("/dev/shm", error)
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
    return base + "/velorak-sheet-fuzz-" + std::to_string(::getpid()) + "/";
}

engine::NullPlatform& platform() {
    static engine::NullPlatform instance(fuzzDirectory());
    return instance;
}

std::string sheetPath() {
    return platform().writableDirectory() + "sheet.plist";
}

/// The picture's name: the one a sheet without "textureFileName" uses, and the one a sheet
/// naming "sheet.png" reaches.
std::string picturePath() {
    return platform().writableDirectory() + "sheet.png";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Platform::setCurrent(&platform());
    std::filesystem::create_directories(platform().writableDirectory());
    // The directory goes with the run.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(platform().writableDirectory(), ignored);
    });
    engine::FileUtils::getInstance()->setPopupNotify(false);
    engine::Image picture;
    picture.width = kPictureWidth;
    picture.height = kPictureHeight;
    picture.pixels.assign(std::size_t(kPictureWidth * kPictureHeight * 4), 255);
    engine::TextureCache::getInstance()->addImage(std::move(picture), picturePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform().clearRecords();
    {
        std::ofstream sheet(sheetPath(), std::ios::binary | std::ios::trunc);
        sheet.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The input's length picks the picture (so real sheets seed the corpus as they are): given
    // by the caller, or the one the sheet names.
    const bool loaded = (size & 1) != 0 ? cache->addSpriteFramesWithFile(sheetPath(), picturePath())
                                        : cache->addSpriteFramesWithFile(sheetPath());
    if (!loaded && cache->size() != 0) {
        __builtin_trap();
    }
    // Every frame kept is a positive rectangle inside the picture.
    for (const char* name : {"a", "a.png", "frame", "s_0.png", ""}) {
        const engine::SpriteFrame* frame = cache->findSpriteFrame(name);
        if (frame == nullptr) {
            continue;
        }
        const engine::Rect& rect = frame->getRect();
        const float across = frame->isRotated() ? rect.size.height : rect.size.width;
        const float down = frame->isRotated() ? rect.size.width : rect.size.height;
        if (!(rect.size.width > 0) || !(rect.size.height > 0) || rect.origin.x < 0 ||
            rect.origin.y < 0 || rect.origin.x + across > kPictureWidth ||
            rect.origin.y + down > kPictureHeight) {
            __builtin_trap();
        }
    }
    cache->removeSpriteFramesFromFile(sheetPath());
    if (cache->size() != 0) {
        __builtin_trap();
    }
    engine::AutoreleasePool::current().drain();
    return 0;
}
