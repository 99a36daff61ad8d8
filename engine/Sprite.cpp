/*
 * Shows a rectangle of a texture as a single quad, with support for trimmed, rotated and flipped
 * pictures. The creation paths lead to the initWithTexture that takes a rectangle, which resets
 * the sprite and then sets its texture and area; a sprite frame adds its trim offset and original
 * size on top. Setters store their values and mark the quad dirty, and rebuildQuad turns that
 * state into the cached m_quad. The sprite holds a reference to its texture.
 */
#include "engine/Sprite.h"

#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace engine {

namespace {
// Takes over the new sprite's first reference: a failed init releases it and gives nullptr, a
// successful one hands it to autorelease.
template <typename Init> Sprite* make(Sprite* sprite, Init init) {
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    return autoreleased(sprite);
}
} // namespace

Sprite* Sprite::create() {
    return make(new Sprite, [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& path) {
    return make(new Sprite, [&](Sprite* s) { return s->initWithFile(path); });
}

Sprite* Sprite::create(const std::string& path, const Rect& rect) {
    return make(new Sprite, [&](Sprite* s) { return s->initWithFile(path, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    return make(new Sprite, [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (texture == nullptr) {
        return nullptr;
    }
    return make(new Sprite, [&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    return make(new Sprite, [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // A nullptr from the cache passes through as a nullptr result.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name));
}

Sprite::~Sprite() {
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

bool Sprite::init() {
    // A sprite may have no texture; with its empty rectangle it then has no quad to draw.
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

// Sets up every sprite. Flips and trim offset go back to their defaults, so nothing from an
// earlier init shifts the new picture, and the content size becomes the rectangle's size.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Node::init();
    markDrawingChanged();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_blendFunc = BlendFunc::premultiplied();
    m_flipX = m_flipY = false;
    m_unflippedOffset = Vec2();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    // Must come after initWithTexture, which clears the trim offset and uses the trimmed size;
    // this call puts the frame's own offset and original size in place.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithFile(const std::string& path) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    // A picture that fails to load ends here, before the sprite's state is touched.
    return texture != nullptr && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& path, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    return texture != nullptr && initWithTexture(texture, rect);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture) {
        return;
    }
    // The new texture is retained before the old one is released, so letting go of the old one
    // cannot take the new one with it.
    if (texture != nullptr) {
        texture->retain();
    }
    if (m_texture != nullptr) {
        m_texture->release();
    }
    m_texture = texture;
    m_quadDirty = true;
    // Vertex colours depend on whether the texture has premultiplied alpha, so they go stale along
    // with the quad.
    m_colorDirty = true;
    markDrawingChanged();
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The rectangle is the part of the texture that is drawn, while untrimmedSize becomes the content
// size it is placed in. For a rotated rectangle, rect.size is the upright size as seen on screen,
// not the area's size in the texture.
void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    if (!(rect == m_rect) || rotated != m_rectRotated) {
        markDrawingChanged();
    }
    m_rect = rect;
    m_rectRotated = rotated;
    m_quadDirty = true;
    setContentSize(untrimmedSize);
}

void Sprite::setContentSize(Size size) {
    Node::setContentSize(size);
    // The quad is centred in the content size, so a new size moves it even when the picture stays
    // the same.
    m_quadDirty = true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    if (!(frame->getOffset() == m_unflippedOffset)) {
        markDrawingChanged();
    }
    m_unflippedOffset = frame->getOffset();
    m_quadDirty = true;
    setTexture(frame->getTexture());
    const Size original = frame->getOriginalSize();
    // A frame with no usable original size counts as untrimmed, and its rectangle gives the
    // content size.
    const bool untrimmed = original.width <= 0 || original.height <= 0;
    setTextureRect(frame->getRect(), frame->isRotated(),
                   untrimmed ? frame->getRect().size : original);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame != nullptr && frame->getTexture() == m_texture && frame->getRect() == m_rect &&
           frame->getOffset() == m_unflippedOffset;
}

SpriteFrame* Sprite::displayFrame() const {
    // The current content size is passed as the original size, so a size set by hand shows up in
    // the new frame.
    return SpriteFrame::create(m_texture, m_rect, m_rectRotated, m_unflippedOffset, m_contentSize);
}

// Computes a fresh quad with colours and leaves m_quad and its dirty flag as they are.
Quad Sprite::localQuad() const {
    Quad quad;
    buildQuadGeometry(quad);
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = vertexColor();
    return quad;
}

void Sprite::buildQuadGeometry(Quad& quad) const {
    // Trimmed frames sit off-centre in their untrimmed box; a flip mirrors that offset too.
    Vec2 offset = m_unflippedOffset;
    if (m_flipX) {
        offset.x = -offset.x;
    }
    if (m_flipY) {
        offset.y = -offset.y;
    }
    // Centres the trimmed rectangle in the content size, then shifts it. Content 100 wide,
    // rectangle 60 wide and offset 10 give x from 30 to 90; flipped, the offset is -10 and x runs
    // from 10 to 70, the mirror image.
    const float x1 = offset.x + (m_contentSize.width - m_rect.size.width) / 2;
    const float y1 = offset.y + (m_contentSize.height - m_rect.size.height) / 2;
    const float x2 = x1 + m_rect.size.width;
    const float y2 = y1 + m_rect.size.height;

    quad = Quad{};
    quad.bl.position = {x1, y1};
    quad.br.position = {x2, y1};
    quad.tl.position = {x1, y2};
    quad.tr.position = {x2, y2};

    // Without a texture that has a size, the coordinates stay zero, which also avoids dividing by
    // zero.
    if (m_texture != nullptr && m_texture->getPixelsWide() > 0 && m_texture->getPixelsHigh() > 0) {
        const float width = float(m_texture->getPixelsWide());
        const float height = float(m_texture->getPixelsHigh());
        // Texture coordinates: v = 0 is the picture's top row. Rectangles larger than the
        // texture give coordinates past 1, which repeat wrapping turns into a tiled picture.
        if (m_rectRotated) {
            // The picture lies on its side in the texture, so width and height trade places: a 60
            // × 40 rectangle at the origin of a 128 × 128 texture covers 40 across and 60 down,
            // giving right = 0.3125 and bottom = 0.46875.
            float left = m_rect.origin.x / width;
            float right = (m_rect.origin.x + m_rect.size.height) / width;
            float top = m_rect.origin.y / height;
            float bottom = (m_rect.origin.y + m_rect.size.width) / height;
            // Moving right on screen moves down the texture here, so a horizontal flip swaps top
            // and bottom, and a vertical one swaps left and right.
            if (m_flipX) {
                std::swap(top, bottom);
            }
            if (m_flipY) {
                std::swap(left, right);
            }
            // The quarter turn is undone by the corner order: the screen's bottom edge reads the
            // area's left side and the top edge its right side.
            quad.bl.texCoords = {left, top};
            quad.br.texCoords = {left, bottom};
            quad.tl.texCoords = {right, top};
            quad.tr.texCoords = {right, bottom};
        } else {
            float left = m_rect.origin.x / width;
            float right = (m_rect.origin.x + m_rect.size.width) / width;
            float top = m_rect.origin.y / height;
            float bottom = (m_rect.origin.y + m_rect.size.height) / height;
            if (m_flipX) {
                std::swap(left, right);
            }
            if (m_flipY) {
                std::swap(top, bottom);
            }
            // Screen y grows upwards while v grows downwards, so the lower corners take the larger
            // v.
            quad.bl.texCoords = {left, bottom};
            quad.br.texCoords = {right, bottom};
            quad.tl.texCoords = {left, top};
            quad.tr.texCoords = {right, top};
        }
    }
}

Color4B Sprite::vertexColor() const {
    const std::uint8_t opacity = getDisplayedOpacity();
    const Color3B color = getDisplayedColor();
    Color4B result{color.r, color.g, color.b, opacity};
    // Premultiplied textures need colours scaled by opacity: at opacity 128, a channel of 100
    // becomes 50, rounded down. A sprite without a texture is treated the same way, in line with
    // the blend function set at init.
    if (m_texture == nullptr || m_texture->hasPremultipliedAlpha()) {
        result.r = std::uint8_t(color.r * opacity / 255);
        result.g = std::uint8_t(color.g * opacity / 255);
        result.b = std::uint8_t(color.b * opacity / 255);
    }
    return result;
}

void Sprite::rebuildQuad() {
    Quad local;
    buildQuadGeometry(local);
    // The quad is an upright rectangle, so two opposite corners describe it; the texture
    // coordinates follow in the order bottom-left, bottom-right, top-left, top-right.
    m_quad = {local.bl.position.x,
              local.bl.position.y,
              local.tr.position.x,
              local.tr.position.y,
              {local.bl.texCoords, local.br.texCoords, local.tl.texCoords, local.tr.texCoords}};
    // A missing texture, or a width or height of zero or less, leaves nothing to draw.
    m_drawsQuad = m_texture != nullptr && !(m_rect.size.width <= 0) && !(m_rect.size.height <= 0);
    m_quadDirty = false;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    drawQuad(renderer, transform);
}

} // namespace engine
