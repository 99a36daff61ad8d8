#include "LevelPicture.h"

#include "CNLevelData.h"
#include "MXTerrain.h"

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/backends/GLContext.h"
#include "engine/backends/GLES2Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

/// How far past the camera bounds the picture may reach, in level-layer units: enough to show
/// a bike falling out of the world, not so much that a wild sample shrinks the level to a dot.
constexpr float kCameraSlack = 512.0f;
/// Smallest extent shown, in level-layer units (one design screen), so a level of a single
/// point still has a sensible scale.
constexpr float kMinExtentWidth = 480.0f;
constexpr float kMinExtentHeight = 320.0f;
/// A mitre longer than this many half widths is cut short (very sharp turns).
constexpr float kMitreLimit = 3.0f;
/// Points closer than this (pixels) are one point on the line.
constexpr float kSamePoint = 0.01f;
/// Corners of a marker disc.
constexpr int kDiscCorners = 32;

struct Bounds {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;

    void add(engine::Vec2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    bool empty() const { return !(minX <= maxX && minY <= maxY); }
};

float length(engine::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

engine::Vec2 perpendicular(engine::Vec2 v) {
    return {-v.y, v.x};
}

// A side of an extent as a divisor: at least one unit, and finite.
float sideOf(float length) {
    return std::isfinite(length) ? std::max(length, 1.0f) : 1.0f;
}

} // namespace

LevelPicture::LevelPicture(const engine::Rect& extent, int width) {
    m_width = std::clamp(width, kMinWidth, kMaxWidth);
    const float extentWidth = std::max(extent.size.width, 1.0f);
    const float extentHeight = std::max(extent.size.height, 1.0f);
    m_scale = (float(m_width) - 2 * kMargin) / extentWidth;
    const float height = std::ceil(extentHeight * m_scale + 2 * kMargin);
    if (height > float(kMaxHeight)) {
        m_height = kMaxHeight;
        m_scale = std::min(m_scale, (float(m_height) - 2 * kMargin) / extentHeight);
    } else {
        m_height = std::max(int(height), kMinHeight);
    }
    // The extent's centre sits at the picture's centre; any spare room is shared evenly.
    const engine::Vec2 centre(extent.getMidX(), extent.getMidY());
    m_origin = centre - engine::Vec2(float(m_width), float(m_height)) / (2 * m_scale);
    m_levelToPicture = engine::AffineTransform::scale(m_scale, m_scale) *
                       engine::AffineTransform::translation(-m_origin.x, -m_origin.y);
}

LevelPicture::LevelPicture(int width, int height, float scale, engine::Vec2 origin)
    : m_width(width), m_height(height), m_scale(scale), m_origin(origin),
      m_levelToPicture(engine::AffineTransform::scale(scale, scale) *
                       engine::AffineTransform::translation(-origin.x, -origin.y)) {}

LevelPicture LevelPicture::fitToHeight(const engine::Rect& extent, int height) {
    const int pixelsHigh = std::clamp(height, kMinFittedSide, kMaxHeight);
    const float extentWidth = sideOf(extent.size.width);
    const float extentHeight = sideOf(extent.size.height);
    const float wide = std::round(float(pixelsHigh) * extentWidth / extentHeight);
    // Clamped as a float: a needle of a level would overflow an int.
    const int pixelsWide = int(std::clamp(wide, float(kMinFittedSide), float(kMaxWidth)));
    const float scale = std::min(float(pixelsWide) / extentWidth, float(pixelsHigh) / extentHeight);
    return LevelPicture(pixelsWide, pixelsHigh, scale, extent.origin);
}

LevelPicture::~LevelPicture() {
    // The renderer gives its GL objects back while its context is still alive.
    m_renderer.reset();
    // The context stays open until the process ends, as the host's does: Mesa's EGL keeps a
    // little memory from every context torn down, which the leak checker would blame on us.
    static auto* s_openContexts = new std::vector<engine::GLContext*>;
    if (m_context) {
        s_openContexts->push_back(m_context.release());
    }
}

engine::Rect LevelPicture::levelExtent(const MXTerrain* terrain,
                                       const std::vector<engine::Vec2>& points) {
    Bounds bounds;
    if (terrain != nullptr) {
        for (const auto* quads :
             {&terrain->getRailQuads(), &terrain->getGroundQuads(), &terrain->getRoadQuads()}) {
            for (const MXTerrainQuad& quad : *quads) {
                for (const engine::Vertex& v : quad) {
                    bounds.add(v.position);
                }
            }
        }
    }
    for (const engine::Vec2& p : points) {
        bounds.add(p);
    }
    const engine::Rect camera = CNLevelCameraBounds();
    const float left = camera.getMinX() - kCameraSlack, right = camera.getMaxX() + kCameraSlack;
    const float bottom = camera.getMinY() - kCameraSlack, top = camera.getMaxY() + kCameraSlack;
    if (bounds.empty()) {
        return {0, 0, kMinExtentWidth, kMinExtentHeight};
    }
    float minX = std::clamp(bounds.minX, left, right), maxX = std::clamp(bounds.maxX, left, right);
    float minY = std::clamp(bounds.minY, bottom, top), maxY = std::clamp(bounds.maxY, bottom, top);
    if (maxX - minX < kMinExtentWidth) {
        const float mid = (minX + maxX) / 2;
        minX = mid - kMinExtentWidth / 2;
        maxX = mid + kMinExtentWidth / 2;
    }
    if (maxY - minY < kMinExtentHeight) {
        const float mid = (minY + maxY) / 2;
        minY = mid - kMinExtentHeight / 2;
        maxY = mid + kMinExtentHeight / 2;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool LevelPicture::open(engine::NullPlatform& platform, std::string* error) {
    engine::GLContext::Options options;
    options.title = "Velorak level picture";
    options.width = m_width;
    options.height = m_height;
    options.headless = true;
    options.resizable = false;
    options.vsync = false;
    std::string reason;
    m_context = engine::GLContext::create(options, &reason);
    if (!m_context) {
        if (error != nullptr) {
            *error = "no GL ES 2 context for the picture: " + reason;
        }
        return false;
    }
    const engine::Size drawable = m_context->drawableSizeInPixels();
    if (int(drawable.width) != m_width || int(drawable.height) != m_height) {
        if (error != nullptr) {
            *error = "the GL driver gave a " + std::to_string(int(drawable.width)) + "x" +
                     std::to_string(int(drawable.height)) + " surface for a " +
                     std::to_string(m_width) + "x" + std::to_string(m_height) + " picture";
        }
        return false;
    }
    m_renderer = std::make_unique<engine::GLES2Renderer>(*m_context);
    if (!m_renderer->isReady()) {
        if (error != nullptr) {
            *error = "the GL ES 2 renderer cannot start: " + m_renderer->lastError();
        }
        m_renderer.reset();
        return false;
    }
    platform.setWindowSizeInPixels({float(m_width), float(m_height)});
    engine::Director::getInstance()->setDesignResolutionSize({float(m_width), float(m_height)});
    return true;
}

void LevelPicture::begin(engine::Color4F background) {
    if (!m_renderer) {
        return;
    }
    m_renderer->beginFrame({float(m_width), float(m_height)}, background);
    m_frameOpen = true;
}

void LevelPicture::drawTerrain(MXTerrain& terrain) {
    if (m_frameOpen) {
        terrain.draw(*m_renderer, m_levelToPicture);
    }
}

void LevelPicture::drawNode(engine::Node& node) {
    if (m_frameOpen) {
        node.visit(*m_renderer, m_levelToPicture);
    }
}

std::vector<engine::Vertex> LevelPicture::lineStrip(const std::vector<engine::Vec2>& points,
                                                    float halfWidth, engine::Color4B colour) {
    std::vector<engine::Vec2> line;
    line.reserve(points.size());
    for (const engine::Vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            continue;
        }
        if (line.empty() || length(p - line.back()) > kSamePoint) {
            line.push_back(p);
        }
    }
    std::vector<engine::Vertex> strip;
    if (line.size() < 2) {
        return strip;
    }
    strip.reserve(line.size() * 2);
    const auto direction = [&line](std::size_t i) {
        const engine::Vec2 d = line[i + 1] - line[i];
        return d / length(d);
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The offset is along the mitre of the two neighbouring segments: its length keeps the
        // line's width the same on both of them.
        const engine::Vec2 after = i + 1 < line.size() ? direction(i) : direction(i - 1);
        const engine::Vec2 before = i > 0 ? direction(i - 1) : after;
        engine::Vec2 normal = perpendicular(after);
        float reach = halfWidth;
        const engine::Vec2 tangent = before + after;
        if (const float t = length(tangent); t > 1e-3f) {
            const engine::Vec2 mitre = perpendicular(tangent / t);
            const float cosine = mitre.x * normal.x + mitre.y * normal.y;
            normal = mitre;
            reach = std::min(halfWidth / std::max(cosine, 1e-3f), halfWidth * kMitreLimit);
        }
        strip.push_back({line[i] + normal * reach, colour, {}});
        strip.push_back({line[i] - normal * reach, colour, {}});
    }
    return strip;
}

void LevelPicture::drawLine(const std::vector<engine::Vec2>& points, float halfWidth,
                            engine::Color4B colour) {
    if (!m_frameOpen) {
        return;
    }
    std::vector<engine::Vec2> pixels;
    pixels.reserve(points.size());
    for (const engine::Vec2& p : points) {
        pixels.push_back(m_levelToPicture.apply(p));
    }
    const std::vector<engine::Vertex> strip = lineStrip(pixels, halfWidth, colour);
    if (!strip.empty()) {
        m_renderer->drawTriangleStrip(nullptr, strip.data(), strip.size(),
                                      engine::BlendFunc::premultiplied());
    }
}

void LevelPicture::drawDisc(engine::Vec2 centre, float radius, engine::Color4B colour) {
    if (!m_frameOpen) {
        return;
    }
    const engine::Vec2 c = m_levelToPicture.apply(centre);
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
        return;
    }
    const auto corner = [&](int k) {
        const float angle = 2 * std::numbers::pi_v<float> * float(k) / float(kDiscCorners);
        return engine::Vertex{
            c + engine::Vec2(std::cos(angle), std::sin(angle)) * radius, colour, {}};
    };
    // A convex polygon as one strip: corners taken alternately from both ends.
    std::vector<engine::Vertex> strip;
    strip.reserve(kDiscCorners);
    strip.push_back(corner(0));
    for (int k = 1; k <= kDiscCorners / 2; ++k) {
        strip.push_back(corner(k));
        if (kDiscCorners - k != k) {
            strip.push_back(corner(kDiscCorners - k));
        }
    }
    m_renderer->drawTriangleStrip(nullptr, strip.data(), strip.size(),
                                  engine::BlendFunc::premultiplied());
}

bool LevelPicture::save(const std::string& path, std::string* error) {
    if (!m_frameOpen) {
        if (error != nullptr) {
            *error = "nothing was drawn";
        }
        return false;
    }
    m_renderer->endFrame();
    m_frameOpen = false;
    if (!m_renderer->saveFrame(path)) {
        if (error != nullptr) {
            *error = path + ": the picture cannot be written";
        }
        return false;
    }
    return true;
}
