#pragma once

#include "InputScript.h"
#include "PilotPolicy.h"
#include "RideSession.h"

#include <string>
#include <utility>
#include <vector>

/// Searches for an input script that finishes a level, riding the real race again from the
/// start for every try. The pilot (`PilotPolicy`) rides with one of a fixed palette of settings;
/// where a try fails, the search goes back a little before the failure and switches to other
/// settings from there, keeping what got furthest, until a try finishes. It then prefers the
/// fastest finish and, when asked, slows the run down until its time falls in a window. The
/// search is deterministic: the same level and limits give the same script.
class Autopilot {
public:
    /// Bounds and aims of a search.
    struct Options {
        /// Rides the search may make before it gives up.
        int maxAttempts = 1500;
        /// Longest run, race frames.
        int maxFrames = 9000;
        /// Frames without progress after which a try counts as stuck.
        int stuckFrames = 300;
        /// Time window the finished run should land in, frames (0 = no window: the fastest).
        int fastestFrames = 0;
        int slowestFrames = 0;
    };

    /// What the search found.
    struct Outcome {
        /// The level loads and has a bike to ride.
        bool rideable = false;
        /// A finishing script was found.
        bool solved = false;
        /// The run's time is inside the asked window (always true without a window).
        bool fits = false;
        /// Frames of the fastest finish found, before any slowing down (0 if none).
        int fastestFrames = 0;
        /// Rides the search made.
        int attempts = 0;
        /// What slowed the run down, empty when nothing did.
        std::string slack;
        /// The chosen script and its ride (re-ridden from the script).
        std::vector<InputLine> script;
        RideResult result;
        /// Why the search failed, when it did.
        std::string problem;
    };

    Autopilot(int scene, int level, Options options);

    /// Runs the search. `log` (may be null) gets one line per round.
    Outcome search(std::FILE* log = nullptr);

    /// Share of the three-star limit a fitting run must at least take.
    static constexpr float kFitShare = 0.8f;
    /// The frames a run of the level may take to fit: three stars, and at least `kFitShare` of
    /// the three-star limit (as the game shows seconds). {0, 0} for a level without limits.
    static std::pair<int, int> fitWindow(int scene, int level);

    /// The palette of pilot settings the search switches between.
    static const std::vector<PilotSettings>& palette();

private:
    /// One switch of the pilot's settings: from `frame` on, palette entry `settings`.
    struct Knot {
        int frame = 0;
        int settings = 0;
    };
    struct Plan {
        std::vector<Knot> knots;
        /// Speed the whole run keeps under (slack), m/s; 0 = none.
        float speedCap = 0;
        /// Frames the rider waits on the brakes after the start (slack).
        int startDelay = 0;
    };
    struct Try {
        Plan plan;
        bool finished = false;
        int frames = 0;
        /// Frame the try failed (crash, fall, stuck) or ended.
        int failFrame = 0;
        /// Furthest the bike got, level units.
        float progress = 0;
        std::vector<InputLine> script;
    };

    Try ride(const Plan& plan);
    static bool better(const Try& a, const Try& b);
    Try repair(Try best, std::FILE* log);
    Try tighten(Try best);
    bool inWindow(int frames) const;
    Try slowDown(const Try& best, std::string& slack);

    int m_scene;
    int m_level;
    Options m_options;
    RideSession m_session;
    int m_attempts = 0;
};
