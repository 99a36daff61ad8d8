#pragma once

#include "engine/Geometry.h"
#include "engine/Renderer.h"

#include <memory>
#include <string>
#include <vector>

class MXTerrain;

namespace engine {
class GLContext;
class GLES2Renderer;
class Node;
class NullPlatform;
} // namespace engine

/// A picture of a whole level for the command-line tools: the game's own terrain drawn through
/// the GL ES 2 renderer on an offscreen context, scaled so the level fits, with overlays (paths,
/// markers) on top, saved as PNG. One design unit of the frame is one pixel of the picture, so
/// overlay sizes are given in pixels whatever the level's scale.
///
/// Use: build it for the level's extent (fitted to a width, or to a height with `fitToHeight`),
/// `open`, `begin`, draw, `save`.
class LevelPicture {
public:
    /// Picture widths the tools accept, in pixels.
    static constexpr int kMinWidth = 64;
    static constexpr int kMaxWidth = 8192;
    /// Tallest picture, in pixels: a tall level is fitted into this height and centred across.
    static constexpr int kMaxHeight = 4096;
    /// Shortest picture, in pixels, so a flat level still shows something around its ground.
    static constexpr int kMinHeight = 64;
    /// Empty border around the level, in pixels.
    static constexpr float kMargin = 16.0f;
    /// Default picture width, in pixels.
    static constexpr int kDefaultWidth = 2048;
    /// Shortest side of a picture fitted to a height, in pixels.
    static constexpr int kMinFittedSide = 16;

    /// Places `extent` (level-layer units) into a picture `width` pixels wide (clamped to
    /// kMinWidth … kMaxWidth); the height follows the extent's shape.
    LevelPicture(const engine::Rect& extent, int width);
    ~LevelPicture();
    LevelPicture(const LevelPicture&) = delete;
    LevelPicture& operator=(const LevelPicture&) = delete;

    /// Places `extent` (level-layer units) into a picture `height` pixels high (clamped to
    /// kMinFittedSide … kMaxHeight), without a margin: the extent's bottom-left corner is the
    /// picture's. The width follows the extent's shape (clamped to kMinFittedSide … kMaxWidth);
    /// the extent is shrunk to fit a clamped width, leaving sky above it.
    static LevelPicture fitToHeight(const engine::Rect& extent, int height);

    /// The part of the level worth showing: the bounding box of the terrain's quads and of
    /// `points` (level-layer units), kept within the camera bounds (plus a little slack, so a
    /// bike that fell out still shows where it went). Never empty.
    static engine::Rect levelExtent(const MXTerrain* terrain,
                                    const std::vector<engine::Vec2>& points);

    /// Picture size in pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Pixels per level-layer unit.
    float scale() const { return m_scale; }
    /// Level-layer point of the picture's bottom-left pixel corner.
    engine::Vec2 origin() const { return m_origin; }
    /// Level-layer units to picture pixels (origin bottom-left).
    const engine::AffineTransform& levelToPicture() const { return m_levelToPicture; }

    /// Opens the offscreen context and renderer. The terrain culls what it draws against the
    /// director's window, so `platform`'s window becomes the picture's size and the director's
    /// design height the picture's height. False, with the reason in `error`, when no GL ES 2
    /// context can be had.
    [[nodiscard]] bool open(engine::NullPlatform& platform, std::string* error);

    /// Starts the frame over a plain background.
    void begin(engine::Color4F background);
    /// Draws the terrain as the ride does (rails, ground, road), scaled to the picture.
    void drawTerrain(MXTerrain& terrain);
    /// Draws a node of the level layer (the finish flag, a bike) with its children, placed in
    /// level-layer units as the level layer places it.
    void drawNode(engine::Node& node);
    /// A line through `points` (level-layer units), `halfWidth` pixels to each side, with mitred
    /// joins; repeated points are skipped.
    void drawLine(const std::vector<engine::Vec2>& points, float halfWidth, engine::Color4B colour);
    /// A filled disc at `centre` (level-layer units), `radius` pixels.
    void drawDisc(engine::Vec2 centre, float radius, engine::Color4B colour);
    /// Finishes the frame and writes it to a PNG file; false, with the reason in `error`, when
    /// it cannot be read back or written.
    [[nodiscard]] bool save(const std::string& path, std::string* error);

    /// Triangle-strip vertices of a line through `points` (picture pixels), as `drawLine` draws
    /// it; empty when fewer than two distinct points remain.
    static std::vector<engine::Vertex> lineStrip(const std::vector<engine::Vec2>& points,
                                                 float halfWidth, engine::Color4B colour);

private:
    LevelPicture(int width, int height, float scale, engine::Vec2 origin);

    int m_width = kDefaultWidth;
    int m_height = kMinHeight;
    float m_scale = 1;
    engine::Vec2 m_origin;
    engine::AffineTransform m_levelToPicture;
    std::unique_ptr<engine::GLContext> m_context;
    std::unique_ptr<engine::GLES2Renderer> m_renderer;
    bool m_frameOpen = false;
};
