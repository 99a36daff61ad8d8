#include "MXFollow.h"

#include "engine/Node.h"

#include <algorithm>

MXFollow* MXFollow::create(engine::Node* followedNode, const engine::Rect& bounds) {
    auto* follow = new MXFollow;
    if (!follow->initWithTarget(followedNode, bounds)) {
        follow->release();
        return nullptr;
    }
    return engine::autoreleased(follow);
}

bool MXFollow::initWithTarget(engine::Node* followedNode, const engine::Rect& bounds) {
    if (!Follow::initWithTarget(followedNode, bounds)) {
        return false;
    }
    // More room ahead of the rider and above than behind and below.
    m_halfScreenSize = engine::Vec2(m_fullScreenSize.width * kHoldFractionX,
                                    m_fullScreenSize.height * kHoldFractionY);
    return true;
}

MXFollow* MXFollow::clone() const {
    MXFollow* copy = create(m_followedNode, m_worldRect);
    if (copy != nullptr) {
        copy->setTag(m_tag);
        copy->setBackgroundLayers(m_nearBackground.get(), m_farBackground.get());
    }
    return copy;
}

void MXFollow::step(float) {
    if (m_target == nullptr || m_followedNode == nullptr) {
        return;
    }
    // The followed node's position is in the layer's own units; at a zoom s it shows s times as
    // far from the layer's origin, so the hold point stays put at any zoom.
    const float scale = m_target->getScale();
    engine::Vec2 p = m_halfScreenSize - m_followedNode->getPosition() * scale;
    if (m_boundarySet) {
        if (m_boundaryFullyCovered) {
            return;
        }
        p.x = std::clamp(p.x, m_leftBoundary, m_rightBoundary);
        p.y = std::clamp(p.y, m_bottomBoundary, m_topBoundary);
    }
    m_target->setPosition(p);

    if (scale == 0) {
        return;
    }
    // Each background drifts at its own rate, measured against its scale relative to the
    // layer's (the race controller zooms all three together).
    if (engine::Node* near = m_nearBackground.get()) {
        const float r = near->getScale() / scale;
        near->setPosition(p.x * kNearRateX * r, p.y * kNearRateY * r);
    }
    if (engine::Node* far = m_farBackground.get()) {
        const float r = far->getScale() / scale;
        far->setPosition(p.x * kFarRateX * r, p.y * kFarRateY * r);
    }
}

void MXFollow::placeView() {
    Follow::step(0);
}

void MXFollow::setBackgroundLayers(engine::Node* near, engine::Node* far) {
    m_nearBackground = near;
    m_farBackground = far;
}
