#pragma once

#include "engine/Layer.h"
#include "engine/Renderer.h"

namespace engine {

/// A layer filled with one colour (straight alpha blending). Its opacity is the colour's alpha.
class LayerColor : public Layer {
public:
    /// Transparent black over the window.
    static LayerColor* create();
    /// A colour over the window.
    static LayerColor* create(Color4B color);
    /// A colour over a rectangle of width × height points.
    static LayerColor* create(Color4B color, float width, float height);

    bool init() override;
    virtual bool initWithColor(Color4B color);
    virtual bool initWithColor(Color4B color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    /// Blending of the fill; straight alpha (SrcAlpha, OneMinusSrcAlpha) by default.
    void setBlendFunc(BlendFunc blend) { m_blendFunc = blend; }
    BlendFunc getBlendFunc() const { return m_blendFunc; }

    /// The fill in the layer's own coordinates (as `draw` submits it before the transform).
    Quad localQuad() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    LayerColor() = default;
    ~LayerColor() override;

    BlendFunc m_blendFunc = BlendFunc::alphaNonPremultiplied();
};

} // namespace engine
