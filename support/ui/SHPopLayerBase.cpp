/*
 * Blocks touches for whatever lies beneath by claiming them and then doing nothing with them.
 * Initialisation sets up the touch mode, registration passes the layer to the dispatcher, and
 * onTouchBegan decides each claim.
 */
#include "SHPopLayerBase.h"

#include "engine/TouchDispatcher.h"

namespace SHUI {

SHPopLayerBase* SHPopLayerBase::create() {
    auto* layer = new SHPopLayerBase;
    if (!layer->initWithColor(engine::Color4B{0, 0, 0, kDimOpacity})) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

SHPopLayerBase::~SHPopLayerBase() = default;

bool SHPopLayerBase::initWithColor(engine::Color4B color) {
    if (!engine::LayerColor::initWithColor(color)) {
        return false;
    }
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Overwrites any earlier value, so a different priority must be set after initialisation and
    // before the layer registers.
    m_handlerPriority = kDefaultHandlerPriority;
    return true;
}

void SHPopLayerBase::registerWithTouchDispatcher() {
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, m_handlerPriority, true);
}

bool SHPopLayerBase::onTouchBegan(engine::Touch*, engine::Event*) {
    if (!isVisible()) {
        return false;
    }
    // A node's own flag stays true when a parent is hidden, so without this walk a layer under a
    // hidden parent would still block touches.
    for (const engine::Node* ancestor = getParent(); ancestor != nullptr;
         ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    return true;
}

void SHPopLayerBase::onTouchMoved(engine::Touch*, engine::Event*) {}
void SHPopLayerBase::onTouchEnded(engine::Touch*, engine::Event*) {}
void SHPopLayerBase::onTouchCancelled(engine::Touch*, engine::Event*) {}

} // namespace SHUI
