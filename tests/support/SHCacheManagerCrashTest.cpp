// A writer killed at a random moment must leave its file whole: a child process writes versions
// of "game.json" in a loop and the parent kills it with SIGKILL, round after round. Afterwards
// the file must read (and decrypt) to exactly one complete version, never a torn mix.

#include "SHCacheManager.h"

#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using SHSupports::SHCacheManager;

namespace {

constexpr const char* kKey = "game.json";
// Large enough that a write takes a while, so kills land inside writes as well as between them.
constexpr std::size_t kFillBytes = 256 * 1024;
constexpr int kRounds = 16;
// Kills land up to this long after the child's first complete write.
constexpr int kMaxKillDelayUs = 40000;
// Versions of one round start here, so a file from an earlier round is told apart.
constexpr long kVersionsPerRound = 1000000;
constexpr const char* kVersionPrefix = "{\"version\":";

std::string versionText(long version) {
    return kVersionPrefix + std::to_string(version) + ",\"fill\":\"" +
           std::string(kFillBytes, static_cast<char>('a' + version % 26)) + "\"}";
}

// The version a text claims to be, or -1 when it does not even start like one.
long claimedVersion(const std::string& text) {
    if (text.rfind(kVersionPrefix, 0) != 0) {
        return -1;
    }
    return std::strtol(text.c_str() + std::char_traits<char>::length(kVersionPrefix), nullptr, 10);
}

// The child: writes versions first..∞ and reports the first complete one through the pipe.
[[noreturn]] void writeForever(int readyPipe, long first, bool encrypt) {
    SHCacheManager* manager = SHCacheManager::shareManager();
    for (long version = first;; ++version) {
        if (!manager->writeDataForKey(kKey, versionText(version), encrypt)) {
            ::_exit(3);
        }
        if (version == first) {
            const char ready = 1;
            if (::write(readyPipe, &ready, 1) != 1) {
                ::_exit(4);
            }
            ::close(readyPipe);
        }
    }
}

class SHCacheManagerCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        SHCacheManager::shareManager()->setCachePath(m_platform.writableDirectory());
    }
    void TearDown() override {
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }

    engine::NullPlatform m_platform;
};

} // namespace

TEST_F(SHCacheManagerCrashTest, WriterKilledAtRandomLeavesOneCompleteVersion) {
    SHCacheManager* manager = SHCacheManager::shareManager();
    std::mt19937 random(20240605u);
    std::uniform_int_distribution<int> killDelay(0, kMaxKillDelayUs);
    for (int round = 0; round < kRounds; ++round) {
        // Both kinds of file: the encrypted records and plain cached answers.
        const bool encrypt = round % 2 == 0;
        const long first = (round + 1) * kVersionsPerRound;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            writeForever(ready[1], first, encrypt);
        }
        ::close(ready[1]);
        char signal = 0;
        const bool childReady = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        if (childReady) {
            ::usleep(static_cast<useconds_t>(killDelay(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(childReady) << "round " << round << ": the child stopped before its first "
                                << "write, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child's write failed, status " << status;

        std::string text;
        ASSERT_TRUE(manager->getDataForKey(kKey, text, encrypt)) << "round " << round;
        const long version = claimedVersion(text);
        EXPECT_GE(version, first) << "round " << round << ": an older round's file survived";
        EXPECT_TRUE(text == versionText(version))
            << "round " << round << ": torn file of " << text.size() << " bytes, claiming version "
            << version;
    }
}
