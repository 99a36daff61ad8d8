/*
 * Builds an autoreleased record of one texture rectangle, which shares ownership of its texture
 * for as long as it lives.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    auto* frame = new SpriteFrame;
    frame->m_texture = texture;
    // A null texture is allowed; otherwise the reference taken here is given back by the
    // destructor.
    if (texture != nullptr) {
        texture->retain();
    }
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    // An untrimmed frame is its own original.
    frame->m_originalSize =
        originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size;
    return autoreleased(frame);
}

SpriteFrame::~SpriteFrame() {
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

} // namespace engine
