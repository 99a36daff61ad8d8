#include "MXTerrain.h"

#include "BKDataStage.h"
#include "CNPhysics.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>

static_assert(sizeof(engine::Vertex) == 20, "terrain vertices are 20 bytes");
static_assert(sizeof(MXTerrainQuad) == 80, "terrain quads are 80 bytes");

namespace {

// Below this length a direction is left as it is rather than normalised.
constexpr float kMinNormaliseLength = 1.1920929e-07f;

bool isFinite(engine::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Texture coordinates are measured in texture widths; a missing picture counts as one pixel
// wide so the quads stay finite (that layer is not drawn anyway).
float widthOf(const engine::Texture2D* texture) {
    return texture != nullptr && texture->getPixelsWide() > 0 ? float(texture->getPixelsWide())
                                                              : 1.0f;
}

engine::Vertex vertex(engine::Vec2 position, float u, float v) {
    return {position, engine::Color4B{255, 255, 255, 255}, engine::Vec2(u, v)};
}

engine::Rect boundsOf(const MXTerrainQuad& quad) {
    float minX = quad[0].position.x, maxX = minX;
    float minY = quad[0].position.y, maxY = minY;
    for (const engine::Vertex& v : quad) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void retainTexture(engine::Texture2D*& slot, engine::Texture2D* texture) {
    if (texture != nullptr) {
        texture->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = texture;
}

// Rails and roads repeat along their length and mirror across it, so the strip's two edges
// meet the same texel row; the ground tiles plainly in both directions.
void setStripParameters(engine::Texture2D* texture) {
    if (texture != nullptr) {
        texture->setFilter(engine::TextureFilter::Linear);
        texture->setWrap(engine::TextureWrap::Repeat, engine::TextureWrap::MirroredRepeat);
    }
}

void setGroundParameters(engine::Texture2D* texture) {
    if (texture != nullptr) {
        texture->setFilter(engine::TextureFilter::Linear);
        texture->setWrap(engine::TextureWrap::Repeat, engine::TextureWrap::Repeat);
    }
}

} // namespace

MXTerrain* MXTerrain::create(b2World* world, const std::vector<CNLineTag>& lines, int sceneIndex) {
    return createWithTextures(world, lines, sceneTextures(sceneIndex));
}

MXTerrain* MXTerrain::createWithTextures(b2World* world, const std::vector<CNLineTag>& lines,
                                         const MXTerrainTextures& textures) {
    auto* terrain = new MXTerrain;
    if (!terrain->initWithLines(world, lines, textures)) {
        terrain->release();
        return nullptr;
    }
    return engine::autoreleased(terrain);
}

MXTerrainTextures MXTerrain::sceneTextures(int sceneIndex) {
    if (sceneIndex < 0 || sceneIndex >= kBKSceneCount) {
        return {};
    }
    const BKDataStage& stage = g_bkAloneScene[sceneIndex];
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    const auto load = [cache](const std::string& path) {
        return path.empty() ? nullptr : cache->addImage(path);
    };
    return {load(stage.rail), load(stage.ground), load(stage.road)};
}

MXTerrain::~MXTerrain() {
    retainTexture(m_rail.texture, nullptr);
    retainTexture(m_ground.texture, nullptr);
    retainTexture(m_road.texture, nullptr);
}

bool MXTerrain::initWithLines(b2World* world, const std::vector<CNLineTag>& lines,
                              const MXTerrainTextures& textures) {
    if (!Sprite::init()) {
        return false;
    }
    setPosition(0, 0);
    m_kind = kCNPartTerrain;
    setUserData(&m_kind);
    if (world != nullptr) {
        m_body = CNCreateTerrainBody(*world, lines, this);
    }

    retainTexture(m_rail.texture, textures.rail);
    retainTexture(m_ground.texture, textures.ground);
    retainTexture(m_road.texture, textures.road);
    setStripParameters(m_rail.texture);
    setGroundParameters(m_ground.texture);
    setStripParameters(m_road.texture);

    m_stripHalfWidth = CNUIValue(kStripHalfWidth);
    const auto count = [&lines](std::uint8_t kind) {
        return std::size_t(std::count_if(lines.begin(), lines.end(),
                                         [kind](const CNLineTag& l) { return l.kind == kind; }));
    };
    const std::size_t rails = count(kCNLineKindRail);
    const std::size_t grounds = count(kCNLineKindGround);
    m_rail.quads.reserve(rails);
    m_rail.bounds.reserve(rails);
    m_ground.quads.reserve(grounds);
    m_ground.bounds.reserve(grounds);
    m_road.quads.reserve(grounds);
    m_road.bounds.reserve(grounds);

    // Rails and roads each carry one running texture coordinate along the level, so consecutive
    // segments continue the picture without a seam.
    float railU = 0;
    float roadU = 0;
    for (const CNLineTag& line : lines) {
        if (!isFinite(line.start) || !isFinite(line.end)) {
            continue;
        }
        if (line.kind == kCNLineKindRail) {
            addStrip(m_rail, line.start, line.end, railU);
        } else if (line.kind == kCNLineKindGround) {
            const bool startIsLeft = line.start.x <= line.end.x;
            const engine::Vec2 left = startIsLeft ? line.start : line.end;
            const engine::Vec2 right = startIsLeft ? line.end : line.start;
            // Ground is filled down to y = 0 and the level begins at x = 0: ground reaching left
            // of that is a level maker's mistake (it is still drawn).
            SH_ASSERT(left.x > 0);
            addGround(left, right);
            addStrip(m_road, left, right, roadU);
        }
    }

    buildIndex(m_rail);
    buildIndex(m_ground);
    buildIndex(m_road);
    // Worst case of one frame: every quad of a layer visible, joined by two degenerate vertices
    // each.
    for (Layer* layer : {&m_rail, &m_ground, &m_road}) {
        const std::size_t quads = layer->quads.size();
        layer->strip.resize(quads == 0 ? 0 : quads * 6 - 2);
    }
    m_found.resize(std::max({m_rail.quads.size(), m_ground.quads.size(), m_road.quads.size()}));
    return true;
}

void MXTerrain::buildIndex(Layer& layer) {
    for (std::uint32_t i = 0; i < layer.bounds.size(); ++i) {
        const float width = layer.bounds[i].size.width;
        if (width > kIndexedWidth) {
            layer.wide.push_back(i);
        } else {
            layer.byLeft.push_back(i);
            layer.widestIndexed = std::max(layer.widestIndexed, width);
        }
    }
    std::stable_sort(layer.byLeft.begin(), layer.byLeft.end(),
                     [&layer](std::uint32_t a, std::uint32_t b) {
                         return layer.bounds[a].getMinX() < layer.bounds[b].getMinX();
                     });
    layer.lefts.reserve(layer.byLeft.size());
    for (const std::uint32_t i : layer.byLeft) {
        layer.lefts.push_back(layer.bounds[i].getMinX());
    }
}

void MXTerrain::addStrip(Layer& layer, engine::Vec2 p, engine::Vec2 q, float& u) {
    engine::Vec2 d = q - p;
    const float length = d.length();
    if (length >= kMinNormaliseLength) {
        d = d / length;
    }
    const engine::Vec2 end = q + d * kStripOverhang;
    const float stripLength = (end - p).length();
    const engine::Vec2 n(m_stripHalfWidth * d.y, -m_stripHalfWidth * d.x);
    const float nextU = u + stripLength / widthOf(layer.texture);
    const MXTerrainQuad quad = {vertex(p + n, u, 1), vertex(end + n, nextU, 1), vertex(p - n, u, 0),
                                vertex(end - n, nextU, 0)};
    u = nextU;
    layer.quads.push_back(quad);
    layer.bounds.push_back(boundsOf(quad));
}

void MXTerrain::addGround(engine::Vec2 left, engine::Vec2 right) {
    // The picture is laid out in layer space, one texture width per tile in both directions,
    // so neighbouring and overlapping ground pieces line up.
    const float w = widthOf(m_ground.texture);
    const MXTerrainQuad quad = {vertex(left, left.x / w, left.y / w),
                                vertex(right, right.x / w, right.y / w),
                                vertex(engine::Vec2(left.x, 0), left.x / w, 0),
                                vertex(engine::Vec2(right.x, 0), right.x / w, 0)};
    m_ground.quads.push_back(quad);
    m_ground.bounds.push_back(boundsOf(quad));
}

engine::Rect MXTerrain::visibleRect(const engine::AffineTransform& transform) const {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The window's corners as the race controller sees them; without one (a tool drawing the
    // level layer on its own) the window is the world's own rectangle.
    engine::AffineTransform screenToWorld = engine::AffineTransform::identity();
    if (const engine::Node* layer = getParent()) {
        if (const engine::Node* controller = layer->getParent()) {
            screenToWorld = controller->nodeToWorldTransform();
        }
    }
    const engine::AffineTransform screenToTerrain = transform.inverted() * screenToWorld;
    const engine::Vec2 corners[] = {
        screenToTerrain.apply({0, 0}), screenToTerrain.apply({win.width, 0}),
        screenToTerrain.apply({0, win.height}), screenToTerrain.apply({win.width, win.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

engine::Rect MXTerrain::stripArea(const engine::Rect& view) {
    const float dx = view.size.width * kStripMargin;
    const float dy = view.size.height * kStripMargin;
    return {view.getMinX() - dx, view.getMinY() - dy, view.size.width + 2 * dx,
            view.size.height + 2 * dy};
}

void MXTerrain::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    const engine::Rect visible = visibleRect(transform);
    // Every quad that reaches into the view reaches into the area the strips were put together
    // for, as long as the view lies inside it (a view that is not a number never does).
    const bool inside =
        visible.getMinX() >= m_stripArea.getMinX() && visible.getMaxX() <= m_stripArea.getMaxX() &&
        visible.getMinY() >= m_stripArea.getMinY() && visible.getMaxY() <= m_stripArea.getMaxY();
    if (!m_stripsBuilt || !inside) {
        m_stripArea = stripArea(visible);
        m_stripsBuilt = true;
        for (Layer* layer : {&m_rail, &m_ground, &m_road}) {
            collectStrip(*layer, m_stripArea);
        }
    }
    for (const Layer* layer : {&m_rail, &m_ground, &m_road}) {
        if (layer->texture != nullptr && layer->stripSize != 0) {
            renderer.drawTriangleStrip(layer->texture, layer->strip.data(), layer->stripSize,
                                       engine::BlendFunc::premultiplied(), transform);
        }
    }
}

void MXTerrain::collectStrip(Layer& layer, const engine::Rect& area) {
    layer.stripSize = 0;
    if (layer.texture == nullptr || layer.quads.empty()) {
        return;
    }
    // A quad that touches the area's edge is kept; only one wholly outside is left out. Along a
    // wavy piece quads go in and out one after another, which a branch would guess wrong half
    // the time: every candidate is written and kept or not by the test's value.
    const float minX = area.getMinX(), maxX = area.getMaxX();
    const float minY = area.getMinY(), maxY = area.getMaxY();
    std::uint32_t* const found = m_found.data(); // room for every quad of the largest layer
    std::uint32_t* out = found;
    const auto keepInside = [&](std::uint32_t i) {
        const engine::Rect& box = layer.bounds[i];
        *out = i;
        out += int(!(box.getMaxY() < minY)) & int(!(box.getMinY() > maxY)) &
               int(!(box.getMaxX() < minX)) & int(!(box.getMinX() > maxX));
    };
    // Only quads whose left edge lies within one widest quad of the area can reach into it.
    const auto first =
        std::lower_bound(layer.lefts.begin(), layer.lefts.end(), minX - layer.widestIndexed);
    const auto last = std::upper_bound(first, layer.lefts.end(), maxX);
    for (auto it = first; it != last; ++it) {
        keepInside(layer.byLeft[std::size_t(it - layer.lefts.begin())]);
    }
    for (const std::uint32_t i : layer.wide) {
        keepInside(i);
    }
    // Overlapping pieces draw in the level's order. Pieces laid left to right are found in that
    // order already.
    if (!std::is_sorted(found, out)) {
        std::sort(found, out);
    }

    // The joining vertex is kept here rather than read back from the strip: reading a vertex
    // just written stalls the store.
    engine::Vertex* const begin = layer.strip.data();
    engine::Vertex* vertex = begin;
    engine::Vertex joint;
    for (const std::uint32_t* i = found; i != out; ++i) {
        const MXTerrainQuad& quad = layer.quads[*i];
        if (vertex != begin) {
            // Two repeated vertices join the quads with zero-area triangles; the quad then starts
            // on an even index again, so every quad keeps its winding.
            *vertex++ = joint;
            *vertex++ = quad[0];
        }
        vertex = std::copy(quad.begin(), quad.end(), vertex);
        joint = quad[3];
    }
    layer.stripSize = static_cast<std::size_t>(vertex - begin);
}
