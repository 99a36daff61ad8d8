/*
 * Draws a part of a sprite whose size follows a percentage. visibleFraction turns percentage,
 * midpoint and change rate into a rectangle in units of 0 to 1, localQuad maps its corners onto
 * the sprite's quad, and draw transforms and submits the result. The rectangle is worked out
 * afresh for each draw, so the percentage, midpoint and rate setters need only store clamped
 * values.
 */
#include "engine/ProgressTimer.h"

#include "engine/Sprite.h"

#include <algorithm>

namespace engine {

namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Vertex lerpVertex(const Quad& q, float u, float v) {
    // Bilinear over the sprite's corners: works for rotated and flipped frames alike.
    auto mix2 = [](Vec2 a, Vec2 b, float t) { return a + (b - a) * t; };
    // Starting from a copy of bl carries over the vertex fields that are not blended below.
    Vertex out = q.bl;
    const Vec2 bottomPos = mix2(q.bl.position, q.br.position, u);
    const Vec2 topPos = mix2(q.tl.position, q.tr.position, u);
    out.position = mix2(bottomPos, topPos, v);
    const Vec2 bottomTex = mix2(q.bl.texCoords, q.br.texCoords, u);
    const Vec2 topTex = mix2(q.tl.texCoords, q.tr.texCoords, u);
    out.texCoords = mix2(bottomTex, topTex, v);
    return out;
}
} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer;
    if (!timer->initWithSprite(sprite)) {
        // A failed init leaves m_sprite null, so the destructor has no sprite to release.
        timer->release();
        return nullptr;
    }
    return autoreleased(timer);
}

ProgressTimer::~ProgressTimer() {
    if (m_sprite != nullptr) {
        m_sprite->release();
    }
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (sprite == nullptr || !Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_type = ProgressTimerType::Bar;
    m_percentage = 0;
    m_midpoint = Vec2(0.5f, 0.5f);
    m_barChangeRate = Vec2(1, 1);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) {
        return;
    }
    // Retained before the old sprite is released, in case the old one holds the last reference to
    // the new one.
    if (sprite != nullptr) {
        sprite->retain();
    }
    if (m_sprite != nullptr) {
        m_sprite->release();
    }
    m_sprite = sprite;
    setContentSize(sprite != nullptr ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    m_percentage = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    m_midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    m_barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
}

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    if (m_sprite != nullptr) {
        // Passed on because the drawn vertices are made from the sprite's quad, not from the
        // timer's own colour and opacity.
        m_sprite->setOpacity(opacity);
    }
}

void ProgressTimer::setColor(Color3B color) {
    Node::setColor(color);
    if (m_sprite != nullptr) {
        m_sprite->setColor(color);
    }
}

Rect ProgressTimer::visibleFraction() const {
    float alpha = m_percentage / 100.0f;
    if (m_reverse) {
        alpha = 1 - alpha;
    }
    // An axis that does not follow the percentage stays whole; one that does shows `alpha` of
    // itself, centred on the midpoint and pushed back inside the sprite at the edges.
    const Vec2 extent(1 - m_barChangeRate.x + alpha * m_barChangeRate.x,
                      1 - m_barChangeRate.y + alpha * m_barChangeRate.y);
    // At 25 percent with rate (1, 0) and midpoint (0, 0.5) the extent is (0.25, 1). x first spans
    // -0.125 to 0.125 and is then pushed to 0 to 0.25, while y spans 0 to 1, so the left quarter
    // shows.
    Vec2 low = m_midpoint - extent * 0.5f;
    Vec2 high = m_midpoint + extent * 0.5f;
    if (low.x < 0) {
        high.x -= low.x;
        low.x = 0;
    }
    if (high.x > 1) {
        low.x -= high.x - 1;
        high.x = 1;
    }
    if (low.y < 0) {
        high.y -= low.y;
        low.y = 0;
    }
    if (high.y > 1) {
        low.y -= high.y - 1;
        high.y = 1;
    }
    // The extent is at most 1 on each axis, so the shifts above already land inside the sprite;
    // this only trims float rounding.
    low = Vec2(clamp01(low.x), clamp01(low.y));
    high = Vec2(clamp01(high.x), clamp01(high.y));
    return Rect(low, Size(high.x - low.x, high.y - low.y));
}

bool ProgressTimer::localQuad(Quad& quad) const {
    if (m_sprite == nullptr || m_sprite->getTexture() == nullptr) {
        return false;
    }
    const Rect fraction = visibleFraction();
    // One empty axis is enough to hide the bar. Rate (1, 0) gets there at 0 percent, while rate
    // (0, 0) keeps the whole sprite at any percentage.
    if (fraction.size.width <= 0 || fraction.size.height <= 0) {
        return false;
    }
    const Quad full = m_sprite->localQuad();
    quad.bl = lerpVertex(full, fraction.getMinX(), fraction.getMinY());
    quad.br = lerpVertex(full, fraction.getMaxX(), fraction.getMinY());
    quad.tl = lerpVertex(full, fraction.getMinX(), fraction.getMaxY());
    quad.tr = lerpVertex(full, fraction.getMaxX(), fraction.getMaxY());
    return true;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    Quad quad;
    if (!localQuad(quad)) {
        return;
    }
    // drawQuads takes no transform, so the corners are moved here, in the local copy of the quad.
    for (Vertex* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        vertex->position = transform.apply(vertex->position);
    }
    renderer.drawQuads(m_sprite->getTexture(), &quad, 1, m_sprite->getBlendFunc());
}

} // namespace engine
