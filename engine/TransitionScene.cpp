#include "engine/TransitionScene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

#include <algorithm>

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    auto* transition = new TransitionScene;
    if (!transition->initWithDuration(duration, scene)) {
        transition->release();
        return nullptr;
    }
    return autoreleased(transition);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (scene == nullptr || !Scene::init()) {
        return false;
    }
    m_duration = std::max(0.0f, duration);
    scene->retain();
    m_inScene = scene;
    Scene* out = Director::getInstance()->getRunningScene();
    if (out == nullptr) {
        // Nothing on the stage yet: fade from an empty scene.
        out = Scene::create();
    }
    if (out == scene) {
        return false;
    }
    out->retain();
    m_outScene = out;
    return true;
}

TransitionScene::~TransitionScene() {
    if (m_inScene != nullptr) {
        m_inScene->release();
    }
    if (m_outScene != nullptr) {
        m_outScene->release();
    }
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (m_outScene->isRunning()) {
        m_outScene->onExit();
    }
    if (m_finished && Director::getInstance()->isSceneInStack(m_inScene)) {
        m_inScene->onEnterTransitionDidFinish();
    } else if (m_inScene->isRunning()) {
        // Another scene change cut the transition short: the in scene does not become current
        // through us, so it leaves the stage with us (its handlers go with it).
        m_inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    Director* director = Director::getInstance();
    // Run by replaceScene, the out scene has left the director's stack: it is done for good.
    // Run by pushScene, it waits on the stack and comes back with popScene.
    if (!director->isSceneInStack(m_outScene)) {
        m_outScene->cleanup();
    }
    // Cut short, the in scene never became current: nobody else will clean it up.
    if (!director->isSceneInStack(m_inScene) && !m_inScene->isRunning()) {
        m_inScene->cleanup();
    }
}

void TransitionScene::finish() {
    // A transition that another scene change has taken off the stack has nothing to finish.
    if (m_finished || !Director::getInstance()->isSceneInStack(this)) {
        return;
    }
    m_finished = true;
    m_inScene->setVisible(true);
    m_inScene->setPosition(0, 0);
    m_inScene->setScale(1);
    m_inScene->setRotation(0);
    m_outScene->setVisible(true);
    m_outScene->setPosition(0, 0);
    m_outScene->setScale(1);
    m_outScene->setRotation(0);
    Director::getInstance()->replaceScene(m_inScene);
}

void TransitionScene::hideOutShowIn() {
    m_inScene->setVisible(true);
    m_outScene->setVisible(false);
}

void TransitionScene::draw(Renderer& renderer, const AffineTransform& transform) {
    if (m_inSceneOnTop) {
        m_outScene->visit(renderer, transform);
        m_inScene->visit(renderer, transform);
    } else {
        m_inScene->visit(renderer, transform);
        m_outScene->visit(renderer, transform);
    }
}

} // namespace engine
