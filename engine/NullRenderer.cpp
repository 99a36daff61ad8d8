/*
 * Holds the pointer to the renderer in use, the shared transform step for triangle strips, and a
 * renderer that draws nothing but counts what it is given. The counts start over at beginFrame. An
 * open quad batch carries over from one drawQuads call to the next until a strip, a scissor change
 * or the end of the frame closes it.
 */
#include "engine/Renderer.h"

namespace engine {

namespace {
Renderer* g_renderer = nullptr;

Renderer& builtInRenderer() {
    static NullRenderer renderer;
    return renderer;
}
} // namespace

Renderer::~Renderer() {
    // Destroying a renderer that is not the installed one leaves the current one in place.
    if (g_renderer == this) {
        g_renderer = nullptr;
    }
}

Renderer& Renderer::current() {
    return g_renderer != nullptr ? *g_renderer : builtInRenderer();
}

void Renderer::setCurrent(Renderer* renderer) {
    g_renderer = renderer;
}

void Renderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                 BlendFunc blend, const AffineTransform& transform) {
    if (vertices == nullptr || count == 0) {
        drawTriangleStrip(texture, vertices, count, blend);
        return;
    }
    // A strip drawn from inside this one's drawing (a filter passing it on) gets a copy of its
    // own rather than this buffer.
    std::vector<Vertex> transformed;
    transformed.swap(m_transformedStrip);
    transformed.assign(vertices, vertices + count);
    for (Vertex& v : transformed) {
        v.position = transform.apply(v.position);
    }
    drawTriangleStrip(texture, transformed.data(), count, blend);
    // Hands the buffer back so that its capacity serves the next strip.
    m_transformedStrip.swap(transformed);
}

void NullRenderer::beginFrame(Size, Color4F) {
    m_stats = RenderStats{};
    m_batchOpen = false;
    m_batchTexture = nullptr;
    m_scissors.clear();
}

void NullRenderer::drawQuads(Texture2D* texture, const Quad*, std::size_t count, BlendFunc blend) {
    if (count == 0) {
        return;
    }
    m_stats.quads += count;
    m_stats.vertices += count * 4;
    // Consecutive quads of one texture and blend go out in one draw call.
    if (!m_batchOpen || m_batchTexture != texture || !(m_batchBlend == blend)) {
        // Calls of 3 and then 5 quads with the same texture and blend add 8 quads and 32 vertices
        // but one draw call.
        ++m_stats.drawCalls;
        m_batchOpen = true;
        m_batchTexture = texture;
        m_batchBlend = blend;
    }
}

void NullRenderer::drawTriangleStrip(Texture2D*, const Vertex*, std::size_t count, BlendFunc) {
    if (count == 0) {
        return;
    }
    // Quads that follow the strip start a new draw call, even with the texture and blend used
    // before it.
    m_batchOpen = false;
    ++m_stats.triangleStrips;
    ++m_stats.drawCalls;
    m_stats.vertices += count;
}

void NullRenderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t count,
                                     BlendFunc blend, const AffineTransform&) {
    // The counts do not depend on positions, so the transform is dropped. The qualified name keeps
    // the call in this class even if a subclass overrides the method.
    NullRenderer::drawTriangleStrip(texture, vertices, count, blend);
}

void NullRenderer::pushScissor(const Rect& designRect) {
    m_batchOpen = false;
    m_scissors.push_back(designRect);
}

void NullRenderer::popScissor() {
    m_batchOpen = false;
    // An unmatched pop still closes the batch, but pop_back on an empty vector would be undefined.
    if (!m_scissors.empty()) {
        m_scissors.pop_back();
    }
}

void NullRenderer::endFrame() {
    m_batchOpen = false;
}

bool NullRenderer::readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    width = 0;
    height = 0;
    rgba.clear();
    return false;
}

} // namespace engine
