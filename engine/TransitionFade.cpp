/*
 * Hides the change of scene behind a coloured layer that fades in, covers the swap and fades out
 * again. onEnter builds the layer and runs the whole timeline on it as one sequence, whose
 * callbacks drive the base transition; onExit takes the layer away.
 */
#include "engine/TransitionFade.h"

#include "engine/Actions.h"
#include "engine/LayerColor.h"

namespace engine {

namespace {
// Above anything a subclass might add.
constexpr int kFadeLayerZOrder = 0x7fff;
} // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::black());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, Color3B color) {
    if (scene == nullptr) {
        return nullptr;
    }
    auto* transition = new TransitionFade;
    if (!transition->initWithDuration(duration, scene, color)) {
        transition->release();
        return nullptr;
    }
    return autoreleased(transition);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, Color3B color) {
    if (!TransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    m_fadeColor = color;
    return true;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B::black());
}

TransitionFade::~TransitionFade() = default;

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    // Alpha starts at 0 so that the fade begins from the uncovered outgoing scene.
    m_fadeLayer = LayerColor::create(Color4B{m_fadeColor.r, m_fadeColor.g, m_fadeColor.b, 0});
    // The incoming scene stays hidden until the callback between the fades; a duration of 1 puts
    // that swap at 0.5.
    m_inScene->setVisible(false);
    addChild(m_fadeLayer, kFadeLayerZOrder);
    const float half = m_duration / 2;
    m_fadeLayer->runAction(Sequence::create({
        FadeIn::create(half),
        CallFunc::create([this] { hideOutShowIn(); }),
        FadeOut::create(half),
        CallFunc::create([this] { finish(); }),
    }));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    if (m_fadeLayer != nullptr) {
        // The callbacks in the sequence capture this transition, so the layer running them must
        // not outlast its exit.
        removeChild(m_fadeLayer, true);
        m_fadeLayer = nullptr;
    }
}

} // namespace engine
