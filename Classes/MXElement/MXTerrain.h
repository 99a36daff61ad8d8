#pragma once

#include "CNLineTag.h"

#include "engine/Renderer.h"
#include "engine/Sprite.h"

#include <array>
#include <cstdint>
#include <vector>

class b2Body;
class b2World;

namespace engine {
class Texture2D;
}

/// One terrain quad: four vertices in triangle-strip order, in the terrain's coordinates (which
/// are the level layer's: the terrain sits at its origin).
using MXTerrainQuad = std::array<engine::Vertex, 4>;

/// The three pictures of a scene's terrain. Not owned here; the terrain retains them.
struct MXTerrainTextures {
    /// Rails (kind 0): repeated along the rail, mirrored across it.
    engine::Texture2D* rail = nullptr;
    /// Ground fill under kind-1 segments: tiled in layer space in both directions.
    engine::Texture2D* ground = nullptr;
    /// Road strip on top of kind-1 segments: repeated along, mirrored across.
    engine::Texture2D* road = nullptr;
};

/// The level's terrain: the one static body that carries every segment as an edge fixture, and
/// the textured strips that show rails (kind 0) and ground with its road (kind 1). Every quad is
/// built once. Each kind is drawn as one triangle strip (quads joined by degenerate triangles),
/// rails first, then ground, then road, in the terrain's own coordinates and sent with the draw
/// transform. A strip holds the quads that reach into the view grown by a margin on every side;
/// it is put together again only when the view leaves that area, so while the camera scrolls
/// and zooms within it a frame sends the strips it already has.
class MXTerrain : public engine::Sprite {
public:
    /// Half the width of a rail or road strip, in design units (before the UI scale).
    static constexpr float kStripHalfWidth = 4.0f;
    /// Rails and roads run this far past their segment's end, in screen units, so that joints
    /// between segments show no gap.
    static constexpr float kStripOverhang = 1.0f;
    /// How far the area of the strips reaches past the view on each side, as a fraction of the
    /// view's width (left and right) and height (top and bottom).
    static constexpr float kStripMargin = 0.25f;

    /// The terrain of a scene: its pictures come from the scene's stage record (`g_bkAloneScene`)
    /// through the texture cache. `world` may be null (drawing only: no body is made).
    static MXTerrain* create(b2World* world, const std::vector<CNLineTag>& lines, int sceneIndex);
    /// The terrain with the pictures given (any of them may be null: that layer is not drawn).
    static MXTerrain* createWithTextures(b2World* world, const std::vector<CNLineTag>& lines,
                                         const MXTerrainTextures& textures);
    /// The pictures of a scene from the texture cache (null where one cannot be loaded, or for a
    /// scene index outside 0 … 3).
    static MXTerrainTextures sceneTextures(int sceneIndex);

    /// Builds body and quads; the node's user data points at its part kind.
    bool initWithLines(b2World* world, const std::vector<CNLineTag>& lines,
                       const MXTerrainTextures& textures);

    /// The static terrain body (null when made without a world). It belongs to the world.
    b2Body* getBody() const { return m_body; }
    /// Part kind of the terrain node (`kCNPartTerrain`).
    int getKind() const { return m_kind; }

    const std::vector<MXTerrainQuad>& getRailQuads() const { return m_rail.quads; }
    const std::vector<MXTerrainQuad>& getGroundQuads() const { return m_ground.quads; }
    const std::vector<MXTerrainQuad>& getRoadQuads() const { return m_road.quads; }
    int getRailCount() const { return static_cast<int>(m_rail.quads.size()); }
    int getGroundCount() const { return static_cast<int>(m_ground.quads.size()); }
    int getRoadCount() const { return static_cast<int>(m_road.quads.size()); }
    engine::Texture2D* getRailTexture() const { return m_rail.texture; }
    engine::Texture2D* getGroundTexture() const { return m_ground.texture; }
    engine::Texture2D* getRoadTexture() const { return m_road.texture; }

    /// The part of the terrain's plane that the screen shows, for a draw transform (terrain to
    /// world): the window's corners, as the race controller (the level layer's parent) places
    /// them, brought into terrain coordinates. It follows the camera's scroll and zoom.
    engine::Rect visibleRect(const engine::AffineTransform& transform) const;

    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;

protected:
    MXTerrain() = default;
    ~MXTerrain() override;

private:
    /// Quads of one picture with their bounding boxes, and an index that finds the quads near
    /// a span of x without looking at the others.
    struct Layer {
        std::vector<MXTerrainQuad> quads;
        std::vector<engine::Rect> bounds;
        engine::Texture2D* texture = nullptr; // retained
        /// Quads no wider than kIndexedWidth, by their left edge; their left edges in that order.
        std::vector<std::uint32_t> byLeft;
        std::vector<float> lefts;
        /// Width of the widest of them.
        float widestIndexed = 0;
        /// Wider quads, tested one by one whenever the strip is put together.
        std::vector<std::uint32_t> wide;
        /// The strip in terrain coordinates (its first stripSize vertices); sized for every quad
        /// when the terrain is built, so no frame allocates.
        std::vector<engine::Vertex> strip;
        std::size_t stripSize = 0;
    };
    /// Quads wider than this (screen units) are kept out of the index so one long piece of
    /// ground does not widen every search.
    static constexpr float kIndexedWidth = 1024.0f;

    static void buildIndex(Layer& layer);
    /// The view grown by kStripMargin on every side.
    static engine::Rect stripArea(const engine::Rect& view);

    void addStrip(Layer& layer, engine::Vec2 p, engine::Vec2 q, float& u);
    void addGround(engine::Vec2 left, engine::Vec2 right);
    /// Puts the layer's strip together from the quads that reach into `area`.
    void collectStrip(Layer& layer, const engine::Rect& area);

    b2Body* m_body = nullptr;
    int m_kind = 0; // kCNPartTerrain once initialised
    Layer m_rail;
    Layer m_ground;
    Layer m_road;
    float m_stripHalfWidth = kStripHalfWidth;
    /// Room for the indices of the quads of one layer found for a strip (as many as the largest
    /// layer has quads).
    std::vector<std::uint32_t> m_found;
    /// The area the strips hold every quad of, in terrain coordinates.
    engine::Rect m_stripArea;
    bool m_stripsBuilt = false;
};
