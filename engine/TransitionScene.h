#pragma once

#include "engine/Scene.h"

namespace engine {

/// A scene that shows the change from the running scene (out) to a new one (in) over a duration
/// and then makes the new one current. Run it with replaceScene (the old scene is cleaned up when
/// the transition ends) or pushScene (the old scene stays on the stack). While it runs, both
/// scenes are on the stage; when it ends, the out scene leaves the stage and the in scene gets
/// onEnterTransitionDidFinish. Subclasses animate in `onEnter` and call `finish` at the end.
class TransitionScene : public Scene {
public:
    /// `scene` comes in over `duration` seconds; nullptr when scene is null.
    static TransitionScene* create(float duration, Scene* scene);
    virtual bool initWithDuration(float duration, Scene* scene);
    bool isTransition() const override { return true; }

    /// Ends the transition: the in scene becomes the director's current scene.
    virtual void finish();
    /// Shows the in scene and hides the out scene.
    void hideOutShowIn();

    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    Scene* m_inScene = nullptr;  // retained
    Scene* m_outScene = nullptr; // retained
    float m_duration = 0;
    /// Draw the in scene above the out scene.
    bool m_inSceneOnTop = true;
    bool m_finished = false;
};

} // namespace engine
