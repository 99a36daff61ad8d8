#include "DesktopOptions.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace {

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(begin, end, value);
    return status == std::errc() && last == end;
}

// "WxH" (an 'x' or 'X' between two whole numbers).
bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos) {
        return false;
    }
    return parseInt(text.substr(0, cross), width) && parseInt(text.substr(cross + 1), height);
}

} // namespace

std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& arguments,
                                                    std::string& error) {
    DesktopOptions options;
    bool framesGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Options that take a value accept both "--name value" and "--name=value".
        std::string name = argument;
        std::optional<std::string> value;
        if (argument.rfind("--", 0) == 0) {
            if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        }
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
            options.help = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
        } else if (name == "--size") {
            if (!takeValue()) {
                return std::nullopt;
            }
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
        } else if (name == "--scene") {
            if (!takeValue()) {
                return std::nullopt;
            }
            if (*value != "sample") {
                error = "unknown scene '" + *value + "' (known: sample)";
                return std::nullopt;
            }
            options.scene = *value;
        } else {
            error = "unknown argument '" + argument + "' (try --help)";
            return std::nullopt;
        }
    }
    if (!options.screenshotPath.empty() && !framesGiven) {
        options.frames = kDefaultScreenshotFrames;
    }
    return options;
}

std::string DesktopOptions::helpText() {
    return "usage: velorak [--size WxH] [--fullscreen] [--data DIR] [--scene NAME]\n"
           "       velorak --screenshot FILE [--frames N] [--size WxH] [--data DIR] "
           "[--scene NAME]\n"
           "\n"
           "Plays Velorak in a window (960x640 unless --size says otherwise; it can be resized).\n"
           "\n"
           "Controls: the mouse or a touch screen is the finger (the right half of the screen\n"
           "accelerates, the left half brakes); Up/W and Down/S hold the right and left half,\n"
           "Left/A and Right/D tilt the bike; Escape or Backspace is the Back key; F11 toggles\n"
           "full screen. A game controller's right and left triggers, left stick and B button\n"
           "do the same.\n"
           "\n"
           "  --size WxH         window size in screen coordinates\n"
           "  --fullscreen       start in full screen\n"
           "  --data DIR         where stored settings, progress and notifications live\n"
           "                     (default $XDG_DATA_HOME/velorak, i.e. ~/.local/share/velorak)\n"
           "  --scene NAME       what to show: sample (the host's sample scene)\n"
           "  --screenshot FILE  render headless and write the last frame to FILE as PNG; no\n"
           "                     display is needed (SDL's offscreen driver)\n"
           "  --frames N         frames to run before quitting (with --screenshot default 60)\n"
           "  --help             this text\n"
           "\n"
           "Environment: VELORAK_RESOURCES names the game's resource directory (default: the\n"
           "Resources directory of the build the program belongs to).\n";
}
