/*
 * Turns a table of picture sequences into cached animations. CNLoadAnimation walks g_mxAnimations
 * up to its null name and gets each picture from CNAddSpriteFrameToCache, which answers from the
 * sprite frame cache or loads a texture and wraps it in a new frame. Frames and animations both
 * end up in engine singletons, so the rest of the program reaches them by name.
 */
#include "CNAnimation.h"

#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cstdio>
#include <vector>

const MXAnimationEntry g_mxAnimations[] = {
    {"explode/explode", 28, 0.06f},
    {"upload/upload", 8, 0.12f},
    {nullptr, 0, 0.0f},
};

void CNLoadAnimation() {
    for (const MXAnimationEntry* entry = g_mxAnimations; entry->name != nullptr; ++entry) {
        std::vector<engine::SpriteFrame*> frames;
        frames.reserve(static_cast<std::size_t>(entry->frames));
        for (int i = 0; i < entry->frames; ++i) {
            char name[256];
            // Numbers start at 0 and are padded to four digits: "upload/upload" with 8 frames asks
            // for upload/upload0000.png up to upload/upload0007.png.
            std::snprintf(name, sizeof name, "%s%04d.png", entry->name, i);
            if (engine::SpriteFrame* frame = CNAddSpriteFrameToCache(name)) {
                frames.push_back(frame);
            }
        }
        if (frames.empty()) {
            continue;
        }
        engine::AnimationCache::getInstance()->addAnimation(
            engine::Animation::create(frames, entry->delayPerFrame), entry->name);
    }
}

engine::SpriteFrame* CNAddSpriteFrameToCache(const std::string& name) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (engine::SpriteFrame* frame = cache->findSpriteFrame(name)) {
        return frame;
    }
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(name);
    if (texture == nullptr) {
        return nullptr;
    }
    const engine::Size size = texture->getContentSize();
    engine::SpriteFrame* frame = engine::SpriteFrame::create(
        texture, engine::Rect(0, 0, size.width, size.height), false, engine::Vec2(), size);
    cache->addSpriteFrame(frame, name);
    return frame;
}
