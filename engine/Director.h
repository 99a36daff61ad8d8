#pragma once

#include "engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class ActionManager;
class Scene;
class Scheduler;

/// Runs the game's frames and its stack of scenes. One frame (`mainLoop`), in this order:
///  1. input gathered since the last frame (InputDriver), then the frame-start handlers;
///  2. the scheduler (actions, per-frame updates, timers), unless the director is paused;
///  3. a pending scene change takes effect;
///  4. the running scene is drawn with Renderer::current();
///  5. the autorelease pool drains.
///
/// Scene changes asked for during a frame wait for step 3. Replacing or popping a scene exits and
/// cleans up the old one; pushing exits it without clean-up (it comes back with pop); the scene
/// that becomes current enters and then gets onEnterTransitionDidFinish (a transition scene
/// delivers that when it ends). While a transition runs no input reaches any scene (see
/// InputDriver::setBlocked); a scene change asked for during one cuts it short, and its in scene
/// leaves the stage and is cleaned up unless it is the scene that becomes current.
///
/// Sizes: the window is `designHeight` (320) design units high and as wide as its shape requires
/// (design height × pixel width / pixel height).
class Director {
public:
    /// The one director.
    static Director* getInstance();

    // --- Scenes --------------------------------------------------------------------------------

    /// Shows the first scene (takes effect in the next frame's scene-change step).
    void runWithScene(Scene* scene);
    /// Replaces the current scene; the old one is exited and cleaned up.
    void replaceScene(Scene* scene);
    /// Puts a scene over the current one, which is exited but kept.
    void pushScene(Scene* scene);
    /// Goes back to the scene under the current one; popping the last scene ends the director.
    void popScene();
    /// Goes back to the bottom scene of the stack.
    void popToRootScene();
    /// The scene on the stage (a transition scene while one runs); nullptr before the first.
    Scene* getRunningScene() const { return m_runningScene; }
    /// Number of scenes on the stack.
    std::size_t getSceneCount() const { return m_scenes.size(); }
    /// True when a scene change waits for the next scene-change step.
    bool hasPendingScene() const { return m_nextScene != nullptr; }
    /// True when the scene is on the stack (running or waiting under the running one).
    bool isSceneInStack(const Scene* scene) const;

    /// Tears down every scene and everything scheduled; inside a frame it happens at that
    /// frame's scene-change step. Afterwards `isEnded` is true until the next runWithScene.
    void end();
    bool isEnded() const { return m_ended; }
    /// end() now, plus defaults back (design height, interval, animation running, not paused,
    /// frame count 0, no frame-start handlers): a clean director for the next test.
    void reset();

    // --- Frames --------------------------------------------------------------------------------

    /// Runs one frame of dt seconds (nothing while the animation is stopped).
    void mainLoop(float dt);
    /// Frames run so far.
    std::uint64_t getTotalFrames() const { return m_totalFrames; }
    /// dt of the last frame, seconds.
    float getDeltaTime() const { return m_deltaTime; }

    /// Adds a handler called at the start of every frame; returns its id.
    int addFrameStartHandler(std::function<void()> handler);
    void removeFrameStartHandler(int id);

    /// Seconds between frames the host aims for (1/60 by default).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    /// While stopped, mainLoop does nothing (the app is in the background).
    void startAnimation() { m_animationRunning = true; }
    void stopAnimation() { m_animationRunning = false; }
    bool isAnimationRunning() const { return m_animationRunning; }
    /// While paused the scheduler does not run (no actions, updates or timers); drawing goes on.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    /// Kept for the game's start-up; the engine draws no statistics.
    void setDisplayStats(bool display) { m_displayStats = display; }
    bool isDisplayStats() const { return m_displayStats; }
    /// Background colour of every frame.
    void setClearColor(Color4F color) { m_clearColor = color; }
    Color4F getClearColor() const { return m_clearColor; }

    // --- Sizes ---------------------------------------------------------------------------------

    /// Sets the design height from `size` (its width is ignored: the width follows the window's
    /// shape, so nothing is cut off and nothing is letterboxed).
    void setDesignResolutionSize(Size size);
    float getDesignHeight() const { return m_designHeight; }
    /// Window size in design units.
    Size getWinSize() const;
    /// Window size in pixels.
    Size getWinSizeInPixels() const;
    /// The visible part of the design space: the whole window.
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    /// Pixels per design unit.
    float getContentScaleFactor() const;
    /// Dots per inch of the screen.
    float getDpi() const;

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }

private:
    Director();
    ~Director();

    void setNextScene();
    /// Drops a scene that left the stack: cleaned up unless it is the running one (that one is
    /// cleaned up when it leaves the stage).
    void discardScene(Scene* scene);
    void purge();
    /// Calls every frame-start handler still registered (they may add or remove handlers).
    void runFrameStartHandlers();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::vector<Scene*> m_scenes;    // retained
    Scene* m_runningScene = nullptr; // retained
    Scene* m_nextScene = nullptr;    // one of m_scenes
    std::vector<std::pair<int, std::function<void()>>> m_frameStartHandlers;
    /// The handlers as a frame found them; kept between frames so the copy reuses its storage.
    std::vector<std::pair<int, std::function<void()>>> m_frameStartSnapshot;
    int m_nextHandlerId = 1;
    double m_animationInterval = 1.0 / 60;
    float m_designHeight = 320;
    float m_deltaTime = 0;
    std::uint64_t m_totalFrames = 0;
    Color4F m_clearColor{0, 0, 0, 1};
    bool m_animationRunning = true;
    bool m_paused = false;
    bool m_displayStats = false;
    bool m_inMainLoop = false;
    bool m_purgePending = false;
    bool m_ended = false;
};

} // namespace engine
