#include "engine/FrameChangeFilter.h"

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
                                BlendFunc blend) {
    Command command;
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
    addDraw(Kind::Strip, texture, m_frame.stripVertices.size(), count, blend);
    m_frame.stripVertices.insert(m_frame.stripVertices.end(), vertices, vertices + count);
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

bool FrameChangeFilter::sameVertex(const Vertex& a, const Vertex& b) const {
    // Written so that a NaN anywhere counts as a change.
    return a.color == b.color && a.texCoords == b.texCoords &&
           std::fabs(a.position.x - b.position.x) <= m_positionTolerance &&
           std::fabs(a.position.y - b.position.y) <= m_positionTolerance;
}

bool FrameChangeFilter::sameFrame(const Frame& a, const Frame& b) const {
    if (!(a.designSize == b.designSize) || !(a.clear == b.clear) ||
        a.commands.size() != b.commands.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        if (!sameCommand(a.commands[i], b.commands[i])) {
            return false;
        }
    }
    if (a.quads.size() != b.quads.size() || a.stripVertices.size() != b.stripVertices.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.quads.size(); ++i) {
        const Quad& p = a.quads[i];
        const Quad& q = b.quads[i];
        if (!sameVertex(p.bl, q.bl) || !sameVertex(p.br, q.br) || !sameVertex(p.tl, q.tl) ||
            !sameVertex(p.tr, q.tr)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.stripVertices.size(); ++i) {
        if (!sameVertex(a.stripVertices[i], b.stripVertices[i])) {
            return false;
        }
    }
    return true;
}

void FrameChangeFilter::replay(const Frame& frame) {
    m_target.beginFrame(frame.designSize, frame.clear);
    for (const Command& command : frame.commands) {
        switch (command.kind) {
        case Kind::Quads:
            m_target.drawQuads(command.texture.get(), frame.quads.data() + command.first,
                               command.count, command.blend);
            break;
        case Kind::Strip:
            m_target.drawTriangleStrip(command.texture.get(),
                                       frame.stripVertices.data() + command.first, command.count,
                                       command.blend);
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
    m_lastFrameChanged = m_invalid || !sameFrame(m_frame, m_shown);
    if (m_lastFrameChanged) {
        replay(m_frame);
        std::swap(m_frame, m_shown);
        m_invalid = false;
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
