#include "MXBike.h"

#include "BKDataShare.h"
#include "CNPhysics.h"
#include "MXBikeParts.h"
#include "MXInfo.h"
#include "MXWheel.h"
#include "SHAssert.h"

#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const int g_mxGearShiftTime[3] = {45, 30, 15};

namespace {

// -- Assembly --------------------------------------------------------------------------------

constexpr float kChassisLinearDamping = 0.4f;
constexpr float kChassisAngularDamping = 8.0f;
constexpr float kPartFriction = 0.2f;        // frame, rider and plank
constexpr float kFrameDensity = 1.0f;        // kg/m²
constexpr float kRiderDensity = 0.00001f;    // kg/m²: the rider shapes the hull, not the mass
constexpr float kPlankDensity = 0.000001f;   // kg/m²
constexpr float kPlankHalfWidth = 0.4375f;   // m
constexpr float kPlankHalfHeight = 0.03125f; // m
constexpr float kWheelFriction = 4.0f;
constexpr float kWheelDensity = 1.0f; // kg/m²
// Both wheels hang on springs of 10 Hz with damping ratio 0.4; the world step keeps them there
// as the bike's geometry changes.
const CNWheelSpring kWheelSpring{10.0f, 0.4f};
constexpr float kFrontMaxMotorTorque = 1.0f; // N·m; the front motor stays off
constexpr std::int16_t kBikeGroup = -1;      // bike parts never collide with each other

const b2Vec2 kFrameVertices[4] = {
    {-0.203125f, -0.03125f}, {0.140625f, -0.03125f}, {0.34375f, 0.4375f}, {-0.609375f, 0.4375f}};
const b2Vec2 kRiderVertices[4] = {
    {-0.5f, 0.4375f}, {0.5f, 0.125f}, {-0.125f, 1.375f}, {-0.375f, 1.375f}};

constexpr float kBaseTopSpeed = 56.0f; // rad/s: 18.375 m/s at the wheel radius

// -- Drive -----------------------------------------------------------------------------------

constexpr float kMinMotorSpeed = 7.0f;     // rad/s, the target on a fresh press
constexpr float kMotorSpeedStep = 1.0f;    // rad/s added per accelerating step
constexpr int kResyncFrames = 30;          // the target follows the ground every 31 steps
constexpr float kMaxMotorTorque = 28.0f;   // N·m, at top speed
constexpr float kRestMotorTorque = 7.0f;   // N·m, at rest
constexpr float kTopGroundSpeed = 18.375f; // m/s
constexpr float kTopGroundSpeedSquared = 337.640625f;
constexpr float kRearForceFactor = -0.5f; // torque per N of rear friction across the chassis
constexpr float kMotorReactionFactor = 3850.0f;
constexpr float kLeanLimit = 0.3f;          // g
constexpr float kLeanAirborne = 10.0f;      // torque strength with no wheel down or both and a
                                            // forward lean
constexpr float kLeanGrounded = 25.0f;      // torque strength with one wheel down
constexpr double kLeanHandling = 16.666666; // strength per unit of handling bonus
constexpr double kSpinBase = 3.0;
constexpr double kSpinHandling = 10.0;
constexpr double kSpinReversal = 3.3333333;
constexpr float kUprightLimit = 2.3561945f; // rad (3π/4)
constexpr double kLeanTargetDegrees = 200.0;
constexpr double kLeanTargetHandling = 666.66667;
constexpr float kLeanAttitudeGain = 10.0f;
constexpr float kMaxSpin = 2.0f; // rad/s

// -- Run -------------------------------------------------------------------------------------

constexpr float kFinishNear = 32.0f;   // units beyond the flag where the window opens
constexpr float kFinishFar = 96.0f;    // and where it closes
constexpr float kFinishTall = 320.0f;  // window height of finish kind 0
constexpr float kFinishNarrow = 90.0f; // window height of every other kind
constexpr float kCoverScale = 4.0f;    // the shield grows in from four times its size
constexpr float kCoverFade = 0.2f;     // s
constexpr unsigned kCoverBlinks = 1024;
constexpr int kRunDownFrames = 180;
constexpr float kResultDelay = 1.0f; // s from a finish to the result pop-up
constexpr float kRetryDelay = 1.7f;  // s from a crash or fall to the next attempt
constexpr std::size_t kMaxSamples =
    kMXRecordingLastFrame / kMXRecordingSampleInterval + 2; // regular ones plus the final one

bool isPlaying(int soundId) {
    return soundId >= 0;
}

int playEffect(const char* path, bool loop) {
    return static_cast<int>(engine::Sound::current().playEffect(path, loop));
}

void stopEffect(int& soundId) {
    if (isPlaying(soundId)) {
        engine::Sound::current().stopEffect(static_cast<unsigned>(soundId));
    }
    soundId = -1;
}

// Where a wheel body hangs from the chassis, in m: the hub of the wheel's picture.
b2Vec2 wheelOffset(MXBikePart wheel) {
    const engine::Vec2 offset = MXBikeParts::kRestOffsets[wheel];
    return {offset.x / kCNUnitsPerMetre, offset.y / kCNUnitsPerMetre};
}

void addBikeFixture(b2Body& body, const b2Shape& shape, float friction, float density) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = friction;
    def.density = density;
    def.restitution = 0.0f;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = kBikeGroup;
    body.CreateFixture(&def);
}

b2Body* createPartBody(b2World& world, b2Vec2 position, float angularDamping) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = 0.0f;
    def.linearDamping = kChassisLinearDamping;
    def.angularDamping = angularDamping;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.gravityScale = 1.0f;
    return world.CreateBody(&def);
}

b2WheelJoint* createWheelJoint(b2World& world, b2Body* chassis, b2Body* wheel, b2Vec2 axis,
                               float maxMotorTorque) {
    b2WheelJointDef def;
    def.Initialize(chassis, wheel, wheel->GetPosition(), axis);
    def.enableMotor = false;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = maxMotorTorque;
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&kWheelSpring);
    auto* joint = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
    CNTuneWheelSpring(*joint, kWheelSpring);
    return joint;
}

engine::Node* nodeOf(b2Body* body) {
    return reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
}

} // namespace

MXBike* MXBike::create(b2World& world, engine::Vec2 position, int motoId, int roleId,
                       MXBikeDelegate* delegate) {
    auto* bike = new MXBike;
    if (!bike->assemble(world, position, motoId, roleId, delegate)) {
        delete bike;
        return nullptr;
    }
    return engine::autoreleased(bike);
}

bool MXBike::assemble(b2World& world, engine::Vec2 position, int motoId, int roleId,
                      MXBikeDelegate* delegate) {
    if (!Sprite::init()) {
        return false;
    }
    m_delegate = delegate;
    m_roleId = roleId;
    setPosition(position);
    setAnchorPoint({0, 0});
    setUserData(&m_kind);
    scheduleUpdate();
    m_samples.reserve(kMaxSamples);

    const b2Vec2 origin = CNConvertToPhysics(position);
    m_chassisBody = createPartBody(world, origin, kChassisAngularDamping);
    b2PolygonShape frame;
    frame.Set(kFrameVertices, 4);
    addBikeFixture(*m_chassisBody, frame, kPartFriction, kFrameDensity);
    b2PolygonShape rider;
    rider.Set(kRiderVertices, 4);
    addBikeFixture(*m_chassisBody, rider, kPartFriction, kRiderDensity);
    b2PolygonShape plank;
    plank.SetAsBox(kPlankHalfWidth, kPlankHalfHeight);
    addBikeFixture(*m_chassisBody, plank, kPartFriction, kPlankDensity);

    b2CircleShape wheelShape;
    wheelShape.m_radius = MXBikeParts::kWheelRadius;
    m_rearWheelBody = createPartBody(world, origin + wheelOffset(kMXBikePartRearWheel), 0.0f);
    addBikeFixture(*m_rearWheelBody, wheelShape, kWheelFriction, kWheelDensity);
    m_frontWheelBody = createPartBody(world, origin + wheelOffset(kMXBikePartFrontWheel), 0.0f);
    addBikeFixture(*m_frontWheelBody, wheelShape, kWheelFriction, kWheelDensity);

    // The rear wheel springs straight up; the front one along the fork, towards the frame's
    // front top corner.
    m_rearJoint =
        createWheelJoint(world, m_chassisBody, m_rearWheelBody, {0.0f, 1.0f}, kMaxMotorTorque);
    b2Vec2 forkAxis = kFrameVertices[2] - wheelOffset(kMXBikePartFrontWheel);
    forkAxis.Normalize();
    m_frontJoint =
        createWheelJoint(world, m_chassisBody, m_frontWheelBody, forkAxis, kFrontMaxMotorTorque);
    m_chassisBody->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(this);

    const BKDataMoto* moto = BKDataShare::shareData()->getMoto(static_cast<unsigned>(motoId));
    SH_ASSERT(moto != nullptr);
    const BKDataCharacter* character =
        BKDataShare::shareData()->getCharacter(static_cast<unsigned>(roleId));
    SH_ASSERT(character != nullptr);
    const unsigned speedBonus = moto != nullptr ? moto->cfg[0] : 0;
    m_motoId = motoId;
    m_shieldCount = moto != nullptr ? static_cast<int>(moto->cfg[1]) : 0;

    m_coverSprite = MXBikeParts::createSprite("moto/cover.png");
    m_coverSprite->setPosition(0, CNUIValue(MXBikeParts::kBlastHeight));
    addChild(m_coverSprite, 1);
    m_coverSprite->setVisible(false);

    m_handlingBonus = moto != nullptr ? static_cast<int>(moto->cfg[3]) : 0;
    const double k = m_handlingBonus / 100.0;
    m_leanAirborneStrength = static_cast<float>(kLeanAirborne + kLeanHandling * k);
    m_leanGroundedStrength = static_cast<float>(kLeanGrounded + kLeanHandling * k);
    m_leanSpinGain = kSpinBase + kSpinHandling * k;
    m_leanSpinReversal = 1 + kSpinReversal * k;
    m_leanTargetDegrees = kLeanTargetDegrees + kLeanTargetHandling * k;
    m_gearCount = 3;
    m_gearMaxSpeed[0] = kBaseTopSpeed;
    m_gearMaxSpeed[1] =
        static_cast<float>(double(m_gearMaxSpeed[0]) * (1.0 + double(speedBonus / 2) / 100.0));
    m_gearMaxSpeed[2] =
        static_cast<float>(double(m_gearMaxSpeed[0]) * (1.0 + double(speedBonus) / 100.0));

    m_rearWheelSprite = MXWheel::create(MXBikeParts::image(kMXBikePartRearWheel, moto, character),
                                        kCNPartRearWheel);
    m_frontWheelSprite = MXWheel::create(MXBikeParts::image(kMXBikePartFrontWheel, moto, character),
                                         kCNPartFrontWheel);
    const auto picture = [&](MXBikePart part) {
        return MXBikeParts::createSprite(MXBikeParts::image(part, moto, character));
    };
    m_frontForkSprite = picture(kMXBikePartFrontFork);
    m_chassisSprite = picture(kMXBikePartChassis);
    m_backForkSprite = picture(kMXBikePartBackFork);
    m_riderSprite = picture(kMXBikePartRider);
    const MXBikePartSprites parts = partSprites();
    for (int part = 0; part < kMXBikePartCount; ++part) {
        parts[part]->setPosition(MXBikeParts::restPosition(MXBikePart(part)));
        addChild(parts[part], 0);
    }
    m_backForkPivot = m_backForkSprite->getPosition();
    m_rearWheelBody->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(m_rearWheelSprite);
    m_frontWheelBody->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(m_frontWheelSprite);

    m_stopSound = playEffect("es_stop.wav", true);
    return true;
}

float MXBike::getMaxMotorSpeed(int gear) const {
    if (!SH_ASSERT(gear >= 1 && gear <= m_gearCount)) {
        gear = std::clamp(gear, 1, m_gearCount);
    }
    return m_gearMaxSpeed[gear - 1];
}

// -- Per-frame update -------------------------------------------------------------------------

void MXBike::update(float) {
    if (m_delegate == nullptr || !m_delegate->isRaceStarted() || m_delegate->isRacePaused() ||
        m_delegate->isRideOver()) {
        return;
    }
    syncSprites();
    manipulate();
    checkFinish();
    checkPits();
    checkFall();
    if (m_shieldCount > 0) {
        runShield();
    }
    recordSample();
    if (m_finished || m_crashed || m_fellOut) [[unlikely]] {
        closeRun();
    }
}

// Out of line and apart from the frame's code: it runs once a run, and the frames of riding
// fetch fewer lines of code after the world step has pushed theirs out of the cache.
[[gnu::cold]] [[gnu::noinline]] void MXBike::closeRun() {
    if (m_finished) {
        // The recording saved here and what the race controller scores at the end of the run
        // go to disk in one flush: a crash keeps all of the finish or none of it. The disk is
        // not waited for in the finish frame; the result pop-up waits for it, so what it shows
        // is stored.
        const MXInfo::Batch batch(MXInfo::Batch::Flush::InBackground);
        saveFinishedRun();
        endRun();
    } else {
        // The last try's ad count is stored the same way; the pop-up that follows waits for it.
        const MXInfo::Batch batch(MXInfo::Batch::Flush::InBackground);
        endRun();
    }
}

void MXBike::syncSprites() {
    setPosition(CNConvertToScene(m_chassisBody->GetPosition()));
    setRotation(CNConvertToRotation(m_chassisBody->GetAngle()));
    // The wheels hang on springs: place them where their bodies are, seen from the chassis.
    const engine::AffineTransform toBike = parentToNodeTransform();
    m_rearWheelSprite->setPosition(toBike.apply(CNConvertToScene(m_rearWheelBody->GetPosition())));
    m_rearWheelSprite->setRotation(CNConvertToRotation(m_rearWheelBody->GetAngle()));
    m_frontWheelSprite->setPosition(
        toBike.apply(CNConvertToScene(m_frontWheelBody->GetPosition())));
    m_frontWheelSprite->setRotation(CNConvertToRotation(m_frontWheelBody->GetAngle()));
    const engine::Vec2 fork = m_rearWheelSprite->getPosition() - m_backForkPivot;
    m_backForkSprite->setRotation(
        CNConvertToRotation(std::atan2(fork.y, fork.x) - kBackForkRestAngle));
    m_frontForkSprite->setPosition(m_frontWheelSprite->getPosition());
}

void MXBike::checkFinish() {
    const std::optional<MXFinishFlag> flag = m_delegate->finishFlag();
    if (!SH_ASSERT(flag.has_value())) {
        return;
    }
    const float dx = getPositionX() - flag->position.x;
    const float dy = getPositionY() - flag->position.y;
    const float height = flag->kind == 0 ? CNUIValue(kFinishTall) : CNUIValue(kFinishNarrow);
    // Passing through the window is enough, in any attitude.
    if (CNUIValue(kFinishNear) < dx && dx < CNUIValue(kFinishFar) && 0 < dy && dy < height) {
        m_finished = true;
    }
}

void MXBike::checkPits() {
    if (m_inPit) {
        return;
    }
    const std::vector<CNLineTag>& lines = m_delegate->pitLines();
    if (&lines != m_pitLines || lines.size() != m_pitLineCount) {
        m_pits.reset(lines);
        m_pitLines = &lines;
        m_pitLineCount = lines.size();
    }
    if (m_pits.isBelowAPit(getPositionX(), getPositionY())) {
        m_inPit = true;
        m_pitFloor = getParent() != nullptr ? -getParent()->getPositionY() : 0.0f;
        m_delegate->followBikeAbovePitFloor(m_pitFloor);
    }
}

void MXBike::checkFall() {
    const float y = getPositionY();
    if (y < 0) {
        m_fellOut = true;
        return;
    }
    if (m_inPit) {
        // Below the bottom of the view the bike had on entering the pit.
        const float scale = getParent() != nullptr ? getParent()->getScale() : 1.0f;
        if (scale != 0 && y < m_pitFloor / scale) {
            m_fellOut = true;
        }
    }
}

void MXBike::runShield() {
    if (!m_shieldActive) {
        if (m_crashed && m_shieldsUsed < m_shieldCount) {
            m_crashed = false;
            m_shieldActive = true;
            m_coverSprite->setVisible(true);
            m_coverSprite->stopAllActions();
            m_coverSprite->setScale(kCoverScale);
            m_coverSprite->setOpacity(0);
            m_coverSprite->runAction(engine::Sequence::create({
                engine::Spawn::create({engine::ScaleTo::create(kCoverFade, 1.0f),
                                       engine::FadeTo::create(kCoverFade, 255)}),
                engine::Repeat::create(
                    engine::Sequence::create({engine::FadeTo::create(kCoverFade, 0),
                                              engine::FadeTo::create(kCoverFade, 255)}),
                    kCoverBlinks),
            }));
            playEffect("baohu.mp3", false);
        }
        return;
    }
    m_crashed = false;
    if (++m_shieldTimer >= m_shieldFrames) {
        m_shieldActive = false;
        m_shieldTimer = 0;
        ++m_shieldsUsed;
        m_coverSprite->stopAllActions();
        m_coverSprite->runAction(engine::Sequence::create({
            engine::Spawn::create({engine::ScaleTo::create(kCoverFade, kCoverScale),
                                   engine::FadeTo::create(kCoverFade, 0)}),
            engine::ToggleVisibility::create(),
        }));
    }
}

void MXBike::recordSample() {
    if (m_frameCounter > kMXRecordingLastFrame) {
        return;
    }
    if (m_frameCounter % kMXRecordingSampleInterval == 0 || m_finished || m_fellOut || m_crashed) {
        m_samples.push_back({getPositionX(), getPositionY(), getRotation()});
    }
    ++m_frameCounter;
}

std::string MXBike::recordingText() const {
    MXRecording recording;
    recording.samples = m_samples;
    recording.lastFrames = MXRecording::lastFramesForFrameCounter(m_frameCounter);
    recording.time = m_delegate != nullptr ? m_delegate->raceFrameCount() : m_frameCounter;
    recording.complete = m_finished;
    recording.moto = m_motoId;
    recording.role = m_roleId;
    return recording.toText();
}

void MXBike::saveFinishedRun() {
    const std::string text = recordingText();
    if (m_delegate->gameMode() != 0) {
        return;
    }
    // Runs before the race controller scores the finish, so this compares with the previous
    // best.
    const int scene = m_delegate->sceneIndex();
    const int level = m_delegate->levelIndex();
    if (m_delegate->raceFrameCount() < MXInfo::getBestTimeOfLevel(scene, level)) {
        MXInfo::setAloneVideoStr(scene, level, text);
    }
}

void MXBike::endRun() {
    engine::Sound& sound = engine::Sound::current();
    sound.stopAllEffects();
    m_stopSound = m_moveSound = m_slowSound = -1;
    sound.playEffect(m_finished ? "complete.mp3" : m_crashed ? "moto_exp.mp3" : "fall.mp3");
    m_delegate->setRideOver();
    if (m_delegate->gameMode() == 0) {
        reportEndOfRun();
    }
    if (m_crashed && !m_exploded) {
        explode();
    }
}

void MXBike::reportEndOfRun() {
    if (m_delegate->cameraMode() == 0) {
        m_delegate->disableHudMenu();
    }
    if (!m_finished) {
        const unsigned tries = m_delegate->triesCount();
        const unsigned left = tries > 0 ? tries - 1 : 0;
        m_delegate->setTriesCount(left);
        if (left == 0) {
            MXInfo::aloneLoadChartBoost();
            m_delegate->unfinishedGame();
            m_delegate->scheduleCompleteGameCallback(kRetryDelay);
        } else {
            m_delegate->setRetryMark();
            m_delegate->scheduleResetGameCallback(kRetryDelay);
        }
        return;
    }
    m_delegate->completeGame();
    m_delegate->scheduleCompleteGameCallback(kResultDelay);
    MXInfo::aloneLoadChartBoost();
    m_delegate->uploadScore(m_delegate->sceneIndex(), m_delegate->levelIndex(),
                            m_delegate->bestTimeInSeconds());
}

void MXBike::explode() {
    m_exploded = true;
    MXBikeParts::explode(*this, partSprites());
}

MXBikePartSprites MXBike::partSprites() const {
    return {m_rearWheelSprite, m_frontWheelSprite, m_frontForkSprite,
            m_chassisSprite,   m_backForkSprite,   m_riderSprite};
}

// -- Drive step -------------------------------------------------------------------------------

void MXBike::manipulate() {
    m_speed = m_chassisBody->GetLinearVelocity().Length();
    const float maxSpeed = getMaxMotorSpeed(m_gear);

    // On a fresh press, and every 31 steps while held, the target follows the ground speed.
    ++m_throttleFrames;
    if ((m_throttle != m_lastThrottle && m_throttle == kMXThrottleAccelerate) ||
        m_throttleFrames > kResyncFrames) {
        m_throttleFrames = 0;
        m_motorSpeed =
            std::max(kMinMotorSpeed, std::min(m_speed / MXBikeParts::kWheelRadius, maxSpeed));
    }

    const bool chassisDynamic = m_chassisBody->GetType() == b2_dynamicBody;
    if (m_throttle == kMXThrottleAccelerate) {
        m_rearJoint->EnableMotor(true);
        m_motorSpeed += kMotorSpeedStep;
        if (m_motorSpeed > maxSpeed) {
            m_motorSpeed = maxSpeed;
        }
        // Negative turns the wheel clockwise: the bike drives to the right.
        m_rearJoint->SetMotorSpeed(-m_motorSpeed);
        m_rearJoint->SetMaxMotorTorque(m_speed >= kTopGroundSpeed
                                           ? kMaxMotorTorque
                                           : kRestMotorTorque +
                                                 (kMaxMotorTorque - kRestMotorTorque) * m_speed *
                                                     m_speed / kTopGroundSpeedSquared);
        if (m_rearWheelHit) {
            if (chassisDynamic) {
                m_chassisBody->ApplyTorque(m_rearWheelForce * kRearForceFactor, true);
            }
            m_rearWheelForce = 0;
        }
    } else if (m_throttle == kMXThrottleBrake) {
        m_rearJoint->EnableMotor(false);
        // Lock both wheels for this step; setting a zero spin wakes nothing.
        for (b2Body* wheel : {m_rearWheelBody, m_frontWheelBody}) {
            if (wheel->GetType() != b2_staticBody) {
                wheel->SetAngularVelocity(0.0f);
            }
        }
    } else {
        m_rearJoint->EnableMotor(false);
    }

    // With the same throttle as in the last step and no run-down sound playing, the engine
    // sounds have nothing to do.
    if (m_throttle != m_lastThrottle || isPlaying(m_slowSound)) {
        playEngineSounds();
    }
    m_lastThrottle = m_throttle;

    if (m_motorSpeed == maxSpeed) {
        if (++m_maxSpeedFrames > g_mxGearShiftTime[m_gearCount - 1]) {
            m_maxSpeedFrames = 0;
            m_gear = std::min(m_gear + 1, m_gearCount);
        }
    } else {
        m_maxSpeedFrames = 0;
        if (m_gear > 1 && m_motorSpeed <= getMaxMotorSpeed(m_gear - 1)) {
            --m_gear;
        }
    }

    const float reaction = m_rearJoint->GetReactionTorque(kCNPhysicsTimeStep);
    if (chassisDynamic) {
        m_chassisBody->ApplyTorque(reaction * kMotorReactionFactor, true);
    }

    lean();
}

void MXBike::lean() {
    float angle = m_chassisBody->GetAngle();
    if (angle > b2_pi) {
        angle -= 2 * b2_pi;
    } else if (angle < -b2_pi) {
        angle += 2 * b2_pi;
    }
    if (std::fabs(m_lean) > kLeanLimit) {
        m_lean = std::copysign(kLeanLimit, m_lean);
    }

    const float base = m_leanAirborneStrength;
    float strength = base;
    if (m_frontWheelHit || m_rearWheelHit) {
        // With one wheel down the rider can push harder against it; with both down only a
        // backward lean does.
        if (!(m_frontWheelHit && m_rearWheelHit && m_lean > 0)) {
            strength = m_leanGroundedStrength;
        }
        m_frontWheelHit = false;
        m_rearWheelHit = false;
    }

    const bool chassisStatic = m_chassisBody->GetType() == b2_staticBody;
    const float spin = m_chassisBody->GetAngularVelocity();
    // A positive lean pushes clockwise (nose down); against the current spin it bites harder
    // and turns the spin round.
    if (m_lean * spin > 0) {
        strength =
            static_cast<float>(strength + (strength / base) * m_leanSpinGain * std::fabs(spin));
        if (!chassisStatic) {
            m_chassisBody->SetAngularVelocity(static_cast<float>(-m_leanSpinReversal * spin));
        }
    }
    if (-kUprightLimit < angle && angle < kUprightLimit) {
        const float target =
            static_cast<float>(-m_leanTargetDegrees * m_lean * kCNRadiansPerDegree);
        strength += std::fabs(target - angle) * std::fabs(m_lean) * kLeanAttitudeGain;
    }
    m_leanTorque = 0;
    if (m_chassisBody->GetType() == b2_dynamicBody) {
        m_leanTorque = -strength * m_lean;
        m_chassisBody->ApplyTorque(m_leanTorque, true);
    }
    const float finalSpin = m_chassisBody->GetAngularVelocity();
    if (std::fabs(finalSpin) > kMaxSpin && !chassisStatic) {
        m_chassisBody->SetAngularVelocity(std::copysign(kMaxSpin, finalSpin));
    }
}

[[gnu::noinline]] void MXBike::playEngineSounds() {
    const bool brakePressed = m_throttle == kMXThrottleBrake && m_lastThrottle != kMXThrottleBrake;
    if (m_throttle == kMXThrottleAccelerate && m_lastThrottle != kMXThrottleAccelerate) {
        if (m_frameCounter == 0) {
            playEffect("start.mp3", false);
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "hs_acc%d.mp3", static_cast<int>(lrand48() % 2 + 1));
            playEffect(name, false);
        }
        stopEffect(m_stopSound);
        stopEffect(m_slowSound);
        if (!isPlaying(m_moveSound)) {
            m_moveSound = playEffect("es_move.wav", true);
        }
    } else if (brakePressed) {
        playEffect("deacc.mp3", false);
        if (!isPlaying(m_stopSound)) {
            m_stopSound = playEffect("es_stop.wav", true);
        }
        stopEffect(m_moveSound);
        stopEffect(m_slowSound);
    } else if (m_throttle == kMXThrottleNone && m_lastThrottle == kMXThrottleAccelerate) {
        stopEffect(m_moveSound);
        m_slowSound = playEffect("es_slow.wav", false);
        m_slowCountdown = kRunDownFrames;
    }
    if (!brakePressed && isPlaying(m_slowSound)) {
        if (--m_slowCountdown <= 0) {
            stopEffect(m_slowSound);
            m_stopSound = playEffect("es_stop.wav", true);
        }
    }
}

// -- Contacts ---------------------------------------------------------------------------------

float MXBike::contactFriction(b2Contact& contact, const b2ContactImpulse& impulse,
                              float chassisAngle) {
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    const b2Vec2 n = manifold.normal;
    // The friction force of the first point over one step, along the tangent (n.y, −n.x).
    const float magnitude = impulse.tangentImpulses[0] / kCNPhysicsTimeStep;
    const b2Vec2 force(magnitude * n.y, magnitude * -n.x);
    return force.x * std::sin(chassisAngle) + force.y * -std::cos(chassisAngle);
}

void MXBike::handleContact(b2Contact& contact, const b2ContactImpulse& impulse, MXBike* rideBike) {
    engine::Node* nodes[2] = {nodeOf(contact.GetFixtureA()->GetBody()),
                              nodeOf(contact.GetFixtureB()->GetBody())};
    if (nodes[0] == nullptr || nodes[1] == nullptr) {
        return;
    }
    const int* kinds[2] = {static_cast<const int*>(nodes[0]->getUserData()),
                           static_cast<const int*>(nodes[1]->getUserData())};
    if (kinds[0] == nullptr || kinds[1] == nullptr) {
        return;
    }
    for (int x = 0; x < 2; ++x) {
        if (*kinds[1 - x] != kCNPartTerrain) {
            continue;
        }
        switch (*kinds[x]) {
        case kCNPartBike:
            // Any solved contact of the chassis with the ground is a crash; the shield and the
            // end of the run are the bike's own business.
            if (auto* bike = dynamic_cast<MXBike*>(nodes[x])) {
                bike->m_crashed = true;
            }
            break;
        case kCNPartFrontWheel:
            if (rideBike != nullptr) {
                rideBike->m_frontWheelHit = true;
            }
            break;
        case kCNPartRearWheel:
            if (rideBike != nullptr) {
                rideBike->m_rearWheelHit = true;
                rideBike->m_rearWheelForce =
                    contactFriction(contact, impulse, rideBike->m_chassisBody->GetAngle());
            }
            break;
        default:
            break;
        }
    }
}
