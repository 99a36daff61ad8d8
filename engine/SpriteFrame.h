#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D;

/// A named rectangle of a texture, as sprite sheets describe them.
class SpriteFrame : public Ref {
public:
    /// `rect` in texture pixels, origin top-left; `rotated` when the sheet stores the frame turned
    /// 90° clockwise; `offset` from the original picture's centre; `originalSize` before trimming.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               Vec2 offset = {}, Size originalSize = {});

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 getOffset() const { return m_offset; }
    Size getOriginalSize() const { return m_originalSize; }

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    Texture2D* m_texture = nullptr; // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace engine
