// The game's application object as the desktop host runs it: the start-up sequence, the
// background and foreground handlers, host messages, and the launch race that a fresh one
// replaces once it is left. Headless: null renderer and sound, a recording host, a fixture level.

#include "MXApplication.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "DDApplication.h"
#include "DDDictionary.h"
#include "Host.h"
#include "MXBike.h"
#include "MXLevelUILayer.h"
#include "MXPopCompleteGame.h"
#include "RecordingHost.h"
#include "SHAssert.h"
#include "SHCacheManager.h"
#include "SHLanguages.h"

#include "engine/Accelerometer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/KeypadDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;

// Flat ground from x = 76 to 2124 at y = 100, the start at x = 200 and the finish at x = 1200:
// full throttle finishes in a little over two seconds.
constexpr const char* kFlatLevel =
    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>element</key><array>)"
    R"(<dict><key>id</key><string>00001</string><key>px</key><real>1100</real><key>py</key>)"
    R"(<real>100</real><key>angle</key><real>0</real><key>sx</key><real>16</real><key>sy</key>)"
    R"(<real>1</real><key>arc_start</key><real>0</real><key>arc_end</key><real>0</real></dict>)"
    R"(<dict><key>id</key><string>01000</string><key>px</key><real>200</real><key>py</key>)"
    R"(<real>110</real><key>angle</key><real>0</real><key>sx</key><real>1</real><key>sy</key>)"
    R"(<real>1</real><key>arc_start</key><real>0</real><key>arc_end</key><real>0</real></dict>)"
    R"(<dict><key>id</key><string>02000</string><key>px</key><real>1200</real><key>py</key>)"
    R"(<real>110</real><key>angle</key><real>0</real><key>sx</key><real>1</real><key>sy</key>)"
    R"(<real>1</real><key>arc_start</key><real>0</real><key>arc_end</key><real>0</real></dict>)"
    R"(</array><key>tag</key><string>fixture</string></dict></plist>)";

class MXApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_platform.setWindowSizeInPixels({960, 640});
        m_resources = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(m_resources / "iphone");
        std::ofstream(m_resources / "level000.plist") << kFlatLevel;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldResourceRoot = files->getResourceRoot();
        files->setResourceRoot(m_resources.string() + "/");
        engine::Sound::setCurrent(&m_sound);
        Host::install(&m_host);
        SHSupports::SHAssert::setHandler(
            [this](const std::string& text) { m_asserts.push_back(text); });
        clean();
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
    }

    void TearDown() override {
        m_app.reset();
        clean();
        SHSupports::SHAssert::setHandler({});
        Host::install(nullptr);
        engine::Sound::setCurrent(nullptr);
        engine::FileUtils::getInstance()->setResourceRoot(m_oldResourceRoot);
        engine::FileUtils::getInstance()->setResourceDirectory("");
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }

    static void clean() {
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
        engine::KeypadDispatcher::getInstance()->removeAllDelegates();
        engine::Accelerometer::getInstance()->removeAllDelegates();
        engine::Accelerometer::getInstance()->reset();
        engine::UserDefault::purgeSharedUserDefault();
        BKDataShare::purgeShareData();
        BKDataGame::purgeShareGame();
        SHLanguages::purgeCurLanguages();
    }

    /// Launches a new application object (dropping the previous one and its scenes, as a new
    /// start of the program does) and runs its first frame.
    MXApplication& launch(std::optional<MXLaunchRace> race = MXLaunchRace{}) {
        m_app.reset();
        clean();
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
        m_app = race ? std::make_unique<MXApplication>(*race) : std::make_unique<MXApplication>();
        EXPECT_TRUE(m_app->run());
        frames(1);
        return *m_app;
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
        }
    }

    static MXLevelUILayer* race() { return MXApplication::runningRace(); }

    std::vector<int> notificationIds() const {
        std::vector<int> ids;
        for (const RecordingHost::Call& call : m_host.callsTo("setLocalNotification")) {
            ids.push_back(std::stoi(call.arguments.at(0)));
            EXPECT_EQ(call.arguments.at(3), "604800") << "a week ahead";
        }
        return ids;
    }

    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
    RecordingHost m_host;
    fs::path m_resources;
    std::string m_oldResourceRoot;
    std::vector<std::string> m_asserts;
    std::unique_ptr<MXApplication> m_app;
};

TEST_F(MXApplicationTest, StartUpPreparesTheGameAndSeedsTheFirstLaunchOnce) {
    m_platform.setNow(1700000000);
    launch();
    engine::Director* director = engine::Director::getInstance();
    EXPECT_EQ(director->getAnimationInterval(), 0.016666666666666666);
    EXPECT_EQ(director->getDesignHeight(), 320);
    EXPECT_EQ(director->getWinSize().width, 480) << "the window's 3:2 shape";
    EXPECT_EQ(m_sound.getEffectsVolume(), 1.0f);
    EXPECT_EQ(SHSupports::SHCacheManager::shareManager()->getCachePath(),
              m_platform.writableDirectory());
    EXPECT_EQ(m_host.countOf("loadAD"), 1u);
    ASSERT_EQ(m_host.callsTo("showAD").size(), 1u);
    EXPECT_EQ(m_host.callsTo("showAD")[0].arguments, std::vector<std::string>{"false"});

    std::vector<std::string> preloaded;
    for (const engine::NullSound::Call& call : m_sound.calls()) {
        if (call.op == "preloadEffect" || call.op == "preloadBackgroundMusic") {
            preloaded.push_back(call.path);
        }
    }
    const std::vector<std::string> expected = {
        "es_stop.wav",  "es_move.wav", "es_slow.wav", "pk_bg.mp3",   "main_bg.mp3", "complete.mp3",
        "moto_exp.mp3", "start.mp3",   "hs_acc1.mp3", "hs_acc2.mp3", "deacc.mp3",   "fall.mp3",
        "baohu.mp3",    "button.mp3",  "upgrade.mp3", "star.wav"};
    EXPECT_EQ(preloaded, expected);

    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    EXPECT_EQ(settings->getIntegerForKey("SANDBOX_SKIP_SECONDS"), 1700000000);
    EXPECT_EQ(settings->getIntegerForKey("SANDBOX_SKIP_COUNT"), 1);
    EXPECT_EQ(settings->getIntegerForKey("mxArchiveVersion"), 1);
    EXPECT_EQ(notificationIds(), (std::vector<int>{3, 1}));

    // The next launch, a day later and with a skip spent, keeps the timer and plans only the
    // come-back reminder again.
    settings->setIntegerForKey("SANDBOX_SKIP_COUNT", 0);
    settings->flush();
    m_host.clearCalls();
    m_platform.advance(86400);
    launch();
    settings = engine::UserDefault::sharedUserDefault();
    EXPECT_EQ(settings->getIntegerForKey("SANDBOX_SKIP_SECONDS"), 1700000000);
    EXPECT_EQ(settings->getIntegerForKey("SANDBOX_SKIP_COUNT"), 0);
    EXPECT_EQ(notificationIds(), std::vector<int>{1});
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXApplicationTest, UnopenableSettingsAreToldOnceAndPlanNoRemindersFromDefaults) {
    // Something the store cannot open where its database belongs (a database held by another
    // program past the wait ends the same way).
    fs::create_directories(fs::path(m_platform.writableDirectory()) / "UserDefault.sqlite");
    launch();
    ASSERT_FALSE(engine::UserDefault::sharedUserDefault()->isOpen());
    ASSERT_EQ(m_platform.messageBoxes().size(), 1u);
    EXPECT_EQ(m_platform.messageBoxes()[0].title, "Notification");
    EXPECT_EQ(m_platform.messageBoxes()[0].message, "Saved progress cannot be opened");
    EXPECT_EQ(notificationIds(), std::vector<int>{1}) << "only the come-back reminder";

    // Skips and lives that change during the run plan nothing from the default timers.
    m_host.clearCalls();
    BKDataShare::shareData()->increaseSkips(1, false);
    BKDataShare::shareData()->sendLifeFullNotification(0);
    frames(120);
    EXPECT_EQ(m_host.countOf("setLocalNotification"), 0u);
    EXPECT_EQ(m_platform.messageBoxes().size(), 1u);
}

TEST_F(MXApplicationTest, SoundAndMusicSwitchesDecideVolumeAndTheBackgroundHandlers) {
    struct Case {
        std::optional<bool> sound;
        std::optional<bool> music;
        float volume;
        bool musicFollowsTheApp;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 1.0f, true},
        {false, true, 0.0f, true},
        {true, false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sound " << c.sound.value_or(true) << " music " << c.music.value_or(true));
        launch();
        engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
        if (c.sound) {
            settings->setBoolForKey("SANDBOX_SETTING_SOUND", *c.sound);
        }
        if (c.music) {
            settings->setBoolForKey("SANDBOX_SETTING_MUSIC", *c.music);
        }
        settings->flush();
        MXApplication& app = launch();
        EXPECT_EQ(m_sound.getEffectsVolume(), c.volume);

        m_sound.playBackgroundMusic("main_bg.mp3", true);
        m_sound.clearCalls();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::getInstance()->isAnimationRunning());
        app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimationRunning());
        std::vector<std::string> musicCalls;
        for (const engine::NullSound::Call& call : m_sound.calls()) {
            musicCalls.push_back(call.op);
        }
        const std::vector<std::string> expected =
            c.musicFollowsTheApp
                ? std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic"}
                : std::vector<std::string>{};
        EXPECT_EQ(musicCalls, expected);
    }
}

TEST_F(MXApplicationTest, HostMessagesWaitWhileARaceIsPlayedAndShowInArrivalOrder) {
    launch();
    ASSERT_NE(race(), nullptr) << "the first scene is a race for now";
    const auto post = [](const char* text) {
        DDDictionary* message = DDDictionary::create();
        if (text != nullptr) {
            message->setValue(DDApplication::kNotificationContent, text);
        }
        engine::NotificationCenter::getInstance()->postNotification(DDApplication::kNotification,
                                                                    message);
    };
    post("A friend sent you a life");
    frames(2);
    EXPECT_TRUE(m_platform.messageBoxes().empty());
    EXPECT_EQ(m_app->pendingMessages(), std::vector<std::string>{"A friend sent you a life"});

    // Away from the race the next message brings every pending one out, oldest first.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    frames(1);
    ASSERT_EQ(race(), nullptr);
    post("Second");
    EXPECT_TRUE(m_platform.messageBoxes().empty()) << "shown from the main loop, not at once";
    frames(2);
    ASSERT_EQ(m_platform.messageBoxes().size(), 2u);
    EXPECT_EQ(m_platform.messageBoxes()[0].title, "Notification");
    EXPECT_EQ(m_platform.messageBoxes()[0].message, "A friend sent you a life");
    EXPECT_EQ(m_platform.messageBoxes()[1].message, "Second");
    EXPECT_TRUE(m_app->pendingMessages().empty());

    // Without its text a message is a broken host: reported, nothing kept. Other objects are
    // not messages at all.
    post(nullptr);
    engine::NotificationCenter::getInstance()->postNotification(DDApplication::kNotification,
                                                                nullptr);
    frames(1);
    ASSERT_EQ(m_asserts.size(), 1u);
    EXPECT_NE(m_asserts[0].find("function:didReceiveNotification"), std::string::npos);
    EXPECT_EQ(m_platform.messageBoxes().size(), 2u);
}

TEST_F(MXApplicationTest, LaunchRaceOpensTheChosenLevelWithTheChosenBike) {
    MXLaunchRace chosen;
    chosen.motoId = 3;
    chosen.roleId = 2;
    launch(chosen);
    ASSERT_NE(race(), nullptr);
    EXPECT_EQ(race()->getSceneIndex(), 0);
    EXPECT_EQ(race()->getLevelIndex(), 0);
    EXPECT_EQ(race()->getCameraMode(), kMXCameraModeRide);
    EXPECT_EQ(race()->getMotoId(), 3);
    EXPECT_EQ(race()->getRoleId(), 2);
    ASSERT_NE(race()->getLevelLayer()->getBike(), nullptr);
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXApplicationTest, LaunchRaceShowsItsResultAndLeavingItOpensAFreshRace) {
    launch();
    MXLevelUILayer* first = race();
    ASSERT_NE(first, nullptr);
    first->menuCloseOperateHintCallback(nullptr);
    first->retain(); // so that a new race cannot take its address
    engine::InputDriver::getInstance()->touchDown(1, {400, 160});
    int limit = 600;
    while (!first->getLevelLayer()->isRideOver() && --limit > 0) {
        frames(1);
    }
    engine::InputDriver::getInstance()->touchUp(1, {400, 160});
    ASSERT_TRUE(first->getLevelLayer()->getBike()->isFinished());
    frames(60);
    MXPopCompleteGame* result = nullptr;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren()) {
        result = result != nullptr ? result : dynamic_cast<MXPopCompleteGame*>(child);
    }
    ASSERT_NE(result, nullptr) << "the result pop-up is up one second after the finish";

    // Leaving for the level list comes back to a fresh race of the same level.
    result->menuLevelSelectCallback(nullptr);
    frames(15);
    ASSERT_NE(race(), nullptr);
    EXPECT_NE(race(), first);
    EXPECT_EQ(race()->getLevelIndex(), 0);
    EXPECT_EQ(race()->getTriesCount(), MXLevelUILayer::kTriesPerLevel);
    EXPECT_FALSE(race()->getLevelLayer()->isStarted());
    EXPECT_TRUE(m_asserts.empty());
    first->release();
}

} // namespace
