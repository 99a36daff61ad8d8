#pragma once

#include "InputScript.h"
#include "KeyboardTilt.h"

#include <memory>
#include <string>
#include <vector>

class MXBike;
class MXLevelLayer;
class MXLevelUILayer;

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
    /// Rides one frame with this throttle (0, 1, 2) and lean (g). With `keys` the lean is the
    /// lean key held (−0.3, 0, 0.3), and the reading eases towards it as on the desktop.
    void step(int throttle, float lean, bool keys = false);
    /// Rides a whole script until the run ends or `maxFrames` race frames have passed (a key
    /// script's lines are key presses).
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
    KeyboardTilt m_keyTilt;
    double m_sentTilt = 0;
    bool m_active = false;
};
