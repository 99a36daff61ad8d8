/*
 * Builds one level as a layer and runs it frame by frame. Loading creates the physics world first,
 * then the finish flag, the terrain, and either the bike or the watched ghost with the camera on
 * it. Touch and accelerometer handlers leave their input in members, and the update passes it to
 * the bike after the world step. The started, paused and ride-over flags decide how much of a
 * frame runs. The bike's tries, end-of-run and score calls are forwarded to the race controller,
 * and without one they do nothing or return 0.
 */
#include "MXLevelLayer.h"

#include "BKDataGame.h"
#include "CNLevelData.h"
#include "CNPhysics.h"
#include "MXBike.h"
#include "MXDestination.h"
#include "MXFollow.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXTerrain.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Sound.h"

#include <algorithm>

namespace {

// Every problem the game shows while loading goes through the assertion box, naming the check
// that found it and saying what is wrong; the log keeps it too.
void reportLoadProblem(const CNLevelProblem& problem) {
    std::string text = problem.message;
    // A negative element number means the problem belongs to no single element, so the text gets
    // no prefix. Element 3 with the message "bad line" reads "element 3: bad line".
    if (problem.element >= 0) {
        text = "element " + std::to_string(problem.element) + ": " + text;
    }
    engine::log("Level problem: %s", text.c_str());
    SHSupports::SHAssert::fail(problem.file, problem.function, problem.line, text);
}

} // namespace

MXLevelLayer* MXLevelLayer::createLevel(int sceneIndex, int levelIndex, MXCameraMode cameraMode,
                                        MXGameMode gameMode, MXRacePhase racePhase,
                                        MXLevelUILayer* controller) {
    // Every field is set before init and loadLevel, because loading reads the indices, the modes,
    // the controller and the bike and rider ids. Only a failed init returns nullptr; a level with
    // load problems still returns a layer, with the affected parts left null.
    auto* layer = new MXLevelLayer;
    layer->m_sceneIndex = sceneIndex;
    layer->m_levelIndex = levelIndex;
    layer->m_cameraMode = cameraMode;
    layer->m_gameMode = gameMode;
    layer->m_racePhase = racePhase;
    layer->m_controller = controller;
    if (gameMode == kMXGameModeSingle) {
        const BKDataGame* game = BKDataGame::shareGame();
        layer->m_motoId = static_cast<int>(game->motoID);
        layer->m_roleId = static_cast<int>(game->characterID);
        if (controller != nullptr) {
            controller->setMotoId(layer->m_motoId);
            controller->setRoleId(layer->m_roleId);
        }
    }
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->loadLevel();
    return engine::autoreleased(layer);
}

MXLevelLayer::~MXLevelLayer() {
    // Gives back the reference taken in followNode.
    if (m_followAction != nullptr) {
        m_followAction->release();
        m_followAction = nullptr;
    }
    // The children still point into the world through their bodies; they are released after
    // this (by the node base), and none of them touches its bodies then.
}

bool MXLevelLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    // Scheduled before the bike and the ghosts exist, so the world steps before their updates.
    scheduleUpdate();
    setTouchEnabled(true);
    setAccelerometerEnabled(true);
    return true;
}

void MXLevelLayer::onEnter() {
    Layer::onEnter();
    // One reading per frame.
    setAccelerometerInterval(engine::Director::getInstance()->getAnimationInterval());
}

void MXLevelLayer::registerWithTouchDispatcher() {
    engine::TouchDispatcher::getInstance()->addStandardDelegate(this, 0);
}

// -- Loading ---------------------------------------------------------------------------------

void MXLevelLayer::initPhysics() {
    // Has to come before the terrain and the bike are built, since both are created in this world.
    m_world = CNCreatePhysicsWorld(this);
}

void MXLevelLayer::loadLevel() {
    initPhysics();
    // Only the single-player race names a level file.
    if (!SH_ASSERT(m_gameMode == kMXGameModeSingle)) {
        return;
    }
    CNLevelData data = CNLoadLevelFile(CNLevelFileName(m_sceneIndex, m_levelIndex));
    for (const CNLevelProblem& problem : data.problems) {
        // Missing ground under the start concerns only a bike, so watch mode, which builds none,
        // does not report it.
        const bool riderOnly = problem.kind == CNLevelProblemKind::NoGroundUnderStart;
        if (problem.raisesAssertion && (!riderOnly || m_cameraMode == kMXCameraModeRide)) {
            reportLoadProblem(problem);
        }
    }
    // The layer stays usable here with only its world: bike, terrain, flag and ghosts are null,
    // and the code that uses them checks for that.
    if (!data.elementsRead) {
        return;
    }
    // The lists are moved out of the loaded data, so from here on the members are the ones to
    // read, as the terrain call below does.
    m_levelTag = std::move(data.tag);
    m_mainLines = std::move(data.mainLines);
    m_pitLines = std::move(data.pitLines);

    if (data.flagPosition) {
        m_destination = createDestination(*data.flagPosition, data.finishKind);
    }
    m_terrain = createTerrain(m_mainLines);

    if (m_cameraMode == kMXCameraModeRide) {
        if (data.bikePosition) {
            m_bike = createBike(*data.bikePosition);
            followNode(m_bike);
        }
        // An empty text means there is no stored run to race against, and the ghost slot stays
        // null.
        const std::string best = MXInfo::getAloneVideoStr(m_sceneIndex, m_levelIndex);
        if (!best.empty()) {
            m_ghosts[0] = createShadow(best, kMXShadowRoleRecordedRun, std::string());
        }
        return;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path =
        files->fullPathForFilename(CNVideoFileName(m_sceneIndex, m_levelIndex));
    // An unreadable file becomes an empty text. If no ghost comes of it, followNode returns early
    // and the update ends the watching once the race has started.
    const std::string recording = files->getStringFromFile(path).value_or(std::string());
    m_followedGhost = createShadow(recording, kMXShadowRoleRecordedRun, std::string());
    // The same ghost is held twice: the array lets startGhosts start it, and m_followedGhost lets
    // the update see when it has finished.
    m_ghosts[0] = m_followedGhost;
    followNode(m_followedGhost);
}

MXDestination* MXLevelLayer::createDestination(engine::Vec2 point, int finishKind) {
    MXDestination* flag = MXDestination::create(finishKind);
    if (flag == nullptr) {
        return nullptr;
    }
    flag->setPosition(point);
    addChild(flag, 0);
    return flag;
}

MXTerrain* MXLevelLayer::createTerrain(const std::vector<CNLineTag>& lines) {
    MXTerrain* terrain = MXTerrain::create(m_world.get(), lines, m_sceneIndex);
    if (terrain == nullptr) {
        return nullptr;
    }
    terrain->setPosition(0, 0);
    addChild(terrain, 0);
    return terrain;
}

MXBike* MXLevelLayer::createBike(engine::Vec2 position) {
    // Dereferences the world, so initPhysics must have run. The layer passes itself as the
    // delegate through which the bike asks about the race and reports its end.
    MXBike* bike = MXBike::create(*m_world, position, m_motoId, m_roleId, this);
    if (bike != nullptr) {
        addChild(bike, 1);
    }
    return bike;
}

MXShadow* MXLevelLayer::createShadow(const std::string& recordingText, MXShadowRole role,
                                     const std::string& name) {
    const bool rideMode = m_cameraMode == kMXCameraModeRide && m_gameMode == kMXGameModeSingle;
    MXShadow* ghost = MXShadow::create(recordingText, role, name, rideMode);
    if (ghost == nullptr) {
        return nullptr;
    }
    // The ghost is a child of this layer and its update only runs while it is, so the query
    // never outlives the layer.
    ghost->setPauseQuery([this] { return m_paused; });
    addChild(ghost, 0);
    return ghost;
}

void MXLevelLayer::followNode(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    MXFollow* follow = MXFollow::create(node, CNLevelCameraBounds());
    if (follow == nullptr) {
        return;
    }
    if (m_controller != nullptr) {
        follow->setBackgroundLayers(m_controller->getNearBackground(),
                                    m_controller->getFarBackground());
    }
    // This reference keeps the action alive after stopAction, which the resume in onTouchesBegan
    // relies on when it stops the action and runs it again.
    follow->retain();
    if (m_followAction != nullptr) {
        // The old action is stopped before the layer's reference to it is dropped, so the pointer
        // is still valid during the call.
        stopAction(m_followAction);
        m_followAction->release();
    }
    m_followAction = follow;
    runAction(follow);
    // The view is right before the first frame is drawn.
    follow->placeView();
}

void MXLevelLayer::followBikeAbovePitFloor(float pitFloor) {
    if (m_followAction == nullptr || m_bike == nullptr) {
        return;
    }
    engine::Rect bounds = CNLevelCameraBounds();
    bounds.origin.y = pitFloor;
    // Re-aims the running action instead of making a new one, so the background layers set in
    // followNode stay attached.
    m_followAction->initWithTarget(m_bike, bounds);
}

// -- Loop ------------------------------------------------------------------------------------

void MXLevelLayer::update(float) {
    // While paused or over, neither the world nor the race time advances.
    if (m_rideOver || m_paused || m_world == nullptr) {
        return;
    }
    // The world steps even before the race has started; input and the frame count wait for
    // m_started. PostSolve is called from within this step.
    CNStepWorld(*m_world);
    if (m_bike != nullptr && m_started) {
        std::uint8_t throttle = kMXThrottleNone;
        if (m_touching) {
            const float half = engine::Director::getInstance()->getWinSize().width * 0.5f;
            // The exact middle counts as the right half: in a window 480 wide, x = 239 brakes and
            // x = 240 accelerates.
            throttle = m_controlPoint.x < half ? kMXThrottleBrake : kMXThrottleAccelerate;
        }
        m_bike->setThrottle(throttle);
        m_bike->setLean(m_accelX);
    }
    if (m_started) {
        // Race time counts updates and ignores the elapsed time passed in, so 150 counts are 2.5 s
        // at 60 frames per second.
        ++m_frameCount;
    }
    if (m_cameraMode == kMXCameraModeWatch && m_gameMode == kMXGameModeSingle && m_started &&
        !m_videoOverScheduled) {
        // Without a ghost (no recording could be made of the file) there is nothing to watch.
        if (m_followedGhost == nullptr || m_followedGhost->isFinished()) {
            // From the next frame the update returns at its first check. The delayed callback runs
            // on the controller's schedule, not on this layer's.
            m_rideOver = true;
            m_videoOverScheduled = true;
            if (m_controller != nullptr) {
                m_controller->scheduleOnce(
                    engine::schedule_selector(&MXLevelUILayer::videoOverCallback), kVideoOverDelay);
            }
        }
    }
}

void MXLevelLayer::startGhosts() {
    // Every touch that is allowed to start the race comes through here, so a ghost can receive
    // start() more than once in a run.
    for (MXShadow* ghost : m_ghosts) {
        if (ghost != nullptr) {
            ghost->start();
        }
    }
}

void MXLevelLayer::autoStartCallback(float) {
    m_started = true;
    startGhosts();
}

// -- Controls --------------------------------------------------------------------------------

void MXLevelLayer::onTouchesBegan(const engine::Touches& touches, engine::Event*) {
    m_touching = true;
    for (engine::Touch* touch : touches) {
        const int id = touch->getID();
        const engine::Vec2 location = touch->getLocation();
        // Only the first finger steers the throttle. With one finger held on the left, a second on
        // the right changes nothing until the first lifts.
        if (m_controlTouchId < 0) {
            m_controlTouchId = id;
            m_controlPoint = location;
        }
        auto known = std::find_if(m_touchPoints.begin(), m_touchPoints.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        if (known != m_touchPoints.end()) {
            // A known id is updated in place, which keeps the list in order of going down for
            // handOverControl.
            known->second = location;
        } else {
            m_touchPoints.emplace_back(id, location);
        }
    }
    // Without a controller any touch starts the race. When the start is not allowed, the finger is
    // still recorded above.
    if (m_controller == nullptr || m_controller->isStartAllowed()) {
        m_started = true;
        startGhosts();
    }
    // Any new touch also ends a pause, whether or not the start was allowed.
    if (m_paused) {
        m_paused = false;
        if (m_followAction != nullptr) {
            stopAction(m_followAction);
            runAction(m_followAction);
        }
        engine::Sound::current().resumeAllEffects();
    }
}

void MXLevelLayer::onTouchesMoved(const engine::Touches& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        const int id = touch->getID();
        const engine::Vec2 location = touch->getLocation();
        if (id == m_controlTouchId) {
            m_controlPoint = location;
        }
        // The list is updated for every finger, so one that takes over control later does so from
        // its latest position.
        for (auto& entry : m_touchPoints) {
            if (entry.first == id) {
                entry.second = location;
            }
        }
    }
}

void MXLevelLayer::onTouchesEnded(const engine::Touches& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        const int id = touch->getID();
        if (id == m_controlTouchId) {
            m_controlTouchId = -1;
        }
        std::erase_if(m_touchPoints, [id](const auto& entry) { return entry.first == id; });
    }
    // Called after all lifted fingers are removed, so control cannot pass to one that went up in
    // the same event.
    handOverControl();
}

void MXLevelLayer::onTouchesCancelled(const engine::Touches& touches, engine::Event* event) {
    // A cancelled touch counts as lifted; otherwise its entry would stay in the list and keep the
    // throttle on.
    onTouchesEnded(touches, event);
}

void MXLevelLayer::handOverControl() {
    if (m_touchPoints.empty()) {
        // The control point keeps its old value, but the update ignores it while m_touching is
        // false and sends no throttle.
        m_touching = false;
        return;
    }
    // The finger that has been down longest takes over where it was last seen, so the throttle
    // can switch sides without a new touch.
    if (m_controlTouchId < 0) {
        // If fingers 5 and 7 are down and 5 lifts, 7 is now at the front and takes control.
        m_controlTouchId = m_touchPoints.front().first;
        m_controlPoint = m_touchPoints.front().second;
    }
}

void MXLevelLayer::didAccelerate(const engine::Acceleration& acceleration) {
    // Only stored here; the update hands the latest reading to the bike once per frame.
    m_accelX = static_cast<float>(acceleration.x);
}

// -- Contacts --------------------------------------------------------------------------------

void MXLevelLayer::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    if (contact == nullptr || impulse == nullptr) {
        return;
    }
    // m_bike is null in watch mode and when the level gave no bike position.
    MXBike::handleContact(*contact, *impulse, m_bike);
}

// -- MXBikeDelegate --------------------------------------------------------------------------

std::optional<MXFinishFlag> MXLevelLayer::finishFlag() const {
    // No flag gives an empty result, which tells the bike that this level has no finish point.
    if (m_destination == nullptr) {
        return std::nullopt;
    }
    return MXFinishFlag{m_destination->getPosition(), m_destination->getFinishKind()};
}

unsigned MXLevelLayer::triesCount() const {
    return m_controller != nullptr ? m_controller->getTriesCount() : 0;
}

void MXLevelLayer::setTriesCount(unsigned tries) {
    if (m_controller != nullptr) {
        m_controller->setTriesCount(tries);
    }
}

void MXLevelLayer::setRetryMark() {
    if (m_controller != nullptr) {
        m_controller->setRetryMark(true);
    }
}

void MXLevelLayer::disableHudMenu() {
    if (m_controller != nullptr) {
        m_controller->disableHudMenu();
    }
}

void MXLevelLayer::completeGame() {
    if (m_controller != nullptr) {
        m_controller->completeGame();
    }
}

void MXLevelLayer::unfinishedGame() {
    if (m_controller != nullptr) {
        m_controller->unfinishedGame();
    }
}

void MXLevelLayer::scheduleCompleteGameCallback(float delay) {
    if (m_controller != nullptr) {
        // The timer is placed on the controller, whose method it calls, so pausing this layer
        // through m_paused does not hold it back.
        m_controller->scheduleOnce(engine::schedule_selector(&MXLevelUILayer::completeGameCallback),
                                   delay);
    }
}

void MXLevelLayer::scheduleResetGameCallback(float delay) {
    if (m_controller != nullptr) {
        m_controller->scheduleOnce(engine::schedule_selector(&MXLevelUILayer::resetGameCallback),
                                   delay);
    }
}

float MXLevelLayer::bestTimeInSeconds() const {
    // Without a controller the result is 0, the same value a controller holding 0 would give.
    return m_controller != nullptr ? m_controller->getBestTime() : 0;
}

void MXLevelLayer::uploadScore(int sceneIndex, int levelIndex, float seconds) {
    if (m_controller != nullptr) {
        m_controller->uploadScore(sceneIndex, levelIndex, seconds);
    }
}
