#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class Texture2D;

/// A stretchable ("nine-slice") picture: the picture is cut into a 3 × 3 grid by its cap
/// insets; at any content size the four corners keep their size, the edges stretch along their
/// length and the middle stretches both ways. When the content is smaller than two corners side
/// by side, the corners shrink to share it and the middle vanishes. The content size starts as
/// the picture's size; `setPreferredSize` (or `setContentSize`) stretches it. Opacity and colour
/// work as on a sprite.
class Scale9Sprite : public Node {
public:
    /// A stretchable image file; `capInsets` is the stretchable middle in picture pixels (origin
    /// top-left) — an empty rectangle takes the middle third each way. nullptr when the image
    /// cannot be loaded.
    static Scale9Sprite* create(const std::string& path, const Rect& capInsets = Rect());
    /// The same from a frame of the sprite-frame cache (not rotated in its sheet).
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect());
    /// `rect` is the picture inside the texture (pixels, origin top-left).
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    /// Same as setContentSize.
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    /// The picture's own size in points.
    Size getOriginalSize() const { return m_rect.size; }
    /// Changes the stretchable middle (picture pixels, origin top-left).
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    Texture2D* getTexture() const { return m_texture; }

    void setContentSize(Size size) override;
    /// The (up to nine) quads in the node's own coordinates, without colours.
    std::vector<Quad> localQuads() const;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

    Texture2D* m_texture = nullptr; // retained
    Rect m_rect;                    // the picture in the texture
    Rect m_capInsets;               // the middle, relative to m_rect
    BlendFunc m_blendFunc = BlendFunc::premultiplied();
};

} // namespace engine
