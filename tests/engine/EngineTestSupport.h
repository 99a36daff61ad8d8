#pragma once

#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace enginetest {

/// An opaque white picture of width × height pixels, autoreleased; `key` names it for caches.
inline engine::Texture2D* whiteTexture(int width, int height, const std::string& key = {}) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * std::size_t(height) * 4, 255);
    return engine::Texture2D::createWithImage(std::move(image), key);
}

/// The null renderer (it still counts draw calls) that also keeps what it is given: every quad
/// with its texture and blend, and every scissor rectangle.
class RecordingRenderer : public engine::NullRenderer {
public:
    /// One quad as submitted.
    struct Submission {
        engine::Texture2D* texture;
        engine::Quad quad;
        engine::BlendFunc blend;
    };

    void drawQuads(engine::Texture2D* texture, const engine::Quad* quads, std::size_t count,
                   engine::BlendFunc blend) override {
        for (std::size_t i = 0; i < count; ++i) {
            submitted.push_back({texture, quads[i], blend});
        }
        NullRenderer::drawQuads(texture, quads, count, blend);
    }
    void pushScissor(const engine::Rect& rect) override {
        scissors.push_back(rect);
        NullRenderer::pushScissor(rect);
    }
    void popScissor() override {
        ++poppedScissors;
        NullRenderer::popScissor();
    }
    /// Forgets everything recorded so far.
    void clear() {
        submitted.clear();
        scissors.clear();
        poppedScissors = 0;
    }

    std::vector<Submission> submitted;
    std::vector<engine::Rect> scissors;
    int poppedScissors = 0;
};

/// A stage for each test: a null platform with a window of the given pixel size and a fresh
/// writable directory (removed afterwards), the recording renderer installed, and the director
/// reset before and after.
class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(engine::Size windowPixels = {480, 320}) {
        m_platform.setWindowSizeInPixels(windowPixels);
    }
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        engine::Renderer::setCurrent(&m_renderer);
        m_director->reset();
    }
    void TearDown() override {
        m_director->reset();
        engine::AutoreleasePool::current().drain();
        engine::Renderer::setCurrent(nullptr);
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }
    /// One frame of the main loop at 60 frames a second.
    void frame() { m_director->mainLoop(1 / 60.0f); }

    engine::NullPlatform m_platform;
    RecordingRenderer m_renderer;
    engine::Director* m_director = engine::Director::getInstance();
};

} // namespace enginetest
