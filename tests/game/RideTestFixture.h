#pragma once

#include "GameTestFixture.h"

#include "CNCommon.h"
#include "MXBike.h"
#include "MXLevelLayer.h"
#include "MXLevelUILayer.h"

#include "engine/Accelerometer.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Scene.h"
#include "engine/Sound.h"

#include <cstdio>
#include <string>
#include <vector>

/// One placed element of a fixture level; the defaults are a neutral placement.
struct RidePiece {
    std::string id;
    double px = 0;
    double py = 0;
    double sx = 1;
    double angle = 0;
};

/// The XML property list of a level made of `pieces`.
inline std::string ridePlist(const std::vector<RidePiece>& pieces) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                       "<dict><key>element</key><array>";
    for (const RidePiece& p : pieces) {
        char element[512];
        std::snprintf(element, sizeof element,
                      "<dict><key>id</key><string>%s</string><key>px</key><real>%g</real>"
                      "<key>py</key><real>%g</real><key>angle</key><real>%g</real>"
                      "<key>sx</key><real>%g</real><key>sy</key><real>1</real>"
                      "<key>arc_start</key><real>0</real><key>arc_end</key><real>0</real>"
                      "</dict>",
                      p.id.c_str(), p.px, p.py, p.angle, p.sx);
        text += element;
    }
    return text + "</array><key>tag</key><string>fixture</string></dict></plist>\n";
}

/// Flat ground from x = 76 to 2124 at y = 100, the start at x = 200 and the finish flag at
/// x = 1200: accelerating all the way finishes in a little over two seconds.
inline std::vector<RidePiece> flatLevel() {
    return {{"00001", 1100, 100, 16}, {"01000", 200, 110}, {"02000", 1200, 110}};
}

/// A race scene driven frame by frame, headless: null renderer, recorded sounds, input through
/// the engine's input queue as the host delivers it.
class RideTest : public GameTest {
protected:
    static constexpr float kFrameTime = 1.0f / 60;

    void SetUp() override {
        GameTest::SetUp();
        engine::Sound::setCurrent(&m_sound);
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
        engine::Accelerometer::getInstance()->reset();
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrameTime); });
        CNInitData();
    }

    void TearDown() override {
        m_controller = nullptr;
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
        engine::Accelerometer::getInstance()->reset();
        engine::Sound::setCurrent(nullptr);
        GameTest::TearDown();
    }

    void writeLevel(int scene, int level, const std::vector<RidePiece>& pieces) {
        char name[32];
        std::snprintf(name, sizeof name, "level%d%02d.plist", scene, level);
        writeResource(name, ridePlist(pieces));
    }

    /// Opens the race scene of a level and runs the frame that puts it on the stage. The first
    /// ten levels' controls hint is tapped away unless the test is about it.
    MXLevelUILayer* openRace(int scene, int level, MXCameraMode mode = kMXCameraModeRide,
                             bool keepControlsHint = false) {
        engine::Scene* race =
            MXLevelUILayer::createScene(scene, level, mode, kMXGameModeSingle, kMXRacePhaseRace);
        m_controller = dynamic_cast<MXLevelUILayer*>(race->getChildren().at(0));
        engine::Director::getInstance()->runWithScene(race);
        frames(1);
        if (!keepControlsHint) {
            m_controller->menuCloseOperateHintCallback(nullptr);
        }
        return m_controller;
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->mainLoop(kFrameTime);
        }
    }

    MXLevelLayer* ride() const { return m_controller->getLevelLayer(); }

    /// Holds the throttle (one finger on a half of the screen) until the run ends or `limit`
    /// frames have passed; returns the frames run.
    int rideUntilOver(int limit, engine::Vec2 finger = {360, 160}) {
        engine::InputDriver::getInstance()->touchDown(1, finger);
        int count = 0;
        while (!ride()->isRideOver() && count < limit) {
            frames(1);
            ++count;
        }
        return count;
    }

    static bool played(const engine::NullSound& sound, const std::string& op) {
        for (const auto& call : sound.calls()) {
            if (call.op == op) {
                return true;
            }
        }
        return false;
    }

    engine::NullSound m_sound;
    MXLevelUILayer* m_controller = nullptr;
};
