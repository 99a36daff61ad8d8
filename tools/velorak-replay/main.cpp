// velorak-replay: inspects a run's recording and draws its path over the level.
//
//     velorak-replay info FILE
//     velorak-replay render FILE --scene S --level L -o PNG
//
// FILE is a recording text as the game stores it (the player's best run) or ships it
// ("video<scene><level>"): a path, or a resource name looked up in the game's resources.

#include "CNCommon.h"
#include "CNLevelData.h"
#include "CommandLine.h"
#include "HeadlessGame.h"
#include "JsonWriter.h"
#include "LevelPicture.h"
#include "MXLevelUILayer.h"
#include "MXRecording.h"
#include "MXTerrain.h"
#include "SHBase64.h"
#include "SHJson.h"
#include "ToolFiles.h"

#include "engine/FileUtils.h"
#include "engine/Ref.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#ifndef VELORAK_DEFAULT_RESOURCES
// main starts its resource directory from this value, and --resources replaces it at run time.
#define VELORAK_DEFAULT_RESOURCES ""
#endif

namespace {

constexpr int kExitOk = 0;
// Covers the output side too: render also returns this when the terrain cannot be built or the
// picture cannot be opened or saved.
constexpr int kExitBadFile = 1;

/// Most samples a run can leave: frames 0, 6, … 7200.
constexpr std::size_t kMaxRunSamples = kMXRecordingLastFrame / kMXRecordingSampleInterval + 1;

// Colours of the picture: a sky behind the level, the path in orange over a dark edge so it
// shows on any terrain, green where the run starts, blue where it finished, red where it failed.
constexpr engine::Color4F kSky = {0.62f, 0.78f, 0.93f, 1.0f};
constexpr engine::Color4B kPathColour = {255, 140, 0, 255};
constexpr engine::Color4B kEdgeColour = {40, 24, 8, 255};
constexpr engine::Color4B kStartColour = {40, 200, 70, 255};
constexpr engine::Color4B kFinishColour = {40, 110, 255, 255};
constexpr engine::Color4B kFailColour = {230, 30, 30, 255};
// Sizes in pixels of the picture.
constexpr float kPathHalfWidth = 2.0f;
// Added on each side of the path: the dark line has a half width of 2 + 1.5 = 3.5 pixels, which
// leaves a 1.5 pixel rim beside the orange. The discs get the same rim, 7 + 1.5 = 8.5 pixels in
// radius.
constexpr float kEdgeWidth = 1.5f;
constexpr float kMarkerRadius = 7.0f;

constexpr const char* kHelp =
    "usage: velorak-replay [--resources DIR] info FILE\n"
    "       velorak-replay [--resources DIR] render FILE --scene S (--level L |\n"
    "                      --level-file LEVEL) -o PNG [--width PIXELS]\n"
    "\n"
    "Inspects a Velorak run recording: the player's stored best run of a level, or a\n"
    "shipped one (video<scene><level>).\n"
    "\n"
    "  info FILE    prints the recording as JSON: its header (\"size\", \"lfn\", \"time\",\n"
    "               \"complete\", \"moto\", \"role\"), the seconds the game shows for its\n"
    "               time, the samples it really holds, the frames a ghost takes to play\n"
    "               them, the first and last sample as [x, y, rotation], the lowest and\n"
    "               highest [x, y], and warnings about anything the game plays otherwise\n"
    "               than the header says.\n"
    "  render FILE  draws the whole level with the recording's path over it and writes it\n"
    "               as PNG: the terrain as the game draws it, the path in orange, a green\n"
    "               disc where the run starts and a blue one where it finished (red: it\n"
    "               crashed or fell). Prints the picture's size and placement as JSON:\n"
    "               {\"png\",\"width\",\"height\",\"scale\" (pixels per level unit),\n"
    "               \"origin\" (level point at the bottom-left corner)}.\n"
    "\n"
    "  --scene S           scene index 0-3 (picks the terrain pictures too)\n"
    "  --level L           level index within the scene, 0-based (0-39 in scene 0, 0-29\n"
    "                      in the others): level<S><L>.plist\n"
    "  --level-file LEVEL  a level file to draw instead (a path or resource name)\n"
    "  -o, --output PNG    picture to write\n"
    "  --width PIXELS      picture width, 64-8192 (default 2048); the height follows\n"
    "                      the level's shape\n"
    "  --resources DIR     game resources (default: the build's Resources)\n"
    "  --help              shows this text\n"
    "\n"
    "FILE and LEVEL are used as paths when such a file exists, else looked up as resource\n"
    "names. Exit status: 0 done, 1 a file is missing or broken or the picture cannot be\n"
    "made, 2 bad arguments.\n";

/// A recording as read from its file: what the game plays and the header as written.
struct LoadedRecording {
    MXRecording recording;
    // Kept beside the recording because fromText may play other values than the text states; info
    // compares the two to find its warnings.
    Json::Value header;
    // Length of the decoded "video" member, counting samples beyond "size" and stray bytes at the
    // end, which the recording's own sample list cannot show.
    std::size_t videoBytes = 0;
};

// Resolves the name, reads the text, lets the game's own parser accept or refuse it, then parses
// the text again for the raw header. Each failure is reported on standard error here, so a caller
// that gets nullopt just returns its exit status.
std::optional<LoadedRecording> loadRecording(const std::string& file) {
    const std::optional<std::string> path = ToolFiles::resolve(file);
    if (!path) {
        std::fprintf(stderr, "velorak-replay: %s: %s\n", file.c_str(),
                     ToolFiles::unresolved(file).c_str());
        return std::nullopt;
    }
    const std::optional<std::string> text =
        engine::FileUtils::getInstance()->getStringFromFile(*path);
    if (!text) {
        std::fprintf(stderr, "velorak-replay: %s: cannot be read\n", file.c_str());
        return std::nullopt;
    }
    std::string error;
    std::optional<MXRecording> recording = MXRecording::fromText(*text, &error);
    if (!recording) {
        // The message is printed with its own line end, so trailing white space is cut off first.
        // The cast is needed because std::isspace is undefined for negative char values.
        while (!error.empty() && std::isspace(static_cast<unsigned char>(error.back()))) {
            error.pop_back();
        }
        std::fprintf(stderr, "velorak-replay: %s: %s\n", file.c_str(), error.c_str());
        return std::nullopt;
    }
    LoadedRecording loaded{std::move(*recording), {}, 0};
    // fromText already accepted it as a JSON object.
    loaded.header = SHSupports::SHJson::parse(*text).value_or(Json::Value(Json::objectValue));
    // Decoded once more just for its length; the bytes themselves are dropped.
    loaded.videoBytes = SHSupports::SHBase64::base64DecodeWebSafe(
                            SHSupports::SHJson::getString(loaded.header, "video"))
                            .size();
    return loaded;
}

/// Frames a ghost takes from the first sample to the last: six per stretch, the last stretch
/// "lfn" frames when that is not 0.
int playbackFrames(const MXRecording& recording) {
    // n samples bound n - 1 stretches, and the last one is counted apart. With 4 samples and "lfn"
    // 2 the result is 2 * 6 + 2 = 14 frames; with "lfn" 0 it is 2 * 6 + 6 = 18.
    const int n = static_cast<int>(recording.samples.size());
    // A single sample has no stretch to play. Without this exit, one sample with "lfn" 3 would
    // give -6 + 3 = -3 frames.
    if (n < 2) {
        return 0;
    }
    const int last = recording.lastFrames != 0 ? recording.lastFrames : kMXRecordingSampleInterval;
    return (n - 2) * kMXRecordingSampleInterval + last;
}

/// A member holding an array of floats.
void writeNumbers(JsonWriter& json, const char* name, std::initializer_list<float> numbers) {
    // The caller must have an object open, since this writes a key and its array as one member of
    // it.
    json.key(name).beginArray();
    for (const float number : numbers) {
        json.value(number);
    }
    json.endArray();
}

// Prints what the header claims next to what is played. Oddities in a recording that loads become
// entries in "warnings" and leave the exit status at 0; only a recording that cannot be loaded
// gives 1.
int info(const std::string& file) {
    const std::optional<LoadedRecording> loaded = loadRecording(file);
    if (!loaded) {
        return kExitBadFile;
    }
    using SHSupports::SHJson;
    const MXRecording& recording = loaded->recording;
    const std::vector<MXAffineTransformTag>& samples = recording.samples;
    const int size = SHJson::getInt(loaded->header, "size");
    const int lfn = SHJson::getInt(loaded->header, "lfn");
    // Integer division leaves out a partial sample at the end; its bytes are the remainder
    // reported further down.
    const std::size_t wholeSamples = loaded->videoBytes / kMXRecordingSampleBytes;

    Json::Value warnings(Json::arrayValue);
    // A negative size is caught before the cast to unsigned, so the branch below compares against
    // a real count. With 10 whole samples, a size of 12 lands here and a size of 8 in the branch
    // below, where 2 samples stay unplayed.
    if (size < 0 || wholeSamples < std::size_t(size)) {
        warnings.append("\"video\" holds " + std::to_string(wholeSamples) +
                        " whole samples but \"size\" says " + std::to_string(size) + "; " +
                        std::to_string(samples.size()) + " are played");
    } else if (wholeSamples > std::size_t(size)) {
        warnings.append("\"video\" holds " + std::to_string(wholeSamples) +
                        " samples but \"size\" says " + std::to_string(size) +
                        "; the rest are not played");
    }
    // Tested apart from the count above, so a recording can get both warnings.
    if (const std::size_t stray = loaded->videoBytes % kMXRecordingSampleBytes; stray != 0) {
        warnings.append("\"video\" ends with " + std::to_string(stray) +
                        " bytes that are not a whole sample");
    }
    // A difference means the parser did not keep the header's value.
    if (lfn != recording.lastFrames) {
        warnings.append("\"lfn\" " + std::to_string(lfn) + " is outside 0-5 and plays as 0");
    }
    // A full run of 7200 frames leaves 7200 / 6 + 1 = 1201 samples, so the warning starts at 1202.
    if (samples.size() > kMaxRunSamples) {
        warnings.append("more samples than a run records (" + std::to_string(kMaxRunSamples) +
                        " for 120 s)");
    }

    // The bounds start from the first sample, not from zero, so a path far from the origin is not
    // stretched to include it. This needs a recording with at least one sample.
    float minX = samples.front().x, maxX = minX, minY = samples.front().y, maxY = minY;
    for (const MXAffineTransformTag& s : samples) {
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    const MXAffineTransformTag& first = samples.front();
    const MXAffineTransformTag& last = samples.back();
    JsonWriter json;
    // "size" and "lfn" are the header's raw values, while "samples" and "frames" describe what is
    // really played, so the two pairs may disagree.
    json.beginObject()
        .field("file", file)
        .field("size", size)
        .field("samples", samples.size())
        .field("lfn", lfn)
        .field("time", recording.time)
        .key("seconds")
        .fixed(static_cast<double>(MXLevelUILayer::secondsFromFrames(recording.time)), 2)
        .field("complete", recording.complete)
        .field("moto", recording.moto)
        .field("role", recording.role)
        .field("frames", playbackFrames(recording));
    writeNumbers(json, "first", {first.x, first.y, first.rotation});
    writeNumbers(json, "last", {last.x, last.y, last.rotation});
    // A corner of the bounding box, not necessarily a point of the path: samples (0, 5) and (3, 1)
    // give the minimum (0, 1).
    writeNumbers(json, "min", {minX, minY});
    writeNumbers(json, "max", {maxX, maxY});
    json.field("warnings", warnings).endObject();
    std::puts(json.text().c_str());
    return kExitOk;
}

// Filled through the pointers main hands to the command line. Scene and level are optional because
// 0 is a valid index and could not stand for "not given".
struct RenderRequest {
    std::optional<int> scene;
    std::optional<int> level;
    std::string levelFile;
    std::string output;
    int width = LevelPicture::kDefaultWidth;
};

// Expects the checks in main to have passed: the scene must be set, and the level too unless a
// level file is named, because both are dereferenced without a test.
int render(const std::string& file, const RenderRequest& request, engine::NullPlatform& platform) {
    const std::optional<LoadedRecording> loaded = loadRecording(file);
    if (!loaded) {
        return kExitBadFile;
    }
    // A level file wins when --level is given as well. The scene still matters then, because the
    // terrain is created with it.
    const std::string levelName = !request.levelFile.empty()
                                      ? request.levelFile
                                      : CNLevelFileName(*request.scene, *request.level);
    const std::optional<std::string> levelPath = ToolFiles::resolve(levelName);
    if (!levelPath) {
        const std::string problem = ToolFiles::unresolved(levelName);
        // The general wording is swapped for one that names the level, so the user can tell which
        // of the two input files was not found.
        std::fprintf(stderr, "velorak-replay: %s: %s\n", levelName.c_str(),
                     problem == "no such file or resource" ? "no such level file or resource"
                                                           : problem.c_str());
        return kExitBadFile;
    }
    const CNLevelData level = CNLoadLevelFile(*levelPath);
    // The loader returns a level object even on failure, so this flag decides whether it is
    // usable. Only the first recorded problem is printed.
    if (!level.elementsRead) {
        const std::string reason =
            level.problems.empty() ? "not a level file" : level.problems.front().message;
        std::fprintf(stderr, "velorak-replay: %s: %s\n", levelName.c_str(), reason.c_str());
        return kExitBadFile;
    }

    // The terrain draws only; it makes no body without a world.
    engine::RefPtr<MXTerrain> terrain(MXTerrain::create(nullptr, level.mainLines, *request.scene));
    if (!terrain) {
        std::fprintf(stderr, "velorak-replay: %s: the terrain cannot be built\n",
                     levelName.c_str());
        return kExitBadFile;
    }
    // Missing pictures are no reason to stop: the drawing goes on and the exit status can still be
    // 0.
    if (terrain->getRailTexture() == nullptr || terrain->getGroundTexture() == nullptr ||
        terrain->getRoadTexture() == nullptr) {
        std::fprintf(stderr,
                     "velorak-replay: scene %d's terrain pictures are missing from %s; the "
                     "terrain is drawn without them\n",
                     *request.scene, engine::FileUtils::getInstance()->getResourceRoot().c_str());
    }

    // Positions only, in recording order, so front() is the start of the run and back() its end.
    // The same points serve for the picture's extent and for the line.
    std::vector<engine::Vec2> path;
    path.reserve(loaded->recording.samples.size());
    for (const MXAffineTransformTag& s : loaded->recording.samples) {
        path.emplace_back(s.x, s.y);
    }
    LevelPicture picture(LevelPicture::levelExtent(terrain.get(), path), request.width);
    std::string error;
    // Has to succeed before any drawing. It needs the game's platform, which is why render takes
    // one and info does not.
    if (!picture.open(platform, &error)) {
        std::fprintf(stderr, "velorak-replay: %s\n", error.c_str());
        return kExitBadFile;
    }
    picture.begin(kSky);
    picture.drawTerrain(*terrain);
    // Later drawing covers earlier drawing, so the wide dark line goes first. Drawing it whole
    // before the orange one also keeps the edge from cutting across the path where the path
    // crosses itself.
    picture.drawLine(path, kPathHalfWidth + kEdgeWidth, kEdgeColour);
    picture.drawLine(path, kPathHalfWidth, kPathColour);
    const engine::Color4B endColour = loaded->recording.complete ? kFinishColour : kFailColour;
    // The end is drawn before the start, so when a run ends close to where it began, the green
    // disc lies on top.
    picture.drawDisc(path.back(), kMarkerRadius + kEdgeWidth, kEdgeColour);
    picture.drawDisc(path.back(), kMarkerRadius, endColour);
    picture.drawDisc(path.front(), kMarkerRadius + kEdgeWidth, kEdgeColour);
    picture.drawDisc(path.front(), kMarkerRadius, kStartColour);
    // A failed save returns before any JSON is printed, so output on stdout means the picture was
    // saved.
    if (!picture.save(request.output, &error)) {
        std::fprintf(stderr, "velorak-replay: %s\n", error.c_str());
        return kExitBadFile;
    }

    JsonWriter json;
    json.beginObject()
        .field("png", request.output)
        .field("width", picture.width())
        .field("height", picture.height())
        .field("scale", picture.scale());
    // With "scale" this maps level points to pixels counted from the bottom-left corner: (point -
    // origin) * scale. For origin (-100, 0) and scale 0.5, the level point (300, 40) lies at pixel
    // (200, 20).
    writeNumbers(json, "origin", {picture.origin().x, picture.origin().y});
    json.endObject();
    std::puts(json.text().c_str());
    return kExitOk;
}

} // namespace

// Registers the options, parses them, checks the combinations that a single option's range cannot
// express, and only then sets up the game and runs the command.
int main(int argc, char** argv) {
    CommandLine args("velorak-replay", kHelp);
    std::string resources = VELORAK_DEFAULT_RESOURCES;
    RenderRequest request;
    args.number("--scene", {0, kCNSceneAmount - 1}, &request.scene);
    // The range of the largest scene; whether the chosen scene has that level is checked after
    // parsing, when the scene is known.
    args.number("--level", {0, 39}, &request.level);
    args.text("--level-file", &request.levelFile);
    args.text("--output", &request.output, "-o");
    args.number("--width", {LevelPicture::kMinWidth, LevelPicture::kMaxWidth}, &request.width);
    args.directory("--resources", &resources);
    // A value here means the tool is to stop with that status; no value means parsing succeeded
    // and the run goes on.
    if (const std::optional<int> status = args.parse(argc, argv)) {
        return *status;
    }
    const std::vector<std::string>& words = args.words();
    // The size is tested first, so words[0] is not read from an empty list.
    if (words.size() != 2 || (words[0] != "info" && words[0] != "render")) {
        return args.usageError(words.empty() ? "a command and a recording are needed"
                                             : "expected \"info FILE\" or \"render FILE\"");
    }
    const bool rendering = words[0] == "render";
    if (rendering) {
        // Required with --level-file too, and tested before the scene is used as an index into
        // kCNLevelAmount below.
        if (!request.scene) {
            return args.usageError("render needs --scene");
        }
        if (!request.level && request.levelFile.empty()) {
            return args.usageError("render needs --level or --level-file");
        }
        // Skipped when a level file is given, since the index is then unused. In a scene with 30
        // levels, --level 35 passes the option's range but is refused here.
        if (request.level && request.levelFile.empty() &&
            *request.level >= kCNLevelAmount[*request.scene]) {
            return args.usageError("no such level in scene " + std::to_string(*request.scene) +
                                   ": it has levels 0 to " +
                                   std::to_string(kCNLevelAmount[*request.scene] - 1));
        }
        if (request.output.empty()) {
            return args.usageError("render needs -o PNG");
        }
        // Asked before anything is loaded or drawn, so an output path that cannot be written is
        // reported as a bad argument at once.
        if (const std::optional<std::string> problem = ToolFiles::writeProblem(request.output)) {
            return args.usageError("-o " + request.output + ": " + *problem);
        }
    }
    // Must outlive the command, because render draws through its platform. The first member stays
    // empty, as this tool has no option for a data directory.
    HeadlessGame game(args.tool(), {{}, resources});
    // Options meant for render are accepted with info but have no effect there.
    return rendering ? render(words[1], request, game.platform()) : info(words[1]);
}
