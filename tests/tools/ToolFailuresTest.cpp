// Every tool says no to bad input: one line on standard error naming the tool and what is wrong,
// nothing on standard output, and a non-zero exit status.

#include "../common/ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velorak::test::shellQuoted;

// Pairs the name a tool must print before its message with the path of its built program.
struct Tool {
    const char* name;
    const char* path;
};
constexpr Tool kRide{"velorak-ride", VELORAK_RIDE_TOOL};
constexpr Tool kLevel{"velorak-level", VELORAK_LEVEL_TOOL};
constexpr Tool kReplay{"velorak-replay", VELORAK_REPLAY_TOOL};
constexpr Tool kSave{"velorak-save", VELORAK_SAVE_TOOL};
constexpr Tool kEngineDemo{"velorak-engine-demo", VELORAK_ENGINE_DEMO_TOOL};

// Gives each test a scratch directory holding a subdirectory, a plain file, a small level and
// undecryptable bytes, so that a case can put the wrong kind of thing where a tool expects
// another.
class ToolFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("velorak-tool-failures-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "dir");
        std::ofstream(m_dir / "file", std::ios::binary) << "not a directory";
        // A level with an empty element list. It lets the render case get as far as its output
        // path, which is the part meant to fail.
        std::ofstream(m_dir / "level000.plist", std::ios::binary)
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>element</key><array>"
               "</array></dict></plist>";
        // 64 bytes that decrypt to no text.
        std::string noise;
        // A fixed formula makes the same bytes on every run: 13, 110, 207, then 304 & 0xff = 48,
        // and so on.
        for (int i = 0; i < 64; ++i) {
            noise += static_cast<char>((i * 97 + 13) & 0xff);
        }
        std::ofstream(m_dir / "noise", std::ios::binary) << noise;
    }
    void TearDown() override {
        // Receives a removal error that would otherwise be thrown; a leftover directory does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

TEST_F(ToolFailuresTest, EveryBadInvocationFailsWithOneClearLine) {
    const std::string dir = path("dir");
    const std::string file = path("file");
    // Never created, so it stands for an absent file, an absent directory and, with "/run.txt"
    // added, an absent parent.
    const std::string missing = path("missing");
    const std::string level = path("level000.plist");
    struct Case {
        Tool tool;
        std::vector<std::string> args;
        /// Standard input comes from this path ("" for an empty file).
        std::string input;
        // In this table 2 means the command line was refused, including a bad path given to an
        // option. 1 means the command was understood but failed on its file, directory or standard
        // input.
        int exitCode;
        // A fragment to be found anywhere in the error text, so a case can pin the whole wording
        // or just the telling part.
        std::string message;
    };
    // Several cases sit just past a limit: level 40 where 39 is the last, and level 30 of scene 1,
    // which is within the general range but beyond that scene's own. In {"--scene", "--level",
    // "0"} the second option must not be swallowed as the value of the first. Paths are built from
    // the fixture's directory, so messages can be matched with the exact path passed in.
    const std::vector<Case> cases = {
        {kRide,
         {"--scene", "0", "--level", "0", "--bike", "99999"},
         "",
         2,
         "--bike takes a whole number from 1 to 8, not \"99999\""},
        {kRide,
         {"--scene", "0", "--level", "0", "--rider", "99999"},
         "",
         2,
         "--rider takes a whole number from 1 to 6"},
        {kRide, {"--scene", "0", "--level", "0", "--bike", "0"}, "", 2, "--bike takes"},
        {kRide,
         {"--scene", "0", "--level", "0", "--inputs", dir},
         "",
         2,
         "--inputs " + dir + ": is a directory"},
        {kRide, {"--scene", "0", "--level", "0", "--inputs", missing}, "", 2, "no such file"},
        {kRide,
         {"--scene", "0", "--level", "0", "--data", file},
         "",
         2,
         "--data " + file + ": is not a directory"},
        {kRide,
         {"--scene", "0", "--level", "0", "--record", dir},
         "",
         2,
         "--record " + dir + ": is a directory"},
        {kRide,
         {"--scene", "0", "--level", "0", "--record", missing + "/run.txt"},
         "",
         2,
         "does not exist"},
        {kRide,
         {"--scene", "0", "--level", "40"},
         "",
         2,
         "--level takes a whole number from 0 to 39, not \"40\""},
        {kRide, {"--scene", "1", "--level", "30"}, "", 2, "scene 1 has levels 0 to 29"},
        {kRide, {"--scene", "x", "--level", "0"}, "", 2, "--scene takes"},
        {kRide, {"--scene", "0", "--level", "1e1"}, "", 2, "--level takes"},
        {kRide, {"--scene", "0", "--level", "0", "--max-frames", "0"}, "", 2, "--max-frames"},
        {kRide, {"--scene", "0", "--level", "0", "--wait", "-1"}, "", 2, "--wait takes"},
        {kRide, {"--scene", "0", "--level"}, "", 2, "--level needs a value"},
        {kRide, {"--scene", "--level", "0"}, "", 2, "--scene needs a value"},
        {kRide, {"--scene", "0", "--level", "0", "extra"}, "", 2, "unexpected argument"},
        {kRide, {"--level", "0"}, "", 2, "--scene and --level"},
        {kRide, {"--fit-table", path("fit.md")}, "", 2, "--fit-table needs --solutions"},
        {kRide, {"--fit-table", path("fit.md"), "--solutions", file}, "", 2, "not a directory"},
        {kRide, {"--scene", "0", "--level", "0", "--colour"}, "", 2, "unknown option --colour"},
        {kLevel,
         {"--scene", "abc", "render", file},
         "",
         2,
         "--scene takes a whole number from 0 to 3, not \"abc\""},
        {kLevel, {"--height", "10", "render", file}, "", 2, "--height takes"},
        {kLevel, {"check", dir}, "", 1, dir + ": is a directory"},
        {kLevel, {"render", level, dir}, "", 1, dir + ": is a directory, not a file"},
        {kLevel, {"dump", missing}, "", 1, missing + ": no such file or resource"},
        {kLevel, {"frobnicate", file}, "", 2, "unknown command frobnicate"},
        {kLevel, {"check"}, "", 2, "check takes one FILE"},
        {kLevel, {}, "", 2, "a command is needed"},
        {kReplay, {"info", dir}, "", 1, dir + ": is a directory"},
        {kReplay,
         {"render", file, "--scene", "0", "--level", "0", "--width", "99999"},
         "",
         2,
         "--width takes a whole number from 64 to 8192"},
        {kReplay,
         {"render", file, "--scene", "0", "--level", "0", "-o", dir},
         "",
         2,
         "-o " + dir + ": is a directory"},
        {kReplay,
         {"render", file, "--scene", "0", "--level", "zero", "-o", "x.png"},
         "",
         2,
         "--level takes"},
        {kSave, {"show", file}, "", 1, file + ": not a directory"},
        {kSave, {"show", missing}, "", 1, missing + ": no such directory"},
        {kSave, {"decrypt"}, path("noise"), 1, "decrypt: the result is not text"},
        {kSave, {"decrypt"}, "", 1, "decrypt: 0 bytes of input"},
        {kSave, {"decrypt"}, dir, 1, "decrypt: cannot read standard input"},
        {kSave, {"encrypt"}, dir, 1, "encrypt: cannot read standard input"},
        {kSave, {"b64", "encode"}, dir, 1, "b64: cannot read standard input"},
        {kSave, {"b64", "decode"}, dir, 1, "b64: cannot read standard input"},
        {kSave, {}, "", 2, "no command given"},
        {kSave, {"show", file, file}, "", 2, "wrong arguments for show"},
        {kSave, {"b64", "sideways"}, "", 2, "wrong arguments for b64"},
        {kSave, {"frobnicate"}, "", 2, "unknown command frobnicate"},
        {kEngineDemo, {"--frames", "-1"}, "", 2, "--frames takes a whole number from 0 to"},
        {kEngineDemo, {"now"}, "", 2, "unexpected argument \"now\""},
    };
    for (const Case& c : cases) {
        // With exec the tool replaces the shell, so the exit status is the tool's own. Quoting
        // keeps each argument whole, whatever characters the temporary path contains.
        std::string command = "exec " + shellQuoted(c.tool.path);
        std::string shown = c.tool.name;
        for (const std::string& arg : c.args) {
            command += " " + shellQuoted(arg);
            shown += " " + arg;
        }
        // An empty input becomes /dev/null, so the tool sees end of file at once instead of
        // waiting on the test's own input. A directory can be opened for the redirection but not
        // read, which brings out the "cannot read standard input" cases.
        command += " < " + shellQuoted(c.input.empty() ? "/dev/null" : c.input);
        // A failed check then shows the tool's name and arguments, without the quoting or the full
        // program path.
        SCOPED_TRACE(shown);
        // The shell is there for the input redirection. Standard error is captured apart from
        // standard output, because the checks below need one empty and the other filled.
        const velorak::test::ProgramRun run = velorak::test::runProgram(
            "/bin/sh", {"-c", command}, {{}, velorak::test::ErrorStream::Capture});
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Prints at most 400 characters, so a tool that wrongly writes a large result does not
        // flood the report.
        EXPECT_TRUE(run.output.empty()) << run.output.substr(0, 400);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the tool's name and a colon.
        EXPECT_EQ(run.errors.rfind(std::string(c.tool.name) + ": ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // Exactly one newline rules out both a usage text after the message and a message without
        // a line end.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

} // namespace
