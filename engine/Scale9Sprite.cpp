/*
 * Cuts a texture rectangle into a three-by-three grid and draws it at the node's content size.
 * Both factories end in initWithTexture, which retains the texture and records the rectangle and
 * insets. For each draw, localQuads asks axisSpans for the cuts along both axes and pairs them
 * into quads, which draw then colours, transforms and submits in one call. The quads are rebuilt
 * each time, so a new size or new insets show at the next draw.
 */
#include "engine/Scale9Sprite.h"

#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

/// Three spans of one axis: the source spans in picture pixels and where they go in points.
struct Spans {
    std::array<float, 4> source; // edges of the three source spans
    std::array<float, 4> target; // edges of the three target spans
};

// Computes the cuts for one axis. A length of 30 with the middle at 10, 10 long, and a target of
// 100 gives source edges 0, 10, 20, 30 and target edges 0, 10, 90, 100.
Spans axisSpans(float pictureLength, float capStart, float capLength, float targetLength) {
    const float start = std::clamp(capStart, 0.0f, pictureLength);
    // Limiting the middle to what follows the first cap keeps the end cap from going negative.
    const float middle = std::clamp(capLength, 0.0f, pictureLength - start);
    const float end = pictureLength - start - middle;
    Spans spans;
    spans.source = {0, start, start + middle, pictureLength};
    float targetStart = start, targetEnd = end;
    if (start + end > targetLength) {
        // Too small for both caps: they share what there is and the middle vanishes.
        const float share = start + end > 0 ? targetLength / (start + end) : 0;
        // Both caps shrink by the same factor: two caps of 10 in a target of 10 get a share of
        // 0.5, so the edges become 0, 5, 5, 10.
        targetStart = start * share;
        targetEnd = end * share;
    }
    spans.target = {0, targetStart, targetLength - targetEnd, targetLength};
    return spans;
}

} // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& path, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        return nullptr;
    }
    auto* sprite = new Scale9Sprite;
    const Size size = texture->getContentSize();
    if (!sprite->initWithTexture(texture, Rect(0, 0, size.width, size.height), capInsets)) {
        // The sprite is not in the autorelease pool yet, so releasing the creator's reference
        // deletes it.
        sprite->release();
        return nullptr;
    }
    return autoreleased(sprite);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    // localQuads maps columns straight to u and rows straight to v, so it has no way to turn back
    // a frame stored rotated.
    if (frame == nullptr || frame->isRotated()) {
        return nullptr;
    }
    auto* sprite = new Scale9Sprite;
    if (!sprite->initWithTexture(frame->getTexture(), frame->getRect(), capInsets)) {
        sprite->release();
        return nullptr;
    }
    return autoreleased(sprite);
}

Scale9Sprite::~Scale9Sprite() {
    // The texture is still null when initWithTexture failed before retaining it.
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (texture == nullptr || !Node::init()) {
        return false;
    }
    texture->retain();
    m_texture = texture;
    m_rect = rect;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // This must follow the m_rect assignment, because empty insets are derived from its size.
    setCapInsets(capInsets);
    Node::setContentSize(rect.size);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0) {
        // The insets are relative to m_rect, so its origin plays no part: a 90 by 60 picture gets
        // a middle at (30, 20) sized 30 by 20.
        const float w = m_rect.size.width / 3, h = m_rect.size.height / 3;
        m_capInsets = Rect(w, h, w, h);
    } else {
        m_capInsets = capInsets;
    }
}

void Scale9Sprite::setContentSize(Size size) {
    // Negative sizes become zero, for which localQuads returns no quads.
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

std::vector<Quad> Scale9Sprite::localQuads() const {
    std::vector<Quad> quads;
    if (m_texture == nullptr || m_texture->getPixelsWide() <= 0 ||
        m_texture->getPixelsHigh() <= 0) {
        return quads;
    }
    const Spans xs = axisSpans(m_rect.size.width, m_capInsets.origin.x, m_capInsets.size.width,
                               m_contentSize.width);
    // Picture rows run from the top; the node's y from the bottom.
    const Spans ys = axisSpans(m_rect.size.height, m_capInsets.origin.y, m_capInsets.size.height,
                               m_contentSize.height);
    const float texW = float(m_texture->getPixelsWide()), texH = float(m_texture->getPixelsHigh());
    for (int row = 0; row < 3; ++row) {
        // Row 0 is the top of the picture: with a height of 100 and a first cap of 10, it spans y
        // from 100 down to 90.
        const float top = m_contentSize.height - ys.target[std::size_t(row)];
        const float bottom = m_contentSize.height - ys.target[std::size_t(row) + 1];
        // Skips rows without height, such as a vanished middle; the negated test also rejects NaN.
        if (!(top > bottom)) {
            continue;
        }
        // Adding the rectangle's origin before dividing by the full texture size selects the right
        // part of a shared sheet.
        const float v0 = (m_rect.origin.y + ys.source[std::size_t(row)]) / texH;
        const float v1 = (m_rect.origin.y + ys.source[std::size_t(row) + 1]) / texH;
        for (int column = 0; column < 3; ++column) {
            const float left = xs.target[std::size_t(column)];
            const float right = xs.target[std::size_t(column) + 1];
            if (!(right > left)) {
                continue;
            }
            const float u0 = (m_rect.origin.x + xs.source[std::size_t(column)]) / texW;
            const float u1 = (m_rect.origin.x + xs.source[std::size_t(column) + 1]) / texW;
            Quad quad{};
            // The bottom corners take v1, the larger v, because picture rows count downwards while
            // y counts upwards.
            quad.bl = {{left, bottom}, {}, {u0, v1}};
            quad.br = {{right, bottom}, {}, {u1, v1}};
            quad.tl = {{left, top}, {}, {u0, v0}};
            quad.tr = {{right, top}, {}, {u1, v0}};
            quads.push_back(quad);
        }
    }
    return quads;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    std::vector<Quad> quads = localQuads();
    if (quads.empty()) {
        return;
    }
    const std::uint8_t opacity = getDisplayedOpacity();
    const Color3B tint = getDisplayedColor();
    Color4B color{tint.r, tint.g, tint.b, opacity};
    if (m_texture->hasPremultipliedAlpha()) {
        // Premultiplied textures need the tint scaled by opacity too: 200 at opacity 128 becomes
        // 100. The product is computed as int, so it does not overflow before the division.
        color.r = std::uint8_t(tint.r * opacity / 255);
        color.g = std::uint8_t(tint.g * opacity / 255);
        color.b = std::uint8_t(tint.b * opacity / 255);
    }
    for (Quad& quad : quads) {
        for (Vertex* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            vertex->position = transform.apply(vertex->position);
            vertex->color = color;
        }
    }
    renderer.drawQuads(m_texture, quads.data(), quads.size(), m_blendFunc);
}

} // namespace engine
