#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <bit>
#include <cstdint>
#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

/// A node that draws a rectangle of a texture as one quad. Its content size is the rectangle's
/// size (or the untrimmed size of a sprite frame). The rectangle may be larger than the texture:
/// with repeat wrapping the picture then repeats across it. Opacity and colour go into the
/// vertex colours, premultiplied for premultiplied textures.
class Sprite : public Node {
public:
    /// A sprite without a texture (draws nothing until it gets one).
    static Sprite* create();
    /// The whole picture of an image resource (through the texture cache); nullptr when the image
    /// cannot be loaded.
    static Sprite* create(const std::string& path);
    /// A rectangle (texture pixels, origin top-left) of an image resource.
    static Sprite* create(const std::string& path, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A frame of the sprite-frame cache; nullptr when the name is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithFile(const std::string& path);
    virtual bool initWithFile(const std::string& path, const Rect& rect);

    /// Replaces the texture (retained); the texture rectangle stays.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    /// Shows a rectangle of the texture (texture pixels, origin top-left) and makes it the
    /// content size.
    void setTextureRect(const Rect& rect);
    /// `rotated`: the rectangle is stored in the texture turned 90° clockwise; `untrimmedSize`
    /// becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    /// Shows a sprite frame: its texture, rectangle, offset and untrimmed size.
    virtual void setDisplayFrame(SpriteFrame* frame);
    /// True when the sprite shows that frame's texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;
    /// A new autoreleased frame of what the sprite shows now.
    SpriteFrame* displayFrame() const;

    /// Mirrors the picture inside the sprite's box (the box itself stays in place); a negative
    /// scale mirrors about the anchor point instead.
    void setFlipX(bool flip) {
        if (flip != m_flipX) {
            markDrawingChanged();
        }
        m_flipX = flip;
        m_quadDirty = true;
    }
    void setFlipY(bool flip) {
        if (flip != m_flipY) {
            markDrawingChanged();
        }
        m_flipY = flip;
        m_quadDirty = true;
    }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    /// Blending of the sprite's quad; premultiplied (One, OneMinusSrcAlpha) by default.
    void setBlendFunc(BlendFunc blend) {
        if (!(blend == m_blendFunc)) {
            markDrawingChanged();
        }
        m_blendFunc = blend;
    }
    BlendFunc getBlendFunc() const { return m_blendFunc; }

    /// The quad in the sprite's own coordinates (as `draw` submits it before the transform).
    Quad localQuad() const;

    /// Content size in points; the picture stays centred in it (see setTextureRect).
    void setContentSize(Size size) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Sprite() = default;
    ~Sprite() override;

    void updateDisplayedColor() override { m_colorDirty = true; }

    // Laid out like Node's members: what `draw` reads comes first, in 84 bytes right after the
    // node's own members.
    Texture2D* m_texture = nullptr; // retained
    Rect m_rect;
    BlendFunc m_blendFunc = BlendFunc::premultiplied();
    /// Set when the texture, rectangle, offset, flips or content size change; subclasses that
    /// write those members directly set it too, and call markDrawingChanged.
    bool m_quadDirty = true;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_rectRotated = false;

private:
    /// The local quad without its colours: the corners span x1..x2 and y1..y2, with texture
    /// coordinates bottom-left, bottom-right, top-left, top-right.
    struct QuadGeometry {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        Vec2 texCoords[4];
    };

    bool m_colorDirty = true;
    // Whether `draw` sends a quad at all (a texture and a non-empty rectangle), worked out with
    // the local quad.
    bool m_drawsQuad = false;
    // The vertex colour while no parent cascades its opacity or colour into ours.
    Color4B m_vertexColor;
    // The local quad's positions and texture coordinates, rebuilt by `draw` when m_quadDirty.
    QuadGeometry m_quad;

protected:
    /// Where the rectangle's bottom-left corner sits in the content box (trimmed frames).
    Vec2 m_offsetPosition;
    /// Offset of the frame from the untrimmed picture's centre.
    Vec2 m_unflippedOffset;

private:
    /// Corner positions and texture coordinates of the local quad (no colours).
    void buildQuadGeometry(Quad& quad) const;
    friend class Node; // its walk draws plain sprites with drawQuad
    /// What `draw` does; inlined into the walk of a parent for plain sprites.
    void drawQuad(Renderer& renderer, const AffineTransform& transform);
    /// Works the local quad out afresh after a change of its inputs.
    void rebuildQuad();
    /// The vertex colour from the displayed opacity and colour.
    Color4B vertexColor() const;
};

[[gnu::always_inline]] inline void Sprite::drawQuad(Renderer& renderer,
                                                    const AffineTransform& transform) {
    if (m_quadDirty) [[unlikely]] {
        rebuildQuad();
    }
    if (!m_drawsQuad) [[unlikely]] {
        noteOwnDraw(false);
        return;
    }
    // Our own colour and opacity tell us when they change; a cascading parent's (and its
    // ancestors') do not, so under one the colour is worked out afresh.
    Color4B color;
    if (parentCascades()) [[unlikely]] {
        color = vertexColor();
    } else {
        if (m_colorDirty) [[unlikely]] {
            m_vertexColor = vertexColor();
            m_colorDirty = false;
        }
        color = m_vertexColor;
    }
    // A quad of no colour at all (faded out) adds nothing where the blend keeps what is below
    // it, so it is not sent.
    if (std::bit_cast<std::uint32_t>(color) == 0 &&
        (m_blendFunc.dst == BlendFactor::One || m_blendFunc.dst == BlendFactor::OneMinusSrcAlpha))
        [[unlikely]] {
        noteOwnDraw(false);
        return;
    }
    // Only the corners move with the transform.
    const QuadGeometry& local = m_quad;
    const Quad quad{{transform.apply({local.x1, local.y1}), color, local.texCoords[0]},
                    {transform.apply({local.x2, local.y1}), color, local.texCoords[1]},
                    {transform.apply({local.x1, local.y2}), color, local.texCoords[2]},
                    {transform.apply({local.x2, local.y2}), color, local.texCoords[3]}};
    noteOwnDraw(true);
    renderer.drawQuads(m_texture, &quad, 1, m_blendFunc);
}

} // namespace engine
