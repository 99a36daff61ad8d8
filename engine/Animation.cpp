/*
 * Builds animations and holds one reference for each entry of their frame lists. The factories
 * form a chain: a name pattern becomes paths, paths become whole-picture frames through the
 * texture cache, and create retains what it is given. The destructor gives those references back.
 */
#include "engine/Animation.h"

#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cstdio>

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
    auto* animation = new Animation;
    animation->m_frames.reserve(frames.size());
    for (SpriteFrame* frame : frames) {
        // Frames that failed to load (null) are left out rather than kept for a sprite to trip
        // over.
        if (frame != nullptr) {
            // A frame listed twice is retained twice, which matches the destructor's one release
            // per entry.
            frame->retain();
            animation->m_frames.push_back(frame);
        }
    }
    animation->m_delayPerUnit = delayPerUnit;
    animation->m_loops = loops;
    return autoreleased(animation);
}

Animation* Animation::createWithImageFiles(const std::vector<std::string>& paths,
                                           float delayPerUnit, unsigned loops) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& path : paths) {
        Texture2D* texture = TextureCache::getInstance()->addImage(path);
        if (texture == nullptr) {
            continue;
        }
        const Size size = texture->getContentSize();
        frames.push_back(
            SpriteFrame::create(texture, Rect(0, 0, size.width, size.height), false, Vec2(), size));
    }
    // Only this route answers an empty list with nullptr; create itself makes an animation without
    // frames.
    if (frames.empty()) {
        return nullptr;
    }
    return create(frames, delayPerUnit, loops);
}

Animation* Animation::createWithImageFormat(const std::string& format, int first, int last,
                                            float delayPerUnit, unsigned loops) {
    std::vector<std::string> paths;
    const int step = first <= last ? 1 : -1;
    // The test for the last number comes after the push, so first == last gives one path, and 3 to
    // 1 gives 3, 2, 1.
    for (int i = first;; i += step) {
        // snprintf cuts a longer name to 511 characters and the terminator.
        char name[512];
        // The format is the caller's own constant, never outside text.
        std::snprintf(name, sizeof name, format.c_str(), i);
        paths.emplace_back(name);
        if (i == last) {
            break;
        }
    }
    return createWithImageFiles(paths, delayPerUnit, loops);
}

Animation::~Animation() {
    for (SpriteFrame* frame : m_frames) {
        frame->release();
    }
}

} // namespace engine
