// velorak-level: checks a level file, dumps what the game reads from it, and draws it.

#include "CNCommon.h"
#include "CNLevelData.h"
#include "CNPhysics.h"
#include "LevelPicture.h"
#include "MXBike.h"
#include "MXDestination.h"
#include "MXTerrain.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;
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

void printHelp(std::FILE* out) {
    std::fputs("usage: velorak-level [--resources DIR] check FILE\n"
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
               "  --scene N        scene whose terrain pictures are used (default: from the\n"
               "                   file name level<scene><level>.plist, else 0)\n"
               "  --height PX      height of the rendered picture (default 480)\n"
               "\n"
               "FILE is a path, or a resource name looked up in the resources.\n"
               "  --resources DIR  resource root to look names up in\n"
               "  --help           shows this text\n",
               out);
}

// A path that exists as typed is used as it is; anything else is a resource name.
std::string resolve(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        return std::filesystem::absolute(file, error).string();
    }
    return file;
}

std::string describe(const CNLevelProblem& problem) {
    if (problem.element < 0) {
        return problem.message;
    }
    return "element " + std::to_string(problem.element) + ": " + problem.message;
}

// jsoncpp sorts object members by name; the dump keeps them in the order people read them, so
// objects are laid out here and jsoncpp writes the values.
class JsonOut {
public:
    JsonOut() {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        // Nine significant digits give every float back exactly.
        builder["precision"] = 9;
        m_writer.reset(builder.newStreamWriter());
    }

    void value(const Json::Value& v) { m_writer->write(v, &std::cout); }
    void point(engine::Vec2 p) {
        Json::Value pair(Json::arrayValue);
        pair.append(static_cast<double>(p.x));
        pair.append(static_cast<double>(p.y));
        value(pair);
    }
    void optionalPoint(const std::optional<engine::Vec2>& p) {
        if (p) {
            point(*p);
        } else {
            value(Json::Value(Json::nullValue));
        }
    }
    void key(const char* name, bool first = false) {
        std::cout << (first ? "" : ",") << Json::valueToQuotedString(name) << ':';
    }
    void lines(const std::vector<CNLineTag>& list) {
        std::cout << '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::cout << (i == 0 ? "{" : ",{");
            key("start", true);
            point(list[i].start);
            key("end");
            point(list[i].end);
            key("kind");
            value(static_cast<int>(list[i].kind));
            std::cout << '}';
        }
        std::cout << ']';
    }

private:
    std::unique_ptr<Json::StreamWriter> m_writer;
};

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

int dump(const std::string& file, const CNLevelData& data) {
    for (const CNLevelProblem& problem : data.problems) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), describe(problem).c_str());
        if (problem.kind == CNLevelProblemKind::FileUnreadable) {
            return kExitProblems;
        }
    }
    JsonOut out;
    std::cout << '{';
    out.key("tag", true);
    out.value(data.tag);
    out.key("mainLines");
    out.lines(data.mainLines);
    out.key("pitLines");
    out.lines(data.pitLines);
    out.key("start");
    out.optionalPoint(data.startFound ? std::optional(data.startPoint) : std::nullopt);
    out.key("finish");
    out.optionalPoint(data.finishFound ? std::optional(data.finishPoint) : std::nullopt);
    out.key("finishKind");
    out.value(data.finishKind);
    out.key("flag");
    out.optionalPoint(data.flagPosition);
    out.key("bike");
    out.optionalPoint(data.bikePosition);
    std::cout << "}\n";
    return kExitOk;
}

// Scene of a level file name "level<scene><level>.plist", or 0.
int sceneOfFile(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    if (name.size() > 5 && name.compare(0, 5, "level") == 0 && name[5] >= '0' &&
        name[5] < '0' + kCNSceneAmount) {
        return name[5] - '0';
    }
    return 0;
}

// The level as the ride builds it (terrain, flag, bike at the start), drawn whole into one
// picture by the game's GL ES 2 renderer on an offscreen surface.
int render(const std::string& file, const CNLevelData& data, std::string out, int scene,
           int height) {
    for (const CNLevelProblem& problem : data.problems) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), describe(problem).c_str());
        if (problem.kind == CNLevelProblemKind::FileUnreadable) {
            return kExitProblems;
        }
    }
    if (out.empty()) {
        out = std::filesystem::path(file).replace_extension(".png").string();
    }
    // What the picture spans: every segment, the flag and the rider, down to the bottom of the
    // world.
    float minX = 0, maxX = 0, maxY = 0;
    bool any = false;
    auto cover = [&](engine::Vec2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        minX = any ? std::min(minX, p.x) : p.x;
        maxX = any ? std::max(maxX, p.x) : p.x;
        maxY = any ? std::max(maxY, p.y) : p.y;
        any = true;
    };
    for (const CNLineTag& line : data.mainLines) {
        cover(line.start);
        cover(line.end);
    }
    if (data.flagPosition) {
        cover(*data.flagPosition + engine::Vec2{0, kFlagHeight});
    }
    if (data.bikePosition) {
        cover(*data.bikePosition + engine::Vec2{0, kBikeHeight});
    }
    if (!any) {
        std::fprintf(stderr, "%s: nothing to draw\n", file.c_str());
        return kExitProblems;
    }
    minX -= kRenderMargin;
    maxX += kRenderMargin;
    maxY = std::max(maxY, 0.0f) + kRenderMargin;

    engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    engine::NullSound sound;
    engine::Sound::setCurrent(&sound);
    SHSupports::SHAssert::setHandler({[](const std::string&) {}});
    CNInitData(); // the scenes' picture names

    int status = kExitOk;
    {
        LevelPicture picture = LevelPicture::fitToHeight({minX, 0, maxX - minX, maxY}, height);
        std::string error;
        if (!picture.open(platform, &error)) {
            std::fprintf(stderr, "velorak-level: %s\n", error.c_str());
            status = kExitNoRenderer;
        } else {
            // The world only holds the bike's bodies; the terrain draws without one.
            std::unique_ptr<b2World> world = CNCreatePhysicsWorld(nullptr);
            engine::RefPtr<MXDestination> flag;
            if (data.flagPosition) {
                flag = MXDestination::create(data.finishKind);
                if (flag) {
                    flag->setPosition(*data.flagPosition);
                }
            }
            engine::RefPtr<MXTerrain> terrain(
                MXTerrain::create(nullptr, data.mainLines, std::clamp(scene, 0, 3)));
            engine::RefPtr<MXBike> bike;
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
            if (!picture.save(out, &error)) {
                std::fprintf(stderr, "velorak-level: %s\n", error.c_str());
                status = kExitProblems;
            } else {
                std::printf("%s: %dx%d\n", out.c_str(), picture.width(), picture.height());
            }
            // The bike's nodes go before the world that holds its bodies.
            bike = {};
            engine::AutoreleasePool::current().drain();
        }
    }
    engine::AutoreleasePool::current().drain();
    engine::Director::getInstance()->reset();
    engine::UserDefault::purgeSharedUserDefault();
    engine::Sound::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(platform.writableDirectory(), ignored);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::string resources;
    int scene = -1;
    int height = kDefaultRenderHeight;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        const std::string option = argv[arg];
        if (option == "--help") {
            printHelp(stdout);
            return kExitOk;
        }
        if (option == "--resources" && arg + 1 < argc) {
            resources = argv[++arg];
        } else if (option == "--scene" && arg + 1 < argc) {
            scene = std::atoi(argv[++arg]);
            if (scene < 0 || scene >= kCNSceneAmount) {
                std::fprintf(stderr, "velorak-level: --scene takes 0 to %d\n", kCNSceneAmount - 1);
                return kExitUsage;
            }
        } else if (option == "--height" && arg + 1 < argc) {
            height = std::atoi(argv[++arg]);
            if (height < LevelPicture::kMinFittedSide || height > LevelPicture::kMaxHeight) {
                std::fprintf(stderr, "velorak-level: --height takes %d to %d\n",
                             LevelPicture::kMinFittedSide, LevelPicture::kMaxHeight);
                return kExitUsage;
            }
        } else {
            std::fprintf(stderr, "velorak-level: unknown option %s\n\n", option.c_str());
            printHelp(stderr);
            return kExitUsage;
        }
    }
    const std::string command = arg < argc ? argv[arg] : "";
    const int operands = argc - arg - 1;
    if (operands != 1 && !(command == "render" && operands == 2)) {
        printHelp(stderr);
        return kExitUsage;
    }
    const std::string file = argv[arg + 1];
    if (command != "check" && command != "dump" && command != "render") {
        std::fprintf(stderr, "velorak-level: unknown command %s\n\n", command.c_str());
        printHelp(stderr);
        return kExitUsage;
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);
    if (!resources.empty()) {
        files->setResourceRoot(resources);
    }
    const CNLevelData data = CNLoadLevelFile(resolve(file));
    if (command == "render") {
        return render(file, data, operands == 2 ? argv[arg + 2] : std::string(),
                      scene >= 0 ? scene : sceneOfFile(file), height);
    }
    return command == "check" ? check(file, data) : dump(file, data);
}
