#include "engine/FrameChangeFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

FrameChangeFilter::FrameChangeFilter(Renderer& target) : m_target(target) {}

void FrameChangeFilter::beginFrame(Size designSize, Color4F clear) {
    m_frame.designSize = designSize;
    m_frame.clear = clear;
    m_frame.commands.clear();
    m_frame.quads.clear();
    m_frame.stripVertices.clear();
}

void FrameChangeFilter::addDraw(Kind kind, Texture2D* texture, std::size_t first, std::size_t count,
                                BlendFunc blend, const AffineTransform& transform) {
    Command command;
    command.transform = transform;
    command.kind = kind;
    command.texture = texture;
    command.textureParameters = texture != nullptr ? texture->getParameterVersion() : 0;
    command.blend = blend;
    command.first = first;
    command.count = count;
    m_frame.commands.push_back(std::move(command));
}

void FrameChangeFilter::drawQuads(Texture2D* texture, const Quad* quads, std::size_t count,
                                  BlendFunc blend) {
    addDraw(Kind::Quads, texture, m_frame.quads.size(), count, blend);
    m_frame.quads.insert(m_frame.quads.end(), quads, quads + count);
}

void FrameChangeFilter::drawTriangleStrip(Texture2D* texture, const Vertex* vertices,
                                          std::size_t count, BlendFunc blend) {
    drawTriangleStrip(texture, vertices, count, blend, AffineTransform::identity());
}

void FrameChangeFilter::drawTriangleStrip(Texture2D* texture, const Vertex* vertices,
                                          std::size_t count, BlendFunc blend,
                                          const AffineTransform& transform) {
    addDraw(Kind::Strip, texture, m_frame.stripVertices.size(), count, blend, transform);
    if (vertices != nullptr) {
        m_frame.stripVertices.insert(m_frame.stripVertices.end(), vertices, vertices + count);
    } else {
        m_frame.stripVertices.resize(m_frame.stripVertices.size() + count);
    }
}

void FrameChangeFilter::pushScissor(const Rect& designRect) {
    Command command;
    command.kind = Kind::PushScissor;
    command.scissor = designRect;
    m_frame.commands.push_back(std::move(command));
}

void FrameChangeFilter::popScissor() {
    Command command;
    command.kind = Kind::PopScissor;
    m_frame.commands.push_back(std::move(command));
}

bool FrameChangeFilter::sameCommand(const Command& a, const Command& b) {
    return a.kind == b.kind && a.texture.get() == b.texture.get() &&
           a.textureParameters == b.textureParameters && a.blend == b.blend &&
           a.scissor == b.scissor && a.first == b.first && a.count == b.count;
}

bool FrameChangeFilter::sameQuad(const Quad& next, const Quad& shown, Size screen) const {
    const Vertex* p = &next.bl;
    const Vertex* q = &shown.bl;
    bool within = true;
    for (int k = 0; k < 4; ++k) {
        if (!(p[k].color == q[k].color) || !(p[k].texCoords == q[k].texCoords)) {
            return false;
        }
        within = within && sameVertex(p[k], q[k]);
    }
    if (within || m_positionTolerance <= 0) {
        return within;
    }
    // A sprite's quad is a parallelogram, so how far its points moved is an affine function of
    // where they were: d(x) = d(bl) + M (x - bl). Only its largest value over the part of the
    // quad on the screen matters; a layer thousands of points wide whose far corner moves by a
    // float's last bits has not moved where it shows.
    const Vec2 e1 = shown.br.position - shown.bl.position;
    const Vec2 e2 = shown.tl.position - shown.bl.position;
    const Vec2 d0 = next.bl.position - shown.bl.position;
    const Vec2 d1 = next.br.position - shown.br.position - d0;
    const Vec2 d2 = next.tl.position - shown.tl.position - d0;
    const Vec2 d3 = next.tr.position - shown.tr.position - d0;
    const float det = e1.x * e2.y - e1.y * e2.x;
    const Vec2 corner = shown.bl.position + e1 + e2 - shown.tr.position;
    const float size =
        std::max({std::fabs(e1.x), std::fabs(e1.y), std::fabs(e2.x), std::fabs(e2.y)});
    constexpr float kShapeSlack = 1e-4f; // of the quad's size: float rounding, not a shape
    if (!(std::fabs(det) > 0) || std::fabs(corner.x) > kShapeSlack * size ||
        std::fabs(corner.y) > kShapeSlack * size ||
        std::fabs(d3.x - d1.x - d2.x) > m_positionTolerance ||
        std::fabs(d3.y - d1.y - d2.y) > m_positionTolerance) {
        return false;
    }
    // M = [d1 d2] · [e1 e2]⁻¹
    const float m00 = (d1.x * e2.y - d2.x * e1.y) / det;
    const float m01 = (d2.x * e1.x - d1.x * e2.x) / det;
    const float m10 = (d1.y * e2.y - d2.y * e1.y) / det;
    const float m11 = (d2.y * e1.x - d1.y * e2.x) / det;
    // Over the quad's bounds cut to the screen; an affine function peaks at a corner.
    float x0 = std::min(
        {shown.bl.position.x, shown.br.position.x, shown.tl.position.x, shown.tr.position.x});
    float x1 = std::max(
        {shown.bl.position.x, shown.br.position.x, shown.tl.position.x, shown.tr.position.x});
    float y0 = std::min(
        {shown.bl.position.y, shown.br.position.y, shown.tl.position.y, shown.tr.position.y});
    float y1 = std::max(
        {shown.bl.position.y, shown.br.position.y, shown.tl.position.y, shown.tr.position.y});
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, screen.width);
    y1 = std::min(y1, screen.height);
    if (!(x0 <= x1 && y0 <= y1)) {
        return false; // off the screen now is for the caller's screen cut to decide
    }
    for (const Vec2 c : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)}) {
        const Vec2 r = c - shown.bl.position;
        const float dx = d0.x + m00 * r.x + m01 * r.y;
        const float dy = d0.y + m10 * r.x + m11 * r.y;
        if (!(std::fabs(dx) <= m_positionTolerance && std::fabs(dy) <= m_positionTolerance)) {
            return false;
        }
    }
    return true;
}

bool FrameChangeFilter::sameVertex(const Vertex& a, const Vertex& b) const {
    // Written so that a NaN anywhere counts as a change.
    return a.color == b.color && a.texCoords == b.texCoords &&
           std::fabs(a.position.x - b.position.x) <= m_positionTolerance &&
           std::fabs(a.position.y - b.position.y) <= m_positionTolerance;
}

namespace {

// Grows the bounds [x0, y0, x1, y1] by vertices' positions; false for a position that is not a
// number, which leaves no area to speak of.
bool extend(float bounds[4], const Vertex* vertices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 p = vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
        bounds[0] = std::min(bounds[0], p.x);
        bounds[1] = std::min(bounds[1], p.y);
        bounds[2] = std::max(bounds[2], p.x);
        bounds[3] = std::max(bounds[3], p.y);
    }
    return true;
}

} // namespace

bool FrameChangeFilter::sameStrip(const Frame& next, const Frame& shown,
                                  std::size_t command) const {
    const Command& a = next.commands[command];
    const Command& b = shown.commands[command];
    const Vertex* p = next.stripVertices.data() + a.first;
    const Vertex* q = shown.stripVertices.data() + b.first;
    if (a.transform == b.transform && a.transform == AffineTransform::identity()) {
        for (std::size_t i = 0; i < a.count; ++i) {
            if (!sameVertex(p[i], q[i])) {
                return false;
            }
        }
        return true;
    }
    // Under a transform the tolerance is the screen's: the vertices as sent must be the same,
    // and then only the transform moved them. How far it moved a point is an affine function of
    // the point, so over the strip it peaks at a corner of the strip's bounds.
    float bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::size_t i = 0; i < a.count; ++i) {
        if (!(p[i].position == q[i].position) || !(p[i].color == q[i].color) ||
            !(p[i].texCoords == q[i].texCoords)) {
            return false;
        }
    }
    if (a.transform == b.transform) {
        return true;
    }
    if (!extend(bounds, p, a.count)) {
        return false;
    }
    for (const Vec2 corner : {Vec2(bounds[0], bounds[1]), Vec2(bounds[2], bounds[1]),
                              Vec2(bounds[0], bounds[3]), Vec2(bounds[2], bounds[3])}) {
        const Vec2 d = a.transform.apply(corner) - b.transform.apply(corner);
        if (!(std::fabs(d.x) <= m_positionTolerance && std::fabs(d.y) <= m_positionTolerance)) {
            return false;
        }
    }
    return true;
}

bool FrameChangeFilter::extendByStrip(float bounds[4], const Frame& frame, std::size_t command) {
    const Command& c = frame.commands[command];
    const Vertex* vertices = frame.stripVertices.data() + c.first;
    if (c.transform == AffineTransform::identity()) {
        return extend(bounds, vertices, c.count);
    }
    // The corners of the strip's own bounds, where the transform puts them, enclose it.
    float own[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    if (!extend(own, vertices, c.count) || c.count == 0) {
        return c.count == 0;
    }
    for (const Vec2 corner :
         {Vec2(own[0], own[1]), Vec2(own[2], own[1]), Vec2(own[0], own[3]), Vec2(own[2], own[3])}) {
        const Vertex v{c.transform.apply(corner), {}, {}};
        if (!extend(bounds, &v, 1)) {
            return false;
        }
    }
    return true;
}

FrameChangeFilter::Change FrameChangeFilter::compare(const Frame& next, const Frame& shown,
                                                     Rect& area) const {
    if (!(next.designSize == shown.designSize) || !(next.clear == shown.clear) ||
        next.commands.size() != shown.commands.size()) {
        return Change::Whole;
    }
    for (std::size_t i = 0; i < next.commands.size(); ++i) {
        if (!sameCommand(next.commands[i], shown.commands[i])) {
            return Change::Whole;
        }
    }
    // Same commands, so the same numbers of quads and strip vertices: compare them one by one.
    float bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::size_t i = 0; i < next.quads.size(); ++i) {
        const Quad& p = next.quads[i];
        const Quad& q = shown.quads[i];
        if (!sameQuad(p, q, next.designSize)) {
            if (!extend(bounds, &p.bl, 1) || !extend(bounds, &p.br, 1) ||
                !extend(bounds, &p.tl, 1) || !extend(bounds, &p.tr, 1) ||
                !extend(bounds, &q.bl, 1) || !extend(bounds, &q.br, 1) ||
                !extend(bounds, &q.tl, 1) || !extend(bounds, &q.tr, 1)) {
                return Change::Whole;
            }
        }
    }
    for (std::size_t i = 0; i < next.commands.size(); ++i) {
        if (next.commands[i].kind != Kind::Strip || sameStrip(next, shown, i)) {
            continue;
        }
        if (!extendByStrip(bounds, next, i) || !extendByStrip(bounds, shown, i)) {
            return Change::Whole;
        }
    }
    // Only what falls on the screen counts: geometry beyond its edges (a flag far down the
    // level) changes nothing that shows.
    bounds[0] = std::max(bounds[0], 0.0f);
    bounds[1] = std::max(bounds[1], 0.0f);
    bounds[2] = std::min(bounds[2], next.designSize.width);
    bounds[3] = std::min(bounds[3], next.designSize.height);
    if (bounds[0] > bounds[2] || bounds[1] > bounds[3]) {
        return Change::None;
    }
    area = Rect(bounds[0], bounds[1], bounds[2] - bounds[0], bounds[3] - bounds[1]);
    // Redrawing most of the screen in part saves little over drawing it whole.
    constexpr float kLargestPartOfScreen = 0.5f;
    const float screenArea = next.designSize.width * next.designSize.height;
    if (area.size.width * area.size.height > kLargestPartOfScreen * screenArea) {
        return Change::Whole;
    }
    return Change::Part;
}

void FrameChangeFilter::replay(const Frame& frame, const Rect* changed) {
    if (changed != nullptr) {
        m_target.beginPartialFrame(frame.designSize, frame.clear, *changed);
    } else {
        m_target.beginFrame(frame.designSize, frame.clear);
    }
    for (const Command& command : frame.commands) {
        switch (command.kind) {
        case Kind::Quads:
            m_target.drawQuads(command.texture.get(), frame.quads.data() + command.first,
                               command.count, command.blend);
            break;
        case Kind::Strip:
            m_target.drawTriangleStrip(command.texture.get(),
                                       frame.stripVertices.data() + command.first, command.count,
                                       command.blend, command.transform);
            break;
        case Kind::PushScissor:
            m_target.pushScissor(command.scissor);
            break;
        case Kind::PopScissor:
            m_target.popScissor();
            break;
        }
    }
    m_target.endFrame();
    m_stats = m_target.stats();
}

void FrameChangeFilter::endFrame() {
    Rect area;
    const Change change = m_invalid ? Change::Whole : compare(m_frame, m_shown, area);
    m_lastFrameChanged = change != Change::None;
    if (change == Change::Part) {
        replay(m_frame, &area);
        adoptChanges(m_frame, m_shown);
    } else if (change == Change::Whole) {
        replay(m_frame, nullptr);
        std::swap(m_frame, m_shown);
        m_invalid = false;
    }
}

void FrameChangeFilter::adoptChanges(const Frame& next, Frame& shown) const {
    for (std::size_t i = 0; i < next.quads.size(); ++i) {
        const Quad& p = next.quads[i];
        Quad& q = shown.quads[i];
        if (!sameQuad(p, q, next.designSize)) {
            q = p;
        }
    }
    for (std::size_t i = 0; i < next.commands.size(); ++i) {
        const Command& command = next.commands[i];
        if (command.kind != Kind::Strip || sameStrip(next, shown, i)) {
            continue;
        }
        const Vertex* p = next.stripVertices.data() + command.first;
        std::copy(p, p + command.count, shown.stripVertices.data() + command.first);
        shown.commands[i].transform = command.transform;
    }
}

bool FrameChangeFilter::readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    return m_target.readPixels(width, height, rgba);
}

void FrameChangeFilter::invalidateDeviceObjects() {
    m_target.invalidateDeviceObjects();
    m_invalid = true;
}

} // namespace engine
