#include "RideSession.h"

#include "CNCommon.h"
#include "MXBike.h"
#include "MXLevelLayer.h"
#include "MXLevelUILayer.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Scene.h"

namespace {

constexpr int kFingerId = 1;

} // namespace

// -- Thumb ------------------------------------------------------------------------------------

/// Turns the throttle into one finger on the screen, as a player's thumb would move.
class RideSession::Thumb {
public:
    /// Whether the finger already is where this throttle puts it (once the race has started).
    bool holds(int throttle) const { return side(throttle) == m_side; }

    void apply(int throttle, bool start) {
        engine::InputDriver* input = engine::InputDriver::getInstance();
        const Side want = side(throttle);
        if (start && want == Side::None) {
            // The race only starts on a touch.
            input->tap(point(Side::Right), kFingerId);
            return;
        }
        if (want == m_side) {
            return;
        }
        if (want == Side::None) {
            input->touchUp(kFingerId, point(m_side));
        } else if (m_side == Side::None) {
            input->touchDown(kFingerId, point(want));
        } else {
            input->touchMove(kFingerId, point(want));
        }
        m_side = want;
    }

private:
    enum class Side { None, Left, Right };

    static Side side(int throttle) {
        return throttle == 1 ? Side::Right : throttle == 2 ? Side::Left : Side::None;
    }

    static engine::Vec2 point(Side side) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        return {side == Side::Left ? win.width * 0.25f : win.width * 0.75f, win.height * 0.5f};
    }

    Side m_side = Side::None;
};

// -- RideSession ------------------------------------------------------------------------------

RideSession::RideSession() = default;

RideSession::~RideSession() {
    end();
}

bool RideSession::begin(int scene, int level, int waitFrames) {
    end();
    m_active = true;
    m_thumb = std::make_unique<Thumb>();
    m_lean = 0;
    m_keyTilt = KeyboardTilt();
    m_sentTilt = 0;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* raceScene = MXLevelUILayer::createScene(scene, level, kMXCameraModeRide,
                                                           kMXGameModeSingle, kMXRacePhaseRace);
    m_controller = raceScene->getChildren().empty()
                       ? nullptr
                       : dynamic_cast<MXLevelUILayer*>(raceScene->getChildren().front());
    director->runWithScene(raceScene);
    director->mainLoop(kFrameTime); // the race scene comes on the stage
    // A rider tool has no use for the first levels' controls hint: it would hold the start.
    if (m_controller != nullptr) {
        m_controller->menuCloseOperateHintCallback(nullptr);
    }
    for (int i = 0; i < waitFrames; ++i) {
        director->mainLoop(kFrameTime);
    }
    m_ride = m_controller != nullptr ? m_controller->getLevelLayer() : nullptr;
    return m_ride != nullptr && m_ride->getBike() != nullptr;
}

MXBike* RideSession::bike() const {
    return m_ride != nullptr ? m_ride->getBike() : nullptr;
}

bool RideSession::running(int maxFrames) const {
    return m_ride != nullptr && !m_ride->isRideOver() && m_ride->getFrameCount() < maxFrames;
}

int RideSession::frame() const {
    return m_ride != nullptr ? m_ride->getFrameCount() : 0;
}

void RideSession::step(int throttle, float lean, bool keys) {
    // Most frames of a keyboard run hold the keys of the frame before: the finger stays put and
    // the tilt rests on its key's target, which is the reading last sent, so nothing goes to the
    // input queue and the frame runs at once.
    if (keys && m_keyTilt.tilt() == lean && m_ride->isStarted() && m_thumb->holds(throttle)) {
        m_lean = lean;
        engine::Director::getInstance()->mainLoop(kFrameTime);
        return;
    }
    const bool start = !m_ride->isStarted();
    m_thumb->apply(throttle, start);
    if (keys) {
        // The desktop sends the eased reading whenever it moved, before the frame.
        const double tilt =
            m_keyTilt.step(lean, engine::Director::getInstance()->getAnimationInterval());
        if (tilt != m_sentTilt) {
            engine::InputDriver::getInstance()->tilt(tilt, 0, 0);
            m_sentTilt = tilt;
        }
    } else if (lean != m_lean || (start && lean != 0)) {
        engine::InputDriver::getInstance()->tilt(lean, 0, 0);
    }
    m_lean = lean;
    engine::Director::getInstance()->mainLoop(kFrameTime);
}

void RideSession::rideScript(const std::vector<InputLine>& script, int maxFrames) {
    std::size_t next = 0;
    int throttle = 0;
    float lean = 0;
    const bool keys = !script.empty() && script.front().keys;
    while (running(maxFrames)) {
        const int now = frame();
        while (next < script.size() && script[next].frame <= now) {
            throttle = script[next].throttle;
            lean = script[next].lean;
            ++next;
        }
        step(throttle, lean, keys);
    }
}

RideResult RideSession::result() const {
    RideResult result;
    const MXBike* rideBike = bike();
    if (rideBike == nullptr) {
        return result;
    }
    result.finished = rideBike->isFinished();
    result.crashed = rideBike->isCrashed();
    result.fellOut = rideBike->isFellOut();
    result.frames = m_ride->getFrameCount();
    result.stars = result.finished && m_controller != nullptr ? m_controller->getStars() : 0;
    result.newRecord = m_controller != nullptr && m_controller->isNewRecord();
    result.x = rideBike->getPositionX();
    result.y = rideBike->getPositionY();
    result.rotation = rideBike->getRotation();
    result.recording = rideBike->recordingText();
    return result;
}

void RideSession::end() {
    if (!m_active) {
        return;
    }
    m_active = false;
    m_ride = nullptr;
    m_controller = nullptr;
    m_thumb.reset();
    engine::Director::getInstance()->reset();
}
