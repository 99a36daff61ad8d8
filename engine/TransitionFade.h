#pragma once

#include "engine/TransitionScene.h"

namespace engine {

class LayerColor;

/// Fades the running scene out to a colour over the first half of the duration, then the new
/// scene in from that colour over the second half.
class TransitionFade : public TransitionScene {
public:
    /// Fades through black.
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, Color3B color);
    virtual bool initWithDuration(float duration, Scene* scene, Color3B color);
    bool initWithDuration(float duration, Scene* scene) override;

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    ~TransitionFade() override;

    Color3B m_fadeColor = Color3B::black();
    LayerColor* m_fadeLayer = nullptr; // a child while the transition runs
};

} // namespace engine
