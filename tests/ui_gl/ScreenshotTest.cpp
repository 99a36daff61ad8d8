/*
 * Runs the game on a headless GL context for picture tests. SetUp installs the platform, renderer,
 * sound and host, then TearDown releases them in an order that suits the GL objects. In between, a
 * test calls resetDirectorToShape, starts a scene, advances it with frames and captures it with
 * shoot or drawFrame. The director, input driver and dialog queue are shared by the whole process,
 * so both ends clear them.
 */
#include "ScreenshotTest.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "CNCommon.h"
#include "Host.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

#include "../common/GameSingletons.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The headless context of a window `width` × `height` pixels, made current. There is one per
// window shape, kept for the whole run: GL drivers do not always give back everything when a
// context goes, and one context per shape is all a suite needs. Null (with `error` set) when no
// context can be made.
engine::GLContext* screenshotContext(int width, int height, std::string& error) {
    // Never destroyed (like the contexts it holds).
    static auto* contexts = new std::map<std::pair<int, int>, engine::GLContext*>;
    const auto key = std::make_pair(width, height);
    auto found = contexts->find(key);
    if (found == contexts->end()) {
        engine::GLContext::Options options;
        options.width = width;
        options.height = height;
        options.headless = true;
        options.resizable = false;
        // The map keeps the raw pointer that release() gives up, and keeps null after a failure,
        // so creation runs once per size.
        found = contexts->emplace(key, engine::GLContext::create(options, &error).release()).first;
    }
    if (found->second != nullptr && !found->second->makeCurrent()) {
        error = "the context cannot be made current";
        return nullptr;
    }
    return found->second;
}

} // namespace

// Shot{480, 320, "en"} gives "en_480x320".
std::string shotName(const Shot& shot) {
    return std::string(shot.language) + "_" + std::to_string(shot.width) + "x" +
           std::to_string(shot.height);
}

ScreenshotTest::ScreenshotTest(std::string defaultDirectory)
    : m_defaultDirectory(std::move(defaultDirectory)) {}

std::string ScreenshotTest::resourceRoot() {
    return VELORAK_BINARY_DIR "/Resources/";
}

void ScreenshotTest::SetUp() {
    const Shot shot = GetParam();
    m_platform.setLanguageCode(shot.language);
    engine::Platform::setCurrent(&m_platform);
    std::string error;
    m_context = screenshotContext(shot.width, shot.height, error);
    // No GL means no pixel test ran: that is a failure, never a skip.
    ASSERT_NE(m_context, nullptr) << "no GL ES 2 context: " << error;
    m_platform.setWindowSizeInPixels(m_context->drawableSizeInPixels());
    m_renderer = std::make_unique<engine::GLES2Renderer>(*m_context);
    ASSERT_TRUE(m_renderer->isReady()) << m_renderer->lastError();
    engine::Renderer::setCurrent(m_renderer.get());
    engine::Sound::setCurrent(&m_sound);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    m_savedRoot = files->getResourceRoot();
    // resourceRoot() is virtual and an override may build its directory under the platform's
    // writable one. The old root is saved first because TearDown puts it back.
    files->setResourceRoot(resourceRoot());
    SHLanguages::purgeCurLanguages();
    engine::Director::getInstance()->reset();
    engine::InputDriver::getInstance()->clear();
    SHUI::SHDialogQueue::purgeSharedQueue();
    Host::install(&host());
    CNInitData();
    // An unset variable and an empty one both select the default directory under the build tree.
    const char* chosen = std::getenv("VELORAK_SCREENSHOT_DIR");
    m_directory = chosen != nullptr && *chosen != 0
                      ? fs::path(chosen)
                      : fs::path(VELORAK_BINARY_DIR) / m_defaultDirectory;
    fs::create_directories(m_directory);
}

void ScreenshotTest::TearDown() {
    if (m_renderer == nullptr) {
        engine::Platform::setCurrent(nullptr);
        return; // without a GL context nothing else was set up
    }
    SHUI::SHDialogQueue::purgeSharedQueue();
    engine::Director::getInstance()->reset();
    engine::InputDriver::getInstance()->clear();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // Textures go while their context is still there.
    engine::TextureCache::getInstance()->removeAllTextures();
    BKDataShare::purgeShareData();
    // Objects still waiting in the pool are released while the renderer exists.
    engine::AutoreleasePool::current().drain();
    // The global pointer is cleared before its target is destroyed.
    engine::Renderer::setCurrent(nullptr);
    m_renderer.reset();
    engine::UserDefault::purgeSharedUserDefault();
    BKDataGame::purgeShareGame();
    SHLanguages::purgeCurLanguages();
    testgame::restoreTestGlobals(m_savedRoot, m_platform.writableDirectory());
}

// Each step passes the fixed kFrame, so game time follows the count and not the machine's speed.
void ScreenshotTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        engine::Director::getInstance()->mainLoop(kFrame);
        m_renderer->present();
    }
}

// The design height stays 320 and the width follows the shot: 480 for 480 × 320, about 568.9 for
// 1280 × 720. The handler is added after the reset and delivers pending input at the start of each
// frame. Call this before running a scene.
void ScreenshotTest::resetDirectorToShape() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    const Shot shot = GetParam();
    director->setDesignResolutionSize({320.0f * float(shot.width) / float(shot.height), 320.0f});
    director->addFrameStartHandler(
        [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
}

engine::Image ScreenshotTest::shoot(const std::string& name) {
    return drawFrame(&name);
}

// Advances the scene by one frame as well as capturing it, so two calls in a row show successive
// frames. Pixels are read before present() because a swap may leave the back buffer undefined. A
// null name skips the file.
engine::Image ScreenshotTest::drawFrame(const std::string* name) {
    engine::Director::getInstance()->mainLoop(kFrame);
    engine::Image frame;
    EXPECT_TRUE(m_renderer->readPixels(frame.width, frame.height, frame.pixels));
    if (name != nullptr) {
        const fs::path file = shotFile(*name);
        EXPECT_TRUE(m_renderer->saveFrame(file.string())) << file;
    }
    m_renderer->present();
    return frame;
}

// "lobby" becomes lobby_zh_1280x720.png for that shot, so the variants of a test do not overwrite
// each other.
fs::path ScreenshotTest::shotFile(const std::string& name) const {
    return m_directory / (name + "_" + shotName(GetParam()) + ".png");
}

engine::Color4B ScreenshotTest::at(const engine::Image& frame, int x, int y) {
    // Pixels are four bytes each, row after row: at width 480, x = 2 and y = 1 start at byte (480
    // + 2) * 4 = 1928. The caller keeps x and y inside the frame.
    const std::uint8_t* p = &frame.pixels[(std::size_t(y) * frame.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
