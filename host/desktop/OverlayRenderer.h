#pragma once

#include "engine/Renderer.h"

#include <functional>

/// Passes a frame on to another renderer and draws the host's overlay over it just before the
/// frame ends, so toasts and dialogs sit above every scene (and are in screenshots) without the
/// game's scenes knowing about them.
class OverlayRenderer : public engine::Renderer {
public:
    /// Draws the overlay with the renderer it is given.
    using OverlayDraw = std::function<void(engine::Renderer& renderer)>;

    /// Draws through `target` (not owned; must outlive this renderer).
    OverlayRenderer(engine::Renderer& target, OverlayDraw overlay);

    void beginFrame(engine::Size designSize, engine::Color4F clear) override;
    void drawQuads(engine::Texture2D* texture, const engine::Quad* quads, std::size_t count,
                   engine::BlendFunc blend) override;
    void drawTriangleStrip(engine::Texture2D* texture, const engine::Vertex* vertices,
                           std::size_t count, engine::BlendFunc blend) override;
    void drawTriangleStrip(engine::Texture2D* texture, const engine::Vertex* vertices,
                           std::size_t count, engine::BlendFunc blend,
                           const engine::AffineTransform& transform) override;
    void pushScissor(const engine::Rect& designRect) override;
    void popScissor() override;
    void endFrame() override;
    [[nodiscard]] bool readPixels(int& width, int& height,
                                  std::vector<std::uint8_t>& rgba) override;
    void invalidateDeviceObjects() override;

    engine::Renderer& target() const { return m_target; }

private:
    engine::Renderer& m_target;
    OverlayDraw m_overlay;
};
