// Cost of one ride step of the player's bike: the fixed world step with the bike's contacts
// reported to it, then the bike's per-frame update (sprite sync, drive step, finish, pit and fall
// checks, recording). The baseline is the bare world step of the same world, bike and terrain
// (contact listener included), timed in the same iterations: "ratio" is (step + update) / step.
// Flat ground with a bump every 400 units; every 600 steps the ride is built afresh, outside the
// timed part.

#include "CNLineTag.h"
#include "CNPhysics.h"
#include "MXBike.h"
#include "MXBikeDelegate.h"

#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sound.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kStepsPerRide = 600;

// The level layer's side of the bike, reduced to a race that runs and never ends.
class BenchRide : public MXBikeDelegate, public b2ContactListener {
public:
    BenchRide() {
        std::vector<CNLineTag> ground;
        // 8000 units of ground with a bump every 400 units, so the wheels leave and hit it.
        for (float x = 1; x < 8000; x += 400) {
            ground.push_back({{x, 100}, {x + 300, 100}, kCNLineKindGround});
            ground.push_back({{x + 300, 100}, {x + 350, 110}, kCNLineKindGround});
            ground.push_back({{x + 350, 110}, {x + 401, 100}, kCNLineKindGround});
        }
        m_terrainNode = engine::RefPtr<engine::Node>(engine::Node::create());
        m_terrainNode->setUserData(&m_terrainKind);
        m_world = CNCreatePhysicsWorld(this);
        CNCreateTerrainBody(*m_world, ground, m_terrainNode.get());
        m_bike = engine::RefPtr<MXBike>(MXBike::create(*m_world, {200, 114.5f}, 1, 1, this));
        engine::AutoreleasePool::current().drain();
        m_bike->setThrottle(kMXThrottleAccelerate);
        m_bike->setLean(0.05f);
    }

    // The bike is never on the stage, so nothing else drops its scheduled update and actions:
    // left in the scheduler, they would keep every rebuilt bike alive and piling up.
    ~BenchRide() override {
        if (m_bike) {
            m_bike->cleanup();
        }
    }

    void step() { CNStepWorld(*m_world); }
    void update() {
        m_bike->setThrottle(kMXThrottleAccelerate);
        m_bike->update(1.0f / 60);
        ++m_frames;
    }

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        MXBike::handleContact(*contact, *impulse, m_bike.get());
    }

    bool isRaceStarted() const override { return true; }
    bool isRacePaused() const override { return false; }
    bool isRideOver() const override { return false; }
    void setRideOver() override {}
    std::optional<MXFinishFlag> finishFlag() const override {
        return MXFinishFlag{{1.0e6f, 100}, 0};
    }
    const std::vector<CNLineTag>& pitLines() const override { return m_pits; }
    void followBikeAbovePitFloor(float) override {}
    int raceFrameCount() const override { return m_frames; }
    int sceneIndex() const override { return 0; }
    int levelIndex() const override { return 0; }
    int cameraMode() const override { return 0; }
    int gameMode() const override { return 0; }
    unsigned triesCount() const override { return 3; }
    void setTriesCount(unsigned) override {}
    void setRetryMark() override {}
    void disableHudMenu() override {}
    void completeGame() override {}
    void unfinishedGame() override {}
    void scheduleCompleteGameCallback(float) override {}
    void scheduleResetGameCallback(float) override {}
    float bestTimeInSeconds() const override { return 0; }
    void uploadScore(int, int, float) override {}

private:
    int m_terrainKind = kCNPartTerrain;
    engine::RefPtr<engine::Node> m_terrainNode;
    std::unique_ptr<b2World> m_world;
    engine::RefPtr<MXBike> m_bike;
    std::vector<CNLineTag> m_pits{{{5000, 300}, {5100, 300}, kCNLineKindPit}};
    int m_frames = 0;
};

// One ride step per iteration; the world step and the bike's update are timed apart on the same
// trajectory, so the ratio compares like with like.
void BM_RideStep(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::NullSound sound;
    engine::Sound::setCurrent(&sound);
    auto ride = std::make_unique<BenchRide>();
    int steps = 0;
    double worldSeconds = 0;
    double bikeSeconds = 0;
    for (auto _ : state) {
        if (++steps == kStepsPerRide) {
            ride = std::make_unique<BenchRide>();
            sound.clearCalls();
            steps = 0;
        }
        const Clock::time_point start = Clock::now();
        ride->step();
        const Clock::time_point stepped = Clock::now();
        ride->update();
        const Clock::time_point updated = Clock::now();
        const double world = std::chrono::duration<double>(stepped - start).count();
        const double bike = std::chrono::duration<double>(updated - stepped).count();
        worldSeconds += world;
        bikeSeconds += bike;
        state.SetIterationTime(world + bike);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["world_ns"] = worldSeconds / n * 1e9;
    state.counters["bike_ns"] = bikeSeconds / n * 1e9;
    state.counters["ratio"] = (worldSeconds + bikeSeconds) / worldSeconds;
    ride.reset();
    engine::AutoreleasePool::current().drain();
    engine::Sound::setCurrent(nullptr);
}

} // namespace

BENCHMARK(BM_RideStep)->UseManualTime();
BENCHMARK_MAIN();
