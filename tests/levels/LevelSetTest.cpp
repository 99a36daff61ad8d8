// The shipped level set, one test per level: the level file passes the level checker, and its
// committed solution script, a desktop player's key presses ridden again headless through the
// game's controls, finishes on exactly the frame its shipped recording says, with the very same
// samples, in a time that earns three stars and takes at least 80 % of the three-star limit.
// Outside scene 0's ten tutorial levels no rider that holds the throttle and one lean finishes.

#include "CNCommon.h"
#include "MXLevelStarInfoTable.h"
#include "MXLevelUILayer.h"

#include "../common/ProgramRun.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSources = VELORAK_SOURCE_DIR "/assets/levels";
const std::filesystem::path kResources = VELORAK_BINARY_DIR "/Resources";

struct Level {
    int scene = 0;
    int level = 0;

    std::string name(const char* prefix) const {
        char text[32];
        std::snprintf(text, sizeof text, "%s%d%02d", prefix, scene, level);
        return text;
    }
};

void PrintTo(const Level& level, std::ostream* out) {
    *out << level.name("level");
}

std::vector<Level> allLevels() {
    std::vector<Level> levels;
    for (int scene = 0; scene < kCNSceneAmount; ++scene) {
        for (int level = 0; level < kCNLevelAmount[scene]; ++level) {
            levels.push_back({scene, level});
        }
    }
    return levels;
}

using ToolRun = velorak::test::ProgramRun;

ToolRun run(const std::string& tool, const std::vector<std::string>& args) {
    return velorak::test::runProgram(tool, args, {{}, velorak::test::ErrorStream::MergeIntoOutput});
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Json::Value parseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

class LevelSetTest : public ::testing::TestWithParam<Level> {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-levels-" + GetParam().name("") + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path m_dir;
};

TEST_P(LevelSetTest, PassesTheCheckAndRidesItsRecording) {
    const Level level = GetParam();
    const std::filesystem::path plist = kResources / (level.name("level") + ".plist");
    const ToolRun check = run(VELORAK_LEVEL_TOOL, {"check", plist.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;

    const std::filesystem::path script = kSources / "solutions" / (level.name("level") + ".input");
    const std::filesystem::path video = kSources / level.name("video");
    ASSERT_TRUE(std::filesystem::exists(script)) << script << " is missing";
    ASSERT_TRUE(std::filesystem::exists(video)) << video << " is missing";
    // Keys a player can press: the tool refuses a key script with other leans or shorter holds.
    EXPECT_NE(readFile(script).find("# controls: keys\n"), std::string::npos)
        << script << " is not a keyboard run";
    const std::string shipped = readFile(video);
    EXPECT_EQ(readFile(kResources / level.name("video")), shipped)
        << "the built resources hold another recording than " << video;
    const Json::Value recording = parseJson(shipped);
    ASSERT_TRUE(recording.isObject()) << video << " is not a recording";
    EXPECT_TRUE(recording["complete"].asBool());

    const std::filesystem::path rerecorded = m_dir / "video";
    const ToolRun ride = run(VELORAK_RIDE_TOOL,
                             {"--scene", std::to_string(level.scene), "--level",
                              std::to_string(level.level), "--inputs", script.string(), "--record",
                              rerecorded.string(), "--data", (m_dir / "data").string()});
    ASSERT_EQ(ride.exitCode, 0) << ride.output;
    const Json::Value result = parseJson(ride.output.substr(ride.output.rfind("{\"finished\"")));
    ASSERT_TRUE(result["finished"].asBool()) << ride.output;
    const int frames = result["frames"].asInt();
    EXPECT_EQ(frames, recording["time"].asInt()) << "the ride does not repeat its recording";
    EXPECT_EQ(readFile(rerecorded), shipped) << "same frames, but the run took another path";

    // The difficulty fit: three stars, and no easier than 80 % of the limit.
    const float seconds = MXLevelUILayer::secondsFromFrames(frames);
    const float limit = MXLevelStarInfoFor(level.scene, level.level).threeStars;
    EXPECT_EQ(result["stars"].asInt(), 3) << seconds << " s against " << limit << " s";
    EXPECT_GE(seconds, 0.8f * limit)
        << "the limit is too easy: " << seconds << " s of " << limit << " s";
}

// Tutorial levels whose lesson is a control a held throttle and lean cannot give: the climb
// that needs leaning forward (1-3) and the rocks that need the speed kept down (1-6).
bool teachesControl(const Level& level) {
    return level.scene == 0 && (level.level == 2 || level.level == 5);
}

TEST_P(LevelSetTest, NeedsARiderOutsideTheTutorial) {
    const Level level = GetParam();
    const bool tutorial = level.scene == 0 && level.level < 10;
    if (tutorial && !teachesControl(level)) {
        GTEST_SKIP() << "a tutorial level that a held throttle may finish";
    }
    const ToolRun riders =
        run(VELORAK_RIDE_TOOL, {"--constant-riders", "--scene", std::to_string(level.scene),
                                "--level", std::to_string(level.level)});
    EXPECT_EQ(riders.exitCode, 0) << riders.output;
    const Json::Value result = parseJson(riders.output.substr(riders.output.rfind('{')));
    EXPECT_EQ(result["finishedByConstantRiders"].asInt(), 0) << riders.output;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelSetTest, ::testing::ValuesIn(allLevels()),
                         [](const ::testing::TestParamInfo<Level>& info) {
                             return info.param.name("level");
                         });

} // namespace
