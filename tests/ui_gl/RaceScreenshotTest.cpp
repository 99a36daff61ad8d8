// The race screen drawn by the real GL ES 2 renderer on a headless context, in English and
// Japanese, on a 480 × 320 window and a 16:9 one: the HUD at the start of level 1-1 (under its
// controls hint) and of 3-S3, the pause pop-up, the offer to watch, watch mode with its stop
// button, and the result for three stars with a new record, for one star and for a failed level.
// Every picture is written to VELORAK_SCREENSHOT_DIR (default: screenshots/race under the build
// directory) so people can look at them.
//
//   VELORAK_SCREENSHOT_DIR=/tmp/race build/tests/ui_gl_tests --gtest_filter='RaceScreenshot*'

#include "MXLevelLayer.h"
#include "MXLevelUILayer.h"
#include "MXPopCompleteGame.h"
#include "MXPopPauseGame.h"
#include "ScreenshotTest.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Flat ground, the start at x = 200 and the finish at x = 1200: a little over two seconds at
// full throttle. A low rail over the road makes the crash level.
std::string fixtureLevel(bool rail) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                       "<key>element</key><array>";
    auto element = [&](const char* id, double x, double y, double sx) {
        text += std::string("<dict><key>id</key><string>") + id + "</string><key>px</key><real>" +
                std::to_string(x) + "</real><key>py</key><real>" + std::to_string(y) +
                "</real><key>angle</key><real>0</real><key>sx</key><real>" + std::to_string(sx) +
                "</real><key>sy</key><real>1</real><key>arc_start</key><real>0</real>"
                "<key>arc_end</key><real>0</real></dict>";
    };
    element("00001", 1100, 100, 16);
    element("01000", 200, 110, 1);
    element("02000", 1200, 110, 1);
    if (rail) {
        element("00000", 560, 135, 4);
    }
    return text + "</array><key>tag</key><string>fixture</string></dict></plist>\n";
}

class RaceScreenshotTest : public ScreenshotTest {
protected:
    RaceScreenshotTest() : ScreenshotTest("screenshots/race") {}

    /// The game's resources, with fixture levels 1-13 and 1-S5 (flat) and 1-16 (crash) in place
    /// of the shipped ones. Careful: the others are links into the build's resources, so a
    /// fixture must never be written through one.
    std::string resourceRoot() override {
        const fs::path resources = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(resources);
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(VELORAK_BINARY_DIR) / "Resources")) {
            const std::string name = entry.path().filename().string();
            if (name != "level012.plist" && name != "level019.plist" && name != "level020.plist") {
                fs::create_symlink(entry.path(), resources / name);
            }
        }
        std::ofstream(resources / "level012.plist") << fixtureLevel(false);
        std::ofstream(resources / "level019.plist") << fixtureLevel(false);
        std::ofstream(resources / "level020.plist") << fixtureLevel(true);
        return resources.string() + "/";
    }

    /// The race of a level over an empty scene, as the level list pushes it.
    MXLevelUILayer* openRace(int scene, int level, MXCameraMode mode = kMXCameraModeRide) {
        resetDirectorToShape();
        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(engine::Scene::create());
        engine::Scene* race =
            MXLevelUILayer::createScene(scene, level, mode, kMXGameModeSingle, kMXRacePhaseRace);
        auto* controller = dynamic_cast<MXLevelUILayer*>(race->getChildren().at(0));
        director->pushScene(race);
        frames(1);
        return controller;
    }

    /// Holds the throttle until the run ends; `coast` frames without throttle follow every
    /// `drive` frames with it.
    void ride(MXLevelUILayer* race, int drive = 1, int coast = 0) {
        engine::InputDriver* input = engine::InputDriver::getInstance();
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const engine::Vec2 right{win.width * 0.75f, win.height / 2};
        for (int frame = 0; frame < 3000 && !race->getLevelLayer()->isRideOver(); ++frame) {
            const bool down = frame % (drive + coast) < drive;
            if (down) {
                input->touchDown(1, right);
            } else {
                input->touchUp(1, right);
            }
            frames(1);
        }
        input->touchUp(1, right);
    }
};

TEST_P(RaceScreenshotTest, HudPauseAndWatch) {
    MXLevelUILayer* race = openRace(0, 0);
    frames(20);
    shoot("race_hud_1-1");

    race = openRace(2, 5);
    frames(20);
    shoot("race_hud_3-S3");

    race->menuPauseGameCallback(nullptr);
    frames(20);
    shoot("race_pause");
    EXPECT_FALSE(race->isRunning());

    race = openRace(2, 5);
    race->menuHelpCallback(nullptr);
    frames(20);
    shoot("race_watch_offer");

    race = openRace(2, 5, kMXCameraModeWatch);
    frames(90);
    shoot("race_watch_mode");
    ASSERT_NE(race->getStopItem(), nullptr);
    race->menuStopPlayCallback(race->getStopItem());
    frames(20);
    shoot("race_watch_stop");
}

TEST_P(RaceScreenshotTest, Results) {
    MXLevelUILayer* race = openRace(0, 12);
    ride(race);
    ASSERT_TRUE(race->isCompleted());
    EXPECT_EQ(race->getStars(), 3);
    EXPECT_TRUE(race->isNewRecord());
    frames(60 + 70); // the stars and the record mark have landed
    shoot("race_result_3stars_record");
    if (GetParam().width != 480) {
        return; // the wide window's layout is seen in the first result
    }

    // Level 1-S5's limits are 7.9 s and 8.5 s: a slow ride earns one star.
    race = openRace(0, 19);
    ride(race, 1, 7);
    ASSERT_TRUE(race->isCompleted());
    EXPECT_EQ(race->getStars(), 1) << race->getTime() << " s";
    frames(60 + 70);
    shoot("race_result_1star");

    race = openRace(0, 20);
    race->setTriesCount(1);
    ride(race);
    ASSERT_FALSE(race->isCompleted());
    frames(102 + 30);
    shoot("race_result_failed");
}

INSTANTIATE_TEST_SUITE_P(Windows, RaceScreenshotTest,
                         ::testing::Values(Shot{480, 320, "en"}, Shot{480, 320, "ja"},
                                           Shot{1280, 720, "en"}, Shot{1280, 720, "ja"}),
                         ShotNamer());

} // namespace
