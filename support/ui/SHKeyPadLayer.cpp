/*
 * Creates a layer that turns keypad input on during initialisation and answers both keys with
 * empty handlers, which a subclass overrides to act on them.
 */
#include "SHKeyPadLayer.h"

namespace SHUI {

SHKeyPadLayer* SHKeyPadLayer::create() {
    auto* layer = new SHKeyPadLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

SHKeyPadLayer::~SHKeyPadLayer() = default;

bool SHKeyPadLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setKeypadEnabled(true);
    return true;
}

void SHKeyPadLayer::keyBackClicked() {}
void SHKeyPadLayer::keyMenuClicked() {}

} // namespace SHUI
