#pragma once

#include "engine/Action.h"

namespace engine {

class Animation;
class SpriteFrame;

/// Shows the frames of an animation on a sprite; with the animation's restore flag the sprite
/// gets back the frame it had when the action started.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

protected:
    ~Animate() override;

    Animation* m_animation = nullptr;       // retained
    SpriteFrame* m_originalFrame = nullptr; // retained while running
    int m_lastFrame = -1;
};

} // namespace engine
