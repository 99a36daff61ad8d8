/*
 * Runs whole rides on small level files written by the tests and checks the level layer together
 * with its controller. A test writes a level, opens the race, queues touches and tilt in the input
 * driver and lets frames go by; the ride then ends by finishing, crashing, falling out or reaching
 * the end of a recording. The layer's own state is read through ride(), while tries, stars and the
 * callback scheduled next are read from m_controller. The level file has to be written before the
 * race is opened, because the layer builds itself from it. The final tests cover which finger is
 * in control, and pausing.
 */
#include "RideTestFixture.h"

#include "MXDestination.h"
#include "MXFollow.h"
#include "MXInfo.h"
#include "MXRecording.h"
#include "MXTerrain.h"

#include "engine/Label.h"
#include "engine/Scheduler.h"

#include <cstring>

namespace {

using engine::Vec2;

// Tells what the controller has planned without waiting for the callback to run.
bool isScheduled(engine::SEL_SCHEDULE selector, engine::Ref* target) {
    return engine::Director::getInstance()->getScheduler()->isScheduled(selector, target);
}

// How a ride ended shows in which of these two is scheduled on the controller: the complete
// callback after a finish or a lost last try, the reset callback after a crash with tries left.
const engine::SEL_SCHEDULE kCompleteCallback =
    engine::schedule_selector(&MXLevelUILayer::completeGameCallback);
const engine::SEL_SCHEDULE kResetCallback =
    engine::schedule_selector(&MXLevelUILayer::resetGameCallback);

// Adds nothing to RideTest; it gives these tests a suite name of their own.
class MXLevelLayerTest : public RideTest {};

TEST_F(MXLevelLayerTest, LoadBuildsFlagTerrainBikeAndCameraInDrawingOrder) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    MXLevelLayer* layer = ride();

    EXPECT_EQ(layer->getLevelTag(), "fixture");
    ASSERT_NE(layer->getDestination(), nullptr);
    EXPECT_EQ(layer->getDestination()->getPosition(), (Vec2{1200, 100}));
    EXPECT_EQ(layer->getDestination()->getAnchorPoint(), (Vec2{0.5f, 0}));
    ASSERT_NE(layer->getBike(), nullptr);
    EXPECT_EQ(layer->getMainLines().size(), 3u); // the piece and its two side walls
    EXPECT_EQ(layer->getTerrain()->getBody()->GetWorld(), layer->getWorld());
    EXPECT_EQ(layer->getGhosts()[0], nullptr); // no stored best run yet

    // Flag, terrain at z 0, then the bike above them.
    const auto& children = layer->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], layer->getDestination());
    EXPECT_EQ(children[1], layer->getTerrain());
    EXPECT_EQ(children[2], layer->getBike());
    EXPECT_EQ(layer->getBike()->getZOrder(), 1);

    // The view was placed before the first frame: the bike at 35 % / 40 % of the window,
    // clamped so nothing left of x = 0 or below y = 0 shows.
    ASSERT_NE(layer->getFollowAction(), nullptr);
    // The bike starts at x = 200, so the layer stands at 168 − 200 = −32. For y the hold point
    // asks for 128 − 114.5 = 13.5, which the clamp lowers to 0.
    EXPECT_EQ(layer->getPosition().x, 480 * 0.35f - 200);
    EXPECT_EQ(layer->getPosition().y, 0.0f); // 128 − 114.5 would show what lies below y = 0
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXLevelLayerTest, BrokenLevelsBuildWhatTheirFileAllows) {
    // Missing file: the assertion box, then nothing.
    openRace(0, 3);
    ASSERT_EQ(m_asserts.size(), 1u);
    EXPECT_NE(m_asserts[0].find("function:CNLoadLevelFile line:"), std::string::npos)
        << m_asserts[0];
    EXPECT_NE(m_asserts[0].find("level003.plist\" not found"), std::string::npos) << m_asserts[0];
    EXPECT_EQ(ride()->getBike(), nullptr);
    EXPECT_EQ(ride()->getTerrain(), nullptr);
    EXPECT_NE(ride()->getWorld(), nullptr);

    // "element" as text: nothing built, and no message.
    m_asserts.clear();
    writeResource("level004.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                    "<key>element</key><string>none</string></dict></plist>");
    engine::Director::getInstance()->reset();
    // The handler that passes queued input on at the start of a frame is registered again after
    // the reset, so that the second race gets its touches too.
    engine::Director::getInstance()->addFrameStartHandler(
        [] { engine::InputDriver::getInstance()->dispatchPending(kFrameTime); });
    openRace(0, 4);
    EXPECT_TRUE(m_asserts.empty());
    EXPECT_EQ(ride()->getTerrain(), nullptr);

    // No ground under the start: no bike (the assertion only when the player rides).
    writeLevel(0, 5, {{"00001", 1100, 100, 16}, {"01000", 200, 200}, {"02000", 1200, 110}});
    m_asserts.clear();
    // Both layers are built straight from createLevel(), so the same file can be tried in ride
    // mode and in watch mode and the assertions of each counted separately.
    MXLevelLayer* riding = MXLevelLayer::createLevel(0, 5, kMXCameraModeRide, kMXGameModeSingle,
                                                     kMXRacePhaseRace, nullptr);
    EXPECT_EQ(riding->getBike(), nullptr);
    EXPECT_NE(riding->getTerrain(), nullptr);
    ASSERT_EQ(m_asserts.size(), 1u);
    // The box names the check that failed and says what is wrong.
    EXPECT_NE(m_asserts[0].find("CNLevelData.cpp function:placeFlagAndBike line:"),
              std::string::npos)
        << m_asserts[0];
    EXPECT_NE(m_asserts[0].find("\nno horizontal segment under the start"), std::string::npos)
        << m_asserts[0];
    m_asserts.clear();
    MXLevelLayer* watching = MXLevelLayer::createLevel(0, 5, kMXCameraModeWatch, kMXGameModeSingle,
                                                       kMXRacePhaseRace, nullptr);
    EXPECT_EQ(watching->getBike(), nullptr);
    // Only the missing shipped recording is reported, not the start.
    EXPECT_EQ(m_asserts.size(), 1u);
}

TEST_F(MXLevelLayerTest, ScriptedRunFinishesScoresAndStoresItsRecording) {
    writeLevel(0, 0, flatLevel());
    openRace(0, 0);
    ASSERT_EQ(m_controller->getTriesCount(), 3u);
    // Before the first touch the world steps, but race time does not run.
    frames(10);
    // Ten frames have passed but none is counted. Scores and recordings use this count, so the
    // time a player waits before the first touch costs nothing.
    EXPECT_EQ(ride()->getFrameCount(), 0);
    EXPECT_FALSE(ride()->isStarted());

    // The limit keeps a ride that never ends from hanging the test. A result of 600 would mean the
    // limit was hit, hence the strict comparison on the next line.
    const int ran = rideUntilOver(600);
    ASSERT_LT(ran, 600);
    const MXBike* bike = ride()->getBike();
    EXPECT_TRUE(bike->isFinished());
    EXPECT_FALSE(bike->isCrashed());
    EXPECT_EQ(ride()->getFrameCount(), ran);

    // Scored at once: a first finish is always a record.
    EXPECT_TRUE(m_controller->isCompleted());
    EXPECT_TRUE(m_controller->isNewRecord());
    EXPECT_EQ(m_controller->getStars(), 3);
    EXPECT_EQ(m_controller->getTime(), MXLevelUILayer::secondsFromFrames(ran));
    // The stored best time is in frames, while the controller's getTime() is in seconds;
    // secondsFromFrames() links the two.
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 0), ran);
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 0), 3);
    EXPECT_TRUE(MXInfo::isLevelUnlocked(0, 1));
    EXPECT_TRUE(isScheduled(kCompleteCallback, m_controller));
    // Finishing costs no try, unlike a crash or a fall.
    EXPECT_EQ(m_controller->getTriesCount(), 3u);

    // The run's recording was stored and rides along as the ghost of the next attempt.
    const std::string stored = MXInfo::getAloneVideoStr(0, 0);
    const std::optional<MXRecording> recording = MXRecording::fromText(stored);
    ASSERT_TRUE(recording.has_value());
    EXPECT_TRUE(recording->complete);
    EXPECT_EQ(recording->time, ran);
    // Builds a new layer, so ride() has to be asked again afterwards. The ghost is there because
    // the recording was stored before this call.
    m_controller->startGame();
    ASSERT_NE(ride()->getGhosts()[0], nullptr);
    EXPECT_EQ(ride()->getGhosts()[0]->getSamples().size(), recording->samples.size());
    // Ghosts are at z 0 and the bike is at z 1, so the player's bike is drawn on top.
    EXPECT_EQ(ride()->getGhosts()[0]->getZOrder(), 0);
    EXPECT_EQ(m_controller->getTriesCount(), 3u);
}

TEST_F(MXLevelLayerTest, SameInputsGiveTheSameRide) {
    writeLevel(0, 0, flatLevel());
    struct Outcome {
        int frames = 0;
        b2Vec2 position;
        float angle = 0;
        std::vector<MXAffineTransformTag> samples;
    };
    // Everything that could differ between two runs is set up anew: the Director, the input
    // handler, the race and the same tilt. The race must be open before the ride is driven, and
    // the results are copied out before the next run replaces the layer.
    auto run = [this] {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrameTime); });
        openRace(0, 0);
        engine::InputDriver::getInstance()->tilt(0.2, 0, 0);
        rideUntilOver(600);
        const b2Body* chassis = ride()->getBike()->getChassisBody();
        return Outcome{ride()->getFrameCount(), chassis->GetPosition(), chassis->GetAngle(),
                       ride()->getBike()->getSamples()};
    };
    const Outcome first = run();
    const Outcome second = run();
    EXPECT_EQ(first.frames, second.frames);
    // The bytes are compared, not the values with a tolerance: even a difference in the last bit
    // of a float fails, and so does 0 against −0.
    EXPECT_EQ(std::memcmp(&first.position, &second.position, sizeof first.position), 0);
    EXPECT_EQ(std::memcmp(&first.angle, &second.angle, sizeof first.angle), 0);
    EXPECT_EQ(first.samples, second.samples);
}

TEST_F(MXLevelLayerTest, CrashCostsATryAndRebuildsTheRide) {
    // A low rail over the road: the wheels pass under it, the rider does not.
    std::vector<RidePiece> pieces = flatLevel();
    pieces.push_back({"00000", 560, 135, 4});
    writeLevel(0, 20, pieces);
    openRace(0, 20);
    MXLevelLayer* first = ride();
    // The reset further down replaces this layer. Without the extra reference it could be freed
    // while it is still being read, and a new layer at the same address would make the two look
    // the same.
    first->retain();

    rideUntilOver(600);
    ASSERT_TRUE(first->isRideOver());
    EXPECT_TRUE(first->getBike()->isCrashed());
    EXPECT_FALSE(first->getBike()->isFinished());
    // The crash takes one of the three tries. Two are left, so the controller plans a reset and
    // not the end of the level.
    EXPECT_EQ(m_controller->getTriesCount(), 2u);
    EXPECT_TRUE(m_controller->getRetryMark());
    EXPECT_TRUE(isScheduled(kResetCallback, m_controller));
    EXPECT_FALSE(isScheduled(kCompleteCallback, m_controller));

    // The world stops with the run.
    const b2Vec2 stopped = first->getBike()->getChassisBody()->GetPosition();
    frames(5);
    EXPECT_EQ(first->getBike()->getChassisBody()->GetPosition(), stopped);

    // 1.7 s later a new ride, the tries count kept.
    engine::InputDriver::getInstance()->touchUp(1, {360, 160});
    // 110 frames at 60 a second are about 1.83 s, just past the delay of 1.7 s, which is 102
    // frames.
    frames(110);
    EXPECT_NE(ride(), first);
    EXPECT_EQ(m_controller->getTriesCount(), 2u);
    EXPECT_FALSE(m_controller->getRetryMark());
    EXPECT_FALSE(ride()->isStarted());
    // Balances the retain() above.
    first->release();
}

TEST_F(MXLevelLayerTest, FallOnTheLastTryEndsTheLevel) {
    // The ground ends at x = 588: riding on drops the bike out of the world.
    writeLevel(
        0, 22,
        {{"00001", 332, 100, 4}, {"01000", 200, 110}, {"00001", 3000, 100}, {"02000", 3000, 110}});
    openRace(0, 22);
    // With a single try left the fall brings the count to 0, and the level ends instead of being
    // reset.
    m_controller->setTriesCount(1);
    rideUntilOver(900);
    const MXBike* bike = ride()->getBike();
    ASSERT_TRUE(ride()->isRideOver());
    EXPECT_TRUE(bike->isFellOut());
    EXPECT_EQ(m_controller->getTriesCount(), 0u);
    // The complete callback is also the way out of a lost level, so being scheduled does not mean
    // completed. The level was not finished: no stars, and −1 as the time.
    EXPECT_FALSE(m_controller->isCompleted());
    EXPECT_EQ(m_controller->getStars(), 0);
    EXPECT_EQ(m_controller->getTime(), -1.0f);
    EXPECT_EQ(m_controller->getBestTime(), 1024.0f); // no time stored yet
    EXPECT_TRUE(isScheduled(kCompleteCallback, m_controller));
    EXPECT_FALSE(isScheduled(kResetCallback, m_controller));
}

TEST_F(MXLevelLayerTest, WatchModeReplaysTheShippedRecordingWithoutABike) {
    writeLevel(2, 7, flatLevel());
    MXRecording recording;
    for (int i = 0; i < 5; ++i) {
        // Five samples, 30 units apart, make four stretches for the ghost to travel.
        recording.samples.push_back({200.0f + 30 * i, 114.5f, 0});
    }
    recording.lastFrames = 3;
    // The name holds scene 2 and the two-digit level 07. The file must exist before the race is
    // opened, or the layer reports a missing recording.
    writeResource("video207", recording.toText());
    openRace(2, 7, kMXCameraModeWatch);
    MXLevelLayer* layer = ride();

    EXPECT_EQ(layer->getBike(), nullptr);
    ASSERT_NE(layer->getFollowedGhost(), nullptr);
    EXPECT_EQ(layer->getGhosts()[0], layer->getFollowedGhost());
    EXPECT_EQ(layer->getFollowedGhost()->getChassisSprite()->getOpacity(), 255);
    EXPECT_EQ(m_controller->getStartHintLabel(), nullptr); // no hints in watch mode

    // The race starts by itself 0.4 s after the ride is built, not on a touch.
    int waited = 0;
    // 0.4 s are 24 frames at 60 a second; the range checked below leaves room for a frame or two
    // of rounding. The limit of 60 ends the loop if the race never starts.
    while (!layer->isStarted() && waited < 60) {
        frames(1);
        ++waited;
    }
    EXPECT_GE(waited, 23);
    EXPECT_LE(waited, 26);
    EXPECT_TRUE(layer->getFollowedGhost()->isStarted());

    // Three stretches of 6 frames and a last one of 3: then the recording is over.
    int played = 0;
    // Three stretches of 6 frames and one of 3 make 21 frames, and up to two more are allowed for
    // the start and the end.
    while (!layer->isRideOver() && played < 100) {
        frames(1);
        ++played;
    }
    EXPECT_TRUE(layer->isRideOver());
    EXPECT_GE(played, 21);
    EXPECT_LE(played, 23);
    EXPECT_TRUE(
        isScheduled(engine::schedule_selector(&MXLevelUILayer::videoOverCallback), m_controller));
}

// -- Controls --------------------------------------------------------------------------------

TEST_F(MXLevelLayerTest, ControllingFingerHandsOverToTheFingerDownLongest) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    engine::InputDriver* input = engine::InputDriver::getInstance();
    MXLevelLayer* layer = ride();
    MXBike* bike = layer->getBike();

    struct Step {
        const char* what;
        // A pointer to the driver's method, so that a row of the table can name the call to make
        // for its step.
        void (engine::InputDriver::*action)(int, Vec2);
        int id;
        Vec2 at;
        int controlId;
        std::uint8_t throttle;
    };
    // A finger at x = 240 or further right gives throttle 1, one further left gives 2, and no
    // finger gives 0 with the id −1. A new finger never takes over while another is in control.
    // When finger 1 is lifted, control passes to finger 2, and the throttle changes at once to
    // suit that finger's side.
    const Step steps[] = {
        {"right finger down", &engine::InputDriver::touchDown, 1, {400, 100}, 1, 1},
        {"left finger down", &engine::InputDriver::touchDown, 2, {100, 100}, 1, 1},
        {"left finger moves", &engine::InputDriver::touchMove, 2, {120, 90}, 1, 1},
        {"right finger lifted", &engine::InputDriver::touchUp, 1, {400, 100}, 2, 2},
        {"third finger down", &engine::InputDriver::touchDown, 3, {470, 10}, 2, 2},
        {"left finger cancelled", &engine::InputDriver::touchCancel, 2, {120, 90}, 3, 1},
        {"moved to the middle", &engine::InputDriver::touchMove, 3, {240, 10}, 3, 1},
        {"moved just left of it", &engine::InputDriver::touchMove, 3, {239.5f, 10}, 3, 2},
        {"last finger lifted", &engine::InputDriver::touchUp, 3, {239.5f, 10}, -1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (input->*step.action)(step.id, step.at);
        // The driver only queues the event; it is delivered at the start of the next frame, so one
        // frame has to pass before the layer is read.
        frames(1);
        EXPECT_EQ(layer->getControlTouchId(), step.controlId);
        EXPECT_EQ(bike->getThrottle(), step.throttle);
    }
    EXPECT_FALSE(layer->isTouching());
    EXPECT_TRUE(layer->getTouchPoints().empty());
    // The left finger's control point is where it was last seen.
    EXPECT_EQ(layer->getControlPoint(), (Vec2{239.5f, 10}));
}

TEST_F(MXLevelLayerTest, FingerDownBeforeStartIsAllowedKeepsControl) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    engine::InputDriver* input = engine::InputDriver::getInstance();
    // The touch is still recorded while starting is forbidden: finger 1 gets control although the
    // ride does not begin.
    m_controller->setStartAllowed(false);
    input->touchDown(1, {100, 100});
    frames(1);
    EXPECT_FALSE(ride()->isStarted());
    EXPECT_EQ(ride()->getControlTouchId(), 1);

    m_controller->setStartAllowed(true);
    // This touch starts the ride, but control stays with finger 1. That finger is in the left
    // half, so the bike brakes although the new one is on the right.
    input->touchDown(2, {400, 100});
    input->tilt(0.25, 0, 0);
    frames(1);
    EXPECT_TRUE(ride()->isStarted());
    EXPECT_EQ(ride()->getControlTouchId(), 1);
    EXPECT_EQ(ride()->getBike()->getThrottle(), kMXThrottleBrake);
    EXPECT_EQ(ride()->getAccelX(), 0.25f);
    EXPECT_EQ(ride()->getBike()->getLean(), 0.25f);
}

TEST_F(MXLevelLayerTest, TouchResumesAPausedRideWithCameraAndSounds) {
    writeLevel(0, 12, flatLevel());
    openRace(0, 12);
    engine::InputDriver* input = engine::InputDriver::getInstance();
    input->touchDown(1, {400, 100});
    frames(30);
    m_controller->pauseGame();
    MXLevelLayer* layer = ride();
    EXPECT_TRUE(layer->isPaused());
    // While the ride is paused the camera action no longer counts as running, so the view stands
    // still along with the physics.
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    // The frame count and the chassis position are noted now, so that the ten frames below can be
    // shown to change neither.
    const int frozenAt = layer->getFrameCount();
    const b2Vec2 frozen = layer->getBike()->getChassisBody()->GetPosition();
    frames(10);
    EXPECT_EQ(layer->getFrameCount(), frozenAt);
    EXPECT_EQ(layer->getBike()->getChassisBody()->GetPosition(), frozen);
    EXPECT_TRUE(played(m_sound, "pauseAllEffects"));

    // Coming back from the pop-up shows the resume hint until the next touch.
    m_controller->resumeGame();
    // resumeGame() only brings up the hint here; the ride goes on when the next finger comes down.
    EXPECT_TRUE(m_controller->isResumeHintShown());
    EXPECT_EQ(m_controller->getResumeHintLabel()->getOpacity(), 255);
    // The old finger is lifted first, so that the touch which resumes the ride is a new one.
    input->touchUp(1, {400, 100});
    input->touchDown(2, {400, 100});
    frames(1);
    EXPECT_FALSE(layer->isPaused());
    // The camera action is back, so the view follows the bike again.
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(played(m_sound, "resumeAllEffects"));
    // The frame that delivers the touch is already a ridden one, so race time goes on by exactly
    // one frame with no gap or jump.
    EXPECT_EQ(layer->getFrameCount(), frozenAt + 1);
    EXPECT_FALSE(m_controller->isResumeHintShown());
}

} // namespace
