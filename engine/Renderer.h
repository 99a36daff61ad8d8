#pragma once

#include "engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

/// One vertex as nodes submit it: position in design units (world space), colour premultiplied
/// by alpha, texture coordinates (0–1 span the texture; beyond that the wrap mode decides).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoords;
};

/// Four vertices of a sprite: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

/// What a renderer did since the last `beginFrame`.
struct RenderStats {
    std::size_t drawCalls = 0;      ///< batches actually issued
    std::size_t quads = 0;          ///< quads submitted
    std::size_t triangleStrips = 0; ///< strips submitted
    std::size_t vertices = 0;       ///< vertices issued
};

/// Draws one frame of the scene graph. Nodes submit already transformed geometry; the renderer
/// maps design units to pixels, batches consecutive quads that share texture, blend and scissor,
/// and can read a finished frame back. Backends: GL ES 2 (the host) and NullRenderer.
class Renderer {
public:
    virtual ~Renderer();

    /// Starts a frame: `designSize` is the visible area in design units (origin bottom-left),
    /// `clear` the background colour.
    virtual void beginFrame(Size designSize, Color4F clear) = 0;
    /// Starts a frame of which only `changed` (design units) differs from the last finished
    /// frame: a renderer that keeps its last picture may clear and draw only there. Everything is
    /// still submitted in full. The default draws the whole frame.
    virtual void beginPartialFrame(Size designSize, Color4F clear, const Rect& changed) {
        (void)changed;
        beginFrame(designSize, clear);
    }
    /// Quads of one texture (nullptr: untextured, colour only) with one blend function.
    virtual void drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                           BlendFunc blend) = 0;
    /// A textured triangle strip (terrain, shadows); nullptr texture draws colour only.
    virtual void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                   BlendFunc blend) = 0;
    /// A strip in its own coordinates and the transform that takes them to design units, so a
    /// caller can keep its vertices from frame to frame and send them as they are. The default
    /// transforms every vertex here and draws them as above; the GL renderer applies the
    /// transform in its vertex shader, and the null renderer, which draws nothing, skips it.
    virtual void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                   BlendFunc blend, const AffineTransform& transform);
    /// Limits drawing to a rectangle in design units until the matching `popScissor`; nested
    /// rectangles intersect.
    virtual void pushScissor(const Rect& designRect) = 0;
    virtual void popScissor() = 0;
    /// Issues any batched geometry and finishes the frame.
    virtual void endFrame() = 0;
    /// Reads the last finished frame as RGBA8 rows top to bottom; false when the backend has no
    /// pixels (the null renderer).
    [[nodiscard]] virtual bool readPixels(int& width, int& height,
                                          std::vector<std::uint8_t>& rgba) = 0;
    /// Forgets every GPU object (after a lost context): textures upload again when next drawn.
    virtual void invalidateDeviceObjects() {}
    /// False for a renderer that never looks at pixels (the null renderer): picture files loaded
    /// while it is current take their size from the file's header and are not decoded.
    virtual bool drawsPixels() const { return true; }

    const RenderStats& stats() const { return m_stats; }

    /// The renderer in use; a NullRenderer until a host installs its own.
    static Renderer& current();
    /// Installs a renderer (not owned); nullptr goes back to the built-in NullRenderer.
    static void setCurrent(Renderer* renderer);

protected:
    RenderStats m_stats;

private:
    std::vector<Vertex> m_transformedStrip; ///< the default's copy of a transformed strip
};

/// Draws nothing; counts submissions and the draw calls that batching would issue.
class NullRenderer : public Renderer {
public:
    void beginFrame(Size designSize, Color4F clear) override;
    void drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                   BlendFunc blend) override;
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend) override;
    /// Counts the strip as the plain form does; the vertices are never looked at.
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend, const AffineTransform& transform) override;
    void pushScissor(const Rect& designRect) override;
    void popScissor() override;
    void endFrame() override;
    [[nodiscard]] bool readPixels(int& width, int& height,
                                  std::vector<std::uint8_t>& rgba) override;
    bool drawsPixels() const override { return false; }

private:
    bool m_batchOpen = false;
    Texture2D* m_batchTexture = nullptr;
    BlendFunc m_batchBlend;
    std::vector<Rect> m_scissors;
};

} // namespace engine
