#pragma once

#include "InputScript.h"

#include "engine/Platform.h"
#include "engine/Sound.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MXBike;
class MXLevelLayer;
class MXLevelUILayer;

/// Everything a headless ride needs for the whole process: null platform and sound, the
/// resource root, the game's static tables and the chosen bike and rider. One at a time.
class RideEnvironment {
public:
    /// `dataDirectory` empty: a fresh temporary writable directory, removed at the end.
    /// `resources` empty: the engine's default resource root.
    RideEnvironment(const std::string& dataDirectory, const std::string& resources,
                    std::optional<int> bike, std::optional<int> rider);
    ~RideEnvironment();
    RideEnvironment(const RideEnvironment&) = delete;
    RideEnvironment& operator=(const RideEnvironment&) = delete;

    engine::NullPlatform& platform() { return m_platform; }

private:
    bool m_ownDirectory;
    engine::NullPlatform m_platform;
    engine::NullSound m_sound;
};

/// How a ride ended.
struct RideResult {
    bool finished = false;
    bool crashed = false;
    bool fellOut = false;
    /// Race time in frames of 1/60 s.
    int frames = 0;
    /// Stars the race controller scored (0 unless finished).
    int stars = 0;
    bool newRecord = false;
    /// The bike's last position (level-layer units) and rotation (degrees, clockwise).
    float x = 0;
    float y = 0;
    float rotation = 0;
    /// The run's recording text, as the bike saves it.
    std::string recording;
};

/// One ride of a level through the game's own race scene and controls: every frame the thumb
/// touches the left or right half of the screen (or lifts) and the accelerometer reports the
/// lean, exactly as a player's device would.
class RideSession {
public:
    /// Frames of one step, s.
    static constexpr float kFrameTime = 1.0f / 60;

    RideSession();
    ~RideSession();
    RideSession(const RideSession&) = delete;
    RideSession& operator=(const RideSession&) = delete;

    /// Builds the race scene of the level and lets the bike settle `waitFrames` frames; false
    /// when the level cannot be ridden (no level file, no start above the ground).
    [[nodiscard]] bool begin(int scene, int level, int waitFrames = 0);
    /// The run goes on (not over, not beyond `maxFrames`).
    bool running(int maxFrames) const;
    /// Race frame the next step rides (0 before the first).
    int frame() const;
    /// Rides one frame with this throttle (0, 1, 2) and lean (g).
    void step(int throttle, float lean);
    /// Rides a whole script until the run ends or `maxFrames` race frames have passed.
    void rideScript(const std::vector<InputLine>& script, int maxFrames);
    /// The result so far.
    RideResult result() const;
    /// Takes the scene down; the next `begin` starts afresh.
    void end();

    MXLevelLayer* ride() const { return m_ride; }
    MXBike* bike() const;
    MXLevelUILayer* controller() const { return m_controller; }

private:
    class Thumb;

    std::unique_ptr<Thumb> m_thumb;
    MXLevelLayer* m_ride = nullptr;
    MXLevelUILayer* m_controller = nullptr;
    float m_lean = 0;
    bool m_active = false;
};
