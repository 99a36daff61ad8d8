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

#include "BKDataGame.h"
#include "CNCommon.h"
#include "CNLevelData.h"
#include "MXBike.h"
#include "MXLevelLayer.h"
#include "MXLevelUILayer.h"
#include "SHAssert.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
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

constexpr float kFrameTime = 1.0f / 60; // s
/// Longest ride before the tool gives up: two and a half minutes of race time.
constexpr int kDefaultMaxFrames = 9000;
constexpr int kFingerId = 1;

void printHelp(std::FILE* out) {
    std::fputs(
        "usage: velorak-ride --scene S --level L [--inputs FILE] [--bike N] [--rider N]\n"
        "                    [--data DIR] [--record FILE] [--resources DIR] [--wait FRAMES]\n"
        "                    [--max-frames N]\n"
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
        "  --autopilot       reserved for the autopilot, which writes the same input scripts\n"
        "  --help            shows this text\n"
        "\n"
        "Exit status: 0 when the ride ran (whatever its result), 1 when the level cannot be\n"
        "ridden (no level file, no start on the ground), 2 for bad arguments or scripts.\n",
        out);
}

struct InputLine {
    int frame = 0;
    int throttle = 0;
    float lean = 0;
};

std::optional<std::vector<InputLine>> readScript(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<InputLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
            text.erase(hash);
        }
        std::istringstream fields(text);
        std::string first;
        if (!(fields >> first)) {
            continue;
        }
        InputLine line;
        char* end = nullptr;
        const long frame = std::strtol(first.c_str(), &end, 10);
        std::string rest;
        const bool parsed =
            *end == '\0' && (fields >> line.throttle >> line.lean) && !(fields >> rest);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (!parsed) {
            error = where + "expected \"FRAME THROTTLE LEAN\"";
            return std::nullopt;
        }
        if (frame < 0 || frame > 1000000000L) {
            error = where + "frame out of range";
            return std::nullopt;
        }
        line.frame = static_cast<int>(frame);
        if (!lines.empty() && line.frame < lines.back().frame) {
            error = where + "frames must not go down";
            return std::nullopt;
        }
        if (line.throttle < 0 || line.throttle > 2) {
            error = where + "throttle must be 0, 1 or 2";
            return std::nullopt;
        }
        if (!std::isfinite(line.lean)) {
            error = where + "lean must be a number";
            return std::nullopt;
        }
        lines.push_back(line);
    }
    return lines;
}

std::optional<int> readInt(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -1000000000L || value > 1000000000L) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

/// Turns the script's throttle into one finger on the screen, as a player's thumb would move.
class Thumb {
public:
    void apply(int throttle, bool start) {
        engine::InputDriver* input = engine::InputDriver::getInstance();
        const Side want = throttle == 1 ? Side::Right : throttle == 2 ? Side::Left : Side::None;
        if (start && want == Side::None) {
            // The race only starts on a touch.
            input->tap(point(Side::Right), kFingerId);
            return;
        }
        if (want == m_side) {
            return;
        }
        if (want == Side::None) {
            input->touchUp(kFingerId, point(m_side));
        } else if (m_side == Side::None) {
            input->touchDown(kFingerId, point(want));
        } else {
            input->touchMove(kFingerId, point(want));
        }
        m_side = want;
    }

private:
    enum class Side { None, Left, Right };

    static engine::Vec2 point(Side side) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        return {side == Side::Left ? win.width * 0.25f : win.width * 0.75f, win.height * 0.5f};
    }

    Side m_side = Side::None;
};

} // namespace

int main(int argc, char** argv) {
    std::optional<int> scene;
    std::optional<int> level;
    std::optional<int> bike;
    std::optional<int> rider;
    std::string inputs;
    std::string data;
    std::string record;
    std::string resources = VELORAK_DEFAULT_RESOURCES;
    int wait = 0;
    int maxFrames = kDefaultMaxFrames;
    for (int arg = 1; arg < argc; ++arg) {
        const std::string option = argv[arg];
        if (option == "--help") {
            printHelp(stdout);
            return kExitOk;
        }
        if (option == "--autopilot") {
            std::fputs("velorak-ride: the autopilot is not part of this build yet\n", stderr);
            return kExitUsage;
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
        } else if (option == "--inputs") {
            inputs = value;
        } else if (option == "--data") {
            data = value;
        } else if (option == "--record") {
            record = value;
        } else if (option == "--resources") {
            resources = value;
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
    if (!scene || !level || *level >= kCNLevelAmount[*scene]) {
        std::fputs("velorak-ride: --scene and --level name a level of the game\n\n", stderr);
        printHelp(stderr);
        return kExitUsage;
    }
    std::vector<InputLine> script;
    if (!inputs.empty()) {
        std::string error;
        std::optional<std::vector<InputLine>> read = readScript(inputs, error);
        if (!read) {
            std::fprintf(stderr, "velorak-ride: %s\n", error.c_str());
            return kExitUsage;
        }
        script = std::move(*read);
    }

    // -- Set-up: null renderer and sound, a writable directory of our own -------------------
    if (!data.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(data, ignored);
        if (data.back() != '/') {
            data += '/';
        }
    }
    engine::NullPlatform platform(data);
    engine::Platform::setCurrent(&platform);
    engine::NullSound sound;
    engine::Sound::setCurrent(&sound);
    SHSupports::SHAssert::setHandler([](const std::string& text) {
        std::fprintf(stderr, "velorak-ride: assertion: %s\n", text.c_str());
    });
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);
    if (!resources.empty()) {
        files->setResourceRoot(resources);
    }
    CNInitData();
    BKDataGame* game = BKDataGame::shareGame();
    if (bike) {
        game->motoID = static_cast<unsigned>(*bike);
    }
    if (rider) {
        game->characterID = static_cast<unsigned>(*rider);
    }

    int status = kExitOk;
    {
        engine::Director* director = engine::Director::getInstance();
        director->addFrameStartHandler(
            [] { engine::InputDriver::getInstance()->dispatchPending(kFrameTime); });
        engine::Scene* raceScene = MXLevelUILayer::createScene(*scene, *level, kMXCameraModeRide,
                                                               kMXGameModeSingle, kMXRacePhaseRace);
        auto* controller = raceScene->getChildren().empty()
                               ? nullptr
                               : dynamic_cast<MXLevelUILayer*>(raceScene->getChildren().front());
        director->runWithScene(raceScene);
        director->mainLoop(kFrameTime); // the race scene comes on the stage
        for (int i = 0; i < wait; ++i) {
            director->mainLoop(kFrameTime);
        }

        MXLevelLayer* ride = controller != nullptr ? controller->getLevelLayer() : nullptr;
        if (ride == nullptr || ride->getBike() == nullptr) {
            std::fprintf(stderr,
                         "velorak-ride: level %d-%d cannot be ridden (missing level file, or "
                         "no start above the ground)\n",
                         *scene, *level);
            status = kExitCannotRide;
        } else {
            Thumb thumb;
            std::size_t next = 0;
            int throttle = 0;
            float lean = 0;
            engine::InputDriver* input = engine::InputDriver::getInstance();
            while (!ride->isRideOver() && ride->getFrameCount() < maxFrames) {
                const int frame = ride->getFrameCount();
                const bool start = !ride->isStarted();
                const float lastLean = lean;
                while (next < script.size() && script[next].frame <= frame) {
                    throttle = script[next].throttle;
                    lean = script[next].lean;
                    ++next;
                }
                thumb.apply(throttle, start);
                if (lean != lastLean || (start && lean != 0)) {
                    input->tilt(lean, 0, 0);
                }
                director->mainLoop(kFrameTime);
            }

            const MXBike* rideBike = ride->getBike();
            const int frames = ride->getFrameCount();
            std::printf("{\"finished\":%s,\"crashed\":%s,\"fellOut\":%s,\"frames\":%d,"
                        "\"seconds\":%.2f,\"stars\":%d,\"newRecord\":%s,"
                        "\"bike\":[%.9g,%.9g,%.9g]}\n",
                        rideBike->isFinished() ? "true" : "false",
                        rideBike->isCrashed() ? "true" : "false",
                        rideBike->isFellOut() ? "true" : "false", frames,
                        static_cast<double>(MXLevelUILayer::secondsFromFrames(frames)),
                        rideBike->isFinished() ? controller->getStars() : 0,
                        controller->isNewRecord() ? "true" : "false",
                        static_cast<double>(rideBike->getPositionX()),
                        static_cast<double>(rideBike->getPositionY()),
                        static_cast<double>(rideBike->getRotation()));
            if (!record.empty()) {
                std::ofstream out(record, std::ios::binary);
                out << rideBike->recordingText();
                if (!out) {
                    std::fprintf(stderr, "velorak-ride: %s: cannot be written\n", record.c_str());
                    status = kExitCannotRide;
                }
            }
        }
        director->reset();
    }

    engine::UserDefault::purgeSharedUserDefault();
    engine::Sound::setCurrent(nullptr);
    engine::Platform::setCurrent(nullptr);
    if (data.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(platform.writableDirectory(), ignored);
    }
    return status;
}
