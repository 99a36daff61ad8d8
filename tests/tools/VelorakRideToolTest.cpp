// Black-box tests of the velorak-ride tool: a fixture level and an input script in, the ride's
// result as JSON out.

#include "RideRun.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the ride program with a small resource directory and short input scripts, then checks the
// exit code and the JSON result. The fixture builds one flat level from plist elements, and the
// tests put their scripts beside it and pass the paths on the command line. One test rides twice
// with the same data directory, so its second run meets the time stored by the first. The others
// cover a ride stopped by its frame limit and input that is refused, where the exit code tells bad
// arguments from a missing level.
std::string element(const char* id, int px, int py, int sx = 1) {
    return std::string("<dict><key>id</key><string>") + id + "</string><key>px</key><integer>" +
           std::to_string(px) + "</integer><key>py</key><integer>" + std::to_string(py) +
           "</integer><key>angle</key><integer>0</integer><key>sx</key><integer>" +
           std::to_string(sx) +
           "</integer><key>sy</key><integer>1</integer><key>arc_start</key><integer>0</integer>"
           "<key>arc_end</key><integer>0</integer></dict>";
}

class VelorakRideToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named by the process alone: tests in one process reuse the path one after another, which
        // works because TearDown removes it.
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-ride-test-" + std::to_string(::getpid()));
        // write() makes no directories, so res has to exist before the level is written.
        std::filesystem::create_directories(m_dir / "res");
        // Flat ground from x = 76 to 2124, start at 200, finish at 1200.
        write("res/level000.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>element</key><array>" +
                  element("00001", 1100, 100, 16) + element("01000", 200, 110) +
                  element("02000", 1200, 110) + "</array></dict></plist>");
    }
    void TearDown() override {
        // With an error code a failed removal does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

TEST_F(VelorakRideToolTest, ScriptedRunFinishesAndRecords) {
    // Each line gives a frame, and the throttle and lean from that frame on. Here the lean is 0.1
    // for frames 30 to 59.
    const std::string script = write("full.txt", "# full throttle, leaning a little\n"
                                                 "0 1 0\n"
                                                 "30 1 0.1   # nose down\n"
                                                 "60 1 0\n");
    const std::vector<std::string> args = {
        "--scene",  "0",    "--level", "0",          "--resources", path("res"),
        "--inputs", script, "--data",  path("data"), "--record",    path("run.txt")};
    const RideRun first = ride(args);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.result["finished"].asBool());
    EXPECT_FALSE(first.result["crashed"].asBool());
    EXPECT_FALSE(first.result["fellOut"].asBool());
    EXPECT_EQ(first.result["stars"].asInt(), 3);
    EXPECT_TRUE(first.result["newRecord"].asBool());
    const int frames = first.result["frames"].asInt();
    // More than 60 frames means that the last script line, at frame 60, came into play before the
    // finish.
    EXPECT_GT(frames, 60);
    // Rounding to hundredths is off by up to 0.005, and 0.006 leaves a little for floating point.
    // For 101 frames, 1.68 is 0.0033 away from 101 / 60.
    EXPECT_NEAR(first.result["seconds"].asDouble(), frames / 60.0, 0.006);

    std::ifstream recorded(path("run.txt"));
    Json::Value recording;
    // Read before the second ride, which is given the same file to record to.
    recorded >> recording;
    EXPECT_TRUE(recording["complete"].asBool());
    EXPECT_EQ(recording["time"].asInt(), frames);

    // The same script again: the same ride to the last bit, no longer a record.
    const RideRun second = ride(args);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.result["frames"], first.result["frames"]);
    // Compares the whole JSON value without a tolerance, so the smallest drift between the two
    // rides fails the test.
    EXPECT_EQ(second.result["bike"], first.result["bike"]);
    // The data directory still holds the time of the first ride, and an equal time does not beat
    // it.
    EXPECT_FALSE(second.result["newRecord"].asBool());
}

TEST_F(VelorakRideToolTest, BrakingAndCoastingNeverFinish) {
    const std::string script = write("brake.txt", "0 2 0\n");
    const RideRun run = ride({"--scene", "0", "--level", "0", "--resources", path("res"),
                              "--inputs", script, "--max-frames", "120"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.result["finished"].asBool());
    // The limit ends the ride at exactly this frame. Running into it is not an error, so the exit
    // code above is 0.
    EXPECT_EQ(run.result["frames"].asInt(), 120);
    EXPECT_EQ(run.result["stars"].asInt(), 0);
}

TEST_F(VelorakRideToolTest, RefusesBadScriptsAndLevels) {
    const struct {
        const char* what;
        const char* script;
    } scripts[] = {
        {"missing lean", "0 1\n"},
        {"bad throttle", "0 3 0\n"},
        {"frames going down", "10 1 0\n5 0 0\n"},
        {"trailing text", "0 1 0 x\n"},
        {"key script with a lean no key makes", "# controls: keys\n0 1 0.1\n"},
        {"key script held for too short", "# controls: keys\n0 1 0\n5 1 0.3\n"},
    };
    // Only the exit code is compared; the names serve the failure trace. In the last script the
    // first line holds for just 5 frames, 0 to 4.
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.what);
        const RideRun run = ride({"--scene", "0", "--level", "0", "--resources", path("res"),
                                  "--inputs", write("bad.txt", s.script)});
        EXPECT_EQ(run.exitCode, 2);
    }
    // Scene and level numbers out of range count as bad arguments and give 2, while a valid number
    // without a level file gives 1.
    EXPECT_EQ(ride({"--scene", "4", "--level", "0"}).exitCode, 2);
    EXPECT_EQ(ride({"--scene", "1", "--level", "30"}).exitCode, 2);
    // A level without its file cannot be ridden.
    EXPECT_EQ(ride({"--scene", "0", "--level", "1", "--resources", path("res")}).exitCode, 1);
}

} // namespace
