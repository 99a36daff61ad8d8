// velorak-level: checks a level file, dumps what the game reads from it, and draws it.

#include "CNCommon.h"
#include "CNLevelData.h"
#include "CNPhysics.h"
#include "CommandLine.h"
#include "HeadlessGame.h"
#include "JsonWriter.h"
#include "LevelPicture.h"
#include "MXBike.h"
#include "MXDestination.h"
#include "MXTerrain.h"
#include "ToolFiles.h"

#include "engine/Ref.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
// Kept apart from kExitProblems so a script can tell a machine without GL ES 2 from a level that
// cannot be drawn.
constexpr int kExitNoRenderer = 3;

/// Default height of a rendered level, in pixels.
constexpr int kDefaultRenderHeight = 480;
/// Room around the level's segments in a rendered picture, in level units.
constexpr float kRenderMargin = 64;
/// How far the flag and the rider reach above the point they stand on, in level units.
constexpr float kFlagHeight = 64;
constexpr float kBikeHeight = 48;
/// Sky behind the rendered level.
constexpr engine::Color4F kRenderSky{0.55f, 0.75f, 0.95f, 1};

constexpr const char* kHelp =
    "usage: velorak-level [--resources DIR] check FILE\n"
    "       velorak-level [--resources DIR] dump FILE\n"
    "       velorak-level [--resources DIR] [--scene N] [--height PX] render FILE "
    "[OUT.png]\n"
    "\n"
    "Checks and inspects Velorak level files (level<scene><level>.plist).\n"
    "\n"
    "  check FILE  reports every problem of the level, one per line with the element\n"
    "              index: missing start or finish, no horizontal ground under them,\n"
    "              ground whose left end is at x <= 0, elements with missing keys or\n"
    "              bad codes, geometry outside the camera bounds. Exits 1 when there\n"
    "              is any problem, 0 when the level is clean.\n"
    "  dump FILE   prints the level as the game loads it, as JSON: tag, main and pit\n"
    "              segments, start, finish, finish kind, and where the flag and the\n"
    "              bike are placed. Problems go to standard error.\n"
    "  render FILE [OUT.png]\n"
    "              draws the whole level with the game's renderer (offscreen GL ES 2)\n"
    "              into a PNG (default: FILE with .png): terrain, finish flag and the\n"
    "              bike at the start. Exits 3 when no GL ES 2 context can be made.\n"
    "  --scene N        scene whose terrain pictures are used, 0-3 (default: from\n"
    "                   the file name level<scene><level>.plist, else 0)\n"
    "  --height PX      height of the rendered picture, 16-4096 (default 480)\n"
    "\n"
    "FILE is a path, or a resource name looked up in the resources.\n"
    "  --resources DIR  resource root to look names up in\n"
    "  --help           shows this text\n";

// A negative element index marks a problem that belongs to no single element; 0 is a real index
// and is printed as "element 0: ...".
std::string describe(const CNLevelProblem& problem) {
    if (problem.element < 0) {
        return problem.message;
    }
    return "element " + std::to_string(problem.element) + ": " + problem.message;
}

// A point as [x, y], or null.
void writePoint(JsonWriter& json, const std::optional<engine::Vec2>& point) {
    if (!point) {
        json.value(nullptr);
        return;
    }
    json.beginArray().value(point->x).value(point->y).endArray();
}

// The writer is driven in strict turns: a key is followed by exactly one value, here a call to
// writePoint. A segment from (0, 10) to (50, 10) gives an object with start [0, 10], end [50, 10]
// and its kind as an integer.
void writeLines(JsonWriter& json, const std::vector<CNLineTag>& lines) {
    json.beginArray();
    for (const CNLineTag& line : lines) {
        json.beginObject().key("start");
        writePoint(json, line.start);
        json.key("end");
        writePoint(json, line.end);
        json.field("kind", static_cast<int>(line.kind)).endObject();
    }
    json.endArray();
}

// Problems go to standard output here because they are the result asked for, and a single one is
// enough for exit code 1. In dump and render they are side notes on standard error.
int check(const std::string& file, const CNLevelData& data) {
    for (const CNLevelProblem& problem : data.problems) {
        std::printf("%s: %s\n", file.c_str(), describe(problem).c_str());
    }
    if (!data.problems.empty()) {
        std::printf("%s: %zu problem%s\n", file.c_str(), data.problems.size(),
                    data.problems.size() == 1 ? "" : "s");
        return kExitProblems;
    }
    std::printf("%s: ok (%zu segments, %zu pit segments)\n", file.c_str(), data.mainLines.size(),
                data.pitLines.size());
    return kExitOk;
}

// Keeps standard output pure JSON by sending problems to standard error. A flawed level is still
// dumped and exits 0; only an unreadable file stops before any JSON is printed, with exit code 1.
int dump(const std::string& file, const CNLevelData& data) {
    for (const CNLevelProblem& problem : data.problems) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), describe(problem).c_str());
        if (problem.kind == CNLevelProblemKind::FileUnreadable) {
            return kExitProblems;
        }
    }
    JsonWriter json;
    json.beginObject().field("tag", data.tag).key("mainLines");
    writeLines(json, data.mainLines);
    json.key("pitLines");
    writeLines(json, data.pitLines);
    json.key("start");
    // startPoint and finishPoint are plain values that hold a point even when none was found, so
    // the found flags decide between the point and null. The flag and bike positions are optionals
    // already.
    writePoint(json, data.startFound ? std::optional(data.startPoint) : std::nullopt);
    json.key("finish");
    writePoint(json, data.finishFound ? std::optional(data.finishPoint) : std::nullopt);
    json.field("finishKind", data.finishKind).key("flag");
    writePoint(json, data.flagPosition);
    json.key("bike");
    writePoint(json, data.bikePosition);
    json.endObject();
    std::puts(json.text().c_str());
    return kExitOk;
}

// Scene of a level file name "level<scene><level>.plist", or 0.
int sceneOfFile(const std::string& file) {
    // Only the file name counts, so digits in directory names do no harm: "levels/level21.plist"
    // gives scene 2.
    const std::string name = std::filesystem::path(file).filename().string();
    // The length test comes first because it guards the read of name[5]. A digit at or above
    // kCNSceneAmount falls through to scene 0.
    if (name.size() > 5 && name.compare(0, 5, "level") == 0 && name[5] >= '0' &&
        name[5] < '0' + kCNSceneAmount) {
        return name[5] - '0';
    }
    return 0;
}

// The level as the ride builds it (terrain, flag, bike at the start), drawn whole into one
// picture by the game's GL ES 2 renderer on an offscreen surface.
int render(const std::string& file, const CNLevelData& data, std::string out, int scene, int height,
           engine::NullPlatform& platform) {
    // The default comes from the name as typed, not the resolved path: a resource given as
    // "level11.plist" is drawn to "level11.png" in the working directory, not beside the resource.
    if (out.empty()) {
        out = std::filesystem::path(file).replace_extension(".png").string();
    }
    // Tested before any drawing, so a bad output path is reported without opening a context.
    if (const std::optional<std::string> problem = ToolFiles::writeProblem(out)) {
        std::fprintf(stderr, "velorak-level: %s: %s\n", out.c_str(), problem->c_str());
        return kExitProblems;
    }
    for (const CNLevelProblem& problem : data.problems) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), describe(problem).c_str());
        // Other problems are only reported; whatever could be loaded is still drawn.
        if (problem.kind == CNLevelProblemKind::FileUnreadable) {
            return kExitProblems;
        }
    }
    // What the picture spans: every segment, the flag and the rider, down to the bottom of the
    // world.
    float minX = 0, maxX = 0, maxY = 0;
    // Until the first usable point arrives the limits are placeholders; this flag makes that point
    // replace them, so a level lying far from x = 0 is not stretched back to it.
    bool any = false;
    auto cover = [&](engine::Vec2 p) {
        // A single NaN or infinite coordinate would spoil the limits and with them the scale of
        // the picture.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        minX = any ? std::min(minX, p.x) : p.x;
        maxX = any ? std::max(maxX, p.x) : p.x;
        // No lowest y is kept, since the picture starts at y = 0 whatever the level holds.
        maxY = any ? std::max(maxY, p.y) : p.y;
        any = true;
    };
    for (const CNLineTag& line : data.mainLines) {
        cover(line.start);
        cover(line.end);
    }
    if (data.flagPosition) {
        // Covering the top alone is enough: the foot has the same x, and the picture reaches down
        // to 0 anyway.
        cover(*data.flagPosition + engine::Vec2{0, kFlagHeight});
    }
    if (data.bikePosition) {
        cover(*data.bikePosition + engine::Vec2{0, kBikeHeight});
    }
    if (!any) {
        std::fprintf(stderr, "%s: nothing to draw\n", file.c_str());
        return kExitProblems;
    }
    // For points from x = 0 to 1000 with the highest at y = 200, the picture spans x from -64 to
    // 1064 and y from 0 to 264. At height 480 that is a scale of about 1.82 and a width of about
    // 2051 pixels.
    minX -= kRenderMargin;
    maxX += kRenderMargin;
    // Raising the top to at least 0 before adding the margin keeps the height at 64 units or more,
    // even when all points lie below 0, so the scale stays finite.
    maxY = std::max(maxY, 0.0f) + kRenderMargin;

    int status = kExitOk;
    {
        // Declared outside the branch that makes the nodes, so the picture with its context and
        // renderer outlives the flag, terrain and bike drawn through it.
        LevelPicture picture = LevelPicture::fitToHeight({minX, 0, maxX - minX, maxY}, height);
        std::string error;
        // Must succeed before the terrain is made and drawn: it gives the platform's window the
        // picture's size, and the terrain culls against that window. Without it, parts of a long
        // level could be missing.
        if (!picture.open(platform, &error)) {
            std::fprintf(stderr, "velorak-level: %s\n", error.c_str());
            status = kExitNoRenderer;
        } else {
            // The world only holds the bike's bodies; the terrain draws without one.
            std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
            engine::RefPtr<MXDestination> flag;
            if (data.flagPosition) {
                flag = MXDestination::create(data.finishKind);
                // A flag that could not be created stays null and is skipped when drawing; terrain
                // and bike are treated the same way.
                if (flag) {
                    flag->setPosition(*data.flagPosition);
                }
            }
            engine::RefPtr<MXTerrain> terrain(
                MXTerrain::create(nullptr, data.mainLines, std::clamp(scene, 0, 3)));
            engine::RefPtr<MXBike> bike;
            // A level without a bike position is still drawn, just without the bike.
            if (data.bikePosition) {
                bike = MXBike::create(*world, *data.bikePosition, 1, 1, nullptr);
            }
            // The level layer's order: flag and terrain at z-order 0, the bike above them.
            picture.begin(kRenderSky);
            if (flag) {
                picture.drawNode(*flag);
            }
            if (terrain) {
                picture.drawTerrain(*terrain);
            }
            if (bike) {
                picture.drawNode(*bike);
            }
            // Also ends the frame, so nothing can be drawn after it.
            if (!picture.save(out, &error)) {
                std::fprintf(stderr, "velorak-level: %s\n", error.c_str());
                status = kExitProblems;
            } else {
                // The width is printed because it follows from the level's shape, and the user
                // chose only the height.
                std::printf("%s: %dx%d\n", out.c_str(), picture.width(), picture.height());
            }
            // The bike's nodes go before the world that holds its bodies.
            bike = {};
            // Letting go of the RefPtr drops only this function's reference; nodes from create can
            // still be held by the autorelease pool. Draining it here frees them while the world
            // and the GL context exist. Left to a later drain, the bike would outlive the world
            // its bodies belong to.
            engine::AutoreleasePool::current().drain();
        }
    }
    return status;
}

} // namespace

// Checks the command line completely before it starts the headless game or touches the level file,
// then loads the level once and hands the same data to the chosen command, whose result becomes
// the exit code.
int main(int argc, char** argv) {
    CommandLine args("velorak-level", kHelp);
    std::string resources;
    // Optional so that an explicit "--scene 0" differs from no option at all; only in the latter
    // case does the file name decide.
    std::optional<int> scene;
    int height = kDefaultRenderHeight;
    args.directory("--resources", &resources);
    args.number("--scene", {0, kCNSceneAmount - 1}, &scene);
    // The limits are those fitToHeight clamps to, so an accepted height is used unchanged.
    args.number("--height", {LevelPicture::kMinFittedSide, LevelPicture::kMaxHeight}, &height);
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return *status;
    }
    const std::vector<std::string>& words = args.words();
    if (words.empty()) {
        return args.usageError("a command is needed: check, dump or render");
    }
    const std::string& command = words[0];
    if (command != "check" && command != "dump" && command != "render") {
        return args.usageError("unknown command " + command);
    }
    // FILE is required by all three commands; only render takes a third word, the output path.
    if (words.size() != 2 && !(command == "render" && words.size() == 3)) {
        return args.usageError(command == "render" ? "render takes FILE [OUT.png]"
                                                   : command + " takes one FILE");
    }
    const std::string& file = words[1];

    // Receives the resource root, so it is made before resolve looks up names. It has to live
    // until the end of main because render draws with its platform.
    HeadlessGame game(args.tool(), {{}, resources});
    const std::optional<std::string> path = ToolFiles::resolve(file);
    if (!path) {
        return args.fail(file + ": " + ToolFiles::unresolved(file), kExitProblems);
    }
    // Loading reports trouble through data.problems, including a file that cannot be read, so each
    // command decides for itself how serious a problem is.
    const CNLevelData data = CNLoadLevelFile(*path);
    if (command == "render") {
        // The commands get the name as typed rather than the resolved path, so messages repeat
        // what the user wrote and render derives its default output from it.
        return render(file, data, words.size() == 3 ? words[2] : std::string(),
                      scene ? *scene : sceneOfFile(file), height, game.platform());
    }
    return command == "check" ? check(file, data) : dump(file, data);
}
