#pragma once

#include "MXBikeDelegate.h"
#include "MXBikeParts.h"
#include "MXPitCursor.h"
#include "MXRecording.h"

#include "engine/Sprite.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

class MXWheel;

/// Throttle input of one frame.
enum MXThrottle : std::uint8_t {
    /// No finger down: the bike coasts.
    kMXThrottleNone = 0,
    /// A finger on the right half: the rear motor drives.
    kMXThrottleAccelerate = 1,
    /// A finger on the left half: both wheels are locked.
    kMXThrottleBrake = 2,
};

/// Frames for the gear to rise at top speed, indexed by gear count − 1.
extern const int g_mxGearShiftTime[3];

/// The player's bike: a chassis body carrying the rider, two wheel bodies on spring-loaded wheel
/// joints, a motor on the rear wheel, and the sprites that show them. Each frame, after the level
/// layer has stepped the world and handed over the input, the bike's update syncs the sprites,
/// drives (`manipulate`), and decides whether the run has finished, crashed or fallen out; it
/// also runs the crash shield, samples the run for the recording and plays the engine sounds.
///
/// The bodies and joints belong to the world: they go with it, so the bike must not outlive the
/// world's steps, and the world must not outlive the bike while it still steps (the bodies' user
/// data points at the bike's nodes).
class MXBike : public engine::Sprite {
public:
    /// Assembles a bike at `position` (level-layer coordinates, screen units) in `world`, with
    /// bike `motoId` and rider `roleId` of the catalogue, and starts the idle engine loop. The
    /// level layer adds it to itself at z-order 1. `delegate` may be null (the update then does
    /// nothing); it must outlive the bike's updates.
    static MXBike* create(b2World& world, engine::Vec2 position, int motoId, int roleId,
                          MXBikeDelegate* delegate);

    /// The per-frame update: sprite sync, drive step, finish, pits, fall, shield, recording,
    /// saving a better run and the end of the run. Runs only while the race is started, not
    /// paused and not over.
    void update(float dt) override;

    /// One drive step: motor, brake, gears, motor reaction, lean and the engine sounds.
    void manipulate();

    /// Top wheel speed of a gear (1-based), in rad/s.
    float getMaxMotorSpeed(int gear) const;

    // -- Input (set by the level loop each frame) -------------------------------------------

    void setThrottle(std::uint8_t throttle) { m_throttle = throttle; }
    std::uint8_t getThrottle() const { return m_throttle; }
    /// Tilt input in g (accelerometer x); clamped to ±0.3 in the drive step.
    void setLean(float lean) { m_lean = lean; }
    float getLean() const { return m_lean; }

    // -- Contacts (set by the level layer's contact listener during the world step) ---------

    /// Applies one solved contact to the ride's bike: the chassis touching the terrain crashes
    /// the bike that owns it; a wheel touching the terrain sets `rideBike`'s wheel-hit flag and,
    /// for the rear wheel, its friction force. Contacts whose bodies do not both carry a node
    /// with a part kind are ignored.
    static void handleContact(b2Contact& contact, const b2ContactImpulse& impulse,
                              MXBike* rideBike);
    /// Friction force of a contact's first point (its first tangent impulse over one step, in N,
    /// along the world manifold's tangent) projected on (sin a, −cos a) for a chassis angle a
    /// in rad.
    static float contactFriction(b2Contact& contact, const b2ContactImpulse& impulse,
                                 float chassisAngle);

    void setCrashed(bool crashed) { m_crashed = crashed; }
    void setFrontWheelHit(bool hit) { m_frontWheelHit = hit; }
    void setRearWheelHit(bool hit) { m_rearWheelHit = hit; }
    /// Rear wheel friction projected on the chassis, in N.
    void setRearWheelForce(float force) { m_rearWheelForce = force; }

    // -- State ------------------------------------------------------------------------------

    b2Body* getChassisBody() const { return m_chassisBody; }
    b2Body* getRearWheelBody() const { return m_rearWheelBody; }
    b2Body* getFrontWheelBody() const { return m_frontWheelBody; }
    b2WheelJoint* getRearJoint() const { return m_rearJoint; }
    b2WheelJoint* getFrontJoint() const { return m_frontJoint; }

    bool isCrashed() const { return m_crashed; }
    bool isExploded() const { return m_exploded; }
    bool isFellOut() const { return m_fellOut; }
    bool isInPit() const { return m_inPit; }
    /// −(level layer's y) when the bike entered a pit, in screen units.
    float getPitFloor() const { return m_pitFloor; }
    bool isFinished() const { return m_finished; }
    bool isFrontWheelHit() const { return m_frontWheelHit; }
    bool isRearWheelHit() const { return m_rearWheelHit; }
    float getRearWheelForce() const { return m_rearWheelForce; }

    /// Target wheel speed of the rear motor, in rad/s (positive; the motor turns the wheel the
    /// other way).
    float getMotorSpeed() const { return m_motorSpeed; }
    /// Steps since the motor target was last pulled back to the ground speed.
    int getThrottleFrames() const { return m_throttleFrames; }
    /// Current gear, 1-based.
    int getGear() const { return m_gear; }
    int getGearCount() const { return m_gearCount; }
    /// Consecutive steps at the gear's top speed.
    int getMaxSpeedFrames() const { return m_maxSpeedFrames; }
    /// Chassis speed of the last drive step, in m/s.
    float getSpeed() const { return m_speed; }
    /// Torque the rider's lean put on the chassis in the last drive step, in N·m (negative
    /// turns clockwise, nose down).
    float getLeanTorque() const { return m_leanTorque; }
    /// Race frames counted by the bike's update (0 on the first race frame).
    int getFrameCounter() const { return m_frameCounter; }
    /// The run's samples so far (one every six frames and one on the final frame).
    const std::vector<MXAffineTransformTag>& getSamples() const { return m_samples; }
    /// The recording text of the run so far, as saved when it finishes.
    std::string recordingText() const;

    int getMotoId() const { return m_motoId; }
    int getShieldCount() const { return m_shieldCount; }
    int getShieldsUsed() const { return m_shieldsUsed; }
    /// Frames one shield protects the bike: 120.
    int getShieldFrames() const { return m_shieldFrames; }
    int getShieldTimer() const { return m_shieldTimer; }
    bool isShieldActive() const { return m_shieldActive; }
    int getHandlingBonus() const { return m_handlingBonus; }

    /// Engine sound ids, −1 when not playing.
    int getStopSound() const { return m_stopSound; }
    int getMoveSound() const { return m_moveSound; }
    int getSlowSound() const { return m_slowSound; }
    /// Frames left of the run-down sound before the idle loop starts again.
    int getSlowCountdown() const { return m_slowCountdown; }

    engine::Sprite* getChassisSprite() const { return m_chassisSprite; }
    MXWheel* getRearWheelSprite() const { return m_rearWheelSprite; }
    MXWheel* getFrontWheelSprite() const { return m_frontWheelSprite; }
    engine::Sprite* getFrontForkSprite() const { return m_frontForkSprite; }
    engine::Sprite* getBackForkSprite() const { return m_backForkSprite; }
    engine::Sprite* getRiderSprite() const { return m_riderSprite; }
    engine::Sprite* getCoverSprite() const { return m_coverSprite; }

    /// Direction from the back-fork pivot to the rear wheel at rest (their rest offsets differ
    /// by (−14, −2.5) design units), atan2(−2.5, −14) in rad.
    static constexpr float kBackForkRestAngle = -2.964883804321289f;

protected:
    MXBike() = default;
    ~MXBike() override = default;

private:
    bool assemble(b2World& world, engine::Vec2 position, int motoId, int roleId,
                  MXBikeDelegate* delegate);
    void syncSprites();
    void checkFinish();
    void checkPits();
    void checkFall();
    void runShield();
    void recordSample();
    /// The end of a finished, crashed or fallen run: saving a better run, sounds, the race
    /// controller's report, the explosion.
    void closeRun();
    void saveFinishedRun();
    void endRun();
    void reportEndOfRun();
    void explode();
    MXBikePartSprites partSprites() const;
    void playEngineSounds();
    void lean();

    b2Body* m_chassisBody = nullptr;
    b2Body* m_rearWheelBody = nullptr;
    b2Body* m_frontWheelBody = nullptr;
    b2WheelJoint* m_rearJoint = nullptr;
    b2WheelJoint* m_frontJoint = nullptr;
    std::uint8_t m_throttle = kMXThrottleNone;
    std::uint8_t m_lastThrottle = kMXThrottleNone;
    float m_lean = 0;
    int m_kind = 1; // the node's user data points here
    bool m_crashed = false;
    bool m_exploded = false;
    bool m_fellOut = false;
    bool m_inPit = false;
    float m_pitFloor = 0;
    MXPitCursor m_pits;
    // The delegate's pit lines the cursor was laid out from (laid out again should they change).
    const std::vector<CNLineTag>* m_pitLines = nullptr;
    std::size_t m_pitLineCount = 0;
    bool m_finished = false;
    bool m_frontWheelHit = false;
    bool m_rearWheelHit = false;
    float m_rearWheelForce = 0;
    engine::Sprite* m_chassisSprite = nullptr;
    MXWheel* m_rearWheelSprite = nullptr;
    MXWheel* m_frontWheelSprite = nullptr;
    engine::Sprite* m_frontForkSprite = nullptr;
    engine::Sprite* m_backForkSprite = nullptr;
    engine::Sprite* m_riderSprite = nullptr;
    engine::Vec2 m_backForkPivot;
    float m_motorSpeed = 0;
    int m_throttleFrames = 0;
    int m_gear = 1;
    int m_maxSpeedFrames = 0;
    float m_speed = 0;
    float m_leanTorque = 0;
    int m_frameCounter = 0;
    std::vector<MXAffineTransformTag> m_samples;
    int m_motoId = 1;
    int m_roleId = 1;
    int m_shieldCount = 0;
    int m_shieldsUsed = 0;
    int m_shieldFrames = 120;
    int m_shieldTimer = 0;
    bool m_shieldActive = false;
    engine::Sprite* m_coverSprite = nullptr;
    int m_gearCount = 3;
    float m_gearMaxSpeed[3] = {56, 62, 68};
    int m_handlingBonus = 0;
    // The lean's terms that depend only on the handling bonus, worked out once when the bike is
    // put together (in double precision, as the lean uses them).
    float m_leanAirborneStrength = 0;
    float m_leanGroundedStrength = 0;
    double m_leanSpinGain = 0;
    double m_leanSpinReversal = 0;
    double m_leanTargetDegrees = 0;
    int m_stopSound = -1;
    int m_moveSound = -1;
    int m_slowSound = -1;
    int m_slowCountdown = 0;
    MXBikeDelegate* m_delegate = nullptr;
};
