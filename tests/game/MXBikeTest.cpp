/*
 * Drives a motorbike through small rides and checks its physics set-up, throttle, lean and gears,
 * sounds, finish and crash handling, pits, shields and recordings. Most tests build a ride on flat
 * ground, add a bike and then either call the drive step by hand, without world steps, or start
 * the ride and run whole frames. In whole frames the hooks on the ride (script, afterStep,
 * flagAtFrame) feed in throttle, hits and the finish flag, and the ride logs the calls it gets
 * back. A ride does not race until start() is called, and loops that run several rides reset the
 * director before the next one.
 */
#include "GameTestFixture.h"
#include "MXTestRide.h"

#include "BKDataShare.h"
#include "CNCommon.h"
#include "MXBike.h"
#include "MXInfo.h"
#include "MXRecording.h"
#include "MXWheel.h"

#include "engine/Renderer.h"
#include "engine/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Input = MXTestRide::Input;

constexpr float kGroundY = 100;                       // units
// The wheel centres sit 4 units below the chassis and the wheels have a radius of 10.5 units, so
// at this height the tyres just touch the ground: 114.5 - 4 - 10.5 = 100.
constexpr engine::Vec2 kStart{200, kGroundY + 14.5f}; // where the loader puts a bike

// Adds a window size, a sound recorder and a fixed random seed to the game fixture, plus helpers
// that build a settled ride and turn the recorded sound calls into readable text.
class MXBikeTest : public GameTest {
protected:
    void SetUp() override {
        // The base set-up makes the platform current and purges the shared game data, so it has to
        // come before anything that builds a ride.
        GameTest::SetUp();
        CNInitData();
        m_platform.setWindowSizeInPixels({960, 640});
        engine::Director::getInstance()->reset();
        engine::Sound::setCurrent(&m_sound);
        // A fixed seed makes draws from the drand48 family repeat from run to run.
        srand48(7);
    }

    void TearDown() override {
        // The reset lets go of the running scene while the platform and the sound recorder are
        // still in place, since both are members that the code under test reaches through global
        // pointers.
        engine::Director::getInstance()->reset();
        // Rides built without a frame are still waiting in the pool.
        engine::AutoreleasePool::current().drain();
        // The recorder dies with the fixture object, so the global pointer to it has to be cleared
        // first.
        engine::Sound::setCurrent(nullptr);
        GameTest::TearDown();
    }

    /// A ride on flat ground with a bike at the start, on the stage, settled for a few frames.
    MXTestRide* makeRide(int motoId = 1) {
        MXTestRide* ride = MXTestRide::create(MXTestRide::flatGround(kGroundY));
        ride->addBike(kStart, motoId);
        ride->runInScene();
        // The ride has not been started, so these frames let the physics settle the bike while its
        // own update stays idle: the frame counter is still 0 afterwards.
        MXTestRide::runFrames(10);
        return ride;
    }

    /// Moves the whole bike (chassis and wheels) by an offset in metres.
    static void moveBike(MXBike* bike, b2Vec2 offset) {
        // All three bodies get the same offset and keep their angles, so the wheel joints see no
        // change in their relative positions and do not pull the bike back.
        for (b2Body* body :
             {bike->getChassisBody(), bike->getRearWheelBody(), bike->getFrontWheelBody()}) {
            body->SetTransform(body->GetPosition() + offset, body->GetAngle());
        }
    }

    /// The sound calls from the `from`-th on as "play NAME [loop]", "stop NAME" and "stopAll".
    std::vector<std::string> soundLog(std::size_t from = 0) const {
        std::map<unsigned, std::string> names;
        std::vector<std::string> log;
        // The walk covers the whole log even when only its tail is wanted. A stop call is named
        // through its sound id, and the matching play may lie before `from`: the idle loop started
        // while the bike is built is stopped much later, for instance. An id with no earlier play
        // shows as "?".
        const std::vector<engine::NullSound::Call>& calls = m_sound.calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const engine::NullSound::Call& call = calls[i];
            if (call.op == "playEffect") {
                names[call.id] = call.path;
            }
            if (i < from) {
                continue;
            }
            if (call.op == "playEffect") {
                log.push_back("play " + call.path + (call.loop ? " loop" : ""));
            } else if (call.op == "stopEffect") {
                log.push_back("stop " + (names.count(call.id) ? names[call.id] : "?"));
            } else if (call.op == "stopAllEffects") {
                log.push_back("stopAll");
            }
        }
        return log;
    }

    engine::NullSound m_sound;
};

// -- Assembly ----------------------------------------------------------------------------------

TEST_F(MXBikeTest, AssemblyBuildsTheChassisWheelsJointsAndSprites) {
    // This ride is not put into a scene and no frame runs, so the bodies are still exactly where
    // the assembly placed them and can be compared with the start position.
    MXTestRide* ride = MXTestRide::create(MXTestRide::flatGround(kGroundY));
    MXBike* bike = ride->addBike(kStart);

    const b2Vec2 origin = CNConvertToPhysics(kStart);
    b2Body* chassis = bike->getChassisBody();
    EXPECT_EQ(chassis->GetType(), b2_dynamicBody);
    EXPECT_EQ(chassis->GetPosition(), origin);
    EXPECT_FLOAT_EQ(chassis->GetLinearDamping(), 0.4f);
    EXPECT_FLOAT_EQ(chassis->GetAngularDamping(), 8.0f);
    // reinterpret_cast adjusts nothing, so the body must hold the address of the MXBike object
    // itself; storing a pointer to one of its base classes could read back wrongly.
    EXPECT_EQ(reinterpret_cast<MXBike*>(chassis->GetUserData().pointer), bike);
    EXPECT_EQ(*static_cast<int*>(bike->getUserData()), kCNPartBike);

    // Three chassis fixtures (Box2D lists them newest first): plank, rider, frame.
    std::vector<float> densities;
    for (b2Fixture* f = chassis->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        densities.push_back(f->GetDensity());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        // Box2D does not let fixtures with the same negative group index collide. The chassis and
        // wheels share -1, so the overlapping parts of one bike cannot push each other apart.
        EXPECT_EQ(f->GetFilterData().groupIndex, -1);
    }
    // The frame carries practically all of the chassis mass; the rider and the plank are there as
    // shapes to be hit and hardly shift the balance.
    EXPECT_EQ(densities, (std::vector<float>{0.000001f, 0.00001f, 1.0f}));

    struct WheelCase {
        b2Body* body;
        float dx;
        int kind;
        MXWheel* sprite;
        engine::Vec2 spritePosition;
    };
    // Body offsets are in metres and sprite offsets in units, at 32 units to the metre: 0.671875 m
    // is 21.5 units, 0.125 m is 4 units, and the wheel radius of 0.328125 m is 10.5 units.
    for (const WheelCase& c : {
             WheelCase{bike->getRearWheelBody(),
                       -0.671875f,
                       kCNPartRearWheel,
                       bike->getRearWheelSprite(),
                       {-21.5f, -4}},
             WheelCase{bike->getFrontWheelBody(),
                       0.671875f,
                       kCNPartFrontWheel,
                       bike->getFrontWheelSprite(),
                       {21.5f, -4}},
         }) {
        SCOPED_TRACE(c.kind);
        EXPECT_FLOAT_EQ(c.body->GetPosition().x, origin.x + c.dx);
        EXPECT_FLOAT_EQ(c.body->GetPosition().y, origin.y - 0.125f);
        EXPECT_FLOAT_EQ(c.body->GetAngularDamping(), 0.0f);
        const b2Fixture* wheel = c.body->GetFixtureList();
        EXPECT_FLOAT_EQ(wheel->GetShape()->m_radius, 0.328125f);
        EXPECT_FLOAT_EQ(wheel->GetFriction(), 4.0f);
        EXPECT_EQ(wheel->GetFilterData().groupIndex, -1);
        EXPECT_EQ(reinterpret_cast<MXWheel*>(c.body->GetUserData().pointer), c.sprite);
        EXPECT_EQ(c.sprite->getKind(), c.kind);
        EXPECT_EQ(*static_cast<int*>(c.sprite->getUserData()), c.kind);
        EXPECT_EQ(c.sprite->getPosition(), c.spritePosition);
    }

    // The springs themselves are measured in SuspensionRingsAtTenHertzWithDampingRatio04.
    for (b2WheelJoint* joint : {bike->getRearJoint(), bike->getFrontJoint()}) {
        // With the chassis as body A, the joint's axis is fixed to the chassis and turns with it.
        // The suspension test relies on this when it rotates the local axis into the world.
        EXPECT_EQ(joint->GetBodyA(), chassis);
        EXPECT_FALSE(joint->IsMotorEnabled());
        EXPECT_FALSE(joint->GetCollideConnected());
    }
    EXPECT_GT(bike->getRearJoint()->GetStiffness(), 0.0f);
    EXPECT_FLOAT_EQ(bike->getRearJoint()->GetMaxMotorTorque(), 28.0f);
    EXPECT_FLOAT_EQ(bike->getFrontJoint()->GetMaxMotorTorque(), 1.0f);
    EXPECT_EQ(bike->getRearJoint()->GetLocalAxisA(), b2Vec2(0, 1));
    // The front axis is a unit vector tilted about 30 degrees back from the vertical: 0.50387² +
    // 0.86378² = 1. The rear one points straight up.
    EXPECT_NEAR(bike->getFrontJoint()->GetLocalAxisA().x, -0.50387f, 1e-5);
    EXPECT_NEAR(bike->getFrontJoint()->GetLocalAxisA().y, 0.86378f, 1e-5);

    // Children in drawing order: the six parts at z 0 in the order they were added, then the
    // shield cover at z 1.
    const std::vector<engine::Node*> expected = {
        bike->getRearWheelSprite(), bike->getFrontWheelSprite(), bike->getFrontForkSprite(),
        bike->getChassisSprite(),   bike->getBackForkSprite(),   bike->getRiderSprite(),
        bike->getCoverSprite()};
    EXPECT_EQ(bike->getChildren(), expected);
    EXPECT_FALSE(bike->getCoverSprite()->isVisible());
    EXPECT_EQ(bike->getBackForkSprite()->getPosition(), engine::Vec2(-7.5f, -1.5f));
    EXPECT_EQ(bike->getRiderSprite()->getPosition(), engine::Vec2(-8, 21));
    EXPECT_EQ(bike->getGear(), 1);
    EXPECT_EQ(bike->getGearCount(), 3);

    // The idle engine loop starts with the bike.
    EXPECT_EQ(soundLog(), (std::vector<std::string>{"play es_stop.wav loop"}));
    // The bike keeps the id of each engine sound so that it can stop that sound later; -1 means
    // that the sound is not playing.
    EXPECT_EQ(bike->getStopSound(), static_cast<int>(m_sound.calls().back().id));
    EXPECT_EQ(bike->getMoveSound(), -1);
    EXPECT_EQ(bike->getSlowSound(), -1);
}

// The suspension measured as one measures a real spring, each wheel alone on the chassis with
// nothing else in the world (no gravity, no ground, no body damping), stepped finely so the
// sampling does not count:
// - the mass the spring moves along its axis: a free push along the axis, without the joint;
// - the stiffness: a steady pull along the axis and the extension it settles at;
// - the damping over the stiffness: from a ring-down (c/k = 2ζ/ω, whatever the mass);
// and compared with a spring of 10 Hz and damping ratio 0.4 on that mass.
TEST_F(MXBikeTest, SuspensionIsATenHertzSpringWithDampingRatio04) {
    constexpr float kStep = 1.0f / 2400; // s
    constexpr double kOmega = 2 * b2_pi * 10.0;
    constexpr double kZeta = 0.4;
    // One wheel on one spring in a world of its own. Each measurement builds a new rig, so no
    // speed or extension carries over from the one before.
    struct Rig {
        std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0));
        MXBike* bike = nullptr;
        b2WheelJoint* joint = nullptr;
        b2Body* wheel = nullptr;
        b2Body* chassis = nullptr;
        b2Vec2 axis;

        Rig(bool rear, bool keepJoint) {
            bike = MXBike::create(*world, kStart, 1, 1, nullptr);
            joint = rear ? bike->getRearJoint() : bike->getFrontJoint();
            wheel = rear ? bike->getRearWheelBody() : bike->getFrontWheelBody();
            chassis = bike->getChassisBody();
            // The joint gives its axis in the chassis frame; forces and speeds need it in world
            // coordinates.
            axis = b2Mul(chassis->GetTransform().q, joint->GetLocalAxisA());
            // The joint has to go before the wheel. Destroying a Box2D body also destroys the
            // joints attached to it, so in the reverse order the joint pointer would already be
            // dangling here.
            world->DestroyJoint(rear ? bike->getFrontJoint() : bike->getRearJoint());
            world->DestroyBody(rear ? bike->getFrontWheelBody() : bike->getRearWheelBody());
            if (!keepJoint) {
                world->DestroyJoint(joint);
                joint = nullptr;
            }
            for (b2Body* body : {chassis, wheel}) {
                // Body damping would slow the ring-down and be counted as damping of the spring.
                body->SetLinearDamping(0);
                body->SetAngularDamping(0);
            }
        }
        void step() {
            // The springs are tuned before each step, so what gets measured is the joint as this
            // call leaves it, not merely as the bike was assembled.
            CNTuneWheelSprings(*world);
            world->Step(kStep, 8, 3);
        }
    };
    struct Case {
        bool rear;
        double stiffness; // N/m, roughly: what the bike's geometry gives
    };
    // Stiffness is m·ω², with ω² = (2π·10)² ≈ 3948. So 160 N/m belongs to about 0.041 kg moving
    // along the rear axis and 214 N/m to about 0.054 kg along the front one.
    for (const Case& c : {Case{true, 160}, Case{false, 214}}) {
        SCOPED_TRACE(c.rear ? "rear" : "front");
        double mass = 0;
        {
            // Equal and opposite pushes along the axis at the wheel's centre (the anchor):
            // the parts fly apart at J / m.
            Rig rig(c.rear, false);
            const b2Vec2 anchor = rig.wheel->GetWorldCenter();
            constexpr float kImpulse = 0.001f; // N·s
            rig.wheel->ApplyLinearImpulse(kImpulse * rig.axis, anchor, true);
            rig.chassis->ApplyLinearImpulse(-kImpulse * rig.axis, anchor, true);
            const b2Vec2 apart = rig.wheel->GetLinearVelocity() -
                                 rig.chassis->GetLinearVelocityFromWorldPoint(anchor);
            // Box2D applies an impulse to the velocities at once, so no step is needed. Dividing
            // the impulse by the speed of separation gives the joint mass of wheel and chassis,
            // including how readily the chassis turns when pushed at the anchor.
            mass = kImpulse / b2Dot(apart, rig.axis);
        }
        double stiffness = 0;
        {
            Rig rig(c.rear, true);
            constexpr float kPull = 1.0f; // N, on one line: no net torque
            // The 2400 steps make up one second, long enough for the swing to die out at this
            // damping. Box2D clears the forces after each step, so the pull is applied again each
            // time, at the wheel's current centre. At 160 N/m a pull of 1 N settles at about 6 mm.
            for (int i = 0; i < 2400; ++i) {
                const b2Vec2 anchor = rig.wheel->GetWorldCenter();
                rig.wheel->ApplyForce(kPull * rig.axis, anchor, true);
                rig.chassis->ApplyForce(-kPull * rig.axis, anchor, true);
                rig.step();
            }
            stiffness = kPull / rig.joint->GetJointTranslation();
        }
        double dampingOverStiffness = 0;
        {
            Rig rig(c.rear, true);
            // The wheel is pulled out 5 mm along the axis and let go at rest. With the expected
            // spring a half swing takes about 55 ms, so four zero crossings fit well within the
            // one second allowed.
            rig.wheel->SetTransform(rig.wheel->GetPosition() + 0.005f * rig.axis, 0);
            // Zero crossings (interpolated) and the peak between each two.
            std::vector<double> crossings;
            std::vector<double> peaks;
            double previous = rig.joint->GetJointTranslation();
            double peak = 0;
            for (int i = 1; i <= 2400 && crossings.size() < 4; ++i) {
                rig.step();
                const double x = rig.joint->GetJointTranslation();
                if ((x < 0) != (previous < 0)) {
                    // A straight line between the two samples places the crossing inside the step:
                    // going from 0.002 to -0.001 gives 0.002 / 0.003, two thirds of the way
                    // through. peaks[n] is the largest swing before crossings[n].
                    crossings.push_back((i - 1 + previous / (previous - x)) * kStep);
                    peaks.push_back(std::fabs(peak));
                    peak = 0;
                }
                if (std::fabs(x) > std::fabs(peak)) {
                    peak = x;
                }
                previous = x;
            }
            ASSERT_EQ(crossings.size(), 4u);
            // Peaks fall by exp(−ζω·T/2) each half period T/2 = π/ωd.
            const double halfPeriod = (crossings[3] - crossings[1]) / 2;
            const double decrement = std::log(peaks[1] / peaks[2]);
            // This inverts decrement = πζ / √(1 - ζ²). For ζ = 0.4 the decrement is about 1.37, so
            // each peak is roughly a quarter of the one before it.
            const double zeta = decrement / std::sqrt(b2_pi * b2_pi + decrement * decrement);
            const double omega = b2_pi / halfPeriod / std::sqrt(1 - zeta * zeta);
            dampingOverStiffness = 2 * zeta / omega;
        }
        // The first two checks are ratios to an ideal spring on the measured mass, so they hold
        // whatever the bike weighs. The third one ties the stiffness to an absolute figure and
        // would notice a change in the bike's masses or geometry.
        EXPECT_NEAR(stiffness / (mass * kOmega * kOmega), 1.0, 0.02)
            << stiffness << " N/m on " << mass << " kg";
        EXPECT_NEAR(dampingOverStiffness / (2 * kZeta / kOmega), 1.0, 0.05);
        EXPECT_NEAR(stiffness, c.stiffness, 0.05 * c.stiffness);
    }
}

TEST_F(MXBikeTest, CatalogueSetsShieldsAndTopSpeeds) {
    struct Case {
        int motoId;
        int shields;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{3, 1}, Case{8, 0}}) {
        SCOPED_TRACE(c.motoId);
        MXTestRide* ride = MXTestRide::create(MXTestRide::flatGround(kGroundY));
        MXBike* bike = ride->addBike(kStart, c.motoId);
        EXPECT_EQ(bike->getMotoId(), c.motoId);
        EXPECT_EQ(bike->getShieldCount(), c.shields);
        EXPECT_EQ(bike->getShieldFrames(), 120);
        // With a speed bonus of 0 in the catalogue all three gears share the same top speed; the
        // bonus test below shows them spread apart.
        for (int gear = 1; gear <= 3; ++gear) {
            EXPECT_FLOAT_EQ(bike->getMaxMotorSpeed(gear), 56.0f);
        }
    }
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXBikeTest, UnknownBikeOrRiderStillRides) {
    MXTestRide* ride = MXTestRide::create(MXTestRide::flatGround(kGroundY));
    MXBike* bike = ride->addBike(kStart, 42, 0);
    // The fixture's handler collects the assertions, so the ride goes on and the test can check
    // that the bike is still usable with neither entry found.
    EXPECT_EQ(m_asserts.size(), 2u); // one for the bike, one for the rider
    EXPECT_EQ(bike->getShieldCount(), 0);
    ride->runInScene();
    ride->start();
    ride->script = [](int) { return Input{kMXThrottleAccelerate, 0}; };
    MXTestRide::runFrames(30);
    EXPECT_GT(bike->getChassisBody()->GetLinearVelocity().x, 0.0f);
}

// -- Drive step ----------------------------------------------------------------------------------

TEST_F(MXBikeTest, AcceleratorTargetsRiseAndFollowTheGroundSpeed) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // Driven by hand, without world steps: the chassis speed stays at rest.
    bike->getChassisBody()->SetLinearVelocity({0, 0});
    bike->setThrottle(kMXThrottleAccelerate);
    bike->manipulate();
    EXPECT_FLOAT_EQ(bike->getMotorSpeed(), 8.0f); // 7 on the press, + 1 in the same step
    EXPECT_TRUE(bike->getRearJoint()->IsMotorEnabled());
    // A negative motor speed turns the wheel clockwise, which rolls the bike towards positive x.
    EXPECT_FLOAT_EQ(bike->getRearJoint()->GetMotorSpeed(), -8.0f);
    EXPECT_FLOAT_EQ(bike->getRearJoint()->GetMaxMotorTorque(), 7.0f);
    for (int step = 0; step < 30; ++step) {
        bike->manipulate();
    }
    EXPECT_FLOAT_EQ(bike->getMotorSpeed(), 38.0f);
    // Standing still, speed / r is 0, so the target falls back to 7 and then gets its usual + 1 in
    // the same step, which makes 8.
    bike->manipulate(); // the 31st step pulls the target back to max(7, speed / r)
    EXPECT_FLOAT_EQ(bike->getMotorSpeed(), 8.0f);
    EXPECT_EQ(bike->getThrottleFrames(), 0);

    // Far above top speed the target never passes 56.
    bike->getChassisBody()->SetLinearVelocity({30, 0});
    // Accelerating again only counts as a new press after a step without throttle. At 30 m/s the
    // wheel would have to turn at 30 / 0.328125 ≈ 91 rad/s, well above the limit of 56.
    bike->setThrottle(kMXThrottleNone);
    bike->manipulate();
    bike->setThrottle(kMXThrottleAccelerate);
    for (int step = 0; step < 40; ++step) {
        bike->manipulate();
        ASSERT_LE(bike->getMotorSpeed(), 56.0f);
    }
    EXPECT_FLOAT_EQ(bike->getMotorSpeed(), 56.0f);
}

TEST_F(MXBikeTest, MotorTorqueGrowsWithTheSquareOfTheSpeed) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    struct Case {
        float speed; // m/s
        float torque;
    };
    // The figures follow 7 + 21·(v / 18.375)², capped at 28. 18.375 m/s is the ground speed at
    // which a wheel of radius 0.328125 m turns at 56 rad/s; at half of it the torque is 7 + 21 / 4
    // = 12.25.
    for (const Case& c :
         {Case{0, 7.0f}, Case{9.1875f, 12.25f}, Case{18.375f, 28.0f}, Case{25.0f, 28.0f}}) {
        SCOPED_TRACE(c.speed);
        bike->getChassisBody()->SetLinearVelocity({c.speed, 0});
        bike->setThrottle(kMXThrottleAccelerate);
        bike->manipulate();
        EXPECT_FLOAT_EQ(bike->getSpeed(), c.speed);
        EXPECT_FLOAT_EQ(bike->getRearJoint()->GetMaxMotorTorque(), c.torque);
    }
}

TEST_F(MXBikeTest, BrakeLocksTheWheelsButKeepsTheMotion) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    for (b2Body* body :
         {bike->getChassisBody(), bike->getRearWheelBody(), bike->getFrontWheelBody()}) {
        body->SetLinearVelocity({5, 0});
        body->SetAngularVelocity(-15);
    }
    // One accelerating step switches the motor on first, so that the brake has a running motor to
    // switch off.
    bike->setThrottle(kMXThrottleAccelerate);
    bike->manipulate();
    bike->setThrottle(kMXThrottleBrake);
    bike->manipulate();
    EXPECT_FALSE(bike->getRearJoint()->IsMotorEnabled());
    EXPECT_EQ(bike->getRearWheelBody()->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(bike->getFrontWheelBody()->GetAngularVelocity(), 0.0f);
    for (b2Body* body :
         {bike->getChassisBody(), bike->getRearWheelBody(), bike->getFrontWheelBody()}) {
        // The brake clears only the spin of the wheels. Slowing the bike down is left to the
        // friction of the locked tyres, which takes world steps that this test does not run.
        EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(5, 0));
    }
    bike->setThrottle(kMXThrottleNone);
    bike->manipulate();
    EXPECT_FALSE(bike->getRearJoint()->IsMotorEnabled());
}

TEST_F(MXBikeTest, LeanTorqueFollowsWheelContactSpinAndAttitude) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    const float third = static_cast<float>(M_PI / 3); // |target| of a full lean, rad
    struct Case {
        const char* name;
        float lean;
        bool rear, front;
        float angle, spin;
        float torque, finalSpin;
    };
    // The torque is strength times the lean, which is limited to ±0.3, and a forward lean turns
    // clockwise, hence the minus sign. The base strength is 25 with one wheel down or when leaning
    // back on both wheels, and 10 otherwise. The attitude term is the gap to the target angle
    // times 3; with the chassis level that is π/3 · 3 = π.
    const Case cases[] = {
        // strength 25 + (π/3)·0.3·10: one wheel down, level, not spinning
        {"rear only", 1.0f, true, false, 0, 0, -(25 + third * 3) * 0.3f, 0},
        {"front only", 1.0f, false, true, 0, 0, -(25 + third * 3) * 0.3f, 0},
        {"both, forward lean", 1.0f, true, true, 0, 0, -(10 + third * 3) * 0.3f, 0},
        {"both, backward lean", -1.0f, true, true, 0, 0, (25 + third * 3) * 0.3f, 0},
        {"airborne", 1.0f, false, false, 0, 0, -(10 + third * 3) * 0.3f, 0},
        // Against the spin: strength grows by 3·|ω| and the spin turns round.
        {"against spin", 0.3f, false, false, 0, 1.0f, -(10 + 3 + third * 3) * 0.3f, -1.0f},
        {"with the spin", 0.3f, false, false, 0, -1.0f, -(10 + third * 3) * 0.3f, -1.0f},
        // Upside down: no attitude term.
        {"upside down", 0.3f, false, false, 3.0f, 0, -10 * 0.3f, 0},
        {"spin cut", 0, false, false, 0, -5.0f, 0, -2.0f},
        {"spin cut after reversal", 0.3f, false, false, 0, 2.5f, -1, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b2Body* chassis = bike->getChassisBody();
        // Each case sets its whole starting state, because the previous one leaves the spin
        // changed and manipulate() clears the wheel hits once it has used them.
        chassis->SetTransform(chassis->GetPosition(), c.angle);
        chassis->SetAngularVelocity(c.spin);
        bike->setThrottle(kMXThrottleNone);
        bike->setLean(c.lean);
        bike->setRearWheelHit(c.rear);
        bike->setFrontWheelHit(c.front);
        bike->getRearJoint()->EnableMotor(false);
        bike->manipulate();
        // A torque of -1 marks a case that checks only the spin. There, 2.5 rad/s against the lean
        // is first reversed to -2.5 and then cut to the limit of -2.
        if (c.torque != -1) {
            EXPECT_NEAR(bike->getLeanTorque(), c.torque, 1e-4);
        }
        EXPECT_NEAR(chassis->GetAngularVelocity(), c.finalSpin, 1e-6);
        EXPECT_LE(std::fabs(bike->getLean()), 0.3f);
        EXPECT_FALSE(bike->isRearWheelHit());
        EXPECT_FALSE(bike->isFrontWheelHit());
    }
    // The figure of a full lean with the rear wheel down.
    bike->getChassisBody()->SetTransform(bike->getChassisBody()->GetPosition(), 0);
    bike->getChassisBody()->SetAngularVelocity(0);
    bike->setLean(1.0f);
    bike->setRearWheelHit(true);
    bike->manipulate();
    // (25 + π) · 0.3 = 8.4425, written out here as a plain number so that a mistake shared by the
    // table's formulas would still show.
    EXPECT_NEAR(bike->getLeanTorque(), -8.4425f, 1e-4);
    EXPECT_FLOAT_EQ(bike->getLean(), 0.3f);
}

// The shipped catalogue gives every bike a speed and handling bonus of 0; the formulas must hold
// for any catalogue. Bike 5 here gets a speed bonus of 25 % (the middle gear takes ⌊25/2⌋ = 12 %)
// and a handling bonus of 30 % (k = 0.3).
TEST_F(MXBikeTest, SpeedAndHandlingBonusesShapeGearsAndLean) {
    auto* moto = const_cast<BKDataMoto*>(BKDataShare::shareData()->getMoto(5));
    ASSERT_NE(moto, nullptr);
    // The catalogue entry belongs to the shared game data, so the old values are put back when the
    // test body ends, also when a failed ASSERT leaves it early. That happens before TearDown
    // purges the shared data, while the pointer is still valid.
    struct Restore {
        BKDataMoto* moto;
        unsigned speed, handling;
        ~Restore() {
            moto->cfg[0] = speed;
            moto->cfg[3] = handling;
        }
    } restore{moto, moto->cfg[0], moto->cfg[3]};
    // The bonuses are set before the ride is built, so the bike is assembled with them already in
    // place.
    moto->cfg[0] = 25;
    moto->cfg[3] = 30;

    MXTestRide* ride = makeRide(5);
    MXBike* bike = ride->bike();
    EXPECT_EQ(bike->getHandlingBonus(), 30);
    EXPECT_FLOAT_EQ(bike->getMaxMotorSpeed(1), 56.0f);
    EXPECT_FLOAT_EQ(bike->getMaxMotorSpeed(2), static_cast<float>(56 * 1.12));
    EXPECT_FLOAT_EQ(bike->getMaxMotorSpeed(3), static_cast<float>(56 * 1.25));

    // With k = 0.3: base strength 10 + 5 = 15, one wheel down 25 + 5 = 30, spin term
    // (3 + 3)·|ω| scaled by strength / base, spin reversed by 1 + 1 = 2, lean target
    // −(200 + 200)·0.3° = −120°.
    const float target = static_cast<float>(120 * M_PI / 180) * 0.3f * 10; // attitude term
    struct Case {
        const char* name;
        bool rear;
        float spin;
        float torque, finalSpin;
    };
    const Case cases[] = {
        {"airborne", false, 0, -(15 + target) * 0.3f, 0},
        {"rear only", true, 0, -(30 + target) * 0.3f, 0},
        {"against spin", false, 0.5f, -(15 + 6 * 0.5f + target) * 0.3f, -1.0f},
        {"against spin, rear down", true, 0.5f, -(30 + 2 * 6 * 0.5f + target) * 0.3f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b2Body* chassis = bike->getChassisBody();
        chassis->SetTransform(chassis->GetPosition(), 0);
        chassis->SetAngularVelocity(c.spin);
        bike->setThrottle(kMXThrottleNone);
        bike->setLean(0.3f);
        bike->setRearWheelHit(c.rear);
        bike->setFrontWheelHit(false);
        bike->manipulate();
        EXPECT_NEAR(bike->getLeanTorque(), c.torque, 1e-4);
        EXPECT_NEAR(chassis->GetAngularVelocity(), c.finalSpin, 1e-6);
    }

    // The gears climb to the third one's top speed of 70 rad/s.
    b2Body* chassis = bike->getChassisBody();
    // 25 m/s asks for about 76 rad/s, more than even the third gear's 70, so the target stays at
    // each gear's limit until the bike changes up.
    for (int i = 0; i < 200; ++i) {
        chassis->SetLinearVelocity({25, 0});
        chassis->SetAngularVelocity(0);
        bike->setThrottle(kMXThrottleAccelerate);
        bike->manipulate();
    }
    EXPECT_EQ(bike->getGear(), 3);
    EXPECT_FLOAT_EQ(bike->getMotorSpeed(), static_cast<float>(56 * 1.25));
}

TEST_F(MXBikeTest, GearsRiseAtTopSpeedAndDropWhenTheTargetFalls) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    b2Body* chassis = bike->getChassisBody();
    // 20 m/s asks for 20 / 0.328125 ≈ 61 rad/s, over the limit of 56, so each step from the first
    // one counts towards the change of gear.
    chassis->SetLinearVelocity({20, 0}); // above top speed: the target sits at 56
    bike->setThrottle(kMXThrottleAccelerate);
    std::vector<int> gears;
    for (int step = 0; step < 33; ++step) {
        bike->manipulate();
        gears.push_back(bike->getGear());
    }
    EXPECT_EQ(gears[14], 1);
    EXPECT_EQ(gears[15], 2); // the 16th step at top speed
    EXPECT_EQ(gears[30], 2);
    EXPECT_EQ(gears[31], 3); // 16 more
    // Stopped: the next re-synchronisation pulls the target to 8, one gear lower per step.
    chassis->SetLinearVelocity({0, 0});
    // The target stays at 56 until the periodic re-synchronisation with the ground speed, so the
    // loop ends on exactly that step, and the first change down has happened in it.
    while (bike->getMotorSpeed() == 56.0f) {
        bike->manipulate();
    }
    EXPECT_EQ(bike->getGear(), 2);
    bike->manipulate();
    EXPECT_EQ(bike->getGear(), 1);
}

TEST_F(MXBikeTest, RearWheelFrictionComesFromTheContactTangent) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // Drive on the flat: the rear wheel's ground contact reports its friction.
    ride->start();
    std::vector<float> forces;
    int frontHits = 0;
    // The hook runs after the physics step, while the hits reported by the contacts are still set;
    // the bike's drive step clears them again.
    ride->afterStep = [&](MXTestRide& r) {
        if (r.bike()->isRearWheelHit()) {
            forces.push_back(r.bike()->getRearWheelForce());
        }
        frontHits += r.bike()->isFrontWheelHit() ? 1 : 0;
    };
    ride->script = [](int frame) { return Input{kMXThrottleAccelerate, frame > 20 ? 0.3f : 0.0f}; };
    MXTestRide::runFrames(40);
    ASSERT_FALSE(forces.empty());
    EXPECT_GT(frontHits, 0);
    EXPECT_FALSE(bike->isCrashed()); // wheels on the ground are no crash

    // With the chassis level on flat ground the tangent lies along the chassis: the friction has
    // no part across it. Tilted, the part across is the friction times sin a.
    for (b2ContactEdge* edge = bike->getRearWheelBody()->GetContactList(); edge != nullptr;
         edge = edge->next) {
        // Box2D lists a contact as soon as the bounding boxes overlap. Without a real touch there
        // is no contact point whose tangent could be used.
        if (!edge->contact->IsTouching()) {
            continue;
        }
        b2ContactImpulse impulse{};
        impulse.count = 1;
        impulse.tangentImpulses[0] = 0.5f;
        // An impulse is a force acting over one step, so dividing by the step length gives the
        // force back.
        const float friction = 0.5f / kCNPhysicsTimeStep;
        // The absolute value leaves out the sign, which depends on which way the contact's tangent
        // points.
        EXPECT_NEAR(std::fabs(MXBike::contactFriction(*edge->contact, impulse, 0)), 0, 1e-3);
        EXPECT_NEAR(std::fabs(MXBike::contactFriction(*edge->contact, impulse, 0.5f)),
                    friction * std::sin(0.5f), 1e-3);
    }
}

// -- Sounds --------------------------------------------------------------------------------------

TEST_F(MXBikeTest, EngineSoundsFollowTheThrottle) {
    MXTestRide* ride = makeRide();
    // frame → throttle, held until the next entry
    const std::map<int, std::uint8_t> changes = {
        {0, kMXThrottleAccelerate}, {10, kMXThrottleNone},   {20, kMXThrottleAccelerate},
        {30, kMXThrottleNone},      {220, kMXThrottleBrake}, {230, kMXThrottleAccelerate},
        {240, kMXThrottleBrake}};
    ride->script = [&](int frame) {
        // upper_bound finds the first change after this frame and prev steps back to the one in
        // force: frame 15 finds 20 and uses the entry of 10. The entry for frame 0 is required, or
        // prev would step before the beginning of the map.
        return Input{std::prev(changes.upper_bound(frame))->second, 0};
    };
    ride->start();
    std::map<int, std::vector<std::string>> byFrame;
    for (int frame = 0; frame < 250; ++frame) {
        const std::size_t before = m_sound.calls().size();
        MXTestRide::runFrames(1);
        // Only frames that made a sound are entered, so comparing the whole map below also fails
        // on a sound in a frame where none is expected.
        if (!soundLog(before).empty()) {
            byFrame[frame] = soundLog(before);
        }
    }
    // Two acceleration sounds are possible and the pick is random, so the test checks that it is
    // one of the two and then expects whichever was played.
    const std::string acc = byFrame[20].at(0);
    EXPECT_TRUE(acc == "play hs_acc1.mp3" || acc == "play hs_acc2.mp3") << acc;
    // The run-down starts with the release in frame 30, and 180 frames counted from there end at
    // frame 209. The release in frame 10 gets no idle loop, because frame 20 comes long before its
    // run-down is over.
    const std::map<int, std::vector<std::string>> expected = {
        // The very first press of the race.
        {0, {"play start.mp3", "stop es_stop.wav", "play es_move.wav loop"}},
        {10, {"stop es_move.wav", "play es_slow.wav"}},
        // Pressing again within the run-down cuts it.
        {20, {acc, "stop es_slow.wav", "play es_move.wav loop"}},
        {30, {"stop es_move.wav", "play es_slow.wav"}},
        // 180 frames of run-down, then the idle loop.
        {209, {"stop es_slow.wav", "play es_stop.wav loop"}},
        // The idle loop is already running: the brake only adds its sound.
        {220, {"play deacc.mp3"}},
        {230, {byFrame[230].at(0), "stop es_stop.wav", "play es_move.wav loop"}},
        {240, {"play deacc.mp3", "play es_stop.wav loop", "stop es_move.wav"}},
    };
    EXPECT_EQ(byFrame, expected);
}

// -- Finish window -------------------------------------------------------------------------------

TEST_F(MXBikeTest, FinishWindowDependsOnTheFinishKind) {
    struct Case {
        float dx, dy; // bike − flag, units
        int kind;
        bool finished;
    };
    // All four limits are exclusive. The bike must be more than 32 and less than 96 units past the
    // flag and above it by more than 0 and less than 320 units; finish kind 5 lowers the upper
    // limit to 90.
    const Case cases[] = {
        {32.0f, 10, 0, false}, {32.5f, 10, 0, true},   {95.9f, 10, 0, true},
        {96.0f, 10, 0, false}, {150.0f, 10, 0, false}, {60, 0, 0, false},
        {60, 0.1f, 0, true},   {60, 319.9f, 0, true},  {60, 320.0f, 0, false},
        {60, 89.9f, 5, true},  {60, 90.0f, 5, false},  {60, 100.0f, 5, false},
        {60, 100.0f, 0, true}, {60, -5.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << " kind " << c.kind);
        MXTestRide* ride = makeRide();
        MXBike* bike = ride->bike();
        // The flag is placed relative to where the bike is when the update asks for it.
        ride->flag.reset();
        // Computing the flag from the bike's position at the moment of the question keeps the
        // offset exact, even though the physics step has just moved the bike a little.
        ride->flagAtFrame = [&](int) {
            return MXFinishFlag{bike->getPosition() - engine::Vec2(c.dx, c.dy), c.kind};
        };
        ride->start();
        MXTestRide::runFrames(1);
        EXPECT_EQ(bike->isFinished(), c.finished);
        EXPECT_EQ(ride->isRideOver(), c.finished);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(MXBikeTest, UpsideDownBikeStillFinishes) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // The chassis stands at 20 m, which is 640 units, so the flag lies about 60 units behind it
    // and 100 below, well inside the window. Only the position counts for the finish, not the
    // angle.
    bike->getChassisBody()->SetTransform({20, 20}, b2_pi);
    ride->flag = MXFinishFlag{{20 * 32 - 60, 20 * 32 - 100}, 0};
    ride->start();
    MXTestRide::runFrames(1);
    EXPECT_TRUE(bike->isFinished());
}

TEST_F(MXBikeTest, NoFinishFlagRaisesTheAssertionEachFrame) {
    MXTestRide* ride = makeRide();
    ride->flag.reset();
    ride->start();
    MXTestRide::runFrames(3);
    // The missing flag is reported in each of the three frames and the ride goes on, so the bike
    // can be driven in a level without a finish.
    EXPECT_EQ(m_asserts.size(), 3u);
    EXPECT_FALSE(ride->isRideOver());
}

// -- End of run ----------------------------------------------------------------------------------

TEST_F(MXBikeTest, FinishIsReportedScoredAndUploaded) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    ride->bestTime = 8.5f;
    ride->flagAtFrame = [&](int frame) {
        const engine::Vec2 far{19000, kGroundY};
        // For the first 50 frames the flag is far out of reach; after that it sits just behind the
        // bike, which finishes at once.
        return MXFinishFlag{frame < 50 ? far : bike->getPosition() - engine::Vec2(50, 10), 0};
    };
    ride->start();
    MXTestRide::runFrames(60);
    EXPECT_TRUE(bike->isFinished());
    EXPECT_EQ(bike->getFrameCounter(), 50); // the update stopped with the finish
    // The ten frames after the finish add no calls. The uploaded 8.50 is the best time the ride
    // holds, not the time of this short run, and a finish costs no try.
    EXPECT_EQ(ride->calls,
              (std::vector<std::string>{"disableHudMenu", "completeGame",
                                        "completeGameCallback 1.00", "uploadScore 0 3 8.50"}));
    const std::vector<std::string> sounds = soundLog();
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[sounds.size() - 2], "stopAll");
    EXPECT_EQ(sounds.back(), "play complete.mp3");
    EXPECT_FALSE(bike->isExploded());
    EXPECT_EQ(ride->tries, 3u);
}

struct CrashCase {
    const char* name;
    unsigned tries;
    int cameraMode;
    int gameMode;
    std::vector<std::string> calls;
};

TEST_F(MXBikeTest, CrashOrFallCostsATry) {
    // With tries left the level is reset, and with the last one it ends unfinished. Camera mode 1
    // leaves the HUD menu alone, and game mode 1 ends the ride without using up a try or calling
    // back.
    const CrashCase cases[] = {
        {"tries left", 3, 0, 0, {"disableHudMenu", "retryMark", "resetGameCallback 1.70"}},
        {"last try", 1, 0, 0, {"disableHudMenu", "unfinishedGame", "completeGameCallback 1.70"}},
        {"watching", 2, 1, 0, {"retryMark", "resetGameCallback 1.70"}},
        {"other game mode", 3, 0, 1, {}},
    };
    for (bool fall : {false, true}) {
        for (const CrashCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (fall ? " fall" : " crash"));
            MXTestRide* ride = makeRide();
            MXBike* bike = ride->bike();
            ride->tries = c.tries;
            ride->camera = c.cameraMode;
            ride->game = c.gameMode;
            if (fall) {
                // 4 m are 128 units, which takes the bike from about y = 114.5 to about -13.5, far
                // below the ground line.
                moveBike(bike, {0, -4});
            } else {
                ride->afterStep = [](MXTestRide& r) { r.bike()->setCrashed(true); };
            }
            // Host calls made while the ride was being built must not count towards the ad check
            // below.
            clearHostCalls();
            ride->start();
            MXTestRide::runFrames(1);
            EXPECT_TRUE(ride->isRideOver());
            EXPECT_EQ(bike->isFellOut(), fall);
            EXPECT_EQ(ride->calls, c.calls);
            // Only game mode 0 spends a try, whether the bike crashed or fell.
            EXPECT_EQ(ride->tries, c.gameMode == 0 ? c.tries - 1 : c.tries);
            // The ad pacing runs when the level ends with its last try.
            const std::vector<std::string> host = hostCalls();
            EXPECT_EQ(std::count(host.begin(), host.end(), "cacheInterstitial"),
                      c.tries == 1 ? 1 : 0);
            EXPECT_EQ(soundLog().back(), fall ? "play fall.mp3" : "play moto_exp.mp3");
            EXPECT_EQ(bike->isExploded(), !fall);
            engine::Director::getInstance()->reset();
        }
    }
}

TEST_F(MXBikeTest, LandingOnTheRoofCrashesThroughTheContactListener) {
    MXTestRide* ride = MXTestRide::create(MXTestRide::flatGround(kGroundY));
    // Built 40 units (1.25 m) higher than usual, so the inverted bike has room to fall before the
    // rider meets the ground.
    MXBike* bike = ride->addBike({kStart.x, kStart.y + 40});
    // Turn the whole bike upside down about the chassis.
    const b2Vec2 centre = bike->getChassisBody()->GetPosition();
    for (b2Body* body :
         {bike->getChassisBody(), bike->getRearWheelBody(), bike->getFrontWheelBody()}) {
        // Mirroring each position through the chassis centre is the same as turning the bike by
        // half a circle, so the joints stay unstrained: a wheel 0.125 m below the centre ends up
        // 0.125 m above it.
        const b2Vec2 offset = body->GetPosition() - centre;
        body->SetTransform(centre - offset, b2_pi);
    }
    ride->runInScene();
    ride->start();
    // Nothing sets the crash flag by hand here; it has to come from the contact with the ground.
    // The limit of 120 frames stops the loop if that contact does not happen.
    for (int frame = 0; frame < 120 && !ride->isRideOver(); ++frame) {
        MXTestRide::runFrames(1);
    }
    EXPECT_TRUE(bike->isCrashed());
    EXPECT_TRUE(bike->isExploded());
    EXPECT_EQ(ride->calls,
              (std::vector<std::string>{"disableHudMenu", "retryMark", "resetGameCallback 1.70"}));
}

TEST_F(MXBikeTest, CrashExplodesTheBikeOnce) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // The crash flag is raised again after each step, so a bike that did not stop at the first
    // crash would add more blasts or reports during the later frames.
    ride->afterStep = [](MXTestRide& r) { r.bike()->setCrashed(true); };
    ride->start();
    const std::size_t parts = bike->getChildrenCount();
    MXTestRide::runFrames(1);
    ASSERT_TRUE(bike->isExploded());
    ASSERT_EQ(bike->getChildrenCount(), parts + 1);
    engine::Node* blast = bike->getChildren().back();
    EXPECT_EQ(blast->getZOrder(), 1);
    EXPECT_EQ(blast->getPosition(), engine::Vec2(0, 8));
    EXPECT_FLOAT_EQ(blast->getScale(), 1.2f);
    EXPECT_GE(blast->getRotation(), 0.0f);
    EXPECT_LT(blast->getRotation(), 360.0f);
    // The blast is turned by a random whole number of degrees from 0 to 359.
    EXPECT_EQ(std::fmod(blast->getRotation(), 1.0f), 0.0f);
    // Without the explosion animation the blast goes at once; the parts fade out in 0.2 s.
    MXTestRide::runFrames(20);
    EXPECT_EQ(bike->getChildrenCount(), parts);
    for (engine::Sprite* part :
         {bike->getChassisSprite(), bike->getRiderSprite(), bike->getBackForkSprite(),
          bike->getFrontForkSprite(), static_cast<engine::Sprite*>(bike->getRearWheelSprite()),
          static_cast<engine::Sprite*>(bike->getFrontWheelSprite())}) {
        EXPECT_EQ(part->getOpacity(), 0);
    }
    EXPECT_EQ(ride->calls.size(), 3u); // reported once
}

TEST_F(MXBikeTest, FinishWinsOverACrashInTheSameFrame) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // The flag puts the bike inside the finish window in the very frame in which the hook raises
    // the crash flag. The finish has to be decided first, or the rider would lose a try on the
    // line.
    ride->flagAtFrame = [&](int) {
        return MXFinishFlag{bike->getPosition() - engine::Vec2(50, 10), 0};
    };
    ride->afterStep = [](MXTestRide& r) { r.bike()->setCrashed(true); };
    ride->start();
    MXTestRide::runFrames(1);
    EXPECT_EQ(soundLog().back(), "play complete.mp3");
    EXPECT_EQ(ride->calls.at(1), "completeGame");
    EXPECT_EQ(ride->tries, 3u);
}

// -- Pits and falling ----------------------------------------------------------------------------

TEST_F(MXBikeTest, PitEntryFixesTheFloorOfTheView) {
    struct Case {
        const char* name;
        float layerY, layerScale;
        bool fellOut;
    };
    // The bike stands at about y = 114.5 under a pit line at y = 300.
    const Case cases[] = {
        {"view bottom below the bike", -50, 1.0f, false},
        {"view bottom above the bike", -150, 1.0f, true},
        {"zoomed out: the view reaches lower", -100, 0.66f, true},
        {"zoomed out, still above", -60, 0.66f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MXTestRide* ride = makeRide();
        MXBike* bike = ride->bike();
        // The bike at x = 200 lies within the line, and drawing it from right to left checks that
        // the order of the end points does not matter.
        ride->pits = {{{400, 300}, {100, 300}, kCNLineKindPit}}; // drawn right to left
        ride->setPosition(0, c.layerY);
        ride->setScale(c.layerScale);
        ride->start();
        MXTestRide::runFrames(1);
        EXPECT_TRUE(bike->isInPit());
        EXPECT_FLOAT_EQ(bike->getPitFloor(), -c.layerY);
        // to_string writes six decimals, so a layer at y = -50 gives "follow 50.000000".
        EXPECT_EQ(ride->calls.at(0), "follow " + std::to_string(-c.layerY));
        EXPECT_EQ(bike->isFellOut(), c.fellOut);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(MXBikeTest, PitOutsideTheBikeOrBelowItIsIgnored) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // The first line begins to the right of the bike, the second lies beneath it, and the third
    // ends exactly at the bike's x, which does not count as being over the pit.
    ride->pits = {{{300, 300}, {500, 300}, kCNLineKindPit},
                  {{100, 50}, {300, 50}, kCNLineKindPit},
                  {{150, 300}, {bike->getPositionX(), 300}, kCNLineKindPit}};
    ride->start();
    MXTestRide::runFrames(5);
    EXPECT_FALSE(bike->isInPit());
    EXPECT_FALSE(ride->isRideOver());
}

// -- Shields -------------------------------------------------------------------------------------

TEST_F(MXBikeTest, ShieldsAbsorbChassisHits) {
    struct Case {
        int motoId;
        std::vector<int> hitFrames;
        int endFrame; // -1: the run goes on
        int shieldsUsed;
    };
    // A shield runs for 120 frames from the hit that starts it. After a hit in frame 5 it covers
    // the hits in frames 60 and 100, while one in frame 200 needs another shield or ends the run.
    const Case cases[] = {
        {1, {5}, 5, 0},
        {3, {5}, -1, 1},          // the shield expires 120 frames later
        {3, {5, 60, 100}, -1, 1}, // hits while it runs cost nothing
        {3, {5, 200}, 200, 1},    // the only shield is gone
        {2, {5, 200}, -1, 2},     // bike 2 has a second one
        {2, {5, 200, 400}, 400, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bike " << c.motoId << " end " << c.endFrame);
        MXTestRide* ride = makeRide(c.motoId);
        MXBike* bike = ride->bike();
        ride->afterStep = [&](MXTestRide& r) {
            const int frame = r.raceFrameCount();
            if (std::find(c.hitFrames.begin(), c.hitFrames.end(), frame) != c.hitFrames.end()) {
                r.bike()->setCrashed(true);
            }
        };
        ride->start();
        int ended = -1;
        for (int frame = 0; frame < 500 && ended < 0; ++frame) {
            MXTestRide::runFrames(1);
            // Bike 1 has no shield, so the cover is looked for only on the other bikes, in the
            // frame of their first hit.
            if (frame == c.hitFrames[0] && c.motoId != 1) {
                EXPECT_TRUE(bike->isShieldActive());
                EXPECT_TRUE(bike->getCoverSprite()->isVisible());
                EXPECT_EQ(soundLog().back(), "play baohu.mp3");
            }
            if (ride->isRideOver()) {
                ended = frame;
            }
        }
        EXPECT_EQ(ended, c.endFrame);
        EXPECT_EQ(bike->getShieldsUsed(), c.shieldsUsed);
        // A run that goes on must end with the shield off and the crash flag cleared; a flag left
        // standing would end the ride as soon as the cover was gone.
        if (c.endFrame < 0) {
            EXPECT_FALSE(bike->isShieldActive());
            EXPECT_FALSE(bike->getCoverSprite()->isVisible()); // shrunk away and hidden
            EXPECT_FALSE(bike->isCrashed());
        }
        engine::Director::getInstance()->reset();
    }
}

// -- Recording -----------------------------------------------------------------------------------

TEST_F(MXBikeTest, RunsAreSampledEverySixFramesAndOnTheFinalOne) {
    struct Case {
        int finishFrame;
        std::size_t samples;
        int lastFrames;
    };
    // A finish in frame 100 gives 17 samples for frames 0 to 96 and one more for frame 100, 4
    // frames after the last regular one. Frame 96 is itself a regular sample, so nothing is added.
    // The run of 8000 frames keeps 1201 samples, which end at frame 7200.
    for (const Case& c : {Case{100, 18, 4}, Case{96, 17, 0}, Case{0, 1, 0}, Case{8000, 1201, 0}}) {
        SCOPED_TRACE(c.finishFrame);
        MXTestRide* ride = makeRide();
        MXBike* bike = ride->bike();
        ride->flagAtFrame = [&](int frame) {
            // The layer has counted this frame already when the bike looks.
            const engine::Vec2 far{19000, kGroundY};
            return MXFinishFlag{
                frame - 1 < c.finishFrame ? far : bike->getPosition() - engine::Vec2(50, 10), 0};
        };
        ride->start();
        MXTestRide::runFrames(c.finishFrame + 1);
        ASSERT_TRUE(bike->isFinished());
        EXPECT_EQ(bike->getSamples().size(), c.samples);
        const std::optional<MXRecording> recording = MXRecording::fromText(bike->recordingText());
        ASSERT_TRUE(recording.has_value());
        EXPECT_EQ(recording->lastFrames, c.lastFrames);
        // Frames are counted from 0, so the time in frames is one more than the number of the
        // finishing frame.
        EXPECT_EQ(recording->time, c.finishFrame + 1);
        EXPECT_TRUE(recording->complete);
        // The samples must survive the way through text and back unchanged, since they are
        // compared for equality and not just closeness.
        EXPECT_EQ(recording->samples, bike->getSamples());
        const MXAffineTransformTag& last = bike->getSamples().back();
        // Past the recording limit the last sample is older than the finish, so only shorter runs
        // can be compared with the bike's final pose.
        if (c.finishFrame <= kMXRecordingLastFrame) {
            EXPECT_EQ(last.x, bike->getPositionX());
            EXPECT_EQ(last.rotation, bike->getRotation());
        }
        engine::Director::getInstance()->reset();
    }
}

TEST_F(MXBikeTest, OnlyABetterFinishIsStored) {
    struct Case {
        const char* name;
        int storedBest; // frames
        int gameMode;
        bool stored;
    };
    // Each run takes 40 frames, so a stored best of 41 is beaten, while an equal 40 keeps the old
    // recording.
    const Case cases[] = {
        {"first finish", kCNNoBestTime, 0, true},
        {"faster", 41, 0, true},
        {"equal", 40, 0, false},
        {"slower", 20, 0, false},
        {"other game mode", kCNNoBestTime, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MXInfo::setBestTimeOfLevel(0, 3, c.storedBest);
        // The placeholder text shows whether the stored recording was replaced or left alone.
        MXInfo::setAloneVideoStr(0, 3, "old");
        MXTestRide* ride = makeRide(2);
        MXBike* bike = ride->bike();
        ride->game = c.gameMode;
        ride->flagAtFrame = [&](int frame) {
            const engine::Vec2 far{19000, kGroundY};
            return MXFinishFlag{frame < 40 ? far : bike->getPosition() - engine::Vec2(50, 10), 0};
        };
        ride->start();
        MXTestRide::runFrames(41);
        ASSERT_TRUE(bike->isFinished());
        const std::string stored = MXInfo::getAloneVideoStr(0, 3);
        if (!c.stored) {
            EXPECT_EQ(stored, "old");
        } else {
            const std::optional<MXRecording> recording = MXRecording::fromText(stored);
            ASSERT_TRUE(recording.has_value());
            EXPECT_EQ(recording->time, 40);
            EXPECT_EQ(recording->moto, 2);
            EXPECT_EQ(recording->role, 1);
            EXPECT_EQ(recording->samples.size(), 8u); // frames 0, 6 … 36 and 39
            // The finishing sample is taken in frame 39, 3 frames after the regular one in frame
            // 36.
            EXPECT_EQ(recording->lastFrames, 3);
        }
        engine::Director::getInstance()->reset();
    }
}

// -- Gate ----------------------------------------------------------------------------------------

TEST_F(MXBikeTest, UpdateWaitsForTheStartAndStopsWhilePaused) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    ride->script = [](int) { return Input{kMXThrottleAccelerate, 0}; };
    const std::size_t sounds = m_sound.calls().size();
    MXTestRide::runFrames(5);
    EXPECT_EQ(bike->getFrameCounter(), 0);
    EXPECT_EQ(m_sound.calls().size(), sounds);
    // Waiting: the bike settles on the ground but its node stays where it was built.
    EXPECT_EQ(bike->getPosition(), kStart);
    ride->start();
    MXTestRide::runFrames(5);
    EXPECT_EQ(bike->getFrameCounter(), 5);
    EXPECT_NE(bike->getPosition(), kStart);
    // Pausing keeps the frame counter at 5, so paused time does not enter the run.
    ride->setPaused(true);
    MXTestRide::runFrames(5);
    EXPECT_EQ(bike->getFrameCounter(), 5);
}

TEST_F(MXBikeTest, SpritesFollowTheBodies) {
    MXTestRide* ride = makeRide();
    MXBike* bike = ride->bike();
    // A scaled and shifted layer makes the comparison in world space meaningful: sprite positions
    // that ignored the layer's transform would no longer match the bodies.
    ride->setScale(0.66f);
    ride->setPosition(-37, -12);
    bike->getChassisBody()->SetTransform(bike->getChassisBody()->GetPosition(), 0.4f);
    ride->start();
    MXTestRide::runFrames(1);
    const b2Body* chassis = bike->getChassisBody();
    EXPECT_EQ(bike->getPosition(), CNConvertToScene(chassis->GetPosition()));
    // The factor is -180/π. Box2D angles are counter-clockwise radians and node rotations
    // clockwise degrees, so 0.4 rad becomes about -22.9.
    EXPECT_FLOAT_EQ(bike->getRotation(), chassis->GetAngle() * -57.29578f);
    // Seen from the world, each wheel sprite sits on its body.
    for (auto [sprite, body] :
         {std::pair{bike->getRearWheelSprite(), bike->getRearWheelBody()},
          std::pair{bike->getFrontWheelSprite(), bike->getFrontWheelBody()}}) {
        const engine::Vec2 inLayer = CNConvertToScene(body->GetPosition());
        const engine::Vec2 world = ride->convertToWorldSpace(inLayer);
        const engine::Vec2 seen = bike->convertToWorldSpace(sprite->getPosition());
        EXPECT_NEAR(seen.x, world.x, 1e-3);
        EXPECT_NEAR(seen.y, world.y, 1e-3);
        EXPECT_FLOAT_EQ(sprite->getRotation(), body->GetAngle() * -57.29578f);
    }
    EXPECT_EQ(bike->getFrontForkSprite()->getPosition(),
              bike->getFrontWheelSprite()->getPosition());
    // The back fork hangs at (-7.5, -1.5) and turns to point at the rear wheel. With the wheel
    // where the assembly puts it, the difference is (-14, -2.5); the fork's angle at rest is taken
    // off because the picture is already drawn at that slant.
    const engine::Vec2 d = bike->getRearWheelSprite()->getPosition() - engine::Vec2(-7.5f, -1.5f);
    EXPECT_FLOAT_EQ(bike->getBackForkSprite()->getRotation(),
                    (std::atan2(d.y, d.x) - MXBike::kBackForkRestAngle) * -57.29578f);
}

} // namespace
