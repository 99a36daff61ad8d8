/*
 * Turns an action's progress into the picture a sprite shows. startWithTarget retains the frame
 * the sprite had, update picks a frame from the progress, and stop puts the saved frame back if
 * the animation asks for it. A target that is not a Sprite fails the casts and is left unchanged.
 */
#include "engine/Animate.h"

#include "engine/ActionHelpers.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) {
        return nullptr;
    }
    auto* action = new Animate;
    return finishCreate(action, action->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr) {
        return false;
    }
    animation->retain();
    m_animation = animation;
    // A loop count of 0 plays as one loop, here and in update. Four frames of 0.1 s with 3 loops
    // last 1.2 s.
    ActionInterval::initWithDuration(animation->getDuration() *
                                     float(std::max(1u, animation->getLoops())));
    return true;
}

Animate::~Animate() {
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
    }
    if (m_animation != nullptr) {
        m_animation->release();
    }
}

Animate* Animate::clone() const {
    return copyTag(create(m_animation), *this);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A restart without a stop in between still holds the earlier run's frame, so that reference
    // is given back first.
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        m_originalFrame = sprite->displayFrame();
        if (m_originalFrame != nullptr) {
            m_originalFrame->retain();
        }
    }
    m_lastFrame = -1;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(m_target)) {
        if (m_animation->getRestoreOriginalFrame() && m_originalFrame != nullptr) {
            sprite->setDisplayFrame(m_originalFrame);
        }
    }
    if (m_originalFrame != nullptr) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (sprite == nullptr || frames.empty()) {
        return;
    }
    const std::size_t count = frames.size();
    // At t = 1 the fmod below would wrap to 0 and show the first frame, so the end keeps the last
    // index.
    std::size_t index = count - 1;
    if (t < 1) {
        const float loops = float(std::max(1u, m_animation->getLoops()));
        // With 4 frames and 2 loops, t = 0.625 is 1.25 loops, so 0.25 within the loop, which gives
        // index 1.
        const float within = std::fmod(std::max(0.0f, t) * loops, 1.0f);
        index = std::min(count - 1, std::size_t(within * float(count)));
    }
    // The sprite is also set again when its picture was changed from elsewhere while the index
    // stayed the same.
    if (int(index) != m_lastFrame || !sprite->isFrameDisplayed(frames[index])) {
        sprite->setDisplayFrame(frames[index]);
        m_lastFrame = int(index);
    }
}

} // namespace engine
