/*
 * Keeps named animations alive by holding one reference per name until the entry is replaced or
 * removed. Names looked up in vain are remembered in a set, so a repeated lookup logs only once.
 */
#include "engine/AnimationCache.h"

#include "engine/Platform.h"

namespace engine {

AnimationCache* AnimationCache::getInstance() {
    // Lives for the run and is never destroyed (see TextureCache).
    static AnimationCache* const instance = new AnimationCache;
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation == nullptr) {
        return;
    }
    // Retained before the old entry is released, so adding the same animation again under its name
    // cannot destroy it in between.
    animation->retain();
    auto [it, inserted] = m_animations.try_emplace(name, animation);
    if (!inserted) {
        it->second->release();
        it->second = animation;
    }
    // Once registered, a name that is later removed can be logged as missing again.
    m_reportedMissing.erase(name);
}

Animation* AnimationCache::animationByName(const std::string& name) {
    if (const auto found = m_animations.find(name); found != m_animations.end()) {
        return found->second;
    }
    if (m_reportedMissing.insert(name).second) {
        log("Animation \"%s\" is not in the animation cache", name.c_str());
    }
    return nullptr;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    if (const auto found = m_animations.find(name); found != m_animations.end()) {
        found->second->release();
        m_animations.erase(found);
    }
}

void AnimationCache::removeAllAnimations() {
    // The map is emptied before the releases, so code they set off finds an empty cache rather
    // than entries already given up.
    std::map<std::string, Animation*> animations;
    animations.swap(m_animations);
    for (auto& [name, animation] : animations) {
        animation->release();
    }
    m_reportedMissing.clear();
}

} // namespace engine
