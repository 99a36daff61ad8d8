// Black-box tests of the autopilot of velorak-ride: it searches a fixture level for an input
// script, writes the script and the recording, and the script rides that recording again.

#include "RideRun.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the ride tool as a separate program on levels built from these records, and judges it by
// its exit code, its JSON result and the files it leaves. The fixture writes the hills as level 0
// before each test, and a test that needs another level writes or copies it into the same folder
// before the ride. The autopilot's script is the link between the steps: it is read as text,
// ridden again, and copied as a solution for the fit table. Exit code 0 stands for the wanted
// outcome, while 3 means that the tool ran but the level was not solved, did not fit or was too
// easy.
struct Element {
    const char* id;
    double px, py, angle, sx, sy, arcStart, arcEnd;
};

std::string levelText(const std::vector<Element>& elements) {
    std::ostringstream text;
    // The default of 6 digits would write 1355.9871 as 1355.99 and shift the pieces of track
    // against each other; 9 digits keep the fixture's values whole.
    text.precision(9);
    text << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>element</key><array>";
    for (const Element& e : elements) {
        text << "<dict><key>id</key><string>" << e.id << "</string>";
        const std::pair<const char*, double> keys[] = {
            {"px", e.px},         {"py", e.py}, {"angle", e.angle},
            {"sx", e.sx},         {"sy", e.sy}, {"arc_start", e.arcStart},
            {"arc_end", e.arcEnd}};
        for (const auto& [key, value] : keys) {
            text << "<key>" << key << "</key><real>" << value << "</real>";
        }
        text << "</dict>";
    }
    text << "</array></dict></plist>";
    return text.str();
}

// Flat start, two sine hills, a 15° ramp up to a higher flat with the finish: about 5 s flat
// out, well under the 8.78 s three-star limit of level 0-1.
const std::vector<Element> kHills = {
    {"00001", 228, 200, 0, 2, 1, 0, 0},
    {"01000", 196, 200, 0, 1, 1, 0, 0},
    {"00001", 456, 200, 0, 1.5625, 1, 0, 0},
    {"00031", 655.9984, 240, 0, 0.9947, 0.625, -1.5708, 10.9956},
    {"00011", 1355.9871, 500, 0, 4.6875, 4.6875, -1.5708, -1.309},
    {"00001", 1530.2245, 236.1039, -15, 1.5625, 1, 0, 0},
    {"00011", 1704.4628, -27.7919, 0, -4.6875, 4.6875, 1.309, 1.5708},
    {"00001", 1804.4639, 272.2081, 0, 1.5625, 1, 0, 0},
    {"00001", 2016.4639, 272.2081, 0, 1.75, 1, 0, 0},
    {"02000", 2032.4639, 272.2081, 0, 1, 1, 0, 0},
};

class VelorakAutopilotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, so each depends on the folder having been removed after the one
        // before.
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-autopilot-test-" + std::to_string(::getpid()));
        // The folder has to exist first, since opening a file for writing does not create it.
        std::filesystem::create_directories(m_dir / "res");
        write("res/level000.plist", levelText(kHills));
    }
    void TearDown() override {
        std::error_code ignored;
        // The form with an error code does not throw, so a failed clean-up cannot fail a test.
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (m_dir / name).string();
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a tool is started. An existing file is replaced, which the wall tests use to swap
        // the level.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    // The tag names both output files, so two searches in one test do not overwrite each other.
    // Without "--fastest" added by the caller, the run is slowed to fit the star window.
    std::vector<std::string> autopilot(const std::string& tag) const {
        return {"--scene",
                "0",
                "--level",
                "0",
                "--resources",
                path("res"),
                "--autopilot",
                "--save-inputs",
                path(tag + ".input"),
                "--record",
                path(tag + ".video")};
    }

    std::filesystem::path m_dir;
};

TEST_F(VelorakAutopilotTest, FoundScriptRidesItsRecordingAgain) {
    std::vector<std::string> args = autopilot("a");
    args.push_back("--fastest");
    const RideRun found = ride(args);
    ASSERT_EQ(found.exitCode, 0);
    EXPECT_TRUE(found.result["finished"].asBool());
    EXPECT_GE(found.result["attempts"].asInt(), 1);
    // With "--fastest" the ride handed back is the quickest one found, so the two counts agree.
    EXPECT_EQ(found.result["fastestFrames"], found.result["frames"]);
    const std::string script = read("a.input");
    EXPECT_NE(script.find("# attempts: " + found.result["attempts"].asString()), std::string::npos)
        << script;

    // A desktop player's keys: lean keys only, every line held at least 6 frames.
    EXPECT_EQ(script.rfind("# controls: keys\n", 0), 0u) << script;
    std::istringstream rows(script);
    std::string row;
    // Far enough below zero that a first row at frame 0 passes the check of the gap: 0 - (-100) is
    // 100.
    int previous = -100;
    while (std::getline(rows, row)) {
        if (row.empty() || row[0] == '#') {
            continue;
        }
        int frame = 0;
        int throttle = 0;
        float lean = 0;
        // A row holds the frame from which it applies, the throttle and the lean.
        std::istringstream(row) >> frame >> throttle >> lean;
        // After a row at frame 10 the next may come at 16 but not at 15.
        EXPECT_GE(frame - previous, 6) << row;
        // Exact comparison works here because reading "0.3" into a float gives the same value as
        // the literal 0.3f.
        EXPECT_TRUE(lean == 0 || lean == 0.3f || lean == -0.3f) << row;
        previous = frame;
    }

    // The written script alone gives the same ride and the same recording, to the byte.
    const RideRun again = ride({"--scene", "0", "--level", "0", "--resources", path("res"),
                                "--inputs", path("a.input"), "--record", path("again.video")});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.result["finished"].asBool());
    EXPECT_EQ(again.result["frames"], found.result["frames"]);
    // Compared as bytes, so any drift in the replay shows, even one that leaves the number of
    // frames unchanged.
    EXPECT_EQ(read("again.video"), read("a.video"));
    Json::Value recording;
    std::istringstream(read("a.video")) >> recording;
    // The recording is itself JSON, and its time is counted in frames, not in seconds.
    EXPECT_EQ(recording["time"], found.result["frames"]);

    // The search is deterministic.
    std::vector<std::string> second = autopilot("b");
    // A new tag keeps the first script in place for the comparison.
    second.push_back("--fastest");
    ASSERT_EQ(ride(second).exitCode, 0);
    EXPECT_EQ(read("b.input"), script);
}

TEST_F(VelorakAutopilotTest, SlowsATooFastRunIntoTheThreeStarWindow) {
    // Level 0-1 gives three stars up to 8.78 s; a fitting run takes at least 80 % of that.
    const RideRun run = ride(autopilot("w"));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.result["fits"].asBool());
    EXPECT_EQ(run.result["stars"].asInt(), 3);
    const double seconds = run.result["seconds"].asDouble();
    // The lower bound is 0.8 × 8.78 = 7.024 s. Flat out the hills take about 5 s, so an unslowed
    // run would fail here.
    EXPECT_GE(seconds, 0.8 * 8.78);
    EXPECT_LE(seconds, 8.78);
    // Shows that the time was really stretched: the quickest ride stays in the result beside the
    // longer one.
    EXPECT_LT(run.result["fastestFrames"].asInt(), run.result["frames"].asInt());
    EXPECT_FALSE(run.result["slack"].asString().empty());
    EXPECT_NE(read("w.input").find("# slack: "), std::string::npos);
}

TEST_F(VelorakAutopilotTest, WallBeforeTheFinishIsReportedUnsolved) {
    std::vector<Element> walled = kHills;
    // One unit of scale is 128 level units, so 12 gives the 1536.
    walled.push_back({"00042", 1000, 700, 0, 1, 12, 0, 0}); // invisible, 1536 units high
    write("res/level000.plist", levelText(walled));
    std::vector<std::string> args = autopilot("x");
    // No ride can succeed here, so the limit is what bounds the search.
    args.insert(args.end(), {"--max-attempts", "30"});
    const RideRun run = ride(args);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.result["finished"].asBool());
    EXPECT_LE(run.result["attempts"].asInt(), 30);
    // An unsolved level leaves neither script nor recording, so a file that exists stands for a
    // finished ride.
    EXPECT_FALSE(std::filesystem::exists(path("x.input")));
    EXPECT_FALSE(std::filesystem::exists(path("x.video")));
}

// The hills need nothing but the throttle; behind a tall wall nobody finishes.
TEST_F(VelorakAutopilotTest, ConstantRidersAreCaughtOutsideTheTutorial) {
    const std::vector<std::string> args = {"--constant-riders", "--scene",  "0", "--level", "0",
                                           "--resources",       path("res")};
    RideRun run = ride(args);
    EXPECT_EQ(run.exitCode, 0) << "level 0-1 is a tutorial level";
    // The rider does finish, but that counts against a level only outside the tutorial, hence exit
    // code 0 with a count of 1.
    EXPECT_EQ(run.result["finishedByConstantRiders"].asInt(), 1);
    EXPECT_EQ(run.result["outsideTutorial"].asInt(), 0);

    // The same hills under another number: only the level's place in the game changes, and with it
    // the verdict.
    std::filesystem::copy_file(path("res/level000.plist"), path("res/level012.plist"));
    run = ride({"--constant-riders", "--scene", "0", "--level", "12", "--resources", path("res")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.result["outsideTutorial"].asInt(), 1);

    std::vector<Element> walled = kHills;
    walled.push_back({"00042", 1000, 700, 0, 1, 12, 0, 0});
    // Replaces the copy made above, so level 12 now has the wall.
    write("res/level012.plist", levelText(walled));
    run = ride({"--constant-riders", "--scene", "0", "--level", "12", "--resources", path("res")});
    // Here 0 is the good outcome for the opposite reason: no constant rider reached the finish.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.result["finishedByConstantRiders"].asInt(), 0);
}

TEST_F(VelorakAutopilotTest, FitTableRidesEverySolution) {
    std::filesystem::create_directories(m_dir / "solutions");
    ASSERT_EQ(ride(autopilot("w")).exitCode, 0);
    // The script is stored under the level's own name, which is how the table pairs solutions with
    // levels.
    std::filesystem::copy_file(path("w.input"), path("solutions/level000.input"));
    const RideRun table = ride({"--fit-table", path("FIT.md"), "--solutions", path("solutions"),
                                "--resources", path("res")});
    // Only level 0-1 exists here: the other 129 rows say they do not fit.
    EXPECT_EQ(table.exitCode, 3);
    EXPECT_EQ(table.result["levels"].asInt(), 130);
    EXPECT_EQ(table.result["fit"].asInt(), 1);
    const std::string text = read("FIT.md");
    EXPECT_NE(text.find("| level000 | 1-1 |"), std::string::npos) << text;
    EXPECT_NE(text.find("| yes |"), std::string::npos);
    // A level without a solution still gets its row, with a dash in place of a time.
    EXPECT_NE(text.find("| level329 | 4-S15 | —"), std::string::npos);
}

// The rides run side by side in worker processes: the table, the summary and the messages
// are the same for any number of them.
TEST_F(VelorakAutopilotTest, FitTableIsTheSameForAnyNumberOfWorkers) {
    std::filesystem::create_directories(m_dir / "solutions");
    ASSERT_EQ(ride(autopilot("w")).exitCode, 0);
    for (const std::string level : {"level000", "level012", "level105"}) {
        std::filesystem::copy_file(path("w.input"), path("solutions/" + level + ".input"));
        // The fixture has already written level000, and copy_file refuses to overwrite an existing
        // file.
        if (level != "level000") {
            std::filesystem::copy_file(path("res/level000.plist"), path("res/" + level + ".plist"));
        }
    }
    write("solutions/level200.input", "0 7 0\n"); // not a script
    std::string firstTable;
    velorak::test::ProgramRun first;
    for (const char* jobs : {"1", "3", "8"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const std::string table = path(std::string("FIT-") + jobs + ".md");
        // Run directly instead of through ride(), because this test also needs what the tool
        // writes to stderr.
        const velorak::test::ProgramRun run =
            velorak::test::runProgram(VELORAK_RIDE_TOOL,
                                      {"--fit-table", table, "--solutions", path("solutions"),
                                       "--resources", path("res"), "--jobs", jobs},
                                      {{}, velorak::test::ErrorStream::Capture});
        EXPECT_EQ(run.exitCode, 3);
        // Levels 1-12 and 2-S3 ride the same hills, outside their own star windows.
        EXPECT_EQ(run.output, "{\"levels\":130,\"fit\":1}\n");
        // The pass with one worker fills the reference; the passes with 3 and 8 are compared with
        // it.
        if (firstTable.empty()) {
            firstTable = read(std::string("FIT-") + jobs + ".md");
            first = run;
            EXPECT_NE(first.errors.find("level200.input"), std::string::npos) << first.errors;
            // A ride outside its star window is still listed with its time, so these rows prove
            // that the copied script was really ridden.
            for (const char* ridden : {"| level012 | 1-12 | 7.48 |", "| level105 | 2-S3 | 7.48 |"}) {
                EXPECT_NE(firstTable.find(ridden), std::string::npos) << firstTable;
            }
            continue;
        }
        EXPECT_EQ(read(std::string("FIT-") + jobs + ".md"), firstTable);
        // Equal as whole texts, so the messages must also come in the same order, whichever worker
        // finishes first.
        EXPECT_EQ(run.errors, first.errors);
    }
}

} // namespace
