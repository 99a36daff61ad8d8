// Black-box tests of the velorak-replay tool: recordings and a small level in, JSON and PNG out.

#include "MXRecording.h"
#include "SHBase64.h"

#include "engine/Texture2D.h"

#include "../common/ProgramRun.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ToolRun = velorak::test::ProgramRun;

// Runs the replay program as a child process on files made for one test and checks its exit code,
// its JSON on standard output, its messages on the error stream and the PNG it draws. Recordings
// come from small builders with known numbers, so expected values can be worked out by hand. The
// base fixture gives each test its own scratch directory. A second fixture built on it renders a
// recording over a small level and looks up pixel colours by level coordinates; that lookup needs
// a render first, because it uses the placement and picture that render keeps.
class VelorakReplayToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name together keep the directory apart from those of
        // other tests, also when several test processes run at once.
        m_dir = fs::temp_directory_path() /
                ("velorak-replay-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        // The name may hold directories, such as res/iphone/video012; without this the stream
        // could not open the file.
        fs::create_directories(path.parent_path());
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the tool starts. Writing to the same name again replaces the file.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Runs the tool with the arguments, capturing both output streams.
    ToolRun run(const std::vector<std::string>& args) {
        return velorak::test::runProgram(VELORAK_REPLAY_TOOL, args,
                                         {{}, velorak::test::ErrorStream::Capture});
    }

    fs::path m_dir;
};

// Text that is not JSON fails the test, but the function still returns what it has: a function
// with a return value cannot use the ASSERT macros.
Json::Value parse(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors << text;
    return root;
}

// The tool prints floats with nine digits: they read back as the same float.
void expectFloats(const Json::Value& actual, std::vector<float> expected) {
    // The sizes must agree before the loop, which indexes expected by the length of actual. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << actual;
    for (Json::ArrayIndex i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].asFloat(), expected[i]) << actual;
    }
}

/// A run that ends on bike frame `lastFrame`: a sample every six frames and one on the last,
/// riding right at one unit per frame from (100, 50), nose turning as it goes.
MXRecording straightRun(int lastFrame, bool complete) {
    MXRecording recording;
    for (int frame = 0; frame <= lastFrame; frame += kMXRecordingSampleInterval) {
        recording.samples.push_back({100.0f + float(frame), 50.0f, float(frame) / 10});
    }
    // For 100 the loop stops at 96 with 17 samples, and 100 % 6 is 4, so frame 100 gets the
    // eighteenth. For 96 the remainder is 0 and another sample would repeat the last one.
    if (lastFrame % kMXRecordingSampleInterval != 0) {
        recording.samples.push_back({100.0f + float(lastFrame), 50.0f, float(lastFrame) / 10});
    }
    // Frames count from 0, so a run ending on frame 100 has a counter of 101, and 4 frames lie
    // past its last regular sample.
    recording.lastFrames = MXRecording::lastFramesForFrameCounter(lastFrame + 1);
    recording.time = lastFrame + 1;
    recording.complete = complete;
    // The two numbers differ, so a tool that swapped the fields would be caught.
    recording.moto = 3;
    recording.role = 2;
    return recording;
}

TEST_F(VelorakReplayToolTest, InfoJsonHoldsAnyFileNameExactly) {
    // Control characters, a quote and a backslash in the name: the output stays valid JSON and
    // gives the name back.
    const std::string file = write("run\n\t\x01\"\\.txt", straightRun(12, true).toText());
    const ToolRun result = run({"info", file});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output.find('\t'), std::string::npos) << result.output;
    // One newline ends the output. The one in the file name must appear escaped, or the count
    // would be 2.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_EQ(parse(result.output)["file"].asString(), file);
}

TEST_F(VelorakReplayToolTest, InfoReportsTheHeaderAndTheSampleSpan) {
    struct Case {
        int lastFrame;
        unsigned samples;
        int lfn;
        int frames;
    };
    // 100 leaves 0, 6 … 96 and 100; 96 falls on a regular frame and adds no extra sample.
    for (const Case c : {Case{100, 18, 4, 100}, Case{96, 17, 0, 96}, Case{0, 1, 0, 0}}) {
        SCOPED_TRACE(c.lastFrame);
        const std::string file = write("run.txt", straightRun(c.lastFrame, true).toText());
        const ToolRun result = run({"info", file});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const Json::Value root = parse(result.output);
        EXPECT_EQ(root["size"].asUInt(), c.samples);
        EXPECT_EQ(root["samples"].asUInt(), c.samples);
        EXPECT_EQ(root["lfn"].asInt(), c.lfn);
        // Follows from the two values above: 18 samples with lfn 4 span 16 steps of 6 frames and a
        // last one of 4, which is 100; 17 samples with lfn 0 span 16 full steps, which is 96.
        EXPECT_EQ(root["frames"].asInt(), c.frames);
        EXPECT_EQ(root["time"].asInt(), c.lastFrame + 1);
        EXPECT_TRUE(root["complete"].asBool());
        EXPECT_EQ(root["moto"].asInt(), 3);
        EXPECT_EQ(root["role"].asInt(), 2);
        const float end = 100.0f + float(c.lastFrame);
        expectFloats(root["first"], {100, 50, 0});
        expectFloats(root["last"], {end, 50, float(c.lastFrame) / 10});
        expectFloats(root["min"], {100, 50});
        expectFloats(root["max"], {end, 50});
        EXPECT_EQ(root["warnings"].size(), 0u) << root["warnings"];
    }
    // Seconds as the game shows them: 101 frames are 1.68 s.
    const ToolRun hundred = run({"info", write("run.txt", straightRun(100, false).toText())});
    // Searched in the raw text, since parsing would hide how the number is printed: 101 / 60 is
    // 1.6833, and the comma shows that no digit follows 1.68.
    EXPECT_NE(hundred.output.find("\"seconds\":1.68,"), std::string::npos) << hundred.output;
    EXPECT_FALSE(parse(hundred.output)["complete"].asBool());
}

TEST_F(VelorakReplayToolTest, InfoWarnsWhereTheGamePlaysOtherwiseThanTheHeaderSays) {
    const std::string bytes =
        MXRecording::encodeSamples(straightRun(30, true).samples); // 6 samples
    // Header values as text: the game reads them leniently, and so must the tool.
    const auto text = [](const std::string& video, const char* size, const char* lfn) {
        // Built by hand instead of with toText(), so that size and lfn can be text and can
        // disagree with the video.
        Json::Value root(Json::objectValue);
        root["video"] = SHSupports::SHBase64::base64EncodeWebSafe(video);
        root["size"] = size;
        root["lfn"] = lfn;
        root["time"] = 31;
        root["complete"] = true;
        root["moto"] = 1;
        root["role"] = 1;
        return root.toStyledString();
    };
    // The played count is the smaller of what the video holds and what size claims; warnings has a
    // piece of each expected message.
    struct Case {
        const char* name;
        std::string video;
        const char* size;
        const char* lfn;
        unsigned played;
        std::vector<std::string> warnings;
    };
    // The first case keeps 4 whole samples and 7 bytes of a fifth, so it draws two warnings. The
    // pieces are searched in the raw output, where a quote inside a JSON string carries a
    // backslash, hence the doubled escapes.
    const std::vector<Case> cases = {
        {"video shorter than size",
         bytes.substr(0, 4 * kMXRecordingSampleBytes + 7),
         "6",
         "0",
         4,
         {"holds 4 whole samples but \\\"size\\\" says 6", "7 bytes"}},
        {"size below video", bytes, "2", "0", 2, {"the rest are not played"}},
        {"lfn out of range", bytes, "6", "9", 6, {"\\\"lfn\\\" 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = run({"info", write("odd.txt", text(c.video, c.size, c.lfn))});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const Json::Value root = parse(result.output);
        EXPECT_EQ(root["samples"].asUInt(), c.played);
        // The exact count also rules out extra warnings, which the search for pieces would not
        // notice.
        EXPECT_EQ(root["warnings"].size(), c.warnings.size()) << result.output;
        for (const std::string& w : c.warnings) {
            EXPECT_NE(result.output.find(w), std::string::npos) << result.output;
        }
    }
}

TEST_F(VelorakReplayToolTest, BrokenOrMissingFilesAndBadArgumentsFailClearly) {
    const std::string good = write("good.txt", straightRun(12, true).toText());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Exit code 1 is for files that are missing or unusable, 2 for arguments that are refused.
    // AAAA decodes to 3 bytes, too few for one sample. The recording given as a level file exists
    // but is JSON, not a property list.
    const std::vector<Case> cases = {
        {{"info", (m_dir / "missing.txt").string()}, 1, "no such file or resource"},
        {{"info", write("empty.txt", "")}, 1, "empty"},
        {{"info", write("half.txt", "{\"size\": 3, \"video\": \"AAA")}, 1, "not JSON"},
        {{"info", write("array.txt", "[1, 2]")}, 1, "not a JSON object"},
        {{"info", write("novideo.txt", "{\"size\": 3, \"video\": \"AAAA\"}")}, 1, "no whole"},
        {{"render", good, "--scene", "0", "--level-file", (m_dir / "none.plist").string(), "-o",
          (m_dir / "x.png").string()},
         1,
         "no such level file"},
        {{"render", good, "--scene", "0", "--level-file", good, "-o", (m_dir / "x.png").string()},
         1,
         "property list"},
        {{"render", good, "--scene", "0", "--level", "0"}, 2, "-o PNG"},
        {{"render", good, "--level", "0", "-o", "x.png"}, 2, "--scene"},
        {{"render", good, "--scene", "4", "--level", "0", "-o", "x.png"}, 2, "--scene"},
        {{"render", good, "--scene", "1", "--level", "30", "-o", "x.png"}, 2, "no such level"},
        {{"render", good, "--scene", "0", "--level", "0", "-o", "x.png", "--width", "20"},
         2,
         "--width"},
        {{"info"}, 2, "usage"},
        {{"show", good}, 2, "usage"},
        {{"info", good, "--colour", "red"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.message);
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        EXPECT_TRUE(result.output.empty()) << result.output;
    }
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("render FILE"), std::string::npos);
    // The two level-file cases were given this path; a run that fails on its level must not leave
    // a picture behind.
    EXPECT_FALSE(fs::exists(m_dir / "x.png"));
}

TEST_F(VelorakReplayToolTest, FindsAShippedRecordingByItsResourceName) {
    // The file lies one directory below the resource root but is asked for by its bare name, so
    // the tool has to look into iphone itself. Frames 0, 6, 12, 18 and 24 make the 5 samples.
    write("res/iphone/video012", straightRun(24, true).toText());
    const ToolRun result = run({"--resources", (m_dir / "res").string(), "info", "video012"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(parse(result.output)["samples"].asInt(), 5);
}

// --- render -------------------------------------------------------------------------------------

/// Ground from x = 60 to 1340 at y = 100 (kind 1, filled down to 0), start and finish on it.
std::string fixtureLevel() {
    const auto element = [](const char* id, float px, float py, float sx) {
        std::ostringstream out;
        out << "<dict><key>id</key><string>" << id << "</string><key>px</key><string>" << px
            << "</string><key>py</key><string>" << py
            << "</string><key>angle</key><string>0</string><key>sx</key><string>" << sx
            << "</string><key>sy</key><string>1</string><key>arc_start</key><string>0</string>"
               "<key>arc_end</key><string>0</string></dict>\n";
        return out.str();
    };
    // The ground piece is 128 units wide per unit of sx: at px 700 with sx 10 it reaches 640 to
    // each side, from 60 to 1340.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>element</key>\n<array>\n" +
           element("00001", 700, 100, 10) + element("01000", 150, 110, 1) +
           element("02000", 1200, 100, 1) + "</array>\n</dict>\n</plist>\n";
}

struct Rgb {
    int r, g, b;
};

/// A path over the fixture's ground: along it at y = 130, then up a slope to (1250, 300).
MXRecording pathOverGround(bool complete) {
    MXRecording recording;
    for (int i = 0; i <= 100; ++i) {
        const float x = 150.0f + float(i) * 11.0f;
        // The slope rises 0.68 per unit: at x = 1100 the path is at 130 + 100 * 0.68 = 198, and at
        // its end at 130 + 250 * 0.68 = 300. The picture test probes both points.
        const float y = x <= 1000 ? 130.0f : 130.0f + (x - 1000) * 0.68f;
        recording.samples.push_back({x, y, 0});
    }
    recording.lastFrames = 3;
    recording.time = 604;
    recording.complete = complete;
    return recording;
}

class VelorakReplayPictureTest : public VelorakReplayToolTest {
protected:
    /// Colour of the picture at a level point, through the placement the tool printed.
    Rgb at(float x, float y) const {
        const float scale = m_placement["scale"].asFloat();
        // Floor, not a plain cast: a cast turns -0.5 into 0, and a point just left of the picture
        // would pass as its first column.
        const int px = int(std::floor((x - m_placement["origin"][0].asFloat()) * scale));
        const int py = int(std::floor((y - m_placement["origin"][1].asFloat()) * scale));
        // Level y grows upwards while picture rows run from the top, so the row is counted from
        // the other end.
        const int row = m_image.height - 1 - py;
        if (px < 0 || px >= m_image.width || row < 0 || row >= m_image.height) {
            // Records the failure and returns a colour no pixel can have; the caller still goes on
            // to its comparison.
            ADD_FAILURE() << "(" << x << ", " << y << ") is outside the picture";
            return {-1, -1, -1};
        }
        const std::uint8_t* p = &m_image.pixels[(std::size_t(row) * m_image.width + px) * 4];
        return {p[0], p[1], p[2]};
    }

    // Fills the two members that at() reads, so it has to come before any colour check. A failed
    // ASSERT in here returns to the test, which then carries on.
    void render(const MXRecording& recording, const std::string& width) {
        const std::string png = (m_dir / "path.png").string();
        const ToolRun result =
            run({"render", write("run.txt", recording.toText()), "--scene", "0", "--level-file",
                 write("level000.plist", fixtureLevel()), "-o", png, "--width", width,
                 "--resources", std::string(VELORAK_BINARY_DIR) + "/Resources"});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        m_placement = parse(result.output);
        m_image = engine::Image::load(png);
        ASSERT_FALSE(m_image.empty());
        // The printed size must match the file, since at() combines the printed scale and origin
        // with the size of the loaded picture.
        EXPECT_EQ(m_image.width, m_placement["width"].asInt());
        EXPECT_EQ(m_image.height, m_placement["height"].asInt());
    }

    Json::Value m_placement;
    engine::Image m_image;
};

void expectNear(Rgb actual, Rgb expected, int tolerance = 24) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST_F(VelorakReplayPictureTest, DrawsTheLevelWithThePathAndItsEnds) {
    struct Case {
        bool complete;
        Rgb end;
    };
    // The two runs differ only in complete, which decides the colour of the end marker.
    for (const Case c : {Case{true, {40, 110, 255}}, Case{false, {230, 30, 30}}}) {
        SCOPED_TRACE(c.complete);
        render(pathOverGround(c.complete), "1200");
        ASSERT_EQ(m_image.width, 1200);
        // Everything from the ground's left end to the end of the path fits, with a margin, and
        // the height follows the level's shape.
        const float scale = m_placement["scale"].asFloat();
        // 1168 / 1282 is about 0.911 pixels per level unit, with 32 of the 1200 pixels left over
        // for the margins.
        EXPECT_NEAR(scale, (1200 - 32) / 1282.0, 0.01);
        EXPECT_GT(m_image.height, 250);
        EXPECT_LT(m_image.height, 400);

        const Rgb sky{158, 199, 237};
        expectNear(at(700, 250), sky);            // above everything
        expectNear(at(150, 130), {40, 200, 70});  // start marker
        expectNear(at(1250, 300), c.end);         // end marker
        expectNear(at(600, 130), {255, 140, 0});  // on the path, between samples
        // The nearest samples are at x = 1096 and 1107, so this point tests the line that joins
        // them.
        expectNear(at(1100, 198), {255, 140, 0}); // on the slope
        // The ground is filled from its road down to y = 0 with the scene's pictures.
        const Rgb ground = at(700, 50);
        // The exact ground colour is left open; red and blue together only have to differ clearly
        // from the sky.
        EXPECT_GT(std::abs(ground.r - sky.r) + std::abs(ground.b - sky.b), 60);
        // The ground starts at x = 60, so this is 10 units or about 9 pixels to its left, still
        // inside the margin.
        expectNear(at(50, 50), sky); // left of the ground
    }
}

TEST_F(VelorakReplayPictureTest, AWildSampleDoesNotShrinkTheLevelAway) {
    MXRecording recording = pathOverGround(false);
    recording.samples.push_back({1300, 3.0e30f, 0}); // a damaged stored run
    render(recording, "800");
    // The wild point is held to the camera bounds: the level keeps a readable scale.
    EXPECT_LE(m_image.height, 4096);
    // By the width formula of the test above, 800 pixels give (800 - 32) / 1282, about 0.6.
    // Fitting the far point as it stands would push the scale close to 0.
    EXPECT_GT(m_placement["scale"].asFloat(), 0.5f);
    expectNear(at(150, 130), {40, 200, 70});
}

} // namespace
