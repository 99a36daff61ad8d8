#pragma once

#include "CNLineTag.h"
#include "CNPhysics.h"
#include "MXBike.h"
#include "MXBikeDelegate.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A bare ride for the bike's tests: the level layer's frame (world step with the contact
/// listener, input to the bike, race frame count) over a terrain of plain segments, and the race
/// controller's end-of-run operations, recorded as text ("completeGame", "resetGameCallback
/// 1.7" …).
class MXTestRide : public engine::Layer, public MXBikeDelegate, public b2ContactListener {
public:
    /// Input of one race frame.
    struct Input {
        std::uint8_t throttle = kMXThrottleNone;
        float lean = 0;
    };

    static MXTestRide* create(const std::vector<CNLineTag>& terrain) {
        auto* ride = new MXTestRide;
        ride->init();
        ride->scheduleUpdate();
        ride->m_world = CNCreatePhysicsWorld(ride);
        ride->m_terrainNode = engine::Node::create();
        ride->m_terrainNode->setUserData(&ride->m_terrainKind);
        ride->addChild(ride->m_terrainNode, 0);
        CNCreateTerrainBody(*ride->m_world, terrain, ride->m_terrainNode);
        return engine::autoreleased(ride);
    }

    /// Ground of kind 1 from x = 1 to 20000 at height y, in screen units.
    static std::vector<CNLineTag> flatGround(float y = 100) {
        return {{{1, y}, {20000, y}, kCNLineKindGround}};
    }

    /// Puts the ride in a new scene on the director and lets the scene enter.
    void runInScene() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(this);
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->mainLoop(kFrameTime);
    }

    /// Builds the bike standing on the ground at x (its start point is the ground's height
    /// raised by 14.5 units), as the level layer's createBike does.
    MXBike* addBike(engine::Vec2 position, int motoId = 1, int roleId = 1) {
        m_bike = MXBike::create(*m_world, position, motoId, roleId, this);
        addChild(m_bike, 1);
        return m_bike;
    }

    /// Runs director frames of 1/60 s.
    static void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrameTime);
        }
    }

    void update(float) override {
        if (m_rideOver || m_paused) {
            return;
        }
        CNStepWorld(*m_world);
        if (afterStep) {
            afterStep(*this);
        }
        if (m_bike != nullptr && m_started) {
            const Input input = script ? script(m_frameCount) : Input{};
            m_bike->setThrottle(input.throttle);
            m_bike->setLean(input.lean);
        }
        if (m_started) {
            ++m_frameCount;
        }
    }

    // b2ContactListener
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        MXBike::handleContact(*contact, *impulse, m_bike);
    }

    // MXBikeDelegate: level layer
    bool isRaceStarted() const override { return m_started; }
    bool isRacePaused() const override { return m_paused; }
    bool isRideOver() const override { return m_rideOver; }
    void setRideOver() override { m_rideOver = true; }
    std::optional<MXFinishFlag> finishFlag() const override {
        if (flagAtFrame) {
            return flagAtFrame(m_frameCount);
        }
        return flag;
    }
    const std::vector<CNLineTag>& pitLines() const override { return pits; }
    void followBikeAbovePitFloor(float pitFloor) override {
        calls.push_back("follow " + std::to_string(pitFloor));
    }
    int raceFrameCount() const override { return m_frameCount; }

    // MXBikeDelegate: race controller
    int sceneIndex() const override { return scene; }
    int levelIndex() const override { return level; }
    int cameraMode() const override { return camera; }
    int gameMode() const override { return game; }
    unsigned triesCount() const override { return tries; }
    void setTriesCount(unsigned count) override { tries = count; }
    void setRetryMark() override { calls.push_back("retryMark"); }
    void disableHudMenu() override { calls.push_back("disableHudMenu"); }
    void completeGame() override { calls.push_back("completeGame"); }
    void unfinishedGame() override { calls.push_back("unfinishedGame"); }
    void scheduleCompleteGameCallback(float delay) override {
        calls.push_back("completeGameCallback " + seconds(delay));
    }
    void scheduleResetGameCallback(float delay) override {
        calls.push_back("resetGameCallback " + seconds(delay));
    }
    float bestTimeInSeconds() const override { return bestTime; }
    void uploadScore(int s, int l, float time) override {
        calls.push_back("uploadScore " + std::to_string(s) + " " + std::to_string(l) + " " +
                        seconds(time));
    }

    b2World& world() { return *m_world; }
    MXBike* bike() const { return m_bike; }
    void start() { m_started = true; }
    void setPaused(bool paused) { m_paused = paused; }

    static constexpr float kFrameTime = 1.0f / 60;

    /// Input of each started frame (frame 0 is the first).
    std::function<Input(int frame)> script;
    /// Runs right after each world step, where the contact listener would set the bike's flags.
    std::function<void(MXTestRide&)> afterStep;
    /// The finish flag; `flagAtFrame` (when set) answers instead, by race frame.
    std::optional<MXFinishFlag> flag = MXFinishFlag{{19000, 100}, 0};
    std::function<std::optional<MXFinishFlag>(int frame)> flagAtFrame;
    std::vector<CNLineTag> pits;
    int scene = 0;
    int level = 3;
    int camera = 0;
    int game = 0;
    unsigned tries = 3;
    float bestTime = 0;
    std::vector<std::string> calls;

private:
    MXTestRide() = default;

    static std::string seconds(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }

    std::unique_ptr<b2World> m_world;
    engine::Node* m_terrainNode = nullptr;
    int m_terrainKind = kCNPartTerrain;
    MXBike* m_bike = nullptr;
    bool m_started = false;
    bool m_paused = false;
    bool m_rideOver = false;
    int m_frameCount = 0;
};
