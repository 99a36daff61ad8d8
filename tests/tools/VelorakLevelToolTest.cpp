// Black-box tests of the velorak-level tool: real files in, text and JSON out.

#include "../common/ProgramRun.h"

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

using velorak::test::ProgramRun;
using ToolRun = ProgramRun;

// Runs the tool with the arguments and captures its standard output.
ToolRun runTool(const std::vector<std::string>& args) {
    return velorak::test::runProgram(VELORAK_LEVEL_TOOL, args);
}

// Only what the tests vary is kept here; plist() writes angle, the second scale and the arc as
// constants. The default scale of 1 makes a ground 128 units long.
struct Element {
    const char* id;
    float px;
    float py;
    float sx = 1;
};

// The place of an element in the list is the number by which the tool's messages name it. The
// extra text goes in unchanged after the others, which allows an element with keys missing,
// something the struct cannot express.
std::string plist(const std::vector<Element>& elements, const char* extraElement = "") {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>tag</key><string>tool fixture</string>\n<key>element</key>\n<array>\n";
    for (const Element& e : elements) {
        // The numbers are written as strings, so the tool has to read them in that form as well.
        out << "<dict><key>id</key><string>" << e.id << "</string><key>px</key><string>" << e.px
            << "</string><key>py</key><string>" << e.py
            << "</string><key>angle</key><string>0</string><key>sx</key><string>" << e.sx
            << "</string><key>sy</key><string>1</string><key>arc_start</key><string>0</string>"
               "<key>arc_end</key><string>0</string></dict>\n";
    }
    out << extraElement << "</array>\n</dict>\n</plist>\n";
    return out.str();
}

class VelorakLevelToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together give each test a folder of its own, even
        // when several run at once.
        m_dir = std::filesystem::temp_directory_path() /
                ("velorak-level-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = m_dir / name;
        // The stream is a temporary, so the file is closed before its path is handed to the tool.
        std::ofstream(path) << text;
        return path.string();
    }

    std::filesystem::path m_dir;
};

Json::Value parse(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    // Not fatal, since the function must return a value; the text is printed with the error so
    // that a failure can be understood.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors << text;
    return root;
}

// Both numbers are stored as doubles, and Json::Value compares the type along with the value. The
// tool therefore has to print 44.0: a plain 44 would be read as an integer and not be equal.
Json::Value pair(double x, double y) {
    Json::Value value(Json::arrayValue);
    value.append(x);
    value.append(y);
    return value;
}

TEST_F(VelorakLevelToolTest, DumpPrintsWhatTheGameLoads) {
    const std::string file = write("level000.plist", plist({{"00001", 300, 100, 4},
                                                            {"00002", 700, 40},
                                                            {"01000", 120, 110},
                                                            {"02050", 500, 100}}));
    const ToolRun run = runTool({"dump", file});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Json::Value root = parse(run.output);
    EXPECT_EQ(root["tag"].asString(), "tool fixture");
    ASSERT_EQ(root["mainLines"].size(), 3u);
    // The ground is centred on x = 300 and is 4 × 128 = 512 units long, so it runs from 44 to 556.
    EXPECT_EQ(root["mainLines"][0]["start"], pair(44, 100));
    EXPECT_EQ(root["mainLines"][0]["end"], pair(556, 100));
    EXPECT_EQ(root["mainLines"][0]["kind"].asInt(), 1);
    // One ground element gives three main lines, and this one ends below the right end of the
    // surface, at height 0.
    EXPECT_EQ(root["mainLines"][2]["end"], pair(556, 0));
    EXPECT_EQ(root["mainLines"][2]["kind"].asInt(), 3);
    ASSERT_EQ(root["pitLines"].size(), 1u);
    // Scale 1 is 128 units, so the line starts at 700 - 64 = 636. It is listed apart from the main
    // lines.
    EXPECT_EQ(root["pitLines"][0]["start"], pair(636, 40));
    EXPECT_EQ(root["pitLines"][0]["kind"].asInt(), 2);
    EXPECT_EQ(root["start"], pair(120, 110));
    EXPECT_EQ(root["finish"], pair(500, 100));
    // The kind comes from the element's id, 02050, and not from a key of its own.
    EXPECT_EQ(root["finishKind"].asInt(), 5);
    EXPECT_EQ(root["flag"], pair(500, 100));
    // The bike keeps the start's x but gets a height of its own, neither the start's 110 nor the
    // ground's 100.
    EXPECT_EQ(root["bike"], pair(120, 114.5));
}

TEST_F(VelorakLevelToolTest, DumpShowsWhatIsMissingAsNull) {
    // The start hangs in the air: no bike; there is no finish at all.
    const std::string file =
        write("level001.plist", plist({{"00001", 300, 100}, {"01000", 300, 200}}));
    const ToolRun run = runTool({"dump", file});
    // Missing parts are no error for dump; they show only in the output.
    ASSERT_EQ(run.exitCode, 0);
    const Json::Value root = parse(run.output);
    EXPECT_EQ(root["start"], pair(300, 200));
    EXPECT_TRUE(root["bike"].isNull());
    EXPECT_TRUE(root["finish"].isNull());
    EXPECT_TRUE(root["flag"].isNull());
    // The kind stays a number when there is no finish, while the points become null.
    EXPECT_EQ(root["finishKind"].asInt(), 0);
}

TEST_F(VelorakLevelToolTest, CheckReportsEveryProblemWithItsElement) {
    const std::string clean = write(
        "clean.plist", plist({{"00001", 500, 100}, {"01000", 450, 110}, {"02000", 550, 110}}));
    const ToolRun ok = runTool({"check", clean});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("ok"), std::string::npos);

    const std::string broken =
        write("broken.plist", plist({{"00001", 64, 100},   // 0: ground from x = 0
                                     {"0001", 500, 100},   // 1: code too short
                                     {"00090", 500, 100},  // 2: no such shape
                                     {"00000", 500, 5000}, // 3: above the camera bounds
                                     {"01000", 900, 300}}, // 4: start with nothing under it
                                    "<dict><key>id</key><string>00000</string></dict>\n")); // 5
    const ToolRun run = runTool({"check", broken});
    // One run must list all the problems, so the tool may not stop at the first bad element.
    EXPECT_EQ(run.exitCode, 1);
    // Element 4 is not looked for by number but by the words "under the start". Element 5 is the
    // extra one, which has an id and nothing else.
    for (const char* expected : {"element 0: ", "element 1: ", "element 2: ", "element 3: ",
                                 "element 5: missing key \"px\"", "no finish", "under the start"}) {
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    }
}

TEST_F(VelorakLevelToolTest, FindsResourceNamesAndRejectsMissingFiles) {
    write("level207.plist", plist({{"00001", 500, 100}, {"01000", 450, 110}, {"02000", 550, 110}}));
    // The bare name does not exist in the working directory, so the tool must look in the
    // resources folder.
    EXPECT_EQ(runTool({"--resources", m_dir.string(), "check", "level207.plist"}).exitCode, 0);

    const std::string missing = (m_dir / "level999.plist").string();
    EXPECT_EQ(runTool({"check", missing}).exitCode, 1);
    const ToolRun dump = runTool({"dump", missing});
    EXPECT_EQ(dump.exitCode, 1);
    // Nothing may reach standard output on failure, so whoever reads the JSON never gets part of a
    // document.
    EXPECT_TRUE(dump.output.empty());
}

TEST_F(VelorakLevelToolTest, HelpAndUsage) {
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("check FILE"), std::string::npos);
    EXPECT_NE(help.output.find("dump FILE"), std::string::npos);
    // Wrong usage gives 2, for an unknown command as well as for a missing file name, which sets
    // it apart from the 1 of a file that is missing or has problems.
    EXPECT_EQ(runTool({"frobnicate", "x"}).exitCode, 2);
    EXPECT_EQ(runTool({"check"}).exitCode, 2);
}

} // namespace
