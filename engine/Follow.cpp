#include "engine/Follow.h"

#include "engine/Director.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

Follow* Follow::create(Node* followedNode, const Rect& boundary) {
    if (followedNode == nullptr) {
        return nullptr;
    }
    auto* follow = new Follow;
    if (!follow->initWithTarget(followedNode, boundary)) {
        follow->release();
        return nullptr;
    }
    return autoreleased(follow);
}

bool Follow::initWithTarget(Node* followedNode, const Rect& boundary) {
    if (followedNode == nullptr) {
        return false;
    }
    followedNode->retain();
    if (m_followedNode != nullptr) {
        m_followedNode->release();
    }
    m_followedNode = followedNode;
    m_worldRect = boundary;
    m_boundarySet = !(boundary == Rect());
    m_boundaryFullyCovered = false;

    const Size winSize = Director::getInstance()->getWinSize();
    m_fullScreenSize = winSize;
    m_halfScreenSize = Vec2(winSize.width * 0.5f, winSize.height * 0.5f);

    if (m_boundarySet) {
        m_leftBoundary = -((boundary.origin.x + boundary.size.width) - m_fullScreenSize.width);
        m_rightBoundary = -boundary.origin.x;
        m_topBoundary = -boundary.origin.y;
        m_bottomBoundary = -((boundary.origin.y + boundary.size.height) - m_fullScreenSize.height);
        // A boundary narrower (or lower) than the window: hold the middle position.
        if (m_rightBoundary < m_leftBoundary) {
            m_rightBoundary = m_leftBoundary = (m_leftBoundary + m_rightBoundary) / 2;
        }
        if (m_topBoundary < m_bottomBoundary) {
            m_topBoundary = m_bottomBoundary = (m_topBoundary + m_bottomBoundary) / 2;
        }
        m_boundaryFullyCovered =
            m_topBoundary == m_bottomBoundary && m_leftBoundary == m_rightBoundary;
    }
    return true;
}

Follow::~Follow() {
    if (m_followedNode != nullptr) {
        m_followedNode->release();
    }
}

Follow* Follow::clone() const {
    Follow* copy = create(m_followedNode, m_worldRect);
    if (copy != nullptr) {
        copy->setTag(m_tag);
    }
    return copy;
}

void Follow::step(float) {
    if (m_target == nullptr || m_followedNode == nullptr) {
        return;
    }
    const Vec2 position = m_halfScreenSize - m_followedNode->getPosition();
    if (m_boundarySet) {
        if (m_boundaryFullyCovered) {
            return;
        }
        m_target->setPosition(std::clamp(position.x, m_leftBoundary, m_rightBoundary),
                              std::clamp(position.y, m_bottomBoundary, m_topBoundary));
    } else {
        m_target->setPosition(position);
    }
}

bool Follow::isDone() const {
    return m_followedNode == nullptr || !m_followedNode->isRunning();
}

void Follow::stop() {
    Action::stop();
}

} // namespace engine
