/*
 * Tests the key-value settings store against real SQLite files, mostly by flushing values and
 * reading them through a newly opened store, so that the result comes from disk and not from
 * memory. The fixture makes a platform current, keeps the database in its writable directory and
 * clears both away afterwards. Trouble is staged from outside the store: damaged bytes, a
 * directory in the file's place, another process holding a lock, and child processes killed with
 * SIGKILL. The platform's recorded log lines and the set-aside files show how the store reacted.
 * The kill tests fork with no store open in the parent, because an SQLite connection must not be
 * carried across a fork.
 */
#include "engine/UserDefault.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// Returns the raw bytes, so two reads can be compared for exact equality. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserDefaultTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        // The name is appended without a separator, so the directory string has to end in one. The
        // shared-store test relies on this being the path the shared store picks too.
        m_path = m_platform.writableDirectory() + "UserDefault.sqlite";
    }
    void TearDown() override {
        // Purging flushes the shared store, so it comes while the platform is still current and
        // its directory still exists.
        UserDefault::purgeSharedUserDefault();
        engine::Platform::setCurrent(nullptr);
        // With an error_code, remove_all reports failure without throwing, so a cleanup problem
        // cannot fail a test.
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }
    // Finds databases, and logs beside them, that a store renamed as damaged. The iteration order
    // is unspecified, so a caller that indexes the result must sort it first.
    std::vector<fs::path> asideFiles() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_platform.writableDirectory())) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    engine::NullPlatform m_platform;
    std::string m_path;
};

TEST_F(UserDefaultTest, TypedValuesSurviveAFlushAndReopen) {
    // The quote and parenthesis would end the SQL literal if a key were pasted into the statement
    // text. The key must come back as plain data.
    const char* const kAwkwardKey = "k'); DROP TABLE settings; --";
    {
        UserDefault store(m_path);
        EXPECT_EQ(store.getIntegerForKey("level0001Time", 61440), 61440);
        store.setBoolForKey("SANDBOX_SETTING_SOUND", false);
        // The smallest int, spelled as a subtraction because 2147483648 itself does not fit an
        // int.
        store.setIntegerForKey("level0001Time", -2147483647 - 1);
        // 0.1f has no exact binary form, and the checks use plain equality, so the value must come
        // back bit for bit and not merely close.
        store.setFloatForKey("volume", 0.1f);
        store.setDoubleForKey("ratio", 1.0 / 3.0);
        store.setStringForKey("name", "Ra\xc3\xbcl \"quoted\"\nline");
        store.setStringForKey("empty", "");
        store.setStringForKey(kAwkwardKey, "safe");
        store.setIntegerForKey("gone", 5);
        // Set and deleted before the first flush: the removal has to win, leaving neither a value
        // in memory nor a row on disk.
        store.deleteValueForKey("gone");
        EXPECT_EQ(store.getFloatForKey("volume"), 0.1f); // visible before the flush
        ASSERT_TRUE(store.flush());
    }
    UserDefault store(m_path);
    EXPECT_FALSE(store.getBoolForKey("SANDBOX_SETTING_SOUND", true));
    EXPECT_EQ(store.getIntegerForKey("level0001Time"), -2147483647 - 1);
    EXPECT_EQ(store.getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(store.getDoubleForKey("ratio"), 1.0 / 3.0);
    EXPECT_EQ(store.getStringForKey("name"), "Ra\xc3\xbcl \"quoted\"\nline");
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getStringForKey("empty", "default"), "");
    EXPECT_EQ(store.getStringForKey(kAwkwardKey), "safe");
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_EQ(store.getIntegerForKey("gone", 7), 7);
    // A null key is accepted by the readers and treated as a missing one: hasKey says false and
    // the getter hands back its default.
    EXPECT_FALSE(store.hasKey(nullptr));
    EXPECT_EQ(store.getIntegerForKey(nullptr, 3), 3);
}

// Covers reads of a kind other than the one stored, all from memory since nothing is flushed
// before them. Numbers are truncated or clamped to fit, and text without a number in it falls back
// to the caller's default.
TEST_F(UserDefaultTest, ReadsOfAnotherKindConvert) {
    UserDefault store(m_path);
    store.setIntegerForKey("int", 42);
    store.setStringForKey("numberText", " 17.9");
    store.setStringForKey("word", "abc");
    store.setBoolForKey("flag", true);
    store.setStringForKey("yes", "yes");
    store.setDoubleForKey("big", 1e12);

    EXPECT_EQ(store.getStringForKey("int"), "42");
    EXPECT_DOUBLE_EQ(store.getDoubleForKey("int"), 42.0);
    EXPECT_TRUE(store.getBoolForKey("int"));
    // The leading space is skipped and the fraction dropped: " 17.9" reads as 17, while the float
    // read below keeps 17.9.
    EXPECT_EQ(store.getIntegerForKey("numberText"), 17);
    EXPECT_FLOAT_EQ(store.getFloatForKey("numberText"), 17.9f);
    // "abc" holds no number, so the default -1 comes back and not 0. The bool read below likewise
    // yields its default, true.
    EXPECT_EQ(store.getIntegerForKey("word", -1), -1);
    EXPECT_TRUE(store.getBoolForKey("word", true));
    EXPECT_EQ(store.getIntegerForKey("flag"), 1);
    EXPECT_EQ(store.getStringForKey("flag"), "true");
    EXPECT_TRUE(store.getBoolForKey("yes"));
    // 1e12 is beyond the int range and is clamped to the largest int.
    EXPECT_EQ(store.getIntegerForKey("big"), 2147483647);

    // Entries come out sorted by key, not in the order they were set. The two spaces after
    // "numberText (string) =" are the separator's own and the one that begins the stored text.
    EXPECT_EQ(store.dumpAsText(), "big (double) = 1e+12\n"
                                  "flag (bool) = true\n"
                                  "int (int) = 42\n"
                                  "numberText (string) =  17.9\n"
                                  "word (string) = abc\n"
                                  "yes (string) = yes\n");
}

TEST_F(UserDefaultTest, SharedStoreLivesInTheWritableDirectoryAndFlushesWhenPurged) {
    UserDefault* shared = UserDefault::sharedUserDefault();
    EXPECT_EQ(shared, UserDefault::sharedUserDefault());
    EXPECT_EQ(shared->getPath(), m_path);
    shared->setIntegerForKey("mxArchiveVersion", 1); // never flushed explicitly
    // Purging destroys the shared store, so the pointer taken above is dead from here on. The last
    // check asks for the store again, which opens the file the purge wrote.
    UserDefault::purgeSharedUserDefault();
    EXPECT_TRUE(fs::exists(m_path));
    EXPECT_EQ(UserDefault::sharedUserDefault()->getIntegerForKey("mxArchiveVersion"), 1);
}

TEST_F(UserDefaultTest, DamagedDatabaseIsSetAsideAndTheStoreStartsEmpty) {
    // A real store cut in half, and plain garbage.
    {
        UserDefault store(m_path);
        // 2000 values of 100 characters make a file of many pages, so cutting it in half loses
        // real content while the start still looks like a proper database.
        for (int i = 0; i < 2000; ++i) {
            store.setStringForKey(("key" + std::to_string(i)).c_str(), std::string(100, 'v'));
        }
        ASSERT_TRUE(store.flush());
    }
    // Read after the store has closed: SQLite moves the write-ahead log into the main file when
    // the last connection closes, so these bytes are the complete database.
    const std::string real = readFile(m_path);
    const struct {
        std::string database;
        std::string log; // a write-ahead log beside it, or "" for none
    } contents[] = {{real.substr(0, real.size() / 2), ""},
                    {std::string("this is not a database at all\n") + std::string(5000, '\x7f'),
                     "the log of a damaged store"}};
    for (const auto& damaged : contents) {
        // Files set aside in the previous round are removed, so that the count further down
        // belongs to this round alone.
        for (const fs::path& aside : asideFiles()) {
            fs::remove(aside);
        }
        m_platform.clearRecords();
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the store opens it.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << damaged.database;
        if (!damaged.log.empty()) {
            std::ofstream(m_path + "-wal", std::ios::binary | std::ios::trunc) << damaged.log;
        }

        {
            UserDefault store(m_path);
            EXPECT_FALSE(store.hasKey("key1"));
            EXPECT_EQ(store.getIntegerForKey("key1", 9), 9);
            ASSERT_FALSE(m_platform.logLines().empty());
            auto aside = asideFiles();
            // Sorting puts the database first, since its name is a prefix of its log's name with
            // "-wal" added.
            std::sort(aside.begin(), aside.end());
            // An ASSERT, because the lines below index the vector and must not run when an entry
            // is missing.
            ASSERT_EQ(aside.size(), damaged.log.empty() ? 1u : 2u);
            EXPECT_EQ(readFile(aside[0]), damaged.database); // kept, not deleted
            if (!damaged.log.empty()) {
                // The log goes with its database, never to be played into the fresh store.
                EXPECT_EQ(aside[1], aside[0].string() + "-wal");
                EXPECT_EQ(readFile(aside[1]), damaged.log);
            }
            // The last log line must name the set-aside file, so that a user can find the old
            // data.
            EXPECT_NE(m_platform.logLines().back().find(aside[0].filename().string()),
                      std::string::npos);
            store.setIntegerForKey("fresh", 1);
            EXPECT_TRUE(store.flush());
        }
        // Proves that the replacement is a working database on disk and not just values held in
        // memory.
        UserDefault reopened(m_path);
        EXPECT_EQ(reopened.getIntegerForKey("fresh"), 1);
    }
}

// A directory stands where the database should be, so opening fails without the content being
// damaged. The store then works from memory, reports the failed flush, and neither replaces the
// directory nor sets it aside.
TEST_F(UserDefaultTest, UnreadableLocationRunsOnDefaultsWithoutTouchingFiles) {
    const std::string directoryAsDatabase = m_platform.writableDirectory() + "adir";
    fs::create_directories(directoryAsDatabase);
    UserDefault store(directoryAsDatabase);
    store.setIntegerForKey("a", 1);
    EXPECT_EQ(store.getIntegerForKey("a"), 1);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(fs::is_directory(directoryAsDatabase));
    EXPECT_TRUE(asideFiles().empty());
}

// Another process holding the database: the sqlite3 shell in an exclusive transaction, until
// release() commits it (or the holder goes out of scope).
class LockHolder {
public:
    // Starts the shell with its input and output on pipes and blocks until it answers. Any failure
    // on the way leaves held() false, so callers must check that before relying on the lock.
    explicit LockHolder(const std::string& path) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // Without this the child would hold the write end of its own input open, and would not
            // see end of file when release() closes the parent's end.
            close(in[1]);
            close(out[0]);
            execlp("sqlite3", "sqlite3", path.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        close(in[0]);
        // With the parent's copy closed, the read below meets end of file if the child dies, where
        // it would otherwise block for good.
        close(out[1]);
        m_input = in[1];
        const std::string begin = "BEGIN EXCLUSIVE;\nSELECT 'held';\n";
        // One byte more than is read, so the four characters of the answer stay zero-terminated.
        char answer[5] = {};
        // The shell works through its input in order, so "held" arrives after BEGIN EXCLUSIVE has
        // been run.
        m_held = write(m_input, begin.data(), begin.size()) == ssize_t(begin.size()) &&
                 read(out[0], answer, 4) == 4 && std::string(answer) == "held";
        close(out[0]);
    }
    ~LockHolder() { release(); }
    bool held() const { return m_held; }
    // Commits, closes the shell's input so that it exits, then waits for the exit; on return the
    // lock is gone. Both members are reset on the way, so the destructor's later call does
    // nothing. Nothing guards them, so two threads must not call this at once.
    void release() {
        if (m_input >= 0) {
            const std::string commit = "COMMIT;\n";
            [[maybe_unused]] const ssize_t written = write(m_input, commit.data(), commit.size());
            close(m_input);
            m_input = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_held = false;
};

// A lock is not damage. A store that outlasts it opens normally and logs nothing; one that gives
// up logs, serves defaults and refuses to flush. In both cases the file must stay the same byte
// for byte.
TEST_F(UserDefaultTest, LockedDatabaseIsWaitedForThenLeftAloneWhenItStaysLocked) {
    {
        UserDefault store(m_path);
        store.setIntegerForKey("stars", 3);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(store.isOpen());
    }
    const std::string before = readFile(m_path);
    struct Case {
        const char* name;
        int holdMs; // how long the other process keeps the lock
        int waitMs; // how long the store waits for it
        bool opens;
    };
    const Case cases[] = {
        {"released while waiting", 300, UserDefault::kLockWaitMs, true},
        {"held past the wait", 600, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_platform.clearRecords();
        LockHolder holder(m_path);
        // Checked before the thread starts: a failed ASSERT returns from the test, and destroying
        // a thread that was not joined would end the program.
        ASSERT_TRUE(holder.held());
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            holder.release();
        });
        {
            // In the second case the wait ends after about 100 ms while the lock lasts about 600,
            // so the open fails well before the release.
            UserDefault store(m_path, c.waitMs);
            EXPECT_EQ(store.isOpen(), c.opens);
            // "stars" was stored as 3; a store that could not open gives the getter's default, 0.
            EXPECT_EQ(store.getIntegerForKey("stars"), c.opens ? 3 : 0);
            EXPECT_EQ(m_platform.logLines().empty(), c.opens);
            if (!c.opens) {
                // Nothing is written over the player's file, nor is it set aside.
                store.setIntegerForKey("stars", 1);
                EXPECT_FALSE(store.flush());
            }
        }
        // Joined before the files are inspected and before the holder is destroyed, as its
        // destructor calls release() as well.
        releaser.join();
        EXPECT_EQ(readFile(m_path), before);
        EXPECT_TRUE(asideFiles().empty());
    }
}

TEST_F(UserDefaultTest, ABackgroundFlushIsDurableOnceWaitedFor) {
    // Opens a second store on the same file while the first is still open, so it sees committed
    // values and none that are merely pending. A missing key shows as -1.
    const auto onDisk = [this](const char* key) {
        return UserDefault(m_path).getIntegerForKey(key, -1);
    };
    {
        UserDefault store(m_path);
        EXPECT_TRUE(store.waitForFlush()) << "none under way";
        store.setIntegerForKey("stars", 1);
        store.setIntegerForKey("time", 700);
        // The flush takes the values as they are now, so "time" goes to disk as 700 even though
        // 650 is set while it may still be writing.
        ASSERT_TRUE(store.flushInBackground());
        // Sets go on while it writes; they wait for the next flush.
        store.setIntegerForKey("time", 650);
        store.setIntegerForKey("lock", 0);
        EXPECT_EQ(store.getIntegerForKey("time"), 650);
        ASSERT_TRUE(store.waitForFlush());
        EXPECT_EQ(onDisk("stars"), 1);
        EXPECT_EQ(onDisk("time"), 700);
        // "lock" was set after the flush began, so it is absent from disk until the next one.
        EXPECT_EQ(onDisk("lock"), -1);
        // A plain flush waits for one under way, then writes the rest.
        store.setIntegerForKey("stars", 2);
        ASSERT_TRUE(store.flushInBackground());
        store.setIntegerForKey("stars", 3);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(onDisk("stars"), 3);
        EXPECT_EQ(onDisk("time"), 650);
        EXPECT_EQ(onDisk("lock"), 0);
        // Closing the store waits for one under way.
        store.setIntegerForKey("stars", 4);
        // The block ends without waitForFlush(), so destroying the store has to see the value 4
        // safely to disk.
        ASSERT_TRUE(store.flushInBackground());
    }
    EXPECT_EQ(onDisk("stars"), 4);
}

// The lock makes the background write fail. Its changes must become pending again without
// overwriting a newer set: "time" was 700 in the failed write and 650 since, and the retry has to
// write 650.
TEST_F(UserDefaultTest, AFailedBackgroundFlushLeavesItsChangesPending) {
    UserDefault store(m_path, 100);
    store.setIntegerForKey("stars", 3);
    ASSERT_TRUE(store.flush());
    LockHolder holder(m_path);
    ASSERT_TRUE(holder.held());
    store.setIntegerForKey("stars", 1);
    store.setIntegerForKey("time", 700);
    ASSERT_TRUE(store.flushInBackground());
    store.setIntegerForKey("time", 650); // newer than the one being written
    EXPECT_FALSE(store.waitForFlush());
    // Looked at after waitForFlush(), when the background write has ended and can no longer add a
    // line.
    ASSERT_EQ(m_platform.logLines().size(), 1u);
    EXPECT_NE(m_platform.logLines()[0].find("failed"), std::string::npos);
    // Released before the next open, which would otherwise have to wait for the lock itself.
    holder.release();
    EXPECT_EQ(UserDefault(m_path).getIntegerForKey("stars"), 3);
    ASSERT_TRUE(store.flush());
    UserDefault reopened(m_path);
    EXPECT_EQ(reopened.getIntegerForKey("stars"), 1);
    EXPECT_EQ(reopened.getIntegerForKey("time"), 650);
}

// The store under a crash: a child process sets and flushes rounds of values and reports each
// round once its flush has returned; it is killed at a random moment. Each flush writes every
// key in one transaction, so afterwards all keys must hold the same round, and that round is
// the last one reported or the one that was being flushed. A store without disk syncs keeps
// the same promise for a crash of the program.
constexpr int kKeyCount = 8;

// Runs in the forked child and does not return: it is killed, or leaves with status 3 when a flush
// fails and 4 when a report cannot be written, which the parent prints.
[[noreturn]] void runWriter(const std::string& path, int reportFd,
                            UserDefault::Durability durability) {
    engine::NullPlatform platform(fs::path(path).parent_path().string());
    engine::Platform::setCurrent(&platform);
    // Never destroyed: the process is killed.
    auto* store = new UserDefault(path, UserDefault::kLockWaitMs, durability);
    // Continues from the stored round, so the numbers keep rising from one killed writer to the
    // next.
    int round = store->getIntegerForKey("round");
    for (;;) {
        ++round;
        for (int k = 0; k < kKeyCount; ++k) {
            store->setIntegerForKey(("k" + std::to_string(k)).c_str(), round);
        }
        // Length and letter both follow from the round, so the parent can rebuild the text. Round
        // 100 gives 3000 + 3 = 3003 characters of 'w'.
        store->setStringForKey("blob", std::string(3000 + round % 97, char('a' + round % 26)));
        store->setIntegerForKey("round", round);
        if (!store->flush()) {
            _exit(3);
        }
        // Reported after the flush has returned, which makes a reported round a promise that it is
        // on disk. Writes this small to a pipe are atomic, so the parent does not read half a
        // number.
        if (write(reportFd, &round, sizeof round) != sizeof round) {
            _exit(4);
        }
    }
}

TEST_F(UserDefaultTest, KilledWriterLeavesEachFlushWholeOrNotAtAll) {
    const unsigned seed = std::random_device{}();
    // Puts the seed into failure messages, so the same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);

    // SIGKILL ends the process but does not discard what it had already handed to the kernel,
    // which is why the unsynced store can be held to the same checks.
    for (const UserDefault::Durability durability :
         {UserDefault::Durability::Synced, UserDefault::Durability::Unsynced}) {
        SCOPED_TRACE(durability == UserDefault::Durability::Synced ? "synced" : "unsynced");
        m_path =
            m_platform.writableDirectory() +
            (durability == UserDefault::Durability::Synced ? "synced.sqlite" : "unsynced.sqlite");
        int lastReported = 0;
        // The attempts share one file, so each writer after the first must recover from what a
        // killed one left behind.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                runWriter(m_path, fds[1], durability);
            }
            // The parent's write end must be closed, or the draining loop below would wait forever
            // for end of file once the child is dead.
            close(fds[1]);
            int reported = 0;
            // Wait for one finished flush so every attempt kills a writer that is under way.
            ASSERT_EQ(read(fds[0], &reported, sizeof reported),
                      static_cast<ssize_t>(sizeof reported));
            usleep(static_cast<useconds_t>(delayUs(random)));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped on its own, status " << status;
            // Reports still in the pipe outlive the child; the last of them is the newest round
            // whose flush is known to have finished.
            for (int next = 0; read(fds[0], &next, sizeof next) == sizeof next;) {
                reported = next;
            }
            close(fds[0]);
            ASSERT_GT(reported, lastReported);

            UserDefault store(m_path);
            const int round = store.getIntegerForKey("round");
            // The kill can fall between a commit and its report: with 41 reported last, the file
            // may hold 41 or already 42.
            EXPECT_TRUE(round == reported || round == reported + 1)
                << "round " << round << " after report " << reported;
            for (int k = 0; k < kKeyCount; ++k) {
                EXPECT_EQ(store.getIntegerForKey(("k" + std::to_string(k)).c_str()), round) << k;
            }
            EXPECT_EQ(store.getStringForKey("blob"),
                      std::string(3000 + round % 97, char('a' + round % 26)));
            // Takes the round found on disk, not the one reported, because the next writer counts
            // on from there.
            lastReported = round;
        }
    }
    EXPECT_TRUE(asideFiles().empty());
    for (const std::string& line : m_platform.logLines()) {
        ADD_FAILURE() << "unexpected log line: " << line;
    }
}

// Size of the store's write-ahead log: every commit adds to it (there is no checkpoint while
// the store stays open with so few pages).
std::uintmax_t logSize(const std::string& path) {
    // No log file counts as size 0, and the error_code keeps file_size from throwing.
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(path + "-wal", ignored);
    return ignored ? 0 : size;
}

// Uses growth of the write-ahead log as the sign that a flush wrote something. The cases share one
// store and run in order: "count" has to be tested as an unchanged integer before a later case
// turns it into text.
TEST_F(UserDefaultTest, AFlushOfSetsThatChangeNothingWritesNothing) {
    UserDefault store(m_path);
    store.setBoolForKey("flag", false);
    store.setIntegerForKey("count", 5);
    store.setStringForKey("name", "Ana");
    ASSERT_TRUE(store.flush());
    const struct {
        const char* what;
        std::function<void(UserDefault&)> change;
        bool writes;
    } cases[] = {
        {"the same bool", [](UserDefault& s) { s.setBoolForKey("flag", false); }, false},
        {"the same integer", [](UserDefault& s) { s.setIntegerForKey("count", 5); }, false},
        {"the same text", [](UserDefault& s) { s.setStringForKey("name", "Ana"); }, false},
        {"a missing key removed", [](UserDefault& s) { s.deleteValueForKey("none"); }, false},
        {"the same text as another kind", [](UserDefault& s) { s.setStringForKey("count", "5"); },
         true},
        {"a change set back before the flush",
         [](UserDefault& s) {
             s.setStringForKey("name", "Bo");
             // The text ends up as it was stored, yet a write is expected: both sets changed the
             // value they found, and the net result is not compared with the disk.
             s.setStringForKey("name", "Ana");
         },
         true},
        {"a new bool", [](UserDefault& s) { s.setBoolForKey("flag", true); }, true},
        {"a stored key removed", [](UserDefault& s) { s.deleteValueForKey("flag"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uintmax_t before = logSize(m_path);
        c.change(store);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(logSize(m_path) > before, c.writes);
    }
    // Not a repeat of the stored value: "count" is the text "5" by now, so this turns it back into
    // an integer.
    store.setIntegerForKey("count", 5);
    ASSERT_TRUE(store.flush());
    UserDefault reopened(m_path);
    EXPECT_EQ(reopened.getStringForKey("name"), "Ana");
    EXPECT_EQ(reopened.getIntegerForKey("count"), 5);
    EXPECT_FALSE(reopened.hasKey("flag"));
}

TEST_F(UserDefaultTest, SetsWithoutAFlushAreLostOnlyWhenTheProcessDies) {
    {
        UserDefault store(m_path);
        store.setIntegerForKey("kept", 1);
        ASSERT_TRUE(store.flush());
    }
    // The store above is closed by now, so the child opens a connection of its own and inherits
    // none.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* store = new UserDefault(m_path);
        store->setIntegerForKey("kept", 2);
        store->setIntegerForKey("unflushed", 3);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to flush the two sets.
        // The _exit is a fallback that the WIFSIGNALED check would turn into a failure.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    UserDefault store(m_path);
    EXPECT_EQ(store.getIntegerForKey("kept"), 1);
    EXPECT_FALSE(store.hasKey("unflushed"));
}

} // namespace
