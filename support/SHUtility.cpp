#include "SHUtility.h"

#include "engine/Director.h"
#include "engine/Node.h"

#include <algorithm>

namespace SHSupports {

namespace {

engine::Size windowSize() {
    return engine::Director::getInstance()->getWinSize();
}

/// Scales a layer by the fit factor of `designSize` and positions it so that the design-space
/// point `designPoint` lands on the window point `windowPoint`. A layer's position is where its
/// local origin sits and it scales about its anchor: a local point p shows at
/// position + A + s·(p − A), with A the anchor in points (a plain node leaves out the first A).
/// Solving that for the position keeps the design area where it belongs whatever the layer's
/// content size.
void placeLayer(engine::Node* layer, const engine::Size& designSize, engine::Vec2 anchor,
                engine::Vec2 designPoint, engine::Vec2 windowPoint) {
    if (layer == nullptr) {
        return;
    }
    const float scale = SHUtility::calculateFitScaleTimes(designSize);
    layer->setScale(scale);
    layer->setAnchorPoint(anchor);
    const engine::Vec2 pivot = layer->getAnchorPointInPoints();
    const engine::Vec2 origin = layer->isIgnoreAnchorPointForPosition() ? pivot : engine::Vec2{};
    layer->setPosition(windowPoint - origin - (designPoint - pivot) * scale);
}

} // namespace

float SHUtility::calculateFitScaleTimes(const engine::Size& size) {
    const engine::Size window = windowSize();
    return std::min(window.width / size.width, window.height / size.height);
}

float SHUtility::calculateFillScaleTimes(const engine::Size& size) {
    const engine::Size window = windowSize();
    return std::max(window.width / size.width, window.height / size.height);
}

float SHUtility::scaleFit(const engine::Size& size, const engine::Size& target) {
    const float a = target.width / size.width;
    const float b = target.height / size.height;
    if (a < 1 && b < 1) {
        return std::max(a, b);
    }
    return std::min(a, b);
}

void SHUtility::scaleLayerToCenter(engine::Node* layer, const engine::Size& designSize) {
    const engine::Size window = windowSize();
    placeLayer(layer, designSize, {0.5f, 0.5f}, {designSize.width / 2, designSize.height / 2},
               {window.width / 2, window.height / 2});
}

void SHUtility::scaleLayerToMiddleBottom(engine::Node* layer, const engine::Size& designSize) {
    const engine::Size window = windowSize();
    placeLayer(layer, designSize, {0, 0}, {designSize.width / 2, 0}, {window.width / 2, 0});
}

} // namespace SHSupports
