#pragma once

#include "CNLineTag.h"
#include "MXBikeDelegate.h"
#include "MXShadow.h"

#include "engine/Layer.h"

#include <box2d/box2d.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MXBike;
class MXDestination;
class MXFollow;
class MXLevelUILayer;
class MXTerrain;

/// Who the camera follows.
enum MXCameraMode : int {
    /// The player rides: the bike is built and followed.
    kMXCameraModeRide = 0,
    /// The level's shipped recording is replayed as a ghost and followed; no bike; the race
    /// starts by itself.
    kMXCameraModeWatch = 1,
};

/// Kind of race; the single-player race is the only one the game starts.
enum MXGameMode : int {
    kMXGameModeSingle = 0,
};

/// Phase value every race the game starts passes; stored, not acted on by the ride.
enum MXRacePhase : int {
    kMXRacePhaseRace = 0,
    kMXRacePhaseInitial = 1,
};

/// The ride: a layer that owns the physics world, the terrain, the bike, the finish flag, the
/// ghost riders and the camera action. It turns touches (left half brakes, right half
/// accelerates, one controlling finger at a time) and the accelerometer (lean) into bike input,
/// advances the world one fixed step per frame, and tells the bike from the world's contacts which
/// of its parts touched the ground.
///
/// The race controller (`MXLevelUILayer`) creates it, adds it under its HUD, pauses and resumes
/// it and zooms it; the bike reports the end of the run to the race controller through this
/// layer (its `MXBikeDelegate`).
class MXLevelLayer : public engine::Layer, public b2ContactListener, public MXBikeDelegate {
public:
    /// Builds the ride of level (sceneIndex, levelIndex): in game mode 0 the player's chosen bike
    /// and rider (also written into the race controller), then the level (`loadLevel`).
    /// `controller` may be null (tools that only draw a level); it must outlive the layer.
    static MXLevelLayer* createLevel(int sceneIndex, int levelIndex, MXCameraMode cameraMode,
                                     MXGameMode gameMode, MXRacePhase racePhase,
                                     MXLevelUILayer* controller);

    /// Layer initialisation, the per-frame update, touches and the accelerometer.
    bool init() override;
    /// Reads the level file and builds world, finish flag, terrain, bike or watched ghost, the
    /// stored ghost and the camera. Problems of the file show the assertion box; what they leave
    /// out is not built.
    void loadLevel();

    /// Creates the world (this layer listens to its contacts).
    void initPhysics();
    /// The finish flag standing on `point` (level-layer units), added to the layer.
    MXDestination* createDestination(engine::Vec2 point, int finishKind);
    /// The terrain of the main line list, added to the layer.
    MXTerrain* createTerrain(const std::vector<CNLineTag>& lines);
    /// The player's bike at `position` (level-layer units), added above the terrain.
    MXBike* createBike(engine::Vec2 position);
    /// A ghost of a recording text, added to the layer (over the terrain, under the bike).
    MXShadow* createShadow(const std::string& recordingText, MXShadowRole role,
                           const std::string& name);

    /// One frame: the world step, the bike's input, race time, the end of a watched recording.
    void update(float dt) override;
    void onEnter() override;

    /// Standard (multi-touch) handler, priority 0.
    void registerWithTouchDispatcher() override;
    void onTouchesBegan(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesMoved(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesEnded(const engine::Touches& touches, engine::Event* event) override;
    void onTouchesCancelled(const engine::Touches& touches, engine::Event* event) override;
    /// Lean input: the reading's x, in g.
    void didAccelerate(const engine::Acceleration& acceleration) override;

    /// Timer callback of watch mode: the race starts with its ghosts.
    void autoStartCallback(float dt);

    // -- Contacts (inside the world step) ---------------------------------------------------

    void BeginContact(b2Contact*) override {}
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    /// The chassis on the terrain crashes the bike; a wheel on the terrain sets its wheel-hit
    /// flag (and, for the rear wheel, its friction force).
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // -- State ------------------------------------------------------------------------------

    int getSceneIndex() const { return m_sceneIndex; }
    int getLevelIndex() const { return m_levelIndex; }
    MXCameraMode getCameraMode() const { return m_cameraMode; }
    MXGameMode getGameMode() const { return m_gameMode; }
    MXRacePhase getRacePhase() const { return m_racePhase; }
    b2World* getWorld() const { return m_world.get(); }
    /// At least one finger is down.
    bool isTouching() const { return m_touching; }
    /// Location of the controlling finger, design units.
    engine::Vec2 getControlPoint() const { return m_controlPoint; }
    /// Id of the controlling finger, −1 for none.
    int getControlTouchId() const { return m_controlTouchId; }
    /// Every finger down, in the order they went down.
    const std::vector<std::pair<int, engine::Vec2>>& getTouchPoints() const {
        return m_touchPoints;
    }
    /// Last accelerometer x, in g.
    float getAccelX() const { return m_accelX; }
    bool isRideOver() const override { return m_rideOver; }
    void setRideOver() override { m_rideOver = true; }
    bool isStarted() const { return m_started; }
    void setStarted(bool started) { m_started = started; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    /// The camera action (held by the layer); null when nothing is followed.
    MXFollow* getFollowAction() const { return m_followAction; }
    const std::vector<CNLineTag>& getMainLines() const { return m_mainLines; }
    const std::vector<CNLineTag>& pitLines() const override { return m_pitLines; }
    MXBike* getBike() const { return m_bike; }
    MXTerrain* getTerrain() const { return m_terrain; }
    /// Ghosts that start with the race; only the first is ever filled.
    const std::array<MXShadow*, 3>& getGhosts() const { return m_ghosts; }
    /// The ghost the camera follows in watch mode.
    MXShadow* getFollowedGhost() const { return m_followedGhost; }
    MXDestination* getDestination() const { return m_destination; }
    /// Race time in frames of 1/60 s.
    int getFrameCount() const { return m_frameCount; }
    void setFrameCount(int frames) { m_frameCount = frames; }
    const std::string& getLevelTag() const { return m_levelTag; }
    int getMotoId() const { return m_motoId; }
    int getRoleId() const { return m_roleId; }
    /// Bike and rider of the run; set before `loadLevel` builds the bike.
    void setMotoId(int motoId) { m_motoId = motoId; }
    void setRoleId(int roleId) { m_roleId = roleId; }
    MXLevelUILayer* getRaceController() const { return m_controller; }

    // -- MXBikeDelegate ---------------------------------------------------------------------

    bool isRaceStarted() const override { return m_started; }
    bool isRacePaused() const override { return m_paused; }
    std::optional<MXFinishFlag> finishFlag() const override;
    void followBikeAbovePitFloor(float pitFloor) override;
    int raceFrameCount() const override { return m_frameCount; }
    int sceneIndex() const override { return m_sceneIndex; }
    int levelIndex() const override { return m_levelIndex; }
    int cameraMode() const override { return m_cameraMode; }
    int gameMode() const override { return m_gameMode; }
    unsigned triesCount() const override;
    void setTriesCount(unsigned tries) override;
    void setRetryMark() override;
    void disableHudMenu() override;
    void completeGame() override;
    void unfinishedGame() override;
    void scheduleCompleteGameCallback(float delay) override;
    void scheduleResetGameCallback(float delay) override;
    float bestTimeInSeconds() const override;
    void uploadScore(int sceneIndex, int levelIndex, float seconds) override;

    /// Delay between the end of a watched recording and the race controller's stop pop-up, s.
    static constexpr float kVideoOverDelay = 0.8f;

protected:
    MXLevelLayer() = default;
    ~MXLevelLayer() override;

private:
    /// Runs the camera on the layer, places the view once and holds the action.
    void followNode(engine::Node* node);
    void startGhosts();
    /// The first finger still down becomes the controlling one.
    void handOverControl();

    int m_sceneIndex = 0;
    int m_levelIndex = 0;
    MXCameraMode m_cameraMode = kMXCameraModeRide;
    MXGameMode m_gameMode = kMXGameModeSingle;
    std::unique_ptr<b2World> m_world;
    bool m_touching = false;
    engine::Vec2 m_controlPoint;
    int m_controlTouchId = -1;
    std::vector<std::pair<int, engine::Vec2>> m_touchPoints; // in order of going down
    float m_accelX = 0;
    bool m_rideOver = false;
    bool m_started = false;
    bool m_paused = false;
    MXFollow* m_followAction = nullptr; // retained
    std::vector<CNLineTag> m_mainLines;
    std::vector<CNLineTag> m_pitLines;
    MXBike* m_bike = nullptr;
    MXTerrain* m_terrain = nullptr;
    std::array<MXShadow*, 3> m_ghosts{};
    MXShadow* m_followedGhost = nullptr;
    MXDestination* m_destination = nullptr;
    int m_frameCount = 0;
    std::string m_levelTag;
    MXRacePhase m_racePhase = kMXRacePhaseInitial;
    int m_motoId = 1;
    int m_roleId = 1;
    MXLevelUILayer* m_controller = nullptr; // the parent; not retained
    bool m_videoOverScheduled = false;
};
