#pragma once

#include "MXRecording.h"

#include "engine/Sprite.h"

#include <functional>
#include <string>
#include <vector>

/// What a ghost stands for; every race the game starts passes the ghost of a recorded run.
enum MXShadowRole : int {
    /// The ghost of a recorded run (the player's best, or the level's shipped recording).
    kMXShadowRoleRecordedRun = 0,
};

/// A ghost rider: replays a recording with no physics. Between two samples it moves and turns
/// linearly, one sample stretch per six frames (the last one over "lfn" frames), spins its
/// wheels from its own motion, and explodes at its last sample when the run did not finish. In a
/// ride it is half transparent; in watch mode it is the rider the camera follows.
///
/// A recording that cannot be read (see `MXRecording::fromText`) gives a ghost that shows and
/// plays nothing: it is hidden and counts as finished on its first started frame.
class MXShadow : public engine::Sprite {
public:
    /// Opacity of the ghost's parts in a ride.
    static constexpr std::uint8_t kGhostOpacity = 127;
    /// Frames a regular sample stretch takes.
    static constexpr int kFramesPerSample = kMXRecordingSampleInterval;

    /// A ghost of a recording text, its update scheduled. `rideMode`: the player rides beside
    /// it (the ghost is half transparent and wears the recorded bike and rider); otherwise it is
    /// watched alone, opaque, on bike 1 with rider 1. `name` is shown by nothing yet.
    static MXShadow* create(const std::string& recordingText, MXShadowRole role,
                            const std::string& name, bool rideMode);
    bool initWithRecording(const std::string& recordingText, MXShadowRole role,
                           const std::string& name, bool rideMode);

    /// One frame of playback; runs while started, not finished and the ride is not paused.
    void update(float dt) override;

    /// The race has started: playback begins with the next update.
    void start() { m_started = true; }
    bool isStarted() const { return m_started; }
    /// The last sample has been reached (at once, for an unreadable recording).
    bool isFinished() const { return m_finished; }
    /// Tells the ghost whether the ride is paused (it asks once per update); none: never paused.
    void setPauseQuery(std::function<bool()> isPaused) { m_isPaused = std::move(isPaused); }

    /// False when the recording could not be read.
    bool hasRecording() const { return !m_samples.empty(); }
    const std::vector<MXAffineTransformTag>& getSamples() const { return m_samples; }
    /// Index of the sample the current stretch starts at.
    int getSegment() const { return m_segment; }
    /// Frames played of the current stretch.
    int getFrameInSegment() const { return m_frameInSegment; }
    /// "lfn", "time" and "complete" of the recording.
    int getLastFrames() const { return m_lastFrames; }
    int getTime() const { return m_time; }
    bool isComplete() const { return m_complete; }
    /// Bike and rider the ghost wears.
    int getMotoId() const { return m_motoId; }
    int getRoleId() const { return m_roleId; }
    MXShadowRole getRole() const { return m_role; }
    const std::string& getName() const { return m_name; }
    /// Speed over the last frame, m/s.
    float getWheelSpeed() const { return m_wheelSpeed; }

    engine::Sprite* getRearWheelSprite() const { return m_rearWheelSprite; }
    engine::Sprite* getFrontWheelSprite() const { return m_frontWheelSprite; }
    engine::Sprite* getFrontForkSprite() const { return m_frontForkSprite; }
    engine::Sprite* getChassisSprite() const { return m_chassisSprite; }
    engine::Sprite* getBackForkSprite() const { return m_backForkSprite; }
    engine::Sprite* getRiderSprite() const { return m_riderSprite; }

protected:
    MXShadow() = default;
    ~MXShadow() override = default;

private:
    void buildParts(bool rideMode);
    void explode();
    void spinWheels();

    bool m_started = false;
    bool m_finished = false;
    int m_frameInSegment = 0;
    int m_segment = 0;
    std::vector<MXAffineTransformTag> m_samples;
    int m_lastFrames = 0;
    int m_time = 0;
    bool m_complete = true;
    engine::Vec2 m_lastPosition;
    float m_wheelSpeed = 0;
    int m_motoId = 1;
    int m_roleId = 1;
    MXShadowRole m_role = kMXShadowRoleRecordedRun;
    std::string m_name;
    std::function<bool()> m_isPaused;
    // Children of the ghost.
    engine::Sprite* m_rearWheelSprite = nullptr;
    engine::Sprite* m_frontWheelSprite = nullptr;
    engine::Sprite* m_frontForkSprite = nullptr;
    engine::Sprite* m_chassisSprite = nullptr;
    engine::Sprite* m_backForkSprite = nullptr;
    engine::Sprite* m_riderSprite = nullptr;
};
