#pragma once

// The whole game run headless as the desktop host runs it: a fresh data directory, the game's
// own resources, a recording host, the reference server on loopback when a test wants one, and
// the test input driver touching what is on the stage.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKInterfaceRank.h"
#include "BKNetWrapper.h"
#include "Host.h"
#include "InputScript.h"
#include "KeyboardTilt.h"
#include "MXApplication.h"
#include "MXBike.h"
#include "MXLevelLayer.h"
#include "RecordingHost.h"
#include "SHCacheManager.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHUserDefault.h"

#include "../common/GameSingletons.h"
#include "../common/HttpTestSupport.h"
#include "ReferenceServer.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/RefValue.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Base of the suites that run the game's screens headless: each test gets a data directory
/// of its own, the build's resources, a 960 × 640 window (twice the design size), a recording
/// host with a device of the suite's name, and no game state from an earlier test.
class GameRunTest : public ::testing::Test {
public:
    /// One frame of the game, s.
    static constexpr float kFrame = 1.0f / 60;

    /// Forgets the stage, the dialogs, queued input and every game singleton.
    static void clean() {
        engine::Director::getInstance()->reset();
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::InputDriver::getInstance()->clear();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
        engine::KeypadDispatcher::getInstance()->removeAllDelegates();
        resetSingletons();
    }

    /// Forgets the stored settings, the account, the game record and the texts.
    static void resetSingletons() { testgame::purgeGameSingletons(); }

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
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_directory);
        const std::string suite =
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        m_host.setText("getAppVersion", "1.0");
        m_host.setText("getDeviceName", suite);
        m_host.setText("getDeviceID", "e2e-" + suite);
        Host::install(&m_host);
    }

    void TearDown() override {
        engine::Platform::setCurrent(&m_platform); // a test may have switched players
        m_app.reset();
        clean();
        httptest::runFrames(3);
        BKNetWrapper::setBaseURL("");
        if (m_server) {
            m_server->stop();
        }
        testgame::restoreTestGlobals(m_savedRoot, m_directory);
    }

    /// Launches the game (its first screen, or `race`) as the host does and runs its first frame.
    void launch(std::optional<MXLaunchRace> race = std::nullopt) {
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrame); });
        m_app = race ? std::make_unique<MXApplication>(*race) : std::make_unique<MXApplication>();
        ASSERT_TRUE(m_app->run());
        frames(1);
    }

    /// Starts a reference server (with more of its options) and points the game at it; false
    /// when it did not come up.
    bool startServer(std::vector<std::string> options = {}) {
        m_server = std::make_unique<ReferenceServer>(m_directory + "server.db", std::move(options));
        if (!m_server->start()) {
            return false;
        }
        BKNetWrapper::setBaseURL(m_server->url());
        return true;
    }

    /// Runs `count` frames.
    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
        }
    }

    /// The first node of type T on the running scene (or below `node`), at any depth.
    template <typename T> static T* onStage(engine::Node* node = nullptr) {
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

    /// The shown button below `root` drawn with the picture `picture` (a resource path) and, when
    /// `tag` is not negative, carrying that number as its user object; nullptr when none is.
    static engine::MenuItem* button(engine::Node* root, const std::string& picture, int tag = -1) {
        if (root == nullptr || !root->isVisible()) {
            return nullptr;
        }
        if (auto* item = dynamic_cast<engine::MenuItemSprite*>(root); item != nullptr) {
            const auto* image = dynamic_cast<const engine::Sprite*>(item->getNormalImage());
            const std::string path = image != nullptr && image->getTexture() != nullptr
                                         ? image->getTexture()->getPath()
                                         : std::string();
            const auto* number = dynamic_cast<const engine::RefValue*>(item->getUserObject());
            const bool drawn =
                path.size() >= picture.size() &&
                path.compare(path.size() - picture.size(), picture.size(), picture) == 0;
            if (drawn && (tag < 0 || (number != nullptr && number->getIntValue() == tag))) {
                return item;
            }
        }
        for (engine::Node* child : root->getChildren()) {
            if (engine::MenuItem* found = button(child, picture, tag); found != nullptr) {
                return found;
            }
        }
        return nullptr;
    }

    /// The shown button below `root` whose caption reads `text`; nullptr when none does.
    static engine::MenuItem* buttonReading(engine::Node* root, const std::string& text) {
        if (root == nullptr || !root->isVisible()) {
            return nullptr;
        }
        if (auto* item = dynamic_cast<engine::MenuItem*>(root); item != nullptr) {
            for (engine::Node* child : item->getChildren()) {
                if (auto* label = dynamic_cast<engine::Label*>(child);
                    label != nullptr && label->getString() == text) {
                    return item;
                }
            }
        }
        for (engine::Node* child : root->getChildren()) {
            if (engine::MenuItem* found = buttonReading(child, text); found != nullptr) {
                return found;
            }
        }
        return nullptr;
    }

    /// Taps the middle of `node` where it is drawn, as a finger would (checked to be on the
    /// screen); false when there is no node or it is off the screen.
    static bool tap(const engine::Node* node) {
        if (node == nullptr) {
            ADD_FAILURE() << "nothing to tap";
            return false;
        }
        const engine::Size size = node->getContentSize();
        const engine::Vec2 at = node->convertToWorldSpace({size.width / 2, size.height / 2});
        const engine::Size screen = engine::Director::getInstance()->getWinSize();
        if (at.x < 0 || at.y < 0 || at.x > screen.width || at.y > screen.height) {
            ADD_FAILURE() << "off the screen at " << at.x << ", " << at.y;
            return false;
        }
        engine::InputDriver::getInstance()->touchDown(7, at);
        frames(3);
        engine::InputDriver::getInstance()->touchUp(7, at);
        return true;
    }

    /// Taps `node`, then runs frames until a T is on the stage and it has grown in; the T or
    /// nullptr.
    template <typename T> static T* tapUntil(const engine::Node* node) {
        if (!tap(node)) {
            return nullptr;
        }
        httptest::runFramesUntil([] { return onStage<T>() != nullptr; }, 10.0);
        frames(30); // grown in
        return onStage<T>();
    }

    /// Rides the started race `ride` with the proof run in `scriptPath` as the desktop's keys
    /// ride it: touches on the screen's halves for the throttle and brake, the keys' eased tilt
    /// for the lean. Stops at the ride's end or after a minute; true when the bike finished.
    static bool rideProofRun(MXLevelLayer* ride, const std::string& scriptPath) {
        std::string error;
        const auto script = InputScript::read(scriptPath, error);
        EXPECT_TRUE(script) << error;
        if (!script) {
            return false;
        }
        constexpr int kLimitFrames = 3600;
        KeyboardTilt keyTilt;
        double sentTilt = 0;
        int side = 0;
        std::size_t next = 0;
        int throttle = 0;
        float lean = 0;
        engine::InputDriver* input = engine::InputDriver::getInstance();
        while (!ride->isRideOver() && ride->getFrameCount() < kLimitFrames) {
            while (next < script->size() && (*script)[next].frame <= ride->getFrameCount()) {
                throttle = (*script)[next].throttle;
                lean = (*script)[next].lean;
                ++next;
            }
            const engine::Vec2 at = {throttle == 2 ? 120.0f : 360.0f, 160.0f};
            if (throttle != side) {
                if (throttle == 0) {
                    input->touchUp(1, at);
                } else if (side == 0) {
                    input->touchDown(1, at);
                } else {
                    input->touchMove(1, at);
                }
                side = throttle;
            }
            const double tilt = keyTilt.step(lean, kFrame);
            if (tilt != sentTilt) {
                input->tilt(tilt, 0, 0);
                sentTilt = tilt;
            }
            frames(1);
        }
        input->touchUp(1, {360, 160});
        input->tilt(0, 0, 0);
        return ride->getBike()->isFinished();
    }

    /// Page 0 of the friend ranking of server level `lv` as the server answers the playing
    /// account now (or the cached answer, for 600 s after the last); status 0 when none came.
    static BKDataRcvLevelRanking friendRanking(unsigned lv) {
        struct Reader : BKInterfaceRankDelegate {
            void getRankingDidFinished(const BKDataRcvLevelRanking& record,
                                       BKNetInterface*) override {
                answer = record;
                answered = true;
            }
            BKDataRcvLevelRanking answer;
            bool answered = false;
        } reader;
        engine::RefPtr<BKInterfaceRank> rank(BKInterfaceRank::create());
        rank->setDelegate(&reader);
        BKDataSendRanking send;
        send.fillData();
        send.lv = lv;
        rank->getRanking(send);
        EXPECT_TRUE(httptest::runFramesUntil([&] { return reader.answered; }));
        rank->setDelegate(nullptr);
        return reader.answer;
    }

    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
    RecordingHost m_host;
    std::string m_directory;
    std::string m_savedRoot;
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<MXApplication> m_app;
};
