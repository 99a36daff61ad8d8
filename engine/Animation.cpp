#include "engine/Animation.h"

#include "engine/SpriteFrame.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
    auto* animation = new Animation;
    animation->m_frames.reserve(frames.size());
    for (SpriteFrame* frame : frames) {
        // Frames that failed to load (null) are left out rather than kept for a sprite to trip
        // over.
        if (frame != nullptr) {
            frame->retain();
            animation->m_frames.push_back(frame);
        }
    }
    animation->m_delayPerUnit = delayPerUnit;
    animation->m_loops = loops;
    return autoreleased(animation);
}

Animation::~Animation() {
    for (SpriteFrame* frame : m_frames) {
        frame->release();
    }
}

} // namespace engine
