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

#include "engine/UserDefault.h"

#include "BKDataGame.h"
#include "BKDefaults.h"
#include "CommandLine.h"
#include "ForkedJobs.h"
#include "HeadlessGame.h"
#include "JsonWriter.h"
#include "ToolFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifndef VELORAK_DEFAULT_RESOURCES
#define VELORAK_DEFAULT_RESOURCES ""
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCannotRide = 1;
constexpr int kExitUsage = CommandLine::kExitUsage;
/// The autopilot found no finishing run, or none in the three-star window.
constexpr int kExitNotSolved = 3;

/// Longest ride before the tool gives up: two and a half minutes of race time.
constexpr int kDefaultMaxFrames = 9000;
/// Ranges of the number options, as the help gives them.
constexpr NumberRange kSceneRange{0, kCNSceneAmount - 1};
constexpr NumberRange kLevelRange{0, 39};
constexpr NumberRange kBikeRange{1, static_cast<long long>(BKDefaults::kMotoCount)};
constexpr NumberRange kRiderRange{1, static_cast<long long>(BKDefaults::kRoleCount)};
constexpr NumberRange kWaitFramesRange{0, 3600};
constexpr NumberRange kMaxFramesRange{1, 216000};
constexpr NumberRange kMaxAttemptsRange{1, 100000};
constexpr NumberRange kJobsRange{1, ForkedJobs::kMaxWorkers};

constexpr const char* kHelp =
    "usage: velorak-ride --scene S --level L [--inputs FILE] [--bike N] [--rider N]\n"
    "                    [--data DIR] [--record FILE] [--resources DIR] [--wait FRAMES]\n"
    "                    [--max-frames N]\n"
    "       velorak-ride --scene S --level L --autopilot [--save-inputs FILE]\n"
    "                    [--record FILE] [--max-attempts N] [--fastest] [--quiet] ...\n"
    "       velorak-ride --fit-table FILE --solutions DIR [--resources DIR] [--jobs N]\n"
    "       velorak-ride --constant-riders [--scene S [--level L]] [--resources DIR]\n"
    "                    [--jobs N]\n"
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
    "  --data DIR        writable directory (stored settings, best times, recordings),\n"
    "                    made when missing;\n"
    "                    default: a fresh temporary directory, removed afterwards\n"
    "  --record FILE     writes the run's recording text to FILE\n"
    "  --resources DIR   game resources (default: the build's Resources)\n"
    "  --wait FRAMES     frames the bike settles before the first touch, 0-3600\n"
    "                    (default 0)\n"
    "  --max-frames N    race frames before giving up, 1-216000 (default 9000)\n"
    "\n"
    "  --autopilot       searches for an input script that finishes the level, riding it\n"
    "                    again from the start for every try (deterministic: the same level\n"
    "                    gives the same script). It keeps the fastest finish, slowed down if\n"
    "                    needed so its time earns three stars and takes at least 80 % of\n"
    "                    the three-star limit. The JSON gains \"attempts\" (rides made),\n"
    "                    \"searchSeconds\", \"fastestFrames\", \"fits\" and \"slack\".\n"
    "  --save-inputs FILE  where the autopilot writes the script it found\n"
    "  --max-attempts N  rides the autopilot may make, 1-100000 (default 1500)\n"
    "  --fastest         the fastest finish, without aiming at the star window\n"
    "  --quiet           no progress lines from the autopilot on stderr\n"
    "\n"
    "  --fit-table FILE  re-rides every level's script DIR/level<S><LL>.input (--solutions\n"
    "                    DIR) and writes a Markdown table of the times against the star\n"
    "                    limits to FILE; exit status 3 when a level is missing or does not\n"
    "                    fit.\n"
    "  --constant-riders rides every level (or those of --scene and --level) with the\n"
    "                    throttle held and a fixed lean from -1 to 1 g in steps of 0.05,\n"
    "                    never braking (the bike clamps leans beyond 0.3 g, so those ride\n"
    "                    alike); prints each finish on stderr and a JSON summary; exit\n"
    "                    status 3 when one finishes a level outside scene 0's ten tutorial\n"
    "                    levels.\n"
    "  --jobs N          rides of --fit-table and --constant-riders run side by side in N\n"
    "                    worker processes, 1-64 (default: the processors the tool may run\n"
    "                    on); the output is the same for every N\n"
    "  --help            shows this text\n"
    "\n"
    "Exit status: 0 when the ride ran (whatever its result), 1 when the level cannot be\n"
    "ridden (no level file, no start on the ground), 2 for bad arguments or scripts, 3 when\n"
    "the autopilot found no fitting run.\n";

/// What the command line asks for.
struct RideRequest {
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
    int maxAttempts = Autopilot::Options().maxAttempts;
    int jobs = ForkedJobs::availableProcessors();
    bool autopilot = false;
    bool fastest = false;
    bool quiet = false;
    bool constantRiders = false;
    /// The input script read from `inputs` (empty: the bike only coasts).
    std::vector<InputLine> script;
};

/// Reads and checks the command line into `request`; an exit status when the tool is to stop.
std::optional<int> parseRequest(CommandLine& args, int argc, char** argv, RideRequest& request) {
    args.number("--scene", kSceneRange, &request.scene);
    args.number("--level", kLevelRange, &request.level);
    args.number("--bike", kBikeRange, &request.bike);
    args.number("--rider", kRiderRange, &request.rider);
    args.number("--wait", kWaitFramesRange, &request.wait);
    args.number("--max-frames", kMaxFramesRange, &request.maxFrames);
    args.number("--max-attempts", kMaxAttemptsRange, &request.maxAttempts);
    args.number("--jobs", kJobsRange, &request.jobs);
    args.text("--inputs", &request.inputs);
    args.text("--save-inputs", &request.saveInputs);
    args.text("--data", &request.data);
    args.text("--record", &request.record);
    args.directory("--resources", &request.resources);
    args.text("--fit-table", &request.fitTable);
    args.directory("--solutions", &request.solutions);
    args.flag("--autopilot", &request.autopilot);
    args.flag("--fastest", &request.fastest);
    args.flag("--quiet", &request.quiet);
    args.flag("--constant-riders", &request.constantRiders);
    args.optionsOnly();
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return status;
    }
    if (!request.data.empty()) {
        if (const std::optional<std::string> problem = ToolFiles::prepareDirectory(request.data)) {
            return args.usageError("--data " + request.data + ": " + *problem);
        }
    }
    for (const auto& [option, path] :
         {std::pair{"--record", &request.record}, std::pair{"--save-inputs", &request.saveInputs},
          std::pair{"--fit-table", &request.fitTable}}) {
        if (!path->empty()) {
            if (const std::optional<std::string> problem = ToolFiles::writeProblem(*path)) {
                return args.usageError(std::string(option) + " " + *path + ": " + *problem);
            }
        }
    }
    if (!request.fitTable.empty()) {
        if (request.solutions.empty()) {
            return args.usageError("--fit-table needs --solutions DIR");
        }
        return std::nullopt;
    }
    if (request.constantRiders) {
        if (request.level && !request.scene) {
            return args.usageError("--level needs --scene");
        }
        if (request.scene && request.level && *request.level >= kCNLevelAmount[*request.scene]) {
            return args.usageError("scene " + std::to_string(*request.scene) + " has no level " +
                                   std::to_string(*request.level));
        }
        return std::nullopt;
    }
    if (!request.scene || !request.level) {
        return args.usageError("--scene and --level name the level to ride");
    }
    if (*request.level >= kCNLevelAmount[*request.scene]) {
        return args.usageError("scene " + std::to_string(*request.scene) + " has levels 0 to " +
                               std::to_string(kCNLevelAmount[*request.scene] - 1) + ", not " +
                               std::to_string(*request.level));
    }
    if (request.autopilot && !request.inputs.empty()) {
        return args.usageError("--autopilot writes its script (--save-inputs), it reads none");
    }
    if (!request.inputs.empty()) {
        if (const std::optional<std::string> problem = ToolFiles::readProblem(request.inputs)) {
            return args.usageError("--inputs " + request.inputs + ": " + *problem);
        }
        std::string error;
        std::optional<std::vector<InputLine>> script = InputScript::read(request.inputs, error);
        if (!script) {
            return args.fail(error, kExitUsage);
        }
        request.script = std::move(*script);
    }
    return std::nullopt;
}

/// The result of a ride as JSON members (the caller opens and closes the object).
void writeResult(JsonWriter& json, const RideResult& result) {
    json.field("finished", result.finished)
        .field("crashed", result.crashed)
        .field("fellOut", result.fellOut)
        .field("frames", result.frames)
        .key("seconds")
        .fixed(static_cast<double>(MXLevelUILayer::secondsFromFrames(result.frames)), 2)
        .field("stars", result.stars)
        .field("newRecord", result.newRecord)
        .key("bike")
        .beginArray()
        .value(result.x)
        .value(result.y)
        .value(result.rotation)
        .endArray();
}

/// Writes `text` to `path` unless `path` is empty; false after saying why it could not.
bool writeOptional(const CommandLine& args, const std::string& path, const std::string& text) {
    std::string error;
    if (path.empty() || ToolFiles::writeFile(path, text, error)) {
        return true;
    }
    args.fail(path + ": " + error, kExitCannotRide);
    return false;
}

std::string levelName(int scene, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%d%02d", scene, level);
    return name;
}

/// One ride of the request's script.
int runRide(const CommandLine& args, const RideRequest& request) {
    RideSession session;
    if (!session.begin(*request.scene, *request.level, request.wait)) {
        return args.fail("level " + std::to_string(*request.scene) + "-" +
                             std::to_string(*request.level) +
                             " cannot be ridden (missing level file, or no start above the "
                             "ground)",
                         kExitCannotRide);
    }
    session.rideScript(request.script, request.maxFrames);
    const RideResult result = session.result();
    session.end();
    JsonWriter json;
    json.beginObject();
    writeResult(json, result);
    json.endObject();
    std::puts(json.text().c_str());
    return writeOptional(args, request.record, result.recording) ? kExitOk : kExitCannotRide;
}

/// The autopilot's search for a script that finishes the level.
int runAutopilot(const CommandLine& args, const RideRequest& request) {
    const int scene = *request.scene;
    const int level = *request.level;
    const std::string where = "level " + std::to_string(scene) + "-" + std::to_string(level);
    Autopilot::Options options;
    options.maxAttempts = request.maxAttempts;
    options.maxFrames = request.maxFrames;
    if (!request.fastest) {
        const auto [fastestFrames, slowestFrames] = Autopilot::fitWindow(scene, level);
        options.fastestFrames = fastestFrames;
        options.slowestFrames = slowestFrames;
    }
    const auto started = std::chrono::steady_clock::now();
    Autopilot pilot(scene, level, options);
    const Autopilot::Outcome outcome = pilot.search(request.quiet ? nullptr : stderr);
    const double searchSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!outcome.rideable) {
        return args.fail(where + ": " + outcome.problem, kExitCannotRide);
    }
    JsonWriter json;
    json.beginObject();
    writeResult(json, outcome.result);
    json.field("attempts", outcome.attempts)
        .key("searchSeconds")
        .fixed(searchSeconds, 2)
        .field("fastestFrames", outcome.fastestFrames)
        .field("fits", outcome.fits)
        .field("slack", outcome.slack)
        .endObject();
    std::puts(json.text().c_str());
    int status = outcome.solved && outcome.fits ? kExitOk : kExitNotSolved;
    if (!outcome.problem.empty()) {
        args.fail(where + ": " + outcome.problem, status);
    }
    if (outcome.solved) {
        std::vector<std::string> header = {
            "velorak-ride --autopilot: " + levelName(scene, level) + ", " +
                std::to_string(outcome.result.frames) + " frames",
            "attempts: " + std::to_string(outcome.attempts),
        };
        if (!outcome.slack.empty()) {
            header.push_back("slack: " + outcome.slack);
        }
        header.push_back("FRAME THROTTLE LEAN (0 coast, 1 accelerate, 2 brake; lean key "
                         "-0.3 left, 0 none, 0.3 right)");
        if (!writeOptional(args, request.saveInputs, InputScript::format(outcome.script, header)) ||
            !writeOptional(args, request.record, outcome.result.recording)) {
            status = kExitCannotRide;
        }
    }
    return status;
}

/// Fields of a job's output, in order (none holds the separator).
constexpr char kFieldSeparator = '\x1f';

std::string joinFields(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += i == 0 ? "" : std::string(1, kFieldSeparator);
        text += fields[i];
    }
    return text;
}

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == kFieldSeparator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

/// A number as text that reads back to the same value.
std::string exactText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

/// Every level of the set in order (or those of `scene` and `level` when given).
std::vector<std::pair<int, int>> levelsOfSet(std::optional<int> onlyScene = std::nullopt,
                                             std::optional<int> onlyLevel = std::nullopt) {
    std::vector<std::pair<int, int>> levels;
    for (int scene = 0; scene < kCNSceneAmount; ++scene) {
        for (int level = 0; level < kCNLevelAmount[scene]; ++level) {
            if ((!onlyScene || scene == *onlyScene) && (!onlyLevel || level == *onlyLevel)) {
                levels.emplace_back(scene, level);
            }
        }
    }
    return levels;
}

/// Rides a level set's jobs side by side. Each worker opens the stored settings for itself (a
/// store connection must not be shared between processes), and each job ends once its finish
/// is stored: a worker ends without closing the store.
std::vector<std::string> rideSideBySide(int count, int jobs, const ForkedJobs::Job& job) {
    engine::UserDefault::purgeSharedUserDefault();
    return ForkedJobs::run("velorak-ride", count, jobs, [&job](int index) {
        std::string output = job(index);
        engine::UserDefault::sharedUserDefault()->waitForFlush();
        return output;
    });
}

/// One row of the fit table, as a job's output: whether it fits, changes per second, attempts
/// and the row's text (its problem is on standard error).
std::string fitRow(const CommandLine& args, int scene, int level, const std::string& solutions,
                   int maxFrames) {
    const std::string name = levelName(scene, level);
    const std::string path = solutions + "/" + name + ".input";
    const MXLevelStarInfo limits = MXLevelStarInfoFor(scene, level);
    std::string text;
    std::string error;
    std::optional<std::vector<InputLine>> script;
    if (ToolFiles::readFile(path, text, error)) {
        script = InputScript::parse(text, path, error);
    } else {
        error = path + ": " + error;
    }
    std::string seconds = "—";
    std::string share = "—";
    std::string changes = "—";
    double changesPerSecond = 0;
    bool fits = false;
    if (script) {
        RideSession session;
        if (session.begin(scene, level)) {
            session.rideScript(*script, maxFrames);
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
            // The first line is the first press, not a change.
            changesPerSecond = s > 0 ? static_cast<double>(script->size() - 1) / s : 0;
            std::snprintf(number, sizeof number, "%.2f", changesPerSecond);
            changes = number;
        } else {
            error = name + ": the level cannot be ridden";
        }
    }
    if (!error.empty()) {
        args.fail(error, kExitCannotRide);
    }
    const std::string attempts =
        script ? InputScript::headerValue(text, "attempts") : std::string();
    const std::string slack = script ? InputScript::headerValue(text, "slack") : std::string();
    char row[512];
    std::snprintf(row, sizeof row, "| %s | %s | %s | %.2f | %.2f | %s | %s | %s | %s | %s |\n",
                  name.c_str(), MXUtility::getStageLevelTitle(scene, level).c_str(),
                  seconds.c_str(), static_cast<double>(limits.threeStars),
                  static_cast<double>(limits.twoStars), share.c_str(), changes.c_str(),
                  attempts.empty() ? "—" : attempts.c_str(), slack.empty() ? "" : slack.c_str(),
                  fits ? "yes" : "**no**");
    return joinFields({fits ? "1" : "0", exactText(changesPerSecond),
                       exactText(attempts.empty() ? 0.0 : std::atof(attempts.c_str())), row});
}

/// The fit table: every level's committed script ridden again, its time against the limits.
int runFitTable(const CommandLine& args, const RideRequest& request) {
    std::string table =
        "# Difficulty fit of the level set\n"
        "\n"
        "Written by `velorak-ride --fit-table` from the committed solution scripts in\n"
        "`assets/levels/solutions/` (each ridden again for this table). A level fits when the\n"
        "autopilot's time earns three stars and takes at least 80 % of the three-star limit.\n"
        "Every run is one a desktop player can make: coast, accelerate or brake, a lean key\n"
        "(eased to -0.3, 0 or 0.3 g as the keys do) or none, each held at least 6 frames.\n"
        "Changes/s are the run's key changes per ride-second; attempts are the rides the\n"
        "autopilot's search needed; slack says what slowed a run that was faster than the\n"
        "window.\n"
        "\n"
        "| level | title | autopilot s | 3-star s | 2-star s | share | changes/s | attempts | "
        "slack "
        "| fits |\n"
        "|---|---|---:|---:|---:|---:|---:|---:|---|---|\n";
    const std::vector<std::pair<int, int>> levels = levelsOfSet();
    const std::vector<std::string> rows =
        rideSideBySide(static_cast<int>(levels.size()), request.jobs, [&](int index) {
            const auto [scene, level] = levels[static_cast<std::size_t>(index)];
            return fitRow(args, scene, level, request.solutions, request.maxFrames);
        });
    int misfits = 0;
    const int count = static_cast<int>(levels.size());
    // Per scene: changes per second and attempts of every level, in level order.
    std::vector<std::vector<std::pair<double, double>>> effort(kCNSceneAmount);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::vector<std::string> fields = splitFields(rows[i]);
        if (fields.size() != 4) {
            return args.fail(levelName(levels[i].first, levels[i].second) +
                                 ": the ride gave no result",
                             kExitCannotRide);
        }
        misfits += fields[0] == "1" ? 0 : 1;
        effort[static_cast<std::size_t>(levels[i].first)].emplace_back(
            std::strtod(fields[1].c_str(), nullptr), std::strtod(fields[2].c_str(), nullptr));
        table += fields[3];
    }
    table +=
        "\n" + std::to_string(count - misfits) + " of " + std::to_string(count) + " levels fit.\n";
    // Difficulty within each scene: its first ten levels against its last ten.
    table += "\n## Difficulty by scene\n\nMeans over the scene's first and last ten levels (in "
             "level order).\n\n| scene | changes/s, first ten | changes/s, last ten | attempts, "
             "first ten | attempts, last ten |\n|---|---:|---:|---:|---:|\n";
    for (int scene = 0; scene < kCNSceneAmount; ++scene) {
        const auto& sceneLevels = effort[static_cast<std::size_t>(scene)];
        auto mean = [&](std::size_t from, bool attempts) {
            double sum = 0;
            for (std::size_t i = from; i < from + 10 && i < sceneLevels.size(); ++i) {
                sum += attempts ? sceneLevels[i].second : sceneLevels[i].first;
            }
            return sum / 10;
        };
        const std::size_t last = sceneLevels.size() >= 10 ? sceneLevels.size() - 10 : 0;
        char row[256];
        std::snprintf(row, sizeof row, "| %d | %.2f | %.2f | %.1f | %.1f |\n", scene + 1,
                      mean(0, false), mean(last, false), mean(0, true), mean(last, true));
        table += row;
    }
    std::string error;
    if (!ToolFiles::writeFile(request.fitTable, table, error)) {
        return args.fail(request.fitTable + ": " + error, kExitCannotRide);
    }
    JsonWriter json;
    json.beginObject().field("levels", count).field("fit", count - misfits).endObject();
    std::puts(json.text().c_str());
    return misfits == 0 ? kExitOk : kExitNotSolved;
}

/// The constant riders of one level, as a job's output: "finished" when one finishes it (and
/// the finishes on standard error), else "".
std::string constantRidersOf(int scene, int level, int maxFrames) {
    constexpr int kSteps = 20; // leans −1 … 1 g in steps of 0.05
    std::string finishers;
    float lastEffective = 2;
    for (int i = -kSteps; i <= kSteps; ++i) {
        const float lean = static_cast<float>(i) / kSteps;
        // The bike clamps the lean to ±0.3 g: beyond that every rider rides alike.
        const float effective = std::clamp(lean, -0.3f, 0.3f);
        if (effective == lastEffective) {
            continue;
        }
        lastEffective = effective;
        RideSession session;
        if (!session.begin(scene, level)) {
            break;
        }
        session.rideScript({InputLine{0, 1, lean}}, maxFrames);
        const RideResult result = session.result();
        if (result.finished) {
            char text[96];
            std::snprintf(text, sizeof text, "%slean %.2f in %.2f s", finishers.empty() ? "" : ", ",
                          static_cast<double>(effective),
                          static_cast<double>(MXLevelUILayer::secondsFromFrames(result.frames)));
            finishers += text;
        }
    }
    if (finishers.empty()) {
        return "";
    }
    const bool tutorial = scene == 0 && level < 10;
    std::fprintf(stderr, "velorak-ride: %s%s: a constant rider finishes: %s\n",
                 levelName(scene, level).c_str(), tutorial ? " (tutorial)" : "", finishers.c_str());
    return "finished";
}

/// Riders that hold the throttle and one lean from start to finish: a level outside the
/// tutorial must need more than that.
int runConstantRiders(const RideRequest& request) {
    const std::vector<std::pair<int, int>> levels = levelsOfSet(request.scene, request.level);
    const std::vector<std::string> outcomes =
        rideSideBySide(static_cast<int>(levels.size()), request.jobs, [&](int index) {
            const auto [scene, level] = levels[static_cast<std::size_t>(index)];
            return constantRidersOf(scene, level, request.maxFrames);
        });
    int finished = 0;
    int outside = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (outcomes[i] == "finished") {
            ++finished;
            const bool tutorial = levels[i].first == 0 && levels[i].second < 10;
            outside += tutorial ? 0 : 1;
        }
    }
    JsonWriter json;
    json.beginObject()
        .field("levels", static_cast<int>(levels.size()))
        .field("finishedByConstantRiders", finished)
        .field("outsideTutorial", outside)
        .endObject();
    std::puts(json.text().c_str());
    return outside == 0 ? kExitOk : kExitNotSolved;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine args("velorak-ride", kHelp);
    RideRequest request;
    if (const std::optional<int> status = parseRequest(args, argc, argv, request)) {
        return *status;
    }
    HeadlessGame game(args.tool(), {request.data, request.resources});
    BKDataGame* record = BKDataGame::shareGame();
    if (request.bike) {
        record->motoID = static_cast<unsigned>(*request.bike);
    }
    if (request.rider) {
        record->characterID = static_cast<unsigned>(*request.rider);
    }
    if (request.constantRiders) {
        return runConstantRiders(request);
    }
    if (!request.fitTable.empty()) {
        return runFitTable(args, request);
    }
    return request.autopilot ? runAutopilot(args, request) : runRide(args, request);
}
