// Black-box tests of the velorak-save tool: a writable directory made by the game's own code,
// the tool's output read back, and the directory checked to be untouched.

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "CNCommon.h"
#include "MXInfo.h"
#include "SHAES.h"
#include "SHCacheManager.h"
#include "SHUserDefault.h"
#include "VelorakBuildSettings.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"

#include "../common/ProgramRun.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ToolRun = velorak::test::ProgramRun;

// Builds a writable directory with the game's own storage classes, damages it where a test needs
// that, runs the save program on it as a child process and checks the printed text and exit code.
// The stores are shared by the whole process, so they are opened on the directory, flushed and
// purged before the tool looks at it, and damage is done only after that. Snapshots of bytes and
// times around a run show whether inspecting changed anything. Other tests hold the tool's
// encodings against the game's functions.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a directory holds: every name with its bytes and modification time.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

Snapshot snapshot(const fs::path& directory) {
    Snapshot files;
    // Covers the top level, where the database and its journal or log files lie. A file that
    // appears or goes changes the set of names, and the time catches a rewrite with the same
    // bytes.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = {fileText(entry.path()), entry.last_write_time()};
    }
    return files;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Where the game keeps a file of a writable directory.
fs::path savedFileOf(const std::string& save, const char* fileName) {
    // The file on disk is not called game.json or the like: its name is this key, which the tool's
    // md5 command has to reproduce.
    return fs::path(save) / SHSupports::SHCacheManager::keyForURL(fileName);
}

// Leaves the settings database as a crash in the middle of a flush does: a child runs `sql`
// on it, then rewrites every value in a transaction too big for its page cache, so pages reach
// the disk, and dies before the commit without closing the database.
void leaveInterruptedFlush(const std::string& save, const char* sql) {
    // A separate process is needed because its death, not a close, must end the connection:
    // closing would roll back the open transaction, and could copy a write-ahead log into the
    // database.
    const pid_t child = ::fork();
    // Both ways out of the child use _exit, which skips destructors, exit handlers and the flush
    // of stream buffers copied from the parent, so nothing tidies up the database or prints twice.
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open((save + "UserDefault.sqlite").c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db,
                         "PRAGMA cache_size=1; BEGIN; UPDATE settings SET value = "
                         "'interrupted' || hex(zeroblob(200));",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so that is tested first. Code 0 says
    // that the SQL ran; otherwise the tool would be tried on a directory without the intended
    // state.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A store of an older build, with its rollback journal left hot.
void leaveHotJournal(const std::string& save) {
    // In this journal mode the old pages go to the journal and the new ones into the database
    // file. Whoever opens the database next puts the old pages back, so the star count that holds
    // is still 3.
    leaveInterruptedFlush(save, "PRAGMA journal_mode=DELETE");
    ASSERT_TRUE(fs::exists(save + "UserDefault.sqlite-journal"));
}

// The store's write-ahead log holding a finished flush that is not in the database yet, and the
// pages of an unfinished one.
void leaveLogWithAFinishedFlush(const std::string& save) {
    // This update is outside a transaction and so commits by itself, into the log. The later one
    // never commits, so a correct reader gets 2: not the 3 in the database file, nor the
    // interrupted text.
    leaveInterruptedFlush(save, "UPDATE settings SET value = '2' WHERE key = 'level000Star'");
    ASSERT_TRUE(fs::exists(save + "UserDefault.sqlite-wal"));
}

// The first output line that starts with prefix, or "" when there is none.
std::string lineStartingWith(const std::string& text, const std::string& prefix) {
    for (const std::string& line : lines(text)) {
        // rfind from position 0 tries only the start of the line, which makes it a starts-with
        // test.
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return {};
}

class VelorakSaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("velorak-save-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same number may have left, so that a test starts
        // with an empty save directory.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
        // The closing slash matters: file names are added by plain concatenation, and show prints
        // the directory back in this form.
        m_save = (m_dir / "save").string() + "/";
    }
    void TearDown() override {
        // The game's start-up data makes autoreleased objects; no frame drains them here.
        engine::AutoreleasePool::current().drain();
        std::error_code ignored;
        // One test takes all permissions from this directory. Without them an ordinary user could
        // not list it, and the removal below would fail.
        fs::permissions(m_dir / "save", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_dir, ignored);
    }

    // A directory as the game leaves it: first-launch archive, some progress, both files and
    // the protected store (one entry edited by hand).
    void makeSave() {
        // The platform carries the writable path, so it has to be current before the stores are
        // first used. It lives on this stack, which is why the end of the function takes it out of
        // use again.
        engine::NullPlatform platform(m_save);
        engine::Platform::setCurrent(&platform);
        engine::FileUtils::getInstance()->setPopupNotify(false);
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_save);
        CNInitData();
        MXInfo::setStarNumOfLevel(0, 0, 3);
        // 754 frames at 60 a second are 12.567 s, which show prints as 12.57; the 3600 frames of
        // the next level are 60.00 s.
        MXInfo::setBestTimeOfLevel(0, 0, 754);
        MXInfo::unlockLevel(0, 1);
        MXInfo::setStarNumOfLevel(0, 1, 1);
        MXInfo::setBestTimeOfLevel(0, 1, 3600);

        SHSupports::SHUserDefault::sharedUserDefault()->setStringForKey("SANDBOX_DEVICE_ID",
                                                                        "device-1234");
        std::string edited = SHSupports::SHUserDefault::makeEntry("5");
        // Swaps the quoted value and leaves the rest of the entry as it was made for 5, so the two
        // no longer fit and show reports TAMPERED. If the quoted 5 were not found, replace would
        // throw, as npos is past the end.
        edited.replace(edited.find("\"5\""), 3, "\"9\"");
        // Goes through the engine's store, which takes the edited text as a plain string. The
        // device entry above goes through the protected store and is reported as verified.
        engine::UserDefault::sharedUserDefault()->setStringForKey("SANDBOX_EDITED", edited);
        SHSupports::SHUserDefault::sharedUserDefault()->flush();

        BKDataGame game;
        game.nick = "Rider";
        game.lives = 3;
        game.motos = {1, 4};
        ASSERT_TRUE(game.flush());
        BKDataChartboost chartboost;
        chartboost.switches = 3;
        ASSERT_TRUE(chartboost.flush());

        // The protected store flushes the engine's store as it goes, so it goes first.
        SHSupports::SHUserDefault::purgeSharedUserDefault();
        // A later makeSave() then starts with a new store, not with values remembered from a
        // directory that has been replaced since.
        engine::UserDefault::purgeSharedUserDefault();
        engine::Platform::setCurrent(nullptr);
    }

    fs::path savedFile(const char* fileName) const { return savedFileOf(m_save, fileName); }

    // Runs the tool with input on its standard input.
    ToolRun runTool(const std::vector<std::string>& args, const std::string& input = {}) {
        return velorak::test::runProgram(VELORAK_SAVE_TOOL, args,
                                         {input, velorak::test::ErrorStream::Capture});
    }

    fs::path m_dir;
    std::string m_save;
};

} // namespace

TEST_F(VelorakSaveToolTest, ShowPrintsSettingsProgressFilesAndProtectedStore) {
    makeSave();
    const ToolRun run = runTool({"show", m_save});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string& out = run.output;

    // The newlines on both sides make this a match of a whole line, so a value of 30 would not
    // pass for 3.
    EXPECT_NE(out.find("\nlevel000Star (int) = 3\n"), std::string::npos);
    EXPECT_NE(out.find("\nmxArchiveVersion (int) = 1\n"), std::string::npos);

    // Level rows across tracks and scenes: seconds are rounded to hundredths from frames.
    for (const char* row : {"0-00   1-1    open   3     12.57 s (754 frames)",
                            "0-01   1-2    open   1     60.00 s (3600 frames)",
                            "0-02   1-3    open   0     -", "0-10   1-11   locked 0     -",
                            "0-11   1-S1   open   0     -", "1-00   2-1    locked 0     -",
                            "1-01   2-S1   open   0     -", "3-29   4-S15  open   0     -"}) {
        // Five characters, such as 0-00 and a space, pick the row. The comparison then covers the
        // full line with its spacing.
        const std::string prefix = std::string(row).substr(0, 5);
        EXPECT_EQ(lineStartingWith(out, prefix), row);
    }

    const std::size_t game = out.find("== game.json (");
    const std::size_t chartboost = out.find("== chartboost.json (");
    ASSERT_NE(game, std::string::npos);
    ASSERT_NE(chartboost, std::string::npos);
    // Cuts out the text between the two headings, so the checks below cannot be met by another
    // section. This relies on game.json being listed before chartboost.json.
    const std::string gameSection = out.substr(game, chartboost - game);
    EXPECT_NE(gameSection.find(SHSupports::SHCacheManager::keyForURL("game.json")),
              std::string::npos);
    EXPECT_NE(gameSection.find("\"nick\":\"Rider\""), std::string::npos) << gameSection;
    EXPECT_NE(gameSection.find("read as: {"), std::string::npos) << gameSection;
    EXPECT_NE(gameSection.find("\"motos\":[1,4]"), std::string::npos) << gameSection;
    EXPECT_NE(out.find("\"switches\":3", chartboost), std::string::npos);

    EXPECT_NE(out.find("\nSANDBOX_DEVICE_ID: verified = device-1234\n"), std::string::npos);
    EXPECT_NE(out.find("\nSANDBOX_EDITED: TAMPERED"), std::string::npos);
}

TEST_F(VelorakSaveToolTest, ShowNeverChangesTheDirectoryItInspects) {
    // What the game itself would repair or move aside: a damaged database, a file written with
    // another key, a cut-off file.
    struct Case {
        // The damage member is a plain function pointer, so a lambda used for it must not capture
        // anything. The shown text is looked for in standard output also when the exit code is 1:
        // a damaged part is reported in its place in the listing.
        const char* name;
        void (*damage)(const std::string& save);
        int exitCode;
        const char* shown;
    };
    const Case cases[] = {
        {"intact", [](const std::string&) {}, 0, "\nlevel000Star (int) = 3\n"},
        // Opened in place, this one would be rolled back in the directory itself.
        {"older store's flush interrupted by a crash", leaveHotJournal, 0,
         "\nlevel000Star (int) = 3\n"},
        // Read without its log, the copy would show 3; opened in place, the log would be
        // copied into the directory's database.
        {"game stopped before it quit", leaveLogWithAFinishedFlush, 0,
         "\nlevel000Star (int) = 2\n"},
        {"damaged database",
         [](const std::string& save) {
             // Starts like a SQLite database and goes on with filler, so it cannot be opened as
             // one.
             writeFile(fs::path(save) / "UserDefault.sqlite",
                       "SQLite format 3" + std::string(4000, '\x5a'));
         },
         1, "(damaged: "},
        {"foreign key",
         [](const std::string& save) {
             writeFile(
                 savedFileOf(save, "game.json"),
                 SHSupports::SHAES::encrypt("{\"lives\":1}", "another key", "0000000000000000"));
         },
         1, "(not JSON: "},
        {"cut-off file",
         [](const std::string& save) {
             // Five bytes are less than one 16-byte AES block, so no part of the content can be
             // recovered.
             const fs::path path = savedFileOf(save, "chartboost.json");
             writeFile(path, fileText(path).substr(0, 5));
         },
         1, "(not JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, or the journal, log or damaged files of the
        // previous one would spoil it.
        fs::remove_all(m_save);
        fs::create_directories(m_save);
        makeSave();
        c.damage(m_save);
        // Taken after the damage, so the comparison covers only what the tool's run does.
        const Snapshot before = snapshot(m_save);
        const ToolRun run = runTool({"show", m_save});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output.substr(0, 2000);
        // Comparing inside EXPECT_TRUE keeps the binary contents of the files out of a failure
        // message.
        EXPECT_TRUE(snapshot(m_save) == before);
    }
}

TEST_F(VelorakSaveToolTest, BadDirectoriesFailWithAClearMessage) {
    writeFile(m_dir / "plain-file", "x");
    struct Case {
        std::string directory;
        const char* message;
    };
    std::vector<Case> cases = {{(m_dir / "missing").string(), "no such directory"},
                               {(m_dir / "plain-file").string(), "not a directory"}};
    // Permissions do not stop root.
    if (::geteuid() != 0) {
        // The directory still exists but cannot be listed, which must give another message than a
        // missing one.
        ASSERT_EQ(::chmod(m_save.c_str(), 0), 0);
        cases.push_back({m_save, "cannot read the directory"});
    }
    for (const Case& c : cases) {
        const ToolRun run = runTool({"show", c.directory});
        EXPECT_EQ(run.exitCode, 1) << c.directory;
        EXPECT_NE(run.errors.find(c.directory + ": " + c.message), std::string::npos) << run.errors;
    }
    // Being asked about a missing directory must not create it.
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(VelorakSaveToolTest, EncodingsAreTheGames) {
    makeSave();
    // An empty argument is valid input with a digest of its own, while md5 without an argument is
    // a usage error.
    EXPECT_EQ(runTool({"md5", ""}).output, "d41d8cd98f00b204e9800998ecf8427e\n");
    EXPECT_EQ(runTool({"md5", "game.json"}).output,
              SHSupports::SHCacheManager::keyForURL("game.json") + "\n");

    const std::string text = "{\"nick\":\"x\"}";
    const ToolRun encrypted = runTool({"encrypt"}, text);
    EXPECT_EQ(encrypted.exitCode, 0);
    // The output is the bare cipher bytes with no newline added, unlike md5 and b64 encode, so it
    // matches the game's function byte for byte.
    EXPECT_EQ(encrypted.output, SHSupports::SHAES::encrypt(text, velorak::settings::kFileKey,
                                                           velorak::settings::kFileIv));
    const ToolRun decrypted = runTool({"decrypt"}, fileText(savedFile("game.json")));
    EXPECT_EQ(decrypted.exitCode, 0);
    EXPECT_NE(decrypted.output.find("\"nick\":\"Rider\""), std::string::npos);
    EXPECT_EQ(runTool({"decrypt"}, "short").exitCode, 1);

    struct Base64Case {
        const char* direction;
        std::string input;
        std::string output;
    };
    // The web-safe alphabet has - and _ in place of + and /. The bytes fb ff split into the values
    // 62, 63 and 60, written -, _ and 8, and one = fills the group. In decoding, aGVs gives hel
    // before the + ends the input, and aGVsbA gives hell before the padding does.
    const Base64Case cases[] = {
        {"encode", "hello?", "aGVsbG8_\n"},
        {"encode", std::string("\xfb\xff", 2), "-_8=\n"},
        {"decode", "aGVsbG8_", "hello?"},
        // The decoder meets "+" (the standard alphabet) as the end of its input.
        {"decode", "aGVs+bG8", "hel"},
        {"decode", "aGVsbA==bG8", "hell"},
        {"decode", "aGVsbG8_\n", "hello?"},
    };
    for (const Base64Case& c : cases) {
        const ToolRun run = runTool({"b64", c.direction}, c.input);
        // Decoding that ends early at a foreign character or at padding still counts as success.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, c.output) << c.direction << " " << c.input;
    }
}

TEST_F(VelorakSaveToolTest, UsageErrorsAndHelp) {
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: velorak-save show DIR"), std::string::npos);
    // The empty list is a call without arguments, which is why the failure message tests args
    // before it takes the first.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"show"}, {"frobnicate"}, {"b64", "sideways"}, {"md5"}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.errors.find("velorak-save --help"), std::string::npos);
    }
}

TEST_F(VelorakSaveToolTest, ShowReadsRelativeDirectoriesFromTheWorkingDirectory) {
    makeSave();
    for (const std::string& relative :
         {std::string("."), std::string("./"), std::string("../save")}) {
        SCOPED_TRACE(relative);
        // The shell changes the working directory for the tool alone and leaves that of the test
        // process as it is. With exec the tool takes the shell's place, so the exit code is the
        // tool's own.
        const ToolRun run = velorak::test::runProgram(
            "/bin/sh",
            {"-c", "cd " + velorak::test::shellQuoted(m_save) + " && exec " +
                       velorak::test::shellQuoted(VELORAK_SAVE_TOOL) + " show " +
                       velorak::test::shellQuoted(relative)},
            {{}, velorak::test::ErrorStream::Capture});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // All three spellings must come out as the same absolute path, closing slash included.
        EXPECT_NE(run.output.find("Directory: " + m_save + "\n"), std::string::npos)
            << run.output.substr(0, 200);
        EXPECT_NE(run.output.find("\"nick\":\"Rider\""), std::string::npos);
        EXPECT_EQ(run.output.find("(unreadable)"), std::string::npos);
    }
}

TEST_F(VelorakSaveToolTest, ShowListsTheCopiesTheGameKeptAside) {
    makeSave();
    const std::string game = savedFile("game.json").string();
    // Only names and lengths count here, not contents. Each of the five copies has a different
    // length, so a size printed for the wrong copy is caught.
    writeFile(game + ".unreadable", std::string(7, 'a'));
    writeFile(game + ".unreadable-1766570000", std::string(16, 'b'));
    writeFile(game + ".unreadable-1766570000-2", std::string(32, 'c'));
    writeFile(savedFile("chartboost.json").string() + ".unreadable-5", "d");
    writeFile(fs::path(m_save) / "UserDefault.sqlite.corrupt-1766570001", std::string(3, 'e'));
    const ToolRun run = runTool({"show", m_save});
    // Copies put aside earlier are no damage to the files in use, so the exit code stays 0.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::size_t section = run.output.find("\n== Kept-aside copies ==\n");
    ASSERT_NE(section, std::string::npos);
    const std::string key = SHSupports::SHCacheManager::keyForURL("game.json");
    const std::string chartboostKey = SHSupports::SHCacheManager::keyForURL("chartboost.json");
    for (const std::string& line :
         {key + ".unreadable (unreadable game.json, 7 bytes)",
          key + ".unreadable-1766570000 (unreadable game.json, 16 bytes)",
          key + ".unreadable-1766570000-2 (unreadable game.json, 32 bytes)",
          chartboostKey + ".unreadable-5 (unreadable chartboost.json, 1 bytes)",
          std::string(
              "UserDefault.sqlite.corrupt-1766570001 (damaged stored settings, 3 bytes)")}) {
        // Searching from the heading on keeps an earlier mention of the name from counting.
        EXPECT_NE(run.output.find("\n" + line + "\n", section), std::string::npos) << line;
    }

    fs::remove_all(m_save);
    // A new save without copies must still print the heading, with (none) below it.
    fs::create_directories(m_save);
    makeSave();
    EXPECT_NE(runTool({"show", m_save}).output.find("== Kept-aside copies ==\n(none)\n"),
              std::string::npos);
}

TEST_F(VelorakSaveToolTest, ShowOfRandomFilesStaysShort) {
    // The game's files and settings database full of noise, one of them far larger than the
    // game ever writes.
    std::string noise;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (int i = 0; i < (3 << 20); ++i) {
        // A linear congruential generator that relies on unsigned wrap-around at 2^32. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    // 200000 bytes are 12500 whole AES blocks, so this file can be put through decryption, and the
    // tool then shows the first 512 bytes of the result.
    writeFile(savedFile("game.json"), noise.substr(0, 200000));
    // 3 << 20 is 3145728 bytes, the size the tool has to name when it calls this file too large.
    writeFile(savedFile("chartboost.json"), noise);
    writeFile(fs::path(m_save) / "UserDefault.sqlite", noise.substr(7, 100000));
    const ToolRun run = runTool({"show", m_save});
    EXPECT_EQ(run.exitCode, 1);
    // More than 3 MB go in, and 16 KB is the limit for everything that show prints about them.
    EXPECT_LT(run.output.size(), 16u * 1024) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find(" bytes decrypted; the first 512:)\n"), std::string::npos);
    EXPECT_NE(run.output.find(" more bytes not shown)\n"), std::string::npos);
    EXPECT_NE(run.output.find("(3145728 bytes: far larger than any file the game writes"),
              std::string::npos);
    EXPECT_NE(run.output.find("(damaged: "), std::string::npos);
}

TEST_F(VelorakSaveToolTest, DecryptSaysWhenTheResultIsNotJson) {
    const std::string encrypted = SHSupports::SHAES::encrypt("hello", velorak::settings::kFileKey,
                                                             velorak::settings::kFileIv);
    const ToolRun run = runTool({"decrypt"}, encrypted);
    EXPECT_EQ(run.exitCode, 1);
    // The decrypted text is printed in spite of exit code 1, with nothing added; the complaint
    // goes to the error stream.
    EXPECT_EQ(run.output, "hello");
    EXPECT_NE(run.errors.find("velorak-save: decrypt: the result is text but not JSON"),
              std::string::npos)
        << run.errors;
}

TEST_F(VelorakSaveToolTest, ShowKeepsHugeAndControlValuesOffTheTerminal) {
    makeSave();
    {
        // makeSave() has purged its stores, so this opens the directory a second time in the same
        // order: platform first, then the store, and the purge before the platform goes.
        engine::NullPlatform platform(m_save);
        engine::Platform::setCurrent(&platform);
        engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
        // One value of 1 MB: show has to cut it, say how many bytes it left out and still print
        // the other settings, all within 64 KB.
        settings->setStringForKey("a_huge", std::string(1 << 20, 'h'));
        // Printed raw, this would switch the terminal's text to red. The escape byte must come out
        // as the four visible characters of its hex form.
        settings->setStringForKey("a_colour", "\x1b[31mred");
        settings->flush();
        engine::UserDefault::purgeSharedUserDefault();
        engine::Platform::setCurrent(nullptr);
    }
    const ToolRun run = runTool({"show", m_save});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_LT(run.output.size(), 64u * 1024);
    EXPECT_NE(run.output.find("\na_huge (string) = hhh"), std::string::npos);
    EXPECT_NE(run.output.find("h ... ("), std::string::npos);
    EXPECT_NE(run.output.find(" more bytes not shown)\n"), std::string::npos);
    EXPECT_NE(run.output.find("\nlevel000Star (int) = 3\n"), std::string::npos);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_NE(run.output.find("\\x1b[31mred"), std::string::npos);
}
