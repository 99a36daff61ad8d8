#pragma once

#include "engine/Animation.h"

#include <map>
#include <set>
#include <string>

namespace engine {

/// Frame animations by name ("explode/explode" …), registered at start-up and shared.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    /// Caches an animation under a name, replacing any animation of that name.
    void addAnimation(Animation* animation, const std::string& name);
    /// The animation of a name, or nullptr (logged once per name).
    Animation* animationByName(const std::string& name);
    void removeAnimationByName(const std::string& name);
    /// Drops every animation.
    void removeAllAnimations();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> m_animations; // retained
    std::set<std::string> m_reportedMissing;
};

} // namespace engine
