// velorak-ride: rides a level headless, through the game's own controls (touches on the left or
// right half of the screen, accelerometer readings), and prints the result as JSON.
//
// Input script (also written by the autopilot): plain text, one line per change,
//
//     FRAME THROTTLE LEAN
//
// FRAME is the race frame the line takes effect on (0 is the first started frame, 60 frames per
// second), in ascending order; THROTTLE is 0 (no finger: coast), 1 (a finger on the right half:
// accelerate) or 2 (a finger on the left half: brake); LEAN is the accelerometer's x reading in
// g (positive pushes the nose down; the bike uses at most ±0.3). Each line holds until the next.
// Before the first line the throttle is 0 and the lean 0. Blank lines and text after '#' are
// ignored. The first started frame is the one whose touch starts the race: with throttle 0 there
// it is a tap.
//
// --autopilot searches for such a script itself (tools/autopilot), riding the level again and
// again, and writes the script it found and the run's recording; --fit-table re-rides the
// committed solution scripts and writes the table of their times against the star limits.

#include "Autopilot.h"
#include "InputScript.h"
#include "RideSession.h"

#include "CNCommon.h"
#include "MXLevelStarInfoTable.h"
#include "MXLevelUILayer.h"
#include "MXUtility.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELORAK_DEFAULT_RESOURCES
#define VELORAK_DEFAULT_RESOURCES ""
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCannotRide = 1;
constexpr int kExitUsage = 2;
/// The autopilot found no finishing run, or none in the three-star window.
constexpr int kExitNotSolved = 3;

/// Longest ride before the tool gives up: two and a half minutes of race time.
constexpr int kDefaultMaxFrames = 9000;

void printHelp(std::FILE* out) {
    std::fputs(
        "usage: velorak-ride --scene S --level L [--inputs FILE] [--bike N] [--rider N]\n"
        "                    [--data DIR] [--record FILE] [--resources DIR] [--wait FRAMES]\n"
        "                    [--max-frames N]\n"
        "       velorak-ride --scene S --level L --autopilot [--save-inputs FILE]\n"
        "                    [--record FILE] [--max-attempts N] [--fastest] [--quiet] ...\n"
        "       velorak-ride --fit-table FILE --solutions DIR [--resources DIR]\n"
        "\n"
        "Rides level L of scene S (both 0-based) headless, through the game's controls, and\n"
        "prints the result as one JSON object:\n"
        "  {\"finished\",\"crashed\",\"fellOut\",\"frames\",\"seconds\",\"stars\",\"newRecord\",\n"
        "   \"bike\":[x,y,rotation]}\n"
        "frames is the race time in frames of 1/60 s, seconds as the game shows it; stars and\n"
        "the record are scored and stored as the game does for a finish.\n"
        "\n"
        "  --inputs FILE     input script (default: no input, the bike only coasts). One line\n"
        "                    per change, \"FRAME THROTTLE LEAN\": FRAME the race frame it starts\n"
        "                    on (0 = the first started frame), ascending; THROTTLE 0 none,\n"
        "                    1 accelerate (right half), 2 brake (left half); LEAN the\n"
        "                    accelerometer x in g. Each line holds until the next; '#' starts\n"
        "                    a comment.\n"
        "  --bike N          bike id (1-8) instead of the stored choice\n"
        "  --rider N         rider id (1-6) instead of the stored choice\n"
        "  --data DIR        writable directory (stored settings, best times, recordings);\n"
        "                    default: a fresh temporary directory, removed afterwards\n"
        "  --record FILE     writes the run's recording text to FILE\n"
        "  --resources DIR   game resources (default: the build's Resources)\n"
        "  --wait FRAMES     frames the bike settles before the first touch (default 0)\n"
        "  --max-frames N    race frames before giving up (default 9000)\n"
        "\n"
        "  --autopilot       searches for an input script that finishes the level, riding it\n"
        "                    again from the start for every try (deterministic: the same level\n"
        "                    gives the same script). It keeps the fastest finish, slowed down if\n"
        "                    needed so its time earns three stars and takes at least 80 % of\n"
        "                    the three-star limit. The JSON gains \"attempts\" (rides made),\n"
        "                    \"searchSeconds\", \"fastestFrames\", \"fits\" and \"slack\".\n"
        "  --save-inputs FILE  where the autopilot writes the script it found\n"
        "  --max-attempts N  rides the autopilot may make (default 1500)\n"
        "  --fastest         the fastest finish, without aiming at the star window\n"
        "  --quiet           no progress lines from the autopilot on stderr\n"
        "\n"
        "  --fit-table FILE  re-rides every level's script DIR/level<S><LL>.input (--solutions\n"
        "                    DIR) and writes a Markdown table of the times against the star\n"
        "                    limits to FILE; exit status 3 when a level is missing or does not\n"
        "                    fit.\n"
        "  --help            shows this text\n"
        "\n"
        "Exit status: 0 when the ride ran (whatever its result), 1 when the level cannot be\n"
        "ridden (no level file, no start on the ground), 2 for bad arguments or scripts, 3 when\n"
        "the autopilot found no fitting run.\n",
        out);
}

std::optional<int> readInt(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -1000000000L || value > 1000000000L) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::string resultJson(const RideResult& result) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"finished\":%s,\"crashed\":%s,\"fellOut\":%s,\"frames\":%d,"
                  "\"seconds\":%.2f,\"stars\":%d,\"newRecord\":%s,"
                  "\"bike\":[%.9g,%.9g,%.9g]",
                  result.finished ? "true" : "false", result.crashed ? "true" : "false",
                  result.fellOut ? "true" : "false", result.frames,
                  static_cast<double>(MXLevelUILayer::secondsFromFrames(result.frames)),
                  result.stars, result.newRecord ? "true" : "false", static_cast<double>(result.x),
                  static_cast<double>(result.y), static_cast<double>(result.rotation));
    return text;
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "velorak-ride: %s: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

std::string levelName(int scene, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%d%02d", scene, level);
    return name;
}

/// The fit table: every level's committed script ridden again, its time against the limits.
int writeFitTable(const std::string& tablePath, const std::string& solutions) {
    std::string table =
        "# Difficulty fit of the level set\n"
        "\n"
        "Written by `velorak-ride --fit-table` from the committed solution scripts in\n"
        "`assets/levels/solutions/` (each ridden again for this table). A level fits when the\n"
        "autopilot's time earns three stars and takes at least 80 % of the three-star limit.\n"
        "Attempts are the rides the autopilot's search needed; slack says what slowed a run\n"
        "that was faster than the window.\n"
        "\n"
        "| level | title | autopilot s | 3-star s | 2-star s | share | attempts | slack | fits |\n"
        "|---|---|---:|---:|---:|---:|---:|---|---|\n";
    int misfits = 0;
    int count = 0;
    for (int scene = 0; scene < kCNSceneAmount; ++scene) {
        for (int level = 0; level < kCNLevelAmount[scene]; ++level) {
            ++count;
            const std::string name = levelName(scene, level);
            const std::string path = solutions + "/" + name + ".input";
            const MXLevelStarInfo limits = MXLevelStarInfoFor(scene, level);
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::string error;
            std::optional<std::vector<InputLine>> script;
            if (in) {
                script = InputScript::parse(text.str(), path, error);
            } else {
                error = path + ": cannot be read";
            }
            std::string seconds = "—";
            std::string share = "—";
            bool fits = false;
            if (script) {
                RideSession session;
                if (session.begin(scene, level)) {
                    session.rideScript(*script, kDefaultMaxFrames);
                    const RideResult result = session.result();
                    const auto [fastest, slowest] = Autopilot::fitWindow(scene, level);
                    fits = result.finished && result.frames >= fastest && result.frames <= slowest;
                    char number[32];
                    const float s = MXLevelUILayer::secondsFromFrames(result.frames);
                    std::snprintf(number, sizeof number, "%.2f%s", static_cast<double>(s),
                                  result.finished ? "" : " (no finish)");
                    seconds = number;
                    std::snprintf(number, sizeof number, "%.3f",
                                  static_cast<double>(s / limits.threeStars));
                    share = number;
                } else {
                    error = name + ": the level cannot be ridden";
                }
            }
            if (!error.empty()) {
                std::fprintf(stderr, "velorak-ride: %s\n", error.c_str());
            }
            misfits += fits ? 0 : 1;
            const std::string attempts =
                script ? InputScript::headerValue(text.str(), "attempts") : std::string();
            const std::string slack =
                script ? InputScript::headerValue(text.str(), "slack") : std::string();
            char row[512];
            std::snprintf(row, sizeof row, "| %s | %s | %s | %.2f | %.2f | %s | %s | %s | %s |\n",
                          name.c_str(), MXUtility::getStageLevelTitle(scene, level).c_str(),
                          seconds.c_str(), static_cast<double>(limits.threeStars),
                          static_cast<double>(limits.twoStars), share.c_str(),
                          attempts.empty() ? "—" : attempts.c_str(),
                          slack.empty() ? "" : slack.c_str(), fits ? "yes" : "**no**");
            table += row;
        }
    }
    table +=
        "\n" + std::to_string(count - misfits) + " of " + std::to_string(count) + " levels fit.\n";
    if (!writeFile(tablePath, table)) {
        return kExitCannotRide;
    }
    std::printf("{\"levels\":%d,\"fit\":%d}\n", count, count - misfits);
    return misfits == 0 ? kExitOk : kExitNotSolved;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<int> scene;
    std::optional<int> level;
    std::optional<int> bike;
    std::optional<int> rider;
    std::string inputs;
    std::string data;
    std::string record;
    std::string saveInputs;
    std::string fitTable;
    std::string solutions;
    std::string resources = VELORAK_DEFAULT_RESOURCES;
    int wait = 0;
    int maxFrames = kDefaultMaxFrames;
    bool autopilot = false;
    bool fastest = false;
    bool quiet = false;
    Autopilot::Options options;
    for (int arg = 1; arg < argc; ++arg) {
        const std::string option = argv[arg];
        if (option == "--help") {
            printHelp(stdout);
            return kExitOk;
        }
        if (option == "--autopilot" || option == "--fastest" || option == "--quiet") {
            autopilot = autopilot || option == "--autopilot";
            fastest = fastest || option == "--fastest";
            quiet = quiet || option == "--quiet";
            continue;
        }
        if (arg + 1 >= argc) {
            std::fprintf(stderr, "velorak-ride: %s needs a value\n\n", option.c_str());
            printHelp(stderr);
            return kExitUsage;
        }
        const char* value = argv[++arg];
        std::optional<int> number = readInt(value);
        bool ok = true;
        if (option == "--scene") {
            scene = number;
            ok = number && *number >= 0 && *number < kCNSceneAmount;
        } else if (option == "--level") {
            level = number;
            ok = number && *number >= 0 && (!scene || *number < kCNLevelAmount[*scene]);
        } else if (option == "--bike") {
            bike = number;
            ok = number && *number >= 1;
        } else if (option == "--rider") {
            rider = number;
            ok = number && *number >= 1;
        } else if (option == "--wait") {
            ok = number && *number >= 0;
            wait = number.value_or(0);
        } else if (option == "--max-frames") {
            ok = number && *number > 0;
            maxFrames = number.value_or(kDefaultMaxFrames);
        } else if (option == "--max-attempts") {
            ok = number && *number > 0;
            options.maxAttempts = number.value_or(options.maxAttempts);
        } else if (option == "--inputs") {
            inputs = value;
        } else if (option == "--save-inputs") {
            saveInputs = value;
        } else if (option == "--data") {
            data = value;
        } else if (option == "--record") {
            record = value;
        } else if (option == "--resources") {
            resources = value;
        } else if (option == "--fit-table") {
            fitTable = value;
        } else if (option == "--solutions") {
            solutions = value;
        } else {
            std::fprintf(stderr, "velorak-ride: unknown option %s\n\n", option.c_str());
            printHelp(stderr);
            return kExitUsage;
        }
        if (!ok) {
            std::fprintf(stderr, "velorak-ride: bad value for %s: %s\n", option.c_str(), value);
            return kExitUsage;
        }
    }
    if (!fitTable.empty()) {
        if (solutions.empty()) {
            std::fputs("velorak-ride: --fit-table needs --solutions DIR\n", stderr);
            return kExitUsage;
        }
        RideEnvironment environment(data, resources, bike, rider);
        return writeFitTable(fitTable, solutions);
    }
    if (!scene || !level || *level >= kCNLevelAmount[*scene]) {
        std::fputs("velorak-ride: --scene and --level name a level of the game\n\n", stderr);
        printHelp(stderr);
        return kExitUsage;
    }
    if (autopilot && !inputs.empty()) {
        std::fputs("velorak-ride: --autopilot writes its script (--save-inputs), it reads none\n",
                   stderr);
        return kExitUsage;
    }
    std::vector<InputLine> script;
    if (!inputs.empty()) {
        std::string error;
        std::optional<std::vector<InputLine>> read = InputScript::read(inputs, error);
        if (!read) {
            std::fprintf(stderr, "velorak-ride: %s\n", error.c_str());
            return kExitUsage;
        }
        script = std::move(*read);
    }

    RideEnvironment environment(data, resources, bike, rider);
    if (autopilot) {
        options.maxFrames = maxFrames;
        if (!fastest) {
            const auto [fastestFrames, slowestFrames] = Autopilot::fitWindow(*scene, *level);
            options.fastestFrames = fastestFrames;
            options.slowestFrames = slowestFrames;
        }
        const auto started = std::chrono::steady_clock::now();
        Autopilot pilot(*scene, *level, options);
        const Autopilot::Outcome outcome = pilot.search(quiet ? nullptr : stderr);
        const double searchSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!outcome.rideable) {
            std::fprintf(stderr, "velorak-ride: level %d-%d: %s\n", *scene, *level,
                         outcome.problem.c_str());
            return kExitCannotRide;
        }
        char extra[256];
        std::snprintf(extra, sizeof extra,
                      ",\"attempts\":%d,\"searchSeconds\":%.2f,\"fastestFrames\":%d,"
                      "\"fits\":%s,\"slack\":",
                      outcome.attempts, searchSeconds, outcome.fastestFrames,
                      outcome.fits ? "true" : "false");
        std::printf("%s%s%s}\n", resultJson(outcome.result).c_str(), extra,
                    jsonText(outcome.slack).c_str());
        int status = outcome.solved && outcome.fits ? kExitOk : kExitNotSolved;
        if (!outcome.problem.empty()) {
            std::fprintf(stderr, "velorak-ride: level %d-%d: %s\n", *scene, *level,
                         outcome.problem.c_str());
        }
        if (outcome.solved) {
            std::vector<std::string> header = {
                "velorak-ride --autopilot: " + levelName(*scene, *level) + ", " +
                    std::to_string(outcome.result.frames) + " frames",
                "attempts: " + std::to_string(outcome.attempts),
            };
            if (!outcome.slack.empty()) {
                header.push_back("slack: " + outcome.slack);
            }
            header.push_back("FRAME THROTTLE LEAN (0 coast, 1 accelerate, 2 brake; lean in g)");
            if (!saveInputs.empty() &&
                !writeFile(saveInputs, InputScript::format(outcome.script, header))) {
                status = kExitCannotRide;
            }
            if (!record.empty() && !writeFile(record, outcome.result.recording)) {
                status = kExitCannotRide;
            }
        }
        return status;
    }

    RideSession session;
    if (!session.begin(*scene, *level, wait)) {
        std::fprintf(stderr,
                     "velorak-ride: level %d-%d cannot be ridden (missing level file, or "
                     "no start above the ground)\n",
                     *scene, *level);
        return kExitCannotRide;
    }
    session.rideScript(script, maxFrames);
    const RideResult result = session.result();
    session.end();
    std::printf("%s}\n", resultJson(result).c_str());
    if (!record.empty() && !writeFile(record, result.recording)) {
        return kExitCannotRide;
    }
    return kExitOk;
}
