#pragma once

#include <optional>
#include <string>
#include <vector>

struct MXLaunchRace;

/// What the `velorak` command line asks for. Parsing never exits the program: errors come back
/// as text for the caller to print.
struct DesktopOptions {
    /// Window width in screen coordinates.
    int width = 960;
    /// Window height in screen coordinates.
    int height = 640;
    /// Start in desktop-sized full screen (F11 toggles it while running).
    bool fullscreen = false;
    /// Render headless and write the last frame to this PNG file (empty: play normally).
    std::string screenshotPath;
    /// Frames to run before quitting; 0 runs until the player quits (a screenshot needs at least
    /// one, default kDefaultScreenshotFrames).
    int frames = 0;
    /// Writable directory (stored settings, the game's files); empty: the user's data directory.
    std::string dataDirectory;
    /// Base URL of the game server (scheme and host, no trailing slash); empty: the build's.
    std::string serverURL;
    /// What the program shows.
    enum class Show { Game, Race, Sample };
    /// The game from its first screen (the default), the race of `raceScene`/`raceLevel`
    /// (--race, --watch), or the host's own sample scene (--scene sample).
    Show show = Show::Game;
    /// Scene index of the race, 0 … kCNSceneAmount − 1.
    int raceScene = 0;
    /// Level index of the race within its scene, 0-based.
    int raceLevel = 0;
    /// --watch: the level's shipped recording plays instead of the player riding.
    bool watch = false;
    /// Bike id for this run (1 … BKDefaults::kMotoCount) instead of the player's choice.
    std::optional<int> bike;
    /// Rider id for this run (1 … BKDefaults::kRoleCount) instead of the player's choice.
    std::optional<int> rider;
    /// --help was given.
    bool help = false;

    /// Frames a screenshot run renders when --frames is not given (one second of play).
    static constexpr int kDefaultScreenshotFrames = 60;
    /// Largest window side accepted by --size, in screen coordinates.
    static constexpr int kMaxWindowSide = 16384;
    /// Smallest window side accepted by --size.
    static constexpr int kMinWindowSide = 64;
    /// Most frames --frames accepts (about 4.6 hours at 60 fps).
    static constexpr int kMaxFrames = 1000000;

    /// Parses the arguments after the program name; on failure `error` says what is wrong.
    static std::optional<DesktopOptions> parse(const std::vector<std::string>& arguments,
                                               std::string& error);
    /// The race the game opens with (Show::Race).
    MXLaunchRace launchRace() const;
    /// The text --help prints.
    static std::string helpText();
};
