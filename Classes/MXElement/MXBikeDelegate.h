#pragma once

#include "CNLineTag.h"

#include "engine/Geometry.h"

#include <optional>
#include <vector>

/// Where the level's finish flag stands and which finish window it opens.
struct MXFinishFlag {
    /// Foot of the flag in level-layer coordinates (screen units).
    engine::Vec2 position;
    /// Two-digit finish kind of the level file: 0 opens the tall window, any other the narrow
    /// one.
    int kind = 0;
};

/// What the player's bike needs from the ride it runs in: the level layer's race state, and the
/// race controller's end-of-run operations that the level layer hands on. The level layer
/// implements it and passes itself to `MXBike::create`; it must outlive the bike's updates.
class MXBikeDelegate {
public:
    virtual ~MXBikeDelegate() = default;

    // -- Level layer -----------------------------------------------------------------------

    /// The race runs: the bike takes input and its per-frame update does its work.
    virtual bool isRaceStarted() const = 0;
    /// The race controller paused the ride.
    virtual bool isRacePaused() const = 0;
    /// The run has ended; the world and the bike's update stop.
    virtual bool isRideOver() const = 0;
    /// Ends the run: the world is no longer stepped and the bike's update no longer runs.
    virtual void setRideOver() = 0;
    /// The level's finish flag, or nullopt when the level has none.
    virtual std::optional<MXFinishFlag> finishFlag() const = 0;
    /// The level's pit triggers (straight segments with line digit 2).
    virtual const std::vector<CNLineTag>& pitLines() const = 0;
    /// The bike fell into a pit: re-aims the camera on the bike with the bounds origin
    /// (0, pitFloor), 20480 × 4096 units, so the view no longer scrolls down.
    virtual void followBikeAbovePitFloor(float pitFloor) = 0;
    /// Race time so far, in frames of 1/60 s.
    virtual int raceFrameCount() const = 0;

    // -- Race controller (handed on by the level layer) --------------------------------------

    /// Scene index, 0-based.
    virtual int sceneIndex() const = 0;
    /// Level index within the scene, 0-based.
    virtual int levelIndex() const = 0;
    /// 0: the player rides; 1: a recording is watched.
    virtual int cameraMode() const = 0;
    /// 0: the single-player race, the only mode the game starts.
    virtual int gameMode() const = 0;
    /// Attempts left for this level.
    virtual unsigned triesCount() const = 0;
    virtual void setTriesCount(unsigned tries) = 0;
    /// Keeps the tries count at the next rebuild of the ride.
    virtual void setRetryMark() = 0;
    /// Disables the HUD buttons (pause, watch) at the end of a run.
    virtual void disableHudMenu() = 0;
    /// Scores a finished run (stars, best time, unlock).
    virtual void completeGame() = 0;
    /// Records a level whose last try failed.
    virtual void unfinishedGame() = 0;
    /// Opens the result pop-up once, `delay` seconds from now.
    virtual void scheduleCompleteGameCallback(float delay) = 0;
    /// Rebuilds the ride once, `delay` seconds from now.
    virtual void scheduleResetGameCallback(float delay) = 0;
    /// Best time of the level in seconds, as `completeGame` has just updated it.
    virtual float bestTimeInSeconds() const = 0;
    /// Sends the level's best time to the game server (the account's score upload).
    virtual void uploadScore(int sceneIndex, int levelIndex, float seconds) = 0;
};
