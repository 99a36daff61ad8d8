#pragma once

#include "GameTestFixture.h"

#include "SHDialogQueue.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <string>
#include <vector>

/// The game's dialogs on a running scene, with the built game pictures and language files, the
/// null renderer and recorded sounds; frames are driven by the test.
class DialogTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::getInstance()->setResourceRoot(VELORAK_BINARY_DIR "/Resources");
        m_platform.setWindowSizeInPixels({960, 640});
        engine::Renderer::setCurrent(&m_renderer);
        engine::Sound::setCurrent(&m_sound);
        engine::Director::getInstance()->reset();
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(m_scene);
        frames(1);
    }
    void TearDown() override {
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::Sound::setCurrent(nullptr);
        engine::Renderer::setCurrent(nullptr);
        GameTest::TearDown();
    }

    /// Switches the device language ("en", "zh" …) and reloads the texts.
    void setLanguage(const std::string& code) {
        m_platform.setLanguageCode(code);
        SHLanguages::purgeCurLanguages();
    }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(1.0f / 60);
        }
    }
    /// The sound calls so far as "op path" texts.
    std::vector<std::string> soundCalls() const {
        std::vector<std::string> calls;
        for (const auto& call : m_sound.calls()) {
            calls.push_back(call.op + (call.path.empty() ? "" : " " + call.path));
        }
        return calls;
    }

    engine::NullRenderer m_renderer;
    engine::NullSound m_sound;
    engine::Scene* m_scene = nullptr;
};
