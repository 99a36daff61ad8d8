#include "GameTestFixture.h"
#include "MXTestRide.h"

#include "CNCommon.h"
#include "MXBike.h"

#include "engine/Sound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

namespace {

using Input = MXTestRide::Input;

// A flat run-up, a hill with a plateau, and a long flat run-out; ground everywhere (kind 1).
const std::vector<CNLineTag> kHillTerrain = {
    {{1, 100}, {600, 100}, kCNLineKindGround},     {{600, 100}, {900, 140}, kCNLineKindGround},
    {{900, 140}, {1100, 140}, kCNLineKindGround},  {{1100, 140}, {1400, 100}, kCNLineKindGround},
    {{1400, 100}, {8000, 100}, kCNLineKindGround},
};
constexpr engine::Vec2 kStart{200, 114.5f};
constexpr int kFrames = 600;

// Input script: from each frame on, held until the next entry.
const std::map<int, Input> kScript = {
    {0, {kMXThrottleAccelerate, 0}},       {70, {kMXThrottleAccelerate, -0.05f}},
    {100, {kMXThrottleNone, 0.1f}},        {130, {kMXThrottleAccelerate, 0}},
    {240, {kMXThrottleAccelerate, 0.2f}},  {260, {kMXThrottleBrake, 0}},
    {300, {kMXThrottleNone, -0.2f}},       {320, {kMXThrottleAccelerate, 0.05f}},
    {450, {kMXThrottleAccelerate, -0.3f}}, {470, {kMXThrottleAccelerate, 0.1f}},
};

// FNV-1a over the exact bits of the final state.
class StateHash {
public:
    void add(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            m_hash ^= (bits >> (8 * i)) & 0xFFu;
            m_hash *= 0x100000001B3ull;
        }
    }
    void add(const b2Body* body) {
        add(body->GetPosition().x);
        add(body->GetPosition().y);
        add(body->GetAngle());
        add(body->GetLinearVelocity().x);
        add(body->GetLinearVelocity().y);
        add(body->GetAngularVelocity());
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

class RideDeterminismTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CNInitData();
        m_platform.setWindowSizeInPixels({960, 640});
        engine::Director::getInstance()->reset();
        engine::Sound::setCurrent(&m_sound);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::Sound::setCurrent(nullptr);
        GameTest::TearDown();
    }

    struct Outcome {
        std::uint64_t hash = 0;
        bool riding = false;
        float x = 0; // final chassis x, m
    };

    Outcome ride() {
        srand48(11);
        MXTestRide* ride = MXTestRide::create(kHillTerrain);
        MXBike* bike = ride->addBike(kStart);
        ride->runInScene();
        MXTestRide::runFrames(30); // settle on the ground before the start
        ride->script = [](int frame) { return std::prev(kScript.upper_bound(frame))->second; };
        ride->start();
        MXTestRide::runFrames(kFrames);

        StateHash hash;
        for (const b2Body* body :
             {bike->getChassisBody(), bike->getRearWheelBody(), bike->getFrontWheelBody()}) {
            hash.add(body);
        }
        hash.add(bike->getMotorSpeed());
        hash.add(static_cast<float>(bike->getGear()));
        for (const MXAffineTransformTag& sample : bike->getSamples()) {
            hash.add(sample.x);
            hash.add(sample.y);
            hash.add(sample.rotation);
        }
        Outcome outcome{hash.value(), !ride->isRideOver(), bike->getChassisBody()->GetPosition().x};
        engine::Director::getInstance()->reset();
        return outcome;
    }

    engine::NullSound m_sound;
};

// The ride is a pure function of the level, the bike and the inputs: this hash changes only when
// the physics or the drive step change on purpose (then record the new value here).
constexpr std::uint64_t kGoldenHash = 0x028FB52D4BDDF0C0ull;

TEST_F(RideDeterminismTest, ScriptedRideEndsInTheRecordedState) {
    const Outcome first = ride();
    // The script rides over the hill and on, without crashing.
    EXPECT_TRUE(first.riding);
    EXPECT_GT(first.x, 1200.0f / 32);
    const Outcome second = ride();
    EXPECT_EQ(second.hash, first.hash) << "two rides in one process differ";
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(first.hash));
    EXPECT_EQ(first.hash, kGoldenHash) << "state hash " << text;
}

} // namespace
