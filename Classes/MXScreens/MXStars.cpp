/*
 * Draws a rating as a row of equally wide sprites. The size of one star, measured at init, sets
 * both the node's content size and the spacing, and setStars replaces the sprites while the total
 * stays fixed.
 */
#include "MXStars.h"

#include "engine/Sprite.h"

namespace {
constexpr const char* kFilledStar = "lobby/star1.png";
constexpr const char* kEmptyStar = "lobby/star2.png";
} // namespace

MXStars* MXStars::create(int stars, int total) {
    auto* node = new MXStars;
    if (!node->initWithStars(stars, total)) {
        node->release();
        return nullptr;
    }
    return engine::autoreleased(node);
}

MXStars::~MXStars() = default;

bool MXStars::initWithStars(int stars, int total) {
    if (!engine::Node::init()) {
        return false;
    }
    m_stars = stars;
    m_total = total < 0 ? 0 : total;
    // Loaded only to measure a star; it is never added to the node.
    engine::Sprite* probe = engine::Sprite::create(kFilledStar);
    if (probe == nullptr) {
        return false;
    }
    m_starSize = probe->getContentSize();
    setContentSize(engine::Size(static_cast<float>(m_total) * m_starSize.width, m_starSize.height));
    addStars();
    return true;
}

void MXStars::setStars(int stars) {
    m_stars = stars;
    // addStars only adds, so the old row must be removed first.
    removeAllChildrenWithCleanup(true);
    addStars();
}

void MXStars::addStars() {
    for (int i = 0; i < m_total; ++i) {
        // Needs no clamping: 5 of 3 fills all three, a negative count none.
        engine::Sprite* star = engine::Sprite::create(i < m_stars ? kFilledStar : kEmptyStar);
        if (star == nullptr) {
            continue;
        }
        star->setPosition(
            engine::Vec2((static_cast<float>(i) + 0.5f) * m_starSize.width, m_starSize.height / 2));
        addChild(star);
    }
}
