// Cost of one whole ride frame against the bare physics step it is built around.
//
// BM_RideFrame runs the race scene as the game does (MXLevelUILayer::createScene, the director's
// headless main loop at 1/60 s, null renderer, null sound): level layer, bike ridden from start
// to finish by the level's proof run (its committed solution script: a desktop player's keys,
// through the touches and the eased tilt, as velorak-ride plays it; the generated level's run is
// found by the autopilot first), the ghost of that run riding along, the camera and the race
// controller's zoom. Beside it, in the same iterations, a twin world is built from
// the same level file with the same bike at the same start and driven with the same input: only
// its b2World step is timed (CNStepWorld: the ride's fixed step and iterations, contact listener
// included), the twin bike's update runs outside the clock so both stay on one path ("drift_m"
// says how far apart the two chassis ended up; 0 means the very same trajectory).
// The two take turns going first: whichever steps second retraces, moments later, the very path
// the other just took, and runs on branch predictors and caches primed by it (about 14 % faster
// here), so a fixed order would flatter one side. ratio_ride_first and ratio_twin_first are the
// ratio over each half of the frames; their spread shows the size of that effect.
// Counters: frame_ns, world_ns (all frames), ratio = frame / world over the frames of riding
// (ratio_with_ends counts the frames that end a run too; ratio_trimmed leaves out the slowest 2 %
// of the frames and, apart, of the steps: on a busy machine those are the ones the processor
// was taken away in); allocs_per_frame counts operator new
// calls in the frames of riding after a warm-up of 30 race frames, apart from the frames where
// the run's recording grows its sample buffer (recording_allocs); the race start (the touch, the
// hints fading) and the frame that ends a run (explosion, the race controller's timers) are
// counted per ride (warmup_allocs_per_ride, end_allocs_per_ride). Box2D allocates from its own
// pools through malloc and is not counted. slowest_frame_us is the slowest frame of all,
// finish_frame_us the slowest frame that scored a finish (progress stored in one flush).
//
// With VELORAK_BENCH_OWN_STEP set, the ride's own world step is timed too, inside the frame (two
// clock reads around its CNStepWorld, which the frame's time then includes): own_step_ns (per
// frame of riding) and ratio_own_step = frame / that step over the frames of riding. That step runs
// after the last frame's drawing and game code, not right after its twin, so it is the frame's own
// step as it is; `ratio` stays the figure against the twin.
//
// BM_LevelLoad: the level file read, parsed and turned into segments, then the terrain built
// (quads and the static body), textures already in the cache.
//
// The level is the largest level file of the built resources; without one (or with
// VELORAK_BENCH_GENERATED_LEVEL set), a generated fixture of about 20000 units of mixed pieces.
// Every ride is built afresh outside the clock when the bike crashes, falls out or finishes.

#include "Autopilot.h"
#include "InputScript.h"
#include "RideSession.h"

#include "BKDataGame.h"
#include "CNCommon.h"
#include "CNLevelData.h"
#include "CNPhysics.h"
#include "MXBike.h"
#include "MXBikeDelegate.h"
#include "MXInfo.h"
#include "MXLevelLayer.h"
#include "MXLevelUILayer.h"
#include "MXShadow.h"
#include "MXTerrain.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#ifndef VELORAK_BENCH_RESOURCES
#define VELORAK_BENCH_RESOURCES ""
#endif
#ifndef VELORAK_BENCH_SOLUTIONS
#define VELORAK_BENCH_SOLUTIONS ""
#endif

// -- Allocation count ------------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> g_allocations{0};

void* countedAllocation(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
// The nothrow forms too (std::stable_sort's buffer uses them): every form that can be freed by
// the deletes below must come from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrameTime = 1.0f / 60; // s
/// Longest ride before it is built afresh: two minutes of race time.
constexpr int kMaxRideFrames = 7200;
/// Started frames of a ride before its allocations count as steady state.
constexpr int kWarmUpFrames = 30;

// -- The level ---------------------------------------------------------------------------------

struct BenchLevel {
    int scene = 0;
    int level = 0;
    std::string fileName;
    std::uintmax_t fileBytes = 0;
    bool generated = false;
};

/// The largest "levelSLL.plist" under the resource root (or its sub-directories).
std::optional<BenchLevel> largestLevel(const std::filesystem::path& root) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        return std::nullopt;
    }
    const std::regex name("level([0-3])([0-9][0-9])\\.plist");
    std::optional<BenchLevel> best;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !std::regex_match(file, match, name)) {
            continue;
        }
        const int scene = std::stoi(match[1].str());
        const int level = std::stoi(match[2].str());
        const std::uintmax_t bytes = entry.file_size(error);
        if (level >= kCNLevelAmount[scene] || (best && best->fileBytes >= bytes)) {
            continue;
        }
        best = BenchLevel{scene, level, file, bytes, false};
    }
    return best;
}

/// One placed element of the generated level.
struct Piece {
    const char* id;
    double px, py, angle, sx, sy, arcStart, arcEnd;
};

/// About 20000 units of ground at y = 400 with sine waves, dips, saws and rails overhead, laid
/// so that every piece starts where the last one ended; start on the first straight, finish on
/// the last.
std::string generatedLevel() {
    constexpr double kGround = 400;
    constexpr double kStraight = 128;                  // width of a straight piece at sx = 1
    constexpr double kDipHalfAngle = 0.4;              // rad
    constexpr double kDipRadius = 64 * 4;              // arc radius 64 at scale 4
    constexpr double kSineWidth = 64 * 2 * 3.14159265; // one period at sx = 1
    constexpr double kSawWidth = 160;
    std::vector<Piece> pieces;
    double x = 64;
    const auto straight = [&](double sx) {
        const double width = kStraight * sx;
        pieces.push_back({"00001", x + width / 2, kGround, 0, sx, 1, 0, 0});
        x += width;
    };
    straight(4);
    pieces.push_back({"01000", 200, kGround + 10, 0, 1, 1, 0, 0});
    for (int cycle = 0; x < 19000; ++cycle) {
        straight(2);
        pieces.push_back({"00031", x, kGround, 0, 1, 0.3, 0, kSineWidth / 64});
        x += kSineWidth;
        straight(1.5);
        pieces.push_back({"00000", x, kGround + 220, 0, 3, 1, 0, 0});
        const double dipHalf = kDipRadius * std::sin(kDipHalfAngle);
        pieces.push_back({"00011", x + dipHalf, kGround + kDipRadius * std::cos(kDipHalfAngle), 0,
                          4, 4, -1.5707963 - kDipHalfAngle, -1.5707963 + kDipHalfAngle});
        x += 2 * dipHalf;
        straight(1.5);
        pieces.push_back({"00021", x + kSawWidth / 2, kGround, 0, 1, 0.4, 0, 0});
        x += kSawWidth;
        if (cycle % 2 == 1) {
            pieces.push_back({"00010", x + 300, kGround + 260, 0, 2, 2, 0.3, 2.8});
        }
    }
    straight(6);
    pieces.push_back({"02000", x - 300, kGround + 10, 0, 1, 1, 0, 0});

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                       "<dict><key>element</key><array>\n";
    for (const Piece& p : pieces) {
        char element[512];
        std::snprintf(element, sizeof element,
                      "<dict><key>id</key><string>%s</string><key>px</key><real>%.4f</real>"
                      "<key>py</key><real>%.4f</real><key>angle</key><real>%.4f</real>"
                      "<key>sx</key><real>%.4f</real><key>sy</key><real>%.4f</real>"
                      "<key>arc_start</key><real>%.7f</real><key>arc_end</key><real>%.7f</real>"
                      "</dict>\n",
                      p.id, p.px, p.py, p.angle, p.sx, p.sy, p.arcStart, p.arcEnd);
        text += element;
    }
    return text + "</array><key>tag</key><string>bench</string></dict></plist>\n";
}

// -- Process-wide set-up -------------------------------------------------------------------------

/// Writable directory, resources, null sound, static data, the level and the stored ghost.
struct BenchWorld {
    engine::NullPlatform platform;
    engine::NullSound sound;
    BenchLevel level;
    std::filesystem::path fixtureRoot; // generated resource root, empty when unused
    /// The run the bench rides: the level's solution script, or the autopilot's for the
    /// generated level (empty when none could be had: the bike then only coasts).
    std::vector<InputLine> proofRun;
    int assertions = 0;

    BenchWorld() {
        engine::Platform::setCurrent(&platform);
        engine::Sound::setCurrent(&sound);
        SHSupports::SHAssert::setHandler([this](const std::string& text) {
            ++assertions;
            std::fprintf(stderr, "bench_ride_frame: assertion: %s\n", text.c_str());
        });
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setPopupNotify(false);
        const std::filesystem::path resources = VELORAK_BENCH_RESOURCES;
        // VELORAK_BENCH_GENERATED_LEVEL=1 rides the generated level even when real ones exist.
        const bool forceGenerated = std::getenv("VELORAK_BENCH_GENERATED_LEVEL") != nullptr;
        std::optional<BenchLevel> real;
        if (!forceGenerated) {
            real = largestLevel(resources);
        }
        if (real) {
            level = *real;
            files->setResourceRoot(resources.string());
        } else {
            // A resource root of our own: the built resources linked in, plus the fixture level.
            fixtureRoot = std::filesystem::path(platform.writableDirectory()) / "Resources";
            std::filesystem::create_directories(fixtureRoot);
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(resources, error)) {
                std::filesystem::create_symlink(entry.path(), fixtureRoot / entry.path().filename(),
                                                error);
            }
            level.fileName = CNLevelFileName(0, 0);
            std::filesystem::remove(fixtureRoot / level.fileName, error);
            std::ofstream(fixtureRoot / level.fileName, std::ios::binary) << generatedLevel();
            level.fileBytes = std::filesystem::file_size(fixtureRoot / level.fileName);
            level.generated = true;
            files->setResourceRoot(fixtureRoot.string() + "/");
        }
        CNInitData();
        engine::Director::getInstance()->reset();
        findProofRun();
    }

    void findProofRun() {
        if (!level.generated) {
            std::string error;
            const std::string name = level.fileName.substr(0, level.fileName.size() - 6);
            if (auto script = InputScript::read(
                    std::string(VELORAK_BENCH_SOLUTIONS) + "/" + name + ".input", error)) {
                proofRun = std::move(*script);
            } else {
                std::fprintf(stderr, "bench_ride_frame: %s\n", error.c_str());
            }
            return;
        }
        Autopilot::Options options;
        options.maxAttempts = 400;
        Autopilot pilot(level.scene, level.level, options);
        const Autopilot::Outcome outcome = pilot.search();
        if (outcome.solved) {
            proofRun = outcome.script;
        } else {
            std::fprintf(stderr, "bench_ride_frame: no proof run for the generated level: %s\n",
                         outcome.problem.c_str());
        }
        engine::Director::getInstance()->reset();
        engine::InputDriver::getInstance()->clear();
    }

    ~BenchWorld() {
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::current().drain();
        engine::UserDefault::purgeSharedUserDefault();
        SHSupports::SHAssert::setHandler({});
        engine::Sound::setCurrent(nullptr);
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(platform.writableDirectory(), ignored);
    }

    std::string label() const {
        return level.fileName + (level.generated ? " (generated)" : "") + ", " +
               std::to_string(level.fileBytes) + " bytes";
    }
};

BenchWorld* g_world = nullptr;

// -- The ride's own step ------------------------------------------------------------------------

/// The world whose steps are timed (the ride's, while its frame runs), and their time.
const b2World* g_timedWorld = nullptr;
Clock::time_point g_ownStepStart;
double g_ownStepSeconds = 0;

void timeOwnStep(const b2World& world, bool stepDone) {
    if (&world != g_timedWorld) {
        return;
    }
    if (!stepDone) {
        g_ownStepStart = Clock::now();
    } else {
        g_ownStepSeconds += std::chrono::duration<double>(Clock::now() - g_ownStepStart).count();
    }
}

// -- The twin: the same level and bike in a bare world ----------------------------------------

/// The level layer's side of the bike without the layer: the world, the terrain body and the
/// bike, with the race state the bike asks for. Stepped and driven as the level layer does.
class TwinRide : public MXBikeDelegate, public b2ContactListener {
public:
    TwinRide(const CNLevelData& data, std::optional<MXFinishFlag> flag, int motoId, int roleId)
        : m_flag(flag), m_pits(data.pitLines) {
        m_world = CNCreatePhysicsWorld(this);
        m_terrainNode = engine::RefPtr<engine::Node>(engine::Node::create());
        m_terrainNode->setUserData(&m_terrainKind);
        CNCreateTerrainBody(*m_world, data.mainLines, m_terrainNode.get());
        if (data.bikePosition) {
            m_bike = engine::RefPtr<MXBike>(
                MXBike::create(*m_world, *data.bikePosition, motoId, roleId, this));
        }
    }

    // The bike was never on the stage, so nothing cleans it up for us: its update and any
    // explosion actions would keep it (and its timers and actions) alive forever.
    ~TwinRide() override {
        if (m_bike) {
            m_bike->cleanup();
        }
    }

    void step() { CNStepWorld(*m_world); }
    /// The rest of the level layer's update and the bike's, outside the clock.
    void drive(bool started, int throttle, float lean) {
        if (m_rideOver) {
            return;
        }
        m_started = started;
        if (m_bike && m_started) {
            m_bike->setThrottle(static_cast<std::uint8_t>(throttle));
            m_bike->setLean(lean);
            ++m_frames;
        }
        if (m_bike) {
            m_bike->update(kFrameTime);
        }
    }
    bool isRunning() const { return !m_rideOver; }
    b2Body* chassis() const { return m_bike ? m_bike->getChassisBody() : nullptr; }

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        MXBike::handleContact(*contact, *impulse, m_bike.get());
    }

    bool isRaceStarted() const override { return m_started; }
    bool isRacePaused() const override { return false; }
    bool isRideOver() const override { return m_rideOver; }
    void setRideOver() override { m_rideOver = true; }
    std::optional<MXFinishFlag> finishFlag() const override { return m_flag; }
    const std::vector<CNLineTag>& pitLines() const override { return m_pits; }
    void followBikeAbovePitFloor(float) override {}
    int raceFrameCount() const override { return m_frames; }
    int sceneIndex() const override { return g_world->level.scene; }
    int levelIndex() const override { return g_world->level.level; }
    int cameraMode() const override { return kMXCameraModeRide; }
    int gameMode() const override { return kMXGameModeSingle; }
    // The twin never ends a level: it only rides.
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
    std::unique_ptr<b2World> m_world;
    engine::RefPtr<engine::Node> m_terrainNode;
    engine::RefPtr<MXBike> m_bike;
    std::optional<MXFinishFlag> m_flag;
    std::vector<CNLineTag> m_pits;
    bool m_started = false;
    bool m_rideOver = false;
    int m_frames = 0;
};

// -- The race ----------------------------------------------------------------------------------

/// One race scene on the director, ridden by the proof run through a ride session (touches and
/// the eased tilt, as velorak-ride plays a script), with its twin.
struct Race {
    RideSession session;
    MXLevelLayer* ride = nullptr;
    std::unique_ptr<TwinRide> twin;
    std::size_t nextLine = 0;
    InputLine input;

    /// Replaces whatever runs with a new race scene of the bench level and runs the frame that
    /// puts it on the stage.
    void open() {
        twin.reset();
        const BenchLevel& level = g_world->level;
        nextLine = 0;
        input = InputLine{};
        if (!session.begin(level.scene, level.level)) {
            ride = session.ride();
            return;
        }
        ride = session.ride();
        const CNLevelData data = CNLoadLevelFile(level.fileName);
        twin = std::make_unique<TwinRide>(data, ride->finishFlag(), ride->getMotoId(),
                                          ride->getRoleId());
    }

    /// The proof run's input of the next frame.
    const InputLine& nextInput() {
        const std::vector<InputLine>& run = g_world->proofRun;
        while (nextLine < run.size() && run[nextLine].frame <= ride->getFrameCount()) {
            input = run[nextLine++];
        }
        return input;
    }

    bool isRiding() const {
        return ride != nullptr && ride->getBike() != nullptr && !ride->isRideOver() &&
               ride->getFrameCount() < kMaxRideFrames;
    }

    /// Distance between the ride's chassis and the twin's, m.
    float drift() const {
        const b2Body* a = ride->getBike()->getChassisBody();
        const b2Body* b = twin->chassis();
        return (a->GetPosition() - b->GetPosition()).Length();
    }
};

/// Rides the proof run once and stores it as the level's best recording, so that every later
/// race has a ghost riding the same path. Returns its frames and whether it finished.
std::pair<int, bool> storeGhost() {
    Race race;
    race.open();
    while (race.isRiding()) {
        const InputLine& input = race.nextInput();
        race.session.step(input.throttle, input.lean, input.keys);
    }
    const int frames = race.ride->getFrameCount();
    const bool finished = race.ride->getBike()->isFinished();
    const std::string recording = race.ride->getBike()->recordingText();
    race.session.end();
    engine::InputDriver::getInstance()->clear();
    MXInfo::setAloneVideoStr(g_world->level.scene, g_world->level.level, recording);
    return {frames, finished};
}

/// The sum of all but the slowest 2 % of the times (the order of `times` is lost).
double trimmedSum(std::vector<double>& times) {
    const std::size_t kept = times.size() - times.size() / 50;
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(kept), times.end());
    double sum = 0;
    for (std::size_t i = 0; i < kept; ++i) {
        sum += times[i];
    }
    return sum;
}

void BM_RideFrame(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    const auto [ghostFrames, proofFinished] = storeGhost();
    Race race;
    race.open();
    if (race.ride->getBike() == nullptr || race.ride->getGhosts()[0] == nullptr) {
        state.SkipWithError("the level has no bike or no ghost");
        return;
    }
    double frameSeconds = 0;
    double worldSeconds = 0;
    std::uint64_t steadyFrames = 0;
    std::uint64_t steadyAllocations = 0;
    std::uint64_t recordingAllocations = 0;
    std::uint64_t warmUpAllocations = 0;
    std::uint64_t endOfRunAllocations = 0;
    std::uint64_t endedRides = 0;
    std::uint64_t rides = 1;
    float maxDrift = 0;
    float farthest = 0;
    double slowestFrame = 0;
    double slowestFinish = 0;
    // The frames of riding, without the frame that ends each run (scored apart).
    double ridingFrameSeconds = 0;
    double ridingWorldSeconds = 0;
    // Every frame of riding and its twin's step, for the ratio without the frames a busy machine
    // took the processor away in (kept outside the clock and the allocation count).
    std::vector<double> ridingFrames;
    std::vector<double> ridingWorlds;
    ridingFrames.reserve(std::size_t{1} << 21);
    ridingWorlds.reserve(std::size_t{1} << 21);
    // The same, apart by which of the two went first: {frame, world}.
    double rideFirstSeconds[2] = {0, 0};
    std::uint64_t frameIndex = 0;
    double twinFirstSeconds[2] = {0, 0};
    const bool timeOwnSteps = std::getenv("VELORAK_BENCH_OWN_STEP") != nullptr;
    double ridingOwnStepSeconds = 0;
    if (timeOwnSteps) {
        CNSetWorldStepObserver(timeOwnStep);
    }
    for (auto _ : state) {
        if (!race.isRiding()) {
            maxDrift = std::max(maxDrift, race.drift());
            race.open();
            g_world->sound.clearCalls();
            ++rides;
        }
        const std::size_t samples = race.ride->getBike()->getSamples().capacity();
        const InputLine input = race.nextInput();
        // The twin's step depends only on what its drive set after the last frame, so it may
        // run before this frame as well as after it.
        const bool twinFirst = (frameIndex++ % 2) == 1;
        Clock::time_point stepStart;
        Clock::time_point stepEnd;
        if (twinFirst) {
            stepStart = Clock::now();
            race.twin->step();
            stepEnd = Clock::now();
        }
        const std::uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
        g_ownStepSeconds = 0;
        g_timedWorld = timeOwnSteps ? race.ride->getWorld() : nullptr;
        const Clock::time_point frameStart = Clock::now();
        race.session.step(input.throttle, input.lean, input.keys);
        const Clock::time_point frameEnd = Clock::now();
        g_timedWorld = nullptr;
        const std::uint64_t allocations =
            g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
        if (!twinFirst) {
            stepStart = Clock::now();
            race.twin->step();
            stepEnd = Clock::now();
        }
        race.twin->drive(race.ride->isStarted(), input.throttle, race.ride->getBike()->getLean());

        const double frame = std::chrono::duration<double>(frameEnd - frameStart).count();
        const double world = std::chrono::duration<double>(stepEnd - stepStart).count();
        frameSeconds += frame;
        worldSeconds += world;
        slowestFrame = std::max(slowestFrame, frame);
        if (race.ride->isRideOver()) {
            if (race.ride->getBike()->isFinished()) {
                slowestFinish = std::max(slowestFinish, frame);
            }
        } else {
            ridingFrameSeconds += frame;
            ridingFrames.push_back(frame);
            ridingWorlds.push_back(world);
            ridingWorldSeconds += world;
            ridingOwnStepSeconds += g_ownStepSeconds;
            (twinFirst ? twinFirstSeconds : rideFirstSeconds)[0] += frame;
            (twinFirst ? twinFirstSeconds : rideFirstSeconds)[1] += world;
        }
        state.SetIterationTime(frame + world);
        // The frame that ends the run (explosion, timers of the race controller) allocates by
        // design; it is counted apart from the frames of riding.
        if (race.ride->isRideOver()) {
            endOfRunAllocations += allocations;
            ++endedRides;
        } else if (race.ride->getFrameCount() <= kWarmUpFrames) {
            warmUpAllocations += allocations;
        } else {
            ++steadyFrames;
            if (race.ride->getBike()->getSamples().capacity() != samples) {
                recordingAllocations += allocations;
            } else {
                steadyAllocations += allocations;
            }
        }
        farthest = std::max(farthest, race.ride->getBike()->getPositionX());
    }
    maxDrift = std::max(maxDrift, race.drift());
    // What the last frame handed to the null renderer.
    const engine::RenderStats& drawn = engine::Renderer::current().stats();
    state.counters["draw_calls"] = double(drawn.drawCalls);
    state.counters["quads"] = double(drawn.quads);
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ns"] = frameSeconds / n * 1e9;
    state.counters["world_ns"] = worldSeconds / n * 1e9;
    state.counters["ratio"] = ridingFrameSeconds / ridingWorldSeconds;
    state.counters["ratio_trimmed"] = trimmedSum(ridingFrames) / trimmedSum(ridingWorlds);
    state.counters["ratio_with_ends"] = frameSeconds / worldSeconds;
    state.counters["ratio_ride_first"] = rideFirstSeconds[0] / rideFirstSeconds[1];
    state.counters["ratio_twin_first"] = twinFirstSeconds[0] / twinFirstSeconds[1];
    if (timeOwnSteps) {
        CNSetWorldStepObserver(nullptr);
        state.counters["own_step_ns"] = ridingOwnStepSeconds / double(ridingFrames.size()) * 1e9;
        state.counters["ratio_own_step"] = ridingFrameSeconds / ridingOwnStepSeconds;
    }
    state.counters["allocs_per_frame"] =
        steadyFrames == 0 ? 0 : double(steadyAllocations) / double(steadyFrames);
    state.counters["recording_allocs"] = double(recordingAllocations);
    state.counters["warmup_allocs_per_ride"] = double(warmUpAllocations) / double(rides);
    state.counters["end_allocs_per_ride"] =
        endedRides == 0 ? 0 : double(endOfRunAllocations) / double(endedRides);
    state.counters["rides"] = double(rides);
    state.counters["slowest_frame_us"] = slowestFrame * 1e6;
    state.counters["finish_frame_us"] = slowestFinish * 1e6;
    state.counters["proof_frames"] = ghostFrames;
    state.counters["proof_finishes"] = proofFinished ? 1 : 0;
    state.counters["farthest_x"] = farthest;
    state.counters["drift_m"] = maxDrift;
    state.SetLabel(g_world->label());
    race.twin.reset();
    race.session.end();
    director->reset();
    engine::InputDriver::getInstance()->clear();
    g_world->sound.clearCalls();
}
BENCHMARK(BM_RideFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_LevelLoad(benchmark::State& state) {
    const BenchLevel& level = g_world->level;
    const int scene = level.scene;
    std::size_t segments = 0;
    {
        // The scene's terrain pictures go into the texture cache once, as they stay in a game.
        const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
        engine::RefPtr<MXTerrain> terrain(MXTerrain::create(world.get(), {}, scene));
        engine::AutoreleasePool::current().drain();
    }
    for (auto _ : state) {
        const CNLevelData data = CNLoadLevelFile(level.fileName);
        const std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
        engine::RefPtr<MXTerrain> terrain(MXTerrain::create(world.get(), data.mainLines, scene));
        engine::AutoreleasePool::current().drain();
        benchmark::DoNotOptimize(terrain.get());
        segments = data.mainLines.size();
    }
    state.counters["segments"] = double(segments);
    state.SetLabel(g_world->label());
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        BenchWorld world;
        g_world = &world;
        benchmark::RunSpecifiedBenchmarks();
        g_world = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
