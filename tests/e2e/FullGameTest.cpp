// A new player's whole way through the game against the reference server on loopback, headless,
// through the test input driver: the first screen and its login, the lobby, stage 1, level 1-1's
// leaderboard, the garage, the race ridden with the level's proof run to three stars, the
// result, the score on the server and on the leaderboard, and back to the lobby.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKNetWrapper.h"
#include "Host.h"
#include "InputScript.h"
#include "KeyboardTilt.h"
#include "MXApplication.h"
#include "MXBike.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXLevelView.h"
#include "MXLobbyLayer.h"
#include "MXPopCompleteGame.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "MXShopLayer.h"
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
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

/// The first node of type T on the running scene, at any depth.
template <typename T> T* onStage(engine::Node* node = nullptr) {
    if (node == nullptr) {
        node = engine::Director::getInstance()->getRunningScene();
        if (node == nullptr) {
            return nullptr;
        }
    }
    if (auto* found = dynamic_cast<T*>(node); found != nullptr) {
        return found;
    }
    for (engine::Node* child : node->getChildren()) {
        if (T* found = onStage<T>(child); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

class FullGameTest : public ::testing::Test {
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
        m_host.setText("getDeviceName", "Full Game");
        m_host.setText("getDeviceID", "e2e-full-game");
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

    /// Launches the game at its first screen as the host does and runs its first frame.
    void launch() {
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
        m_app = std::make_unique<MXApplication>();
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

    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
    RecordingHost m_host;
    std::string m_directory;
    std::string m_savedRoot;
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<MXApplication> m_app;

    /// Taps a design point, then runs frames until a T is on the stage.
    template <typename T> T* tapUntil(engine::Vec2 point) {
        engine::InputDriver::getInstance()->touchDown(7, point);
        frames(3);
        engine::InputDriver::getInstance()->touchUp(7, point);
        T* found = nullptr;
        httptest::runFramesUntil([&] { return (found = onStage<T>()) != nullptr; }, 10.0);
        frames(30); // grown in
        return onStage<T>();
    }

    /// From the lobby: stage 1, level 1-1's leaderboard, the garage, the race ridden with its
    /// proof run to the result; the race's frames (0 when a step failed).
    int rideLevelOneOne() {
        // Stage 1, level 01, its leaderboard, Start: the garage, Start: the race (design points).
        EXPECT_NE(tapUntil<MXLevelView>({90, 200}), nullptr) << "stage 1's level list";
        MXRankDlg* before = tapUntil<MXRankDlg>({95, 146});
        EXPECT_NE(before, nullptr) << "level 1-1's leaderboard";
        if (before == nullptr) {
            return 0;
        }
        before->OnStart();
        EXPECT_TRUE(
            httptest::runFramesUntil([] { return onStage<MXShopLayer>() != nullptr; }, 10.0))
            << "the garage";
        frames(30);
        if (onStage<MXShopLayer>() == nullptr) {
            return 0;
        }
        onStage<MXShopLayer>()->clickStart(nullptr);
        MXLevelUILayer* race = nullptr;
        httptest::runFramesUntil([&] { return (race = onStage<MXLevelUILayer>()) != nullptr; },
                                 10.0);
        frames(30);
        EXPECT_NE(race, nullptr) << "the race";
        if (race == nullptr) {
            return 0;
        }
        EXPECT_EQ(race->getLevelIndex(), 0);
        engine::InputDriver::getInstance()->tap({240, 160}, 7); // the controls hint away
        frames(10);

        // The proof run, as the desktop's keys ride it.
        std::string error;
        const auto script =
            InputScript::read(VELORAK_SOURCE_DIR "/assets/levels/solutions/level000.input", error);
        EXPECT_TRUE(script) << error;
        if (!script) {
            return 0;
        }
        MXLevelLayer* ride = race->getLevelLayer();
        KeyboardTilt keyTilt;
        double sentTilt = 0;
        int side = 0;
        std::size_t next = 0;
        int throttle = 0;
        float lean = 0;
        engine::InputDriver* input = engine::InputDriver::getInstance();
        while (!ride->isRideOver() && ride->getFrameCount() < 3600) {
            while (next < script->size() && (*script)[next].frame <= ride->getFrameCount()) {
                throttle = (*script)[next].throttle;
                lean = (*script)[next].lean;
                ++next;
            }
            const int want = throttle;
            const engine::Vec2 at = {want == 2 ? 120.0f : 360.0f, 160.0f};
            if (want != side) {
                if (want == 0) {
                    input->touchUp(1, at);
                } else if (side == 0) {
                    input->touchDown(1, at);
                } else {
                    input->touchMove(1, at);
                }
                side = want;
            }
            const double tilt = keyTilt.step(lean, kFrame);
            if (tilt != sentTilt) {
                input->tilt(tilt, 0, 0);
                sentTilt = tilt;
            }
            frames(1);
        }
        input->touchUp(1, {360, 160});
        EXPECT_TRUE(ride->getBike()->isFinished());
        if (!ride->getBike()->isFinished()) {
            return 0;
        }
        EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 0), 3);
        const int raceFrames = ride->getFrameCount();
        frames(61);
        EXPECT_NE(onStage<MXPopCompleteGame>(), nullptr) << "the result";
        return onStage<MXPopCompleteGame>() != nullptr ? raceFrames : 0;
    }
};

TEST_F(FullGameTest, FromTheFirstScreenToThreeStarsOnTheLeaderboardAndBack) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
    frames(60);
    EXPECT_FALSE(BKDataShare::shareData()->isNeedLogin());

    const int raceFrames = rideLevelOneOne();
    ASSERT_GT(raceFrames, 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f sec",
                  static_cast<int>(raceFrames * (1.0 / 60) * 100 + 0.5) / 100.0);
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(0, 0) > 0; }))
        << "the time goes to the server";

    // The level list again, the leaderboard with the new time, and the lobby.
    onStage<MXPopCompleteGame>()->menuLevelSelectCallback(nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLevelView>() != nullptr; }));
    frames(30);
    MXRankDlg* board = tapUntil<MXRankDlg>({95, 146});
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(
        httptest::runFramesUntil([&] { return board->getRankLayer()->getRanking().status == 1; }));
    frames(2);
    const std::string time = board->getRankLayer()->rowTexts(0).time;
    EXPECT_EQ(time, expected) << "the new time on the leaderboard";
    EXPECT_EQ(board->getRankLayer()->rowTexts(0).rank, "1");
    board->OnBack();
    frames(30);
    onStage<MXLevelView>()->clickClose(nullptr);
    frames(30);
    EXPECT_NE(onStage<MXLobbyLayer>(), nullptr);
    EXPECT_EQ(onStage<MXLevelView>(), nullptr);
}

TEST_F(FullGameTest, OfflineTheGamePlaysAndKeepsItsProgressLocally) {
    // A port nobody listens on: the login fails at once.
    BKNetWrapper::setBaseURL("http://127.0.0.1:9");
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
    frames(60);
    EXPECT_TRUE(BKDataShare::shareData()->isNeedLogin());
    const int raceFrames = rideLevelOneOne();
    ASSERT_GT(raceFrames, 0);
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 0), 3);
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 0), raceFrames) << "kept on the device";
    onStage<MXPopCompleteGame>()->menuBackHomeCallback(nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
}

} // namespace
