/*
 * Forwards the scene's drawing calls unchanged to the wrapped target, so scissors, quads and
 * strips reach it in the order they were made. The one place that adds drawing is endFrame: it
 * runs the callback while the target's frame is still open, closes that frame, then copies the
 * target's counters into m_stats.
 */
#include "OverlayRenderer.h"

#include <utility>

OverlayRenderer::OverlayRenderer(engine::Renderer& target, OverlayDraw overlay)
    : m_target(target), m_overlay(std::move(overlay)) {}

void OverlayRenderer::beginFrame(engine::Size designSize, engine::Color4F clear) {
    m_target.beginFrame(designSize, clear);
}

void OverlayRenderer::drawQuads(engine::Texture2D* texture, const engine::Quad* quads,
                                std::size_t count, engine::BlendFunc blend) {
    m_target.drawQuads(texture, quads, count, blend);
}

void OverlayRenderer::drawTriangleStrip(engine::Texture2D* texture, const engine::Vertex* vertices,
                                        std::size_t count, engine::BlendFunc blend) {
    m_target.drawTriangleStrip(texture, vertices, count, blend);
}

void OverlayRenderer::drawTriangleStrip(engine::Texture2D* texture, const engine::Vertex* vertices,
                                        std::size_t count, engine::BlendFunc blend,
                                        const engine::AffineTransform& transform) {
    m_target.drawTriangleStrip(texture, vertices, count, blend, transform);
}

void OverlayRenderer::pushScissor(const engine::Rect& designRect) {
    m_target.pushScissor(designRect);
}

void OverlayRenderer::popScissor() {
    m_target.popScissor();
}

void OverlayRenderer::endFrame() {
    // Calling an empty std::function throws, so a renderer built without an overlay skips this
    // step. The callback gets m_target itself, so its drawing does not pass through this wrapper
    // again.
    if (m_overlay) {
        m_overlay(m_target);
    }
    m_target.endFrame();
    // What the frame cost, overlay included, reads the same through either renderer.
    m_stats = m_target.stats();
}

bool OverlayRenderer::readPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    return m_target.readPixels(width, height, rgba);
}

void OverlayRenderer::invalidateDeviceObjects() {
    m_target.invalidateDeviceObjects();
}
