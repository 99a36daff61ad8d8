#pragma once

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Passes a frame on to another renderer only when it differs from the last frame passed on.
/// A frame is kept as what was submitted (design size, clear colour, every quad, strip and
/// scissor, each texture with its wrap and filter settings); when the next frame submits the
/// same, the target sees nothing and `lastFrameChanged` is false, so a host need neither draw
/// nor present a picture that is already on the screen. The textures of the kept frame are
/// retained, so a new texture can never pass for an old one at the same address.
///
/// Everything is compared exactly but vertex positions, which may be allowed a tolerance: a
/// layer that creeps by a millionth of a point each frame (a zoom settling) then costs one
/// redraw whenever it has moved by the tolerance since the frame on the screen, so what is shown
/// is never further than that from what was submitted.
///
/// A frame that submits the same commands as the shown one and differs only in some of their
/// vertices goes to the target as a partial frame (`beginPartialFrame`) over the area those
/// vertices cover on the screen, before and after, so a renderer that keeps its picture redraws
/// only there; when that area is more than half the screen, the frame goes whole.
///
/// Whatever the screen shows can also change without the scene changing (a resized, exposed or
/// restored window, a lost context): call `invalidate`, and the next frame is passed on.
class FrameChangeFilter : public Renderer {
public:
    /// Draws through `target` (not owned; must outlive this filter).
    explicit FrameChangeFilter(Renderer& target);

    void beginFrame(Size designSize, Color4F clear) override;
    void drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                   BlendFunc blend) override;
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend) override;
    /// Keeps the strip as sent, with its transform, and passes both on: a strip whose vertices
    /// are the same as in the shown frame has moved only as far as its transform moved it.
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                           BlendFunc blend, const AffineTransform& transform) override;
    void pushScissor(const Rect& designRect) override;
    void popScissor() override;
    /// Passes the frame on when it changed (or after `invalidate`).
    void endFrame() override;
    [[nodiscard]] bool readPixels(int& width, int& height,
                                  std::vector<std::uint8_t>& rgba) override;
    void invalidateDeviceObjects() override;
    bool drawsPixels() const override { return m_target.drawsPixels(); }

    /// True when the last ended frame went to the target (whole or in part).
    bool lastFrameChanged() const { return m_lastFrameChanged; }
    /// Makes the next frame go to the target whatever it holds.
    void invalidate() { m_invalid = true; }
    /// How far, in design units along each axis, a vertex may be from where it was in the frame
    /// on the screen and still count as unchanged (default 0: exactly).
    void setPositionTolerance(float designUnits) { m_positionTolerance = designUnits; }
    float getPositionTolerance() const { return m_positionTolerance; }

private:
    enum class Kind : std::uint8_t { Quads, Strip, PushScissor, PopScissor };
    struct Command {
        Kind kind = Kind::Quads;
        RefPtr<Texture2D> texture;
        unsigned textureParameters = 0; // the texture's parameter version when drawn
        BlendFunc blend;
        Rect scissor;
        std::size_t first = 0; // into the frame's quads or strip vertices
        std::size_t count = 0;
        AffineTransform transform; // a strip's, from its vertices to design units
    };
    struct Frame {
        Size designSize;
        Color4F clear;
        std::vector<Command> commands;
        std::vector<Quad> quads;
        std::vector<Vertex> stripVertices;
    };

    enum class Change : std::uint8_t { None, Part, Whole };

    static bool sameCommand(const Command& a, const Command& b);
    bool sameVertex(const Vertex& a, const Vertex& b) const;
    /// Same colours and texture coordinates, and no point of the quad that is on a screen of
    /// `screen` design units has moved by more than the tolerance.
    bool sameQuad(const Quad& next, const Quad& shown, Size screen) const;
    /// Whether the strip of `command` in `next` shows where it did in `shown` (same colours and
    /// texture coordinates, no vertex moved by more than the tolerance).
    bool sameStrip(const Frame& next, const Frame& shown, std::size_t command) const;
    /// Grows the bounds [x0, y0, x1, y1] by where the strip of `command` lands in `frame`; false
    /// for a position that is not a number.
    static bool extendByStrip(float bounds[4], const Frame& frame, std::size_t command);
    /// How `next` differs from `shown`; for a part, `area` is where (design units).
    Change compare(const Frame& next, const Frame& shown, Rect& area) const;
    void addDraw(Kind kind, Texture2D* texture, std::size_t first, std::size_t count,
                 BlendFunc blend, const AffineTransform& transform = AffineTransform::identity());
    void replay(const Frame& frame, const Rect* changed);
    /// After a partial frame: the shown frame takes the quads and strips that changed, and keeps
    /// the rest as the screen still shows them (so drift within the tolerance stays bounded).
    void adoptChanges(const Frame& next, Frame& shown) const;

    Renderer& m_target;
    Frame m_frame; // being submitted
    Frame m_shown; // last passed on
    float m_positionTolerance = 0;
    bool m_invalid = true;
    bool m_lastFrameChanged = false;
};

} // namespace engine
