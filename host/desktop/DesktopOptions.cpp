/*
 * Turns the program's argument strings into checked options, and those into the race to launch; it
 * also holds the help text. Parsing goes once from left to right and checks each value as it is
 * read. Rules about combinations come after the loop, because options may stand in any order. The
 * first problem found ends the parse with an empty result and a message in `error`. The later
 * conversion to a launch request relies on these range checks and makes none of its own.
 */
#include "DesktopOptions.h"

#include "BKDefaults.h"
#include "CNCommon.h"
#include "MXApplication.h"
#include "VelorakBuildSettings.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace {

// The whole text must be one decimal int. A leading space or plus sign is refused, and so is a
// number too large for int. A minus sign is accepted, so callers check the range themselves.
// `value` may have changed even when the result is false: "12px" stores 12 and then fails.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(begin, end, value);
    // from_chars stops without an error at the first character that does not fit, so only reaching
    // the end proves that nothing follows the number.
    return status == std::errc() && last == end;
}

// "WxH" (an 'x' or 'X' between two whole numbers).
bool parseSize(const std::string& text, int& width, int& height) {
    // The split is at the first cross: "800x600x2" leaves "600x2" for the height, which parseInt
    // refuses. "960x" leaves an empty height and fails as well.
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos) {
        return false;
    }
    return parseInt(text.substr(0, cross), width) && parseInt(text.substr(cross + 1), height);
}

} // namespace

// `arguments` must not include the program's name, since a string that is neither a known option
// nor the value of one is an error. `error` is written only when the result is empty. Giving
// --size, --data or --bike again replaces the earlier value, while a second --race or --watch is
// refused.
std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& arguments,
                                                    std::string& error) {
    DesktopOptions options;
    bool framesGiven = false;
    std::string raceOption; // "--race" or "--watch" once one was given
    bool sampleGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Options that take a value accept both "--name value" and "--name=value".
        std::string name = argument;
        std::optional<std::string> value;
        // Only the first '=' splits, so "--data=a=b" gives the name "--data" and the value "a=b".
        // Arguments without the two dashes stay whole.
        if (argument.rfind("--", 0) == 0) {
            if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        }
        // Makes sure `value` is filled: an attached value is used first, else the next argument is
        // consumed. `i` is captured by reference, so advancing it here keeps the loop from reading
        // that value as an option. "--data=" counts as having a value, an empty one, which is why
        // some branches test for that.
        const auto takeValue = [&]() -> bool {
            if (value) {
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            // The loop goes on, so a bad argument after --help still fails the whole parse.
            options.help = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
        } else if (name == "--size") {
            if (!takeValue()) {
                return std::nullopt;
            }
            // Parsed into locals, so the options change only once both sides have passed.
            int width = 0;
            int height = 0;
            if (!parseSize(*value, width, height) || width < kMinWindowSide ||
                height < kMinWindowSide || width > kMaxWindowSide || height > kMaxWindowSide) {
                error = "--size wants WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) +
                        " to " + std::to_string(kMaxWindowSide) + " (got '" + *value + "')";
                return std::nullopt;
            }
            options.width = width;
            options.height = height;
        } else if (name == "--screenshot") {
            if (!takeValue()) {
                return std::nullopt;
            }
            // An empty path must not get through: the check after the loop reads it as "no
            // screenshot asked for".
            if (value->empty()) {
                error = "--screenshot wants a file name";
                return std::nullopt;
            }
            options.screenshotPath = *value;
        } else if (name == "--frames") {
            if (!takeValue()) {
                return std::nullopt;
            }
            int frames = 0;
            if (!parseInt(*value, frames) || frames < 1 || frames > kMaxFrames) {
                error = "--frames wants a number 1 to " + std::to_string(kMaxFrames) + " (got '" +
                        *value + "')";
                return std::nullopt;
            }
            options.frames = frames;
            // Remembered apart from the number, so that the screenshot default does not replace a
            // count given by the user, whichever option came first.
            framesGiven = true;
        } else if (name == "--data") {
            if (!takeValue()) {
                return std::nullopt;
            }
            if (value->empty()) {
                error = "--data wants a directory";
                return std::nullopt;
            }
            options.dataDirectory = *value;
        } else if (name == "--server") {
            if (!takeValue()) {
                return std::nullopt;
            }
            const std::string& url = *value;
            const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            if (!web || url.back() == '/' || url.find_first_of(" \t\r\n") != std::string::npos) {
                error = "--server wants a URL such as http://127.0.0.1:8642 (no trailing slash)";
                return std::nullopt;
            }
            options.serverURL = url;
        } else if (name == "--scene") {
            if (!takeValue()) {
                return std::nullopt;
            }
            if (*value != "sample") {
                error =
                    "unknown scene '" + *value + "' (known: sample; a race is --race SCENE LEVEL)";
                return std::nullopt;
            }
            // Only noted here; options.show is set after the loop, once a clash with a race is
            // ruled out.
            sampleGiven = true;
        } else if (name == "--race" || name == "--watch") {
            // This also catches the same option given twice.
            if (!raceOption.empty()) {
                error = name + " and " + raceOption + " cannot both be given";
                return std::nullopt;
            }
            raceOption = name;
            // SCENE LEVEL: the first may also follow an '='.
            if (!takeValue()) {
                return std::nullopt;
            }
            const std::string sceneText = *value;
            // The level is always a separate argument: "--race 1 5" and "--race=1 5" both mean
            // scene 1, level 5, while "--race=1" at the end of the list stops here.
            if (i + 1 >= arguments.size()) {
                error = name + " wants SCENE LEVEL";
                return std::nullopt;
            }
            const std::string levelText = arguments[++i];
            int scene = 0;
            // The scene has to be checked before the level, because it is the index into
            // kCNLevelAmount below.
            if (!parseInt(sceneText, scene) || scene < 0 || scene >= kCNSceneAmount) {
                error = name + " wants a scene 0 to " + std::to_string(kCNSceneAmount - 1) +
                        " (got '" + sceneText + "')";
                return std::nullopt;
            }
            int level = 0;
            // The limit depends on the scene. With the ranges in the help text, level 35 is
            // accepted in scene 0 and refused in scene 1.
            if (!parseInt(levelText, level) || level < 0 || level >= kCNLevelAmount[scene]) {
                error = name + " wants a level 0 to " + std::to_string(kCNLevelAmount[scene] - 1) +
                        " in scene " + std::to_string(scene) + " (got '" + levelText + "')";
                return std::nullopt;
            }
            options.raceScene = scene;
            options.raceLevel = level;
            options.watch = name == "--watch";
            options.show = Show::Race;
        } else if (name == "--bike" || name == "--rider") {
            if (!takeValue()) {
                return std::nullopt;
            }
            const bool bike = name == "--bike";
            // Ids count from 1, unlike scenes and levels, so the count itself is the last valid
            // id. The cast keeps the comparison with `id` between signed numbers.
            const int last =
                static_cast<int>(bike ? BKDefaults::kMotoCount : BKDefaults::kRoleCount);
            int id = 0;
            if (!parseInt(*value, id) || id < 1 || id > last) {
                error =
                    name + " wants an id 1 to " + std::to_string(last) + " (got '" + *value + "')";
                return std::nullopt;
            }
            (bike ? options.bike : options.rider) = id;
        } else {
            error = "unknown argument '" + argument + "' (try --help)";
            return std::nullopt;
        }
    }
    // "--bike 3 --race 0 0" is valid although the race comes second, so these checks need the
    // complete list.
    if (sampleGiven) {
        if (!raceOption.empty()) {
            error = "--scene sample and " + raceOption + " cannot both be given";
            return std::nullopt;
        }
        // Tests whether the options were given at all, not their numbers.
        if (options.bike || options.rider) {
            error = "--bike and --rider choose for a race, not for --scene sample";
            return std::nullopt;
        }
        options.show = Show::Sample;
    } else if (raceOption.empty() && (options.bike || options.rider)) {
        error = "--bike and --rider choose for a race: give --race or --watch too";
        return std::nullopt;
    }
    // Without a screenshot, `frames` keeps the given number or the default from the header.
    if (!options.screenshotPath.empty() && !framesGiven) {
        options.frames = kDefaultScreenshotFrames;
    }
    return options;
}

// Makes the launch request from the parsed fields. A bike or rider that was not chosen is left
// untouched in `race`, so the default of MXLaunchRace stays in force.
MXLaunchRace DesktopOptions::launchRace() const {
    MXLaunchRace race;
    race.sceneIndex = raceScene;
    race.levelIndex = raceLevel;
    race.cameraMode = watch ? kMXCameraModeWatch : kMXCameraModeRide;
    if (bike) {
        // parse() lets only ids from 1 upwards through, so the change to unsigned keeps the
        // number.
        race.motoId = static_cast<unsigned>(*bike);
    }
    if (rider) {
        race.roleId = static_cast<unsigned>(*rider);
    }
    return race;
}

// The server URL comes from the build settings, but the ranges and defaults are typed into the
// text. A change to the level, bike or rider counts, or to the default frame count, has to be
// repeated here by hand.
std::string DesktopOptions::helpText() {
    // Neighbouring literals merge into one before + applies; the std::string in the middle is what
    // makes + join text, as two character pointers cannot be added.
    return "usage: velorak [--race SCENE LEVEL | --watch SCENE LEVEL | --scene sample]\n"
           "               [--bike N] [--rider N] [--size WxH] [--fullscreen] [--data DIR]\n"
           "               [--server URL]\n"
           "       velorak ... --screenshot FILE [--frames N]\n"
           "\n"
           "Plays Velorak in a window (960x640 unless --size says otherwise; it can be resized).\n"
           "Without --race, --watch or --scene it opens the game's first screen, logs in to the\n"
           "game server (it plays offline when there is none) and goes on to the lobby. A race\n"
           "waits for the first touch; a finish, or the last of its three tries used up, opens\n"
           "its result (retry, next level ...); leaving a --race race opens it afresh.\n"
           "\n"
           "Controls: the mouse or a touch screen is the finger (the right half of the screen\n"
           "accelerates, the left half brakes); Up/W and Down/S hold the right and left half,\n"
           "Left/A and Right/D tilt the bike; Escape or Backspace is the Back key (it opens the\n"
           "pause pop-up, and Back again resumes); F11 toggles full screen. A game controller's\n"
           "right and left triggers, left stick and B button do the same.\n"
           "\n"
           "  --race SCENE LEVEL  ride a level: scene 0-3, level 0-39 in scene 0 and 0-29 in\n"
           "                      the others (both count from 0: 0 0 is level 1-1)\n"
           "  --watch SCENE LEVEL watch the level's shipped recording\n"
           "  --bike N            ride bike N (1-8) instead of the stored choice\n"
           "  --rider N           ride as rider N (1-6) instead of the stored choice\n"
           "  --scene sample      the host's sample scene (input, sprites, host services)\n"
           "  --size WxH          window size in screen coordinates\n"
           "  --fullscreen        start in full screen\n"
           "  --data DIR          where stored settings, progress and notifications live\n"
           "                      (default $XDG_DATA_HOME/velorak, i.e. ~/.local/share/velorak)\n"
           "  --server URL        the game server to log in to (default the build's own,\n"
           "                      " +
           std::string(velorak::settings::kServerUrl) +
           ")\n"
           "  --screenshot FILE   render headless and write the last frame to FILE as PNG; no\n"
           "                      display is needed (SDL's offscreen driver)\n"
           "  --frames N          frames to run before quitting (with --screenshot default 60)\n"
           "  --help              this text\n"
           "\n"
           "Environment: VELORAK_RESOURCES names the game's resource directory (default: the\n"
           "Resources directory of the build the program belongs to).\n";
}
