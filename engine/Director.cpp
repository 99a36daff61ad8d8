#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/InputDriver.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TransitionScene.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Window shape used when the platform reports no usable window size.
constexpr float kFallbackAspect = 1.5f; // 480 × 320
} // namespace

Director* Director::getInstance() {
    // Lives for the whole run (never destroyed: objects in the autorelease pool may still
    // reach it while the process ends).
    static Director* director = new Director;
    return director;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()) {
    m_scheduler->setActionManager(m_actionManager.get());
}

Director::~Director() = default;

// --- Scenes ------------------------------------------------------------------------------------

bool Director::isSceneInStack(const Scene* scene) const {
    return std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end();
}

void Director::discardScene(Scene* scene) {
    if (scene != m_runningScene && !isSceneInStack(scene)) {
        // A scene pushed under others was exited without clean-up: do it now.
        scene->cleanup();
    }
    scene->release();
}

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    if (!m_scenes.empty()) {
        // Already running: the caller means "show this one now".
        replaceScene(scene);
        return;
    }
    m_ended = false;
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    if (m_scenes.empty()) {
        runWithScene(scene);
        return;
    }
    Scene* old = m_scenes.back();
    if (old == scene) {
        return;
    }
    scene->retain();
    m_scenes.back() = scene;
    m_nextScene = scene;
    discardScene(old);
}

void Director::pushScene(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    m_ended = false;
    scene->retain();
    m_scenes.push_back(scene);
    m_nextScene = scene;
}

void Director::popScene() {
    if (m_scenes.empty()) {
        return;
    }
    Scene* top = m_scenes.back();
    m_scenes.pop_back();
    if (m_scenes.empty()) {
        m_nextScene = nullptr;
        discardScene(top);
        end();
        return;
    }
    m_nextScene = m_scenes.back();
    discardScene(top);
}

void Director::popToRootScene() {
    if (m_scenes.size() <= 1) {
        return;
    }
    while (m_scenes.size() > 1) {
        Scene* top = m_scenes.back();
        m_scenes.pop_back();
        discardScene(top);
    }
    m_nextScene = m_scenes.front();
}

void Director::setNextScene() {
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    if (next == nullptr || next == m_runningScene) {
        // For example a push and a pop in the same frame: nothing changes on the stage.
        return;
    }
    Scene* old = m_runningScene;
    // A transition takes its out scene off the stage itself, when it ends; any other scene
    // leaves the stage here.
    const auto* transition = dynamic_cast<TransitionScene*>(next);
    const bool handedOver = transition != nullptr && transition->getOutScene() == old;
    if (old != nullptr && !handedOver) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        if (!isSceneInStack(old)) {
            old->cleanup();
        }
    }
    next->retain();
    m_runningScene = next;
    if (old != nullptr) {
        old->release();
    }
    // No input reaches the scenes while a transition runs.
    InputDriver::getInstance()->setBlocked(next->isTransition());
    // The scene a transition brought in is already on the stage.
    if (!next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::purge() {
    m_nextScene = nullptr;
    Scene* running = m_runningScene;
    m_runningScene = nullptr;
    InputDriver::getInstance()->setBlocked(false);
    if (running != nullptr) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    std::vector<Scene*> scenes;
    scenes.swap(m_scenes);
    for (Scene* scene : scenes) {
        if (scene != running) {
            scene->cleanup();
        }
        scene->release();
    }
    if (running != nullptr) {
        running->release();
    }
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_ended = true;
}

void Director::end() {
    if (m_inMainLoop) {
        // Tearing the scene down under a running callback would pull the floor from under it.
        m_purgePending = true;
        return;
    }
    purge();
}

void Director::reset() {
    if (m_inMainLoop) {
        end();
        return;
    }
    m_purgePending = false;
    purge();
    AutoreleasePool::current().drain();
    m_ended = false;
    m_frameStartHandlers.clear();
    // Fingers and readings of the last run mean nothing to the next one.
    InputDriver::getInstance()->clear();
    m_animationInterval = 1.0 / 60;
    m_designHeight = 320;
    m_deltaTime = 0;
    m_totalFrames = 0;
    m_clearColor = {0, 0, 0, 1};
    m_animationRunning = true;
    m_paused = false;
    m_displayStats = false;
    m_scheduler->setTimeScale(1);
}

// --- Frames ------------------------------------------------------------------------------------

int Director::addFrameStartHandler(std::function<void()> handler) {
    const int id = m_nextHandlerId++;
    m_frameStartHandlers.emplace_back(id, std::move(handler));
    return id;
}

void Director::removeFrameStartHandler(int id) {
    m_frameStartHandlers.erase(std::remove_if(m_frameStartHandlers.begin(),
                                              m_frameStartHandlers.end(),
                                              [id](const auto& h) { return h.first == id; }),
                               m_frameStartHandlers.end());
}

void Director::runFrameStartHandlers() {
    // The copy goes into storage kept from the last frame (a frame run from inside a handler
    // finds it taken and makes its own).
    std::vector<std::pair<int, std::function<void()>>> handlers;
    handlers.swap(m_frameStartSnapshot);
    handlers = m_frameStartHandlers;
    for (const auto& [id, handler] : handlers) {
        const bool registered =
            std::any_of(m_frameStartHandlers.begin(), m_frameStartHandlers.end(),
                        [id = id](const auto& h) { return h.first == id; });
        if (registered && handler) {
            handler();
        }
    }
    handlers.clear();
    m_frameStartSnapshot.swap(handlers);
}

void Director::mainLoop(float dt) {
    if (!m_animationRunning) {
        return;
    }
    if (!std::isfinite(dt) || dt < 0) {
        dt = 0;
    }
    m_inMainLoop = true;
    m_deltaTime = dt;

    // (1) Input: what the host and scripts queued since the last frame, then the other
    // frame-start handlers. Handlers may add or remove handlers: call each one still registered.
    InputDriver::getInstance()->dispatchPending(dt);
    if (!m_frameStartHandlers.empty()) {
        runFrameStartHandlers();
    }

    // (2) Scheduler. Functions from other threads still arrive while paused.
    if (!m_paused) {
        m_scheduler->update(dt);
    } else {
        m_scheduler->runFunctionsInMainThread();
    }

    // (3) Scene change.
    if (m_purgePending) {
        m_purgePending = false;
        m_inMainLoop = false;
        purge();
        m_inMainLoop = true;
    } else if (m_nextScene != nullptr) {
        setNextScene();
    }

    // (4) Draw.
    Renderer& renderer = Renderer::current();
    renderer.beginFrame(getWinSize(), m_clearColor);
    if (m_runningScene != nullptr) {
        m_runningScene->visit(renderer, AffineTransform::identity());
    }
    renderer.endFrame();

    // (5) Objects nobody retained during the frame go now.
    AutoreleasePool::current().drain();
    ++m_totalFrames;
    m_inMainLoop = false;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) {
        m_animationInterval = seconds;
    }
}

// --- Sizes -------------------------------------------------------------------------------------

void Director::setDesignResolutionSize(Size size) {
    if (size.height > 0 && std::isfinite(size.height)) {
        m_designHeight = size.height;
    }
}

Size Director::getWinSizeInPixels() const {
    return Platform::current().windowSizeInPixels();
}

Size Director::getWinSize() const {
    const Size pixels = getWinSizeInPixels();
    if (!(pixels.width > 0) || !(pixels.height > 0)) {
        return {m_designHeight * kFallbackAspect, m_designHeight};
    }
    return {m_designHeight * pixels.width / pixels.height, m_designHeight};
}

float Director::getContentScaleFactor() const {
    const Size pixels = getWinSizeInPixels();
    return pixels.height > 0 ? pixels.height / m_designHeight : 1.0f;
}

float Director::getDpi() const {
    return Platform::current().screenDpi();
}

} // namespace engine
