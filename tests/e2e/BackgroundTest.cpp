// The game put in the background and brought back, the way the desktop host does it (window
// events through AppLifecycle to the application's handlers): during a race, during the login
// against the reference server and while an update dialog asks. Nothing runs while the window is
// minimised, and nothing is lost when it comes back.

#include "AppLifecycle.h"
#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDialog.h"
#include "BKNetWrapper.h"
#include "Host.h"
#include "MXApplication.h"
#include "MXBike.h"
#include "MXFirstLayer.h"
#include "MXLevelUILayer.h"
#include "RecordingHost.h"
#include "SHCacheManager.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHUserDefault.h"

#include "../common/HttpTestSupport.h"
#include "ReferenceServer.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Platform.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_platform.setWindowSizeInPixels({960, 640});
        m_platform.setNow(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        m_directory = m_platform.writableDirectory();
        engine::Sound::setCurrent(&m_sound);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_savedRoot = files->getResourceRoot();
        files->setResourceRoot(VELORAK_BINARY_DIR "/Resources/");
        clean();
        m_host.setText("getAppVersion", "1.0");
        m_host.setText("getDeviceName", "Background");
        m_host.setText("getDeviceID", "e2e-background");
        Host::install(&m_host);
    }

    void TearDown() override {
        m_app.reset();
        clean();
        httptest::runFrames(3);
        BKNetWrapper::setBaseURL("");
        if (m_server) {
            m_server->stop();
        }
        Host::install(nullptr);
        engine::FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        engine::FileUtils::getInstance()->setResourceDirectory("");
        engine::Sound::setCurrent(nullptr);
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    static void clean() {
        engine::Director::getInstance()->reset();
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::InputDriver::getInstance()->clear();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
        engine::KeypadDispatcher::getInstance()->removeAllDelegates();
        SHSupports::SHUserDefault::purgeSharedUserDefault();
        engine::UserDefault::purgeSharedUserDefault();
        BKDataShare::purgeShareData();
        BKDataGame::purgeShareGame();
        BKDataChartboost::purgeShareChartboost();
        SHLanguages::purgeCurLanguages();
    }

    /// Launches the game (its first screen, or `race`) as the host does and runs its first frame.
    void launch(std::optional<MXLaunchRace> race = std::nullopt) {
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
        m_app = race ? std::make_unique<MXApplication>(*race) : std::make_unique<MXApplication>();
        ASSERT_TRUE(m_app->run());
        frames(1);
    }

    bool startServer(std::vector<std::string> options = {}) {
        m_server = std::make_unique<ReferenceServer>(m_directory + "server.db", std::move(options));
        if (!m_server->start()) {
            return false;
        }
        BKNetWrapper::setBaseURL(m_server->url());
        return true;
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
        }
    }

    void window(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        m_lifecycle.handleEvent(event, m_app.get());
    }

    /// Minimises the window, lets `seconds` of real time and a second's worth of main-loop
    /// calls pass, and checks that not one frame ran; then restores it.
    void minimiseFor(double seconds) {
        engine::Director* director = engine::Director::getInstance();
        const auto before = director->getTotalFrames();
        window(SDL_WINDOWEVENT_MINIMIZED);
        EXPECT_FALSE(director->isAnimationRunning());
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int calls = 0;
        while (std::chrono::steady_clock::now() < until || calls < 60) {
            director->mainLoop(kFrame);
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(director->getTotalFrames(), before) << "no frame runs in the background";
        checkWhileHidden();
        window(SDL_WINDOWEVENT_RESTORED);
        EXPECT_TRUE(director->isAnimationRunning());
    }

    /// Run by minimiseFor while the window is still minimised.
    std::function<void()> checkWhileHidden = [] {};

    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

    static MXFirstLayer* firstScreen() {
        engine::Scene* scene = running();
        for (engine::Node* child :
             scene != nullptr ? scene->getChildren() : std::vector<engine::Node*>{}) {
            if (auto* first = dynamic_cast<MXFirstLayer*>(child); first != nullptr) {
                return first;
            }
        }
        return nullptr;
    }

    static BKDialog* dialog() {
        engine::Scene* scene = running();
        for (engine::Node* child :
             scene != nullptr ? scene->getChildren() : std::vector<engine::Node*>{}) {
            for (engine::Node* inner : child->getChildren()) {
                if (auto* found = dynamic_cast<BKDialog*>(inner); found != nullptr) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
    RecordingHost m_host;
    std::string m_directory;
    std::string m_savedRoot;
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<MXApplication> m_app;
    AppLifecycle m_lifecycle;
};

TEST_F(BackgroundTest, ARaceStandsStillWhileMinimisedAndRidesOnAfter) {
    MXLaunchRace level;
    level.levelIndex = 12; // 1-13: no controls hint to tap away first
    launch(level);
    MXLevelUILayer* race = MXApplication::runningRace();
    ASSERT_NE(race, nullptr);
    m_sound.playBackgroundMusic("pk_bg.mp3", true);
    engine::InputDriver::getInstance()->touchDown(1, {400, 160}); // the right half: throttle
    frames(60);
    MXLevelLayer* ride = race->getLevelLayer();
    ASSERT_TRUE(ride->isStarted());
    const int raceFrames = ride->getFrameCount();
    const float x = ride->getBike()->getChassisBody()->GetPosition().x;
    ASSERT_GT(raceFrames, 0);

    checkWhileHidden = [&] {
        EXPECT_FALSE(m_sound.isBackgroundMusicPlaying()) << "the music pauses";
        EXPECT_EQ(ride->getFrameCount(), raceFrames);
        EXPECT_EQ(ride->getBike()->getChassisBody()->GetPosition().x, x);
    };
    minimiseFor(0.2);
    EXPECT_TRUE(m_sound.isBackgroundMusicPlaying()) << "and comes back";
    // The same race, its tries and its run, going on where it stood; the held throttle too.
    ASSERT_EQ(MXApplication::runningRace(), race);
    EXPECT_EQ(race->getTriesCount(), MXLevelUILayer::kTriesPerLevel);
    frames(30);
    EXPECT_EQ(ride->getFrameCount(), raceFrames + 30);
    EXPECT_GT(ride->getBike()->getChassisBody()->GetPosition().x, x);
    engine::InputDriver::getInstance()->touchUp(1, {400, 160});

    // With the music switched off, neither handler touches it.
    engine::UserDefault::sharedUserDefault()->setBoolForKey("SANDBOX_SETTING_MUSIC", false);
    m_sound.clearCalls();
    checkWhileHidden = [] {};
    minimiseFor(0);
    for (const engine::NullSound::Call& call : m_sound.calls()) {
        EXPECT_EQ(call.op.find("BackgroundMusic"), std::string::npos) << call.op;
    }
}

TEST_F(BackgroundTest, TheLoginAnsweredWhileMinimisedIsTakenUpOnRestore) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    launch();
    MXFirstLayer* first = firstScreen();
    ASSERT_NE(first, nullptr);
    first->retain(); // looked at after the screen may have gone
    const float percent = first->getProgressBar()->getPercentage();
    // The answer comes back on its worker in the meantime; the main thread must not see it
    // until the frames run again.
    checkWhileHidden = [&] {
        EXPECT_EQ(firstScreen(), first);
        EXPECT_EQ(first->getProgressBar()->getPercentage(), percent);
        EXPECT_TRUE(BKDataShare::shareData()->isNeedLogin());
    };
    minimiseFor(0.5);
    ASSERT_TRUE(httptest::runFramesUntil([] { return firstScreen() == nullptr; }));
    EXPECT_FALSE(BKDataShare::shareData()->isNeedLogin()) << "logged in all the same";
    EXPECT_NE(BKDataGame::shareGame()->uid, 0u);
    EXPECT_EQ(dialog(), nullptr);
    first->release();
}

TEST_F(BackgroundTest, TheForcedUpdateDialogWaitsThroughTheBackground) {
    ASSERT_TRUE(startServer({"--minimum-version", "9.0", "--latest-version", "9.0",
                             "--download-url", "https://store.example/velorak"}));
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return dialog() != nullptr; }));
    frames(30); // the dialog grows in
    BKDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    checkWhileHidden = [&] { EXPECT_EQ(dialog(), asked); };
    minimiseFor(0.1);
    frames(30);
    ASSERT_EQ(dialog(), asked) << "the same dialog, still asking";
    EXPECT_EQ(m_host.countOf("openURL"), 0u);
    asked->clickOK(nullptr);
    frames(60);
    EXPECT_EQ(m_host.countOf("openURL"), 1u);
    EXPECT_NE(dialog(), nullptr) << "a forced update asks again";
    EXPECT_NE(firstScreen(), nullptr);
}

} // namespace
