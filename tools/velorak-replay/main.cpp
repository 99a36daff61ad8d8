// velorak-replay: inspects a run's recording and draws its path over the level.
//
//     velorak-replay info FILE
//     velorak-replay render FILE --scene S --level L -o PNG
//
// FILE is a recording text as the game stores it (the player's best run) or ships it
// ("video<scene><level>"): a path, or a resource name looked up in the game's resources.

#include "CNCommon.h"
#include "CNLevelData.h"
#include "LevelPicture.h"
#include "MXLevelUILayer.h"
#include "MXRecording.h"
#include "MXTerrain.h"
#include "MXUtility.h"
#include "SHAssert.h"
#include "SHBase64.h"
#include "SHJson.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef VELORAK_DEFAULT_RESOURCES
#define VELORAK_DEFAULT_RESOURCES ""
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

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
constexpr float kEdgeWidth = 1.5f;
constexpr float kMarkerRadius = 7.0f;

void printHelp(std::FILE* out) {
    std::fputs(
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
        "  --level L           level index within the scene, 0-based: level<S><L>.plist\n"
        "  --level-file LEVEL  a level file to draw instead (a path or resource name)\n"
        "  -o, --output PNG    picture to write\n"
        "  --width PIXELS      picture width, 64-8192 (default 2048); the height follows\n"
        "                      the level's shape\n"
        "  --resources DIR     game resources (default: the build's Resources)\n"
        "  --help              shows this text\n"
        "\n"
        "FILE and LEVEL are used as paths when such a file exists, else looked up as resource\n"
        "names. Exit status: 0 done, 1 a file is missing or broken or the picture cannot be\n"
        "made, 2 bad arguments.\n",
        out);
}

std::optional<int> readInt(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -1000000000L || value > 1000000000L) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A path that exists as typed is used as it is; anything else is a resource name.
std::optional<std::string> resolve(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        return std::filesystem::absolute(file, error).string();
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (std::filesystem::is_regular_file(path, error)) {
        return path;
    }
    return std::nullopt;
}

/// A recording as read from its file: what the game plays and the header as written.
struct LoadedRecording {
    MXRecording recording;
    Json::Value header;
    std::size_t videoBytes = 0;
};

std::optional<LoadedRecording> loadRecording(const std::string& file) {
    const std::optional<std::string> path = resolve(file);
    if (!path) {
        std::fprintf(stderr, "velorak-replay: %s: no such file or resource\n", file.c_str());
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
        while (!error.empty() && std::isspace(static_cast<unsigned char>(error.back()))) {
            error.pop_back();
        }
        std::fprintf(stderr, "velorak-replay: %s: %s\n", file.c_str(), error.c_str());
        return std::nullopt;
    }
    LoadedRecording loaded{std::move(*recording), {}, 0};
    // fromText already accepted it as a JSON object.
    loaded.header = SHSupports::SHJson::parse(*text).value_or(Json::Value(Json::objectValue));
    loaded.videoBytes = SHSupports::SHBase64::base64DecodeWebSafe(
                            SHSupports::SHJson::getString(loaded.header, "video"))
                            .size();
    return loaded;
}

/// Frames a ghost takes from the first sample to the last: six per stretch, the last stretch
/// "lfn" frames when that is not 0.
int playbackFrames(const MXRecording& recording) {
    const int n = static_cast<int>(recording.samples.size());
    if (n < 2) {
        return 0;
    }
    const int last = recording.lastFrames != 0 ? recording.lastFrames : kMXRecordingSampleInterval;
    return (n - 2) * kMXRecordingSampleInterval + last;
}

class JsonOut {
public:
    JsonOut() {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        // Nine significant digits give every float back exactly.
        builder["precision"] = 9;
        m_writer.reset(builder.newStreamWriter());
    }

    void key(const char* name) {
        std::cout << (m_first ? "" : ",") << Json::valueToQuotedString(name) << ':';
        m_first = false;
    }
    void value(const Json::Value& v) { m_writer->write(v, &std::cout); }
    void field(const char* name, const Json::Value& v) {
        key(name);
        value(v);
    }
    void numbers(const char* name, std::initializer_list<float> list) {
        Json::Value array(Json::arrayValue);
        for (const float f : list) {
            array.append(static_cast<double>(f));
        }
        field(name, array);
    }
    void raw(const char* name, const char* text) {
        key(name);
        std::cout << text;
    }

private:
    std::unique_ptr<Json::StreamWriter> m_writer;
    bool m_first = true;
};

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
    const std::size_t wholeSamples = loaded->videoBytes / kMXRecordingSampleBytes;

    Json::Value warnings(Json::arrayValue);
    if (size < 0 || wholeSamples < std::size_t(size)) {
        warnings.append("\"video\" holds " + std::to_string(wholeSamples) +
                        " whole samples but \"size\" says " + std::to_string(size) + "; " +
                        std::to_string(samples.size()) + " are played");
    } else if (wholeSamples > std::size_t(size)) {
        warnings.append("\"video\" holds " + std::to_string(wholeSamples) +
                        " samples but \"size\" says " + std::to_string(size) +
                        "; the rest are not played");
    }
    if (const std::size_t stray = loaded->videoBytes % kMXRecordingSampleBytes; stray != 0) {
        warnings.append("\"video\" ends with " + std::to_string(stray) +
                        " bytes that are not a whole sample");
    }
    if (lfn != recording.lastFrames) {
        warnings.append("\"lfn\" " + std::to_string(lfn) + " is outside 0-5 and plays as 0");
    }
    if (samples.size() > kMaxRunSamples) {
        warnings.append("more samples than a run records (" + std::to_string(kMaxRunSamples) +
                        " for 120 s)");
    }

    float minX = samples.front().x, maxX = minX, minY = samples.front().y, maxY = minY;
    for (const MXAffineTransformTag& s : samples) {
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(MXLevelUILayer::secondsFromFrames(recording.time)));

    JsonOut out;
    std::cout << '{';
    out.field("file", file);
    out.field("size", size);
    out.field("samples", static_cast<Json::UInt64>(samples.size()));
    out.field("lfn", lfn);
    out.field("time", recording.time);
    out.raw("seconds", seconds);
    out.field("complete", recording.complete);
    out.field("moto", recording.moto);
    out.field("role", recording.role);
    out.field("frames", playbackFrames(recording));
    const MXAffineTransformTag& first = samples.front();
    const MXAffineTransformTag& last = samples.back();
    out.numbers("first", {first.x, first.y, first.rotation});
    out.numbers("last", {last.x, last.y, last.rotation});
    out.numbers("min", {minX, minY});
    out.numbers("max", {maxX, maxY});
    out.field("warnings", warnings);
    std::cout << "}\n";
    return kExitOk;
}

struct RenderRequest {
    std::optional<int> scene;
    std::optional<int> level;
    std::string levelFile;
    std::string output;
    int width = LevelPicture::kDefaultWidth;
};

int render(const std::string& file, const RenderRequest& request) {
    const std::optional<LoadedRecording> loaded = loadRecording(file);
    if (!loaded) {
        return kExitBadFile;
    }
    const std::string levelName = !request.levelFile.empty()
                                      ? request.levelFile
                                      : CNLevelFileName(*request.scene, *request.level);
    const std::optional<std::string> levelPath = resolve(levelName);
    if (!levelPath) {
        std::fprintf(stderr, "velorak-replay: %s: no such level file or resource\n",
                     levelName.c_str());
        return kExitBadFile;
    }
    const CNLevelData level = CNLoadLevelFile(*levelPath);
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
    if (terrain->getRailTexture() == nullptr || terrain->getGroundTexture() == nullptr ||
        terrain->getRoadTexture() == nullptr) {
        std::fprintf(stderr,
                     "velorak-replay: scene %d's terrain pictures are missing from %s; the "
                     "terrain is drawn without them\n",
                     *request.scene, engine::FileUtils::getInstance()->getResourceRoot().c_str());
    }

    std::vector<engine::Vec2> path;
    path.reserve(loaded->recording.samples.size());
    for (const MXAffineTransformTag& s : loaded->recording.samples) {
        path.emplace_back(s.x, s.y);
    }
    LevelPicture picture(LevelPicture::levelExtent(terrain.get(), path), request.width);
    std::string error;
    auto* platform = dynamic_cast<engine::NullPlatform*>(&engine::Platform::current());
    if (platform == nullptr || !picture.open(*platform, &error)) {
        std::fprintf(stderr, "velorak-replay: %s\n", error.c_str());
        return kExitBadFile;
    }
    picture.begin(kSky);
    picture.drawTerrain(*terrain);
    picture.drawLine(path, kPathHalfWidth + kEdgeWidth, kEdgeColour);
    picture.drawLine(path, kPathHalfWidth, kPathColour);
    const engine::Color4B endColour = loaded->recording.complete ? kFinishColour : kFailColour;
    picture.drawDisc(path.back(), kMarkerRadius + kEdgeWidth, kEdgeColour);
    picture.drawDisc(path.back(), kMarkerRadius, endColour);
    picture.drawDisc(path.front(), kMarkerRadius + kEdgeWidth, kEdgeColour);
    picture.drawDisc(path.front(), kMarkerRadius, kStartColour);
    if (!picture.save(request.output, &error)) {
        std::fprintf(stderr, "velorak-replay: %s\n", error.c_str());
        return kExitBadFile;
    }

    JsonOut out;
    std::cout << '{';
    out.field("png", request.output);
    out.field("width", picture.width());
    out.field("height", picture.height());
    out.field("scale", static_cast<double>(picture.scale()));
    out.numbers("origin", {picture.origin().x, picture.origin().y});
    std::cout << "}\n";
    return kExitOk;
}

int usage(const char* message, const std::string& detail = {}) {
    std::fprintf(stderr, "velorak-replay: %s%s\n\n", message, detail.c_str());
    printHelp(stderr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    std::string resources = VELORAK_DEFAULT_RESOURCES;
    RenderRequest request;
    std::vector<std::string> words;
    for (int arg = 1; arg < argc; ++arg) {
        const std::string option = argv[arg];
        if (option == "--help" || option == "-h") {
            printHelp(stdout);
            return kExitOk;
        }
        if (option.size() < 2 || option[0] != '-') {
            words.push_back(option);
            continue;
        }
        if (arg + 1 >= argc) {
            return usage("missing value for ", option);
        }
        const std::string value = argv[++arg];
        if (option == "--scene") {
            request.scene = readInt(value);
            if (!request.scene || *request.scene < 0 || *request.scene >= kCNSceneAmount) {
                return usage("--scene must be 0-3, not ", value);
            }
        } else if (option == "--level") {
            request.level = readInt(value);
            if (!request.level || *request.level < 0) {
                return usage("--level must be a level index, not ", value);
            }
        } else if (option == "--level-file") {
            request.levelFile = value;
        } else if (option == "-o" || option == "--output") {
            request.output = value;
        } else if (option == "--width") {
            const std::optional<int> width = readInt(value);
            if (!width || *width < LevelPicture::kMinWidth || *width > LevelPicture::kMaxWidth) {
                return usage("--width must be 64-8192, not ", value);
            }
            request.width = *width;
        } else if (option == "--resources") {
            resources = value;
        } else {
            return usage("unknown option ", option);
        }
    }
    if (words.size() != 2 || (words[0] != "info" && words[0] != "render")) {
        return usage(words.empty() ? "a command and a recording are needed"
                                   : "expected \"info FILE\" or \"render FILE\"");
    }
    const bool rendering = words[0] == "render";
    if (rendering) {
        if (!request.scene) {
            return usage("render needs --scene");
        }
        if (!request.level && request.levelFile.empty()) {
            return usage("render needs --level or --level-file");
        }
        if (request.level && request.levelFile.empty() &&
            *request.level >= kCNLevelAmount[*request.scene]) {
            return usage("no such level in scene ", std::to_string(*request.scene));
        }
        if (request.output.empty()) {
            return usage("render needs -o PNG");
        }
    }

    // -- Set-up: a throw-away writable directory, resources, the game's tables -------------
    engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    SHSupports::SHAssert::setHandler([](const std::string& text) {
        std::fprintf(stderr, "velorak-replay: assertion: %s\n", text.c_str());
    });
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);
    if (!resources.empty()) {
        files->setResourceRoot(resources);
    }
    // The scene table names the terrain pictures; it also sets the resource sub-directory.
    CNInitData();

    const int status = rendering ? render(words[1], request) : info(words[1]);

    // -- Tear-down ---------------------------------------------------------------------------
    engine::AutoreleasePool::current().drain();
    engine::Director::getInstance()->reset();
    engine::UserDefault::purgeSharedUserDefault();
    engine::Platform::setCurrent(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(platform.writableDirectory(), ignored);
    return status;
}
