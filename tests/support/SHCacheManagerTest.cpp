/*
 * Runs the shared cache manager against a real directory that belongs to one test. The fixture
 * makes its null platform current, takes the writable directory from it and points the manager
 * there, so what a test writes can be checked both through the manager and by reading the disk
 * directly. File ages are staged from two sides: the modification time is set on the file, and
 * "now" is set on the platform. The manager outlives each test, so its path has to be set again
 * before every one.
 */
#include "SHCacheManager.h"
#include "SHAES.h"
#include "SHMd5.h"
#include "VelorakBuildSettings.h"

#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using SHSupports::SHCacheManager;

namespace {

class SHCacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_directory = m_platform.writableDirectory();
        manager()->setCachePath(m_directory);
    }
    // The directory goes last, after the platform is no longer current. The error_code overload
    // keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    static SHCacheManager* manager() { return SHCacheManager::shareManager(); }

    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // also covers a missing file.
    static std::string fileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Sets the file's modification time, in seconds since the epoch.
    static void setModified(const std::string& path, double seconds) {
        timespec times[2];
        // The cast cuts off any fraction of a second. Entry 0 is the access time and entry 1 the
        // modification time; both get the same value.
        times[0].tv_sec = static_cast<time_t>(seconds);
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Counts direct entries only, subdirectories included, without descending into them.
    std::size_t filesInDirectory() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(m_directory)) {
            ++count;
        }
        return count;
    }

    engine::NullPlatform m_platform;
    std::string m_directory;
};

} // namespace

TEST_F(SHCacheManagerTest, FilesAreNamedByTheDigestOfTheirKey) {
    EXPECT_EQ(SHCacheManager::keyForURL("game.json"),
              SHSupports::SHMd5::digestOfString("game.json"));
    EXPECT_EQ(manager()->fullFilePathForURL("game.json"),
              m_directory + SHSupports::SHMd5::digestOfString("game.json"));
    ASSERT_TRUE(manager()->writeDataForKey("game.json", "{\"lives\":5}\n", false));
    EXPECT_EQ(fileText(m_directory + SHCacheManager::keyForURL("game.json")), "{\"lives\":5}\n");

    // The platform's directory ends in a slash. Setting it without one must give the same path
    // back, since file names are appended straight to it.
    const std::string withoutSlash = m_directory.substr(0, m_directory.size() - 1);
    manager()->setCachePath(withoutSlash);
    EXPECT_EQ(manager()->getCachePath(), m_directory);
}

TEST_F(SHCacheManagerTest, PlainAndEncryptedFilesRoundTrip) {
    const std::string text = "{\"id\":17,\"nick\":\"rider\",\"lives\":5}\n";
    ASSERT_TRUE(manager()->writeDataForKey("plain", text, false));
    ASSERT_TRUE(manager()->writeDataForKey("secret", text, true));

    // A plain read appends to what the string already holds, whereas the decrypting read further
    // down replaces it. Callers that reuse a string have to know which one they get.
    std::string read = "prefix:";
    EXPECT_TRUE(manager()->getDataForKey("plain", read, false));
    EXPECT_EQ(read, "prefix:" + text);

    // On disk: the bare ciphertext with the build's key and IV, nothing else.
    const std::string raw = fileText(manager()->fullFilePathForURL("secret"));
    EXPECT_EQ(raw, SHSupports::SHAES::encrypt(text, velorak::settings::kFileKey,
                                              velorak::settings::kFileIv));
    // The text is 35 bytes, which is no multiple of 16, so whole blocks on disk show that the last
    // one was padded.
    EXPECT_EQ(raw.size() % 16, 0u);
    // The overload without a flag returns the stored bytes as they are and does not decrypt.
    EXPECT_EQ(manager()->getDataForKey("secret"), raw);

    std::string decrypted = "replaced";
    EXPECT_TRUE(manager()->getDataForKey("secret", decrypted, true));
    EXPECT_EQ(decrypted, text);

    // Binary data keeps every byte.
    const std::uint8_t bytes[] = {0, 1, 0xff, '\n', '\r'};
    ASSERT_TRUE(manager()->writeDataForKey("bytes", bytes, sizeof bytes));
    EXPECT_EQ(manager()->getDataForKey("bytes"),
              std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

TEST_F(SHCacheManagerTest, MissingFilesAnswerQuietly) {
    // Popups are switched on first, so that a read which let the missing file raise a message box
    // would be noticed.
    engine::FileUtils::getInstance()->setPopupNotify(true);
    std::string text = "kept";
    EXPECT_FALSE(manager()->getDataForKey("missing").has_value());
    EXPECT_FALSE(manager()->getDataForKey("missing", text, true));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(manager()->isDataExistForKey("missing"));
    // A missing file counts as expired however generous the limit, so a caller that checks only
    // the age will go and fetch.
    EXPECT_TRUE(manager()->isDataExpiredForKey("missing", 1e9));
    EXPECT_FALSE(manager()->deleteDataForKey("missing"));
    EXPECT_TRUE(m_platform.messageBoxes().empty());
    // The message box setting is restored after each read.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isPopupNotify());
}

TEST_F(SHCacheManagerTest, EmptyFileExistsButHasNoData) {
    ASSERT_TRUE(manager()->writeDataForKey("empty", "", false));
    EXPECT_TRUE(manager()->isDataExistForKey("empty"));
    // Here the optional has a value, an empty string, while a missing file gives no value. The
    // overload that fills a string reports false in both cases, so it cannot tell them apart.
    EXPECT_EQ(manager()->getDataForKey("empty"), std::string());
    std::string text;
    EXPECT_FALSE(manager()->getDataForKey("empty", text, false));
}

TEST_F(SHCacheManagerTest, AgeComesFromTheModificationTimeAndThePlatformClock) {
    ASSERT_TRUE(manager()->writeDataForKey("answer", "{}", false));
    const double written = 1.7e9;
    setModified(manager()->fullFilePathForURL("answer"), written);
    struct Case {
        double age;
        bool expired;
    };
    // With a limit of 600 an age of exactly 600 is still fresh and 601 is expired. An age of -100,
    // a file dated after the clock, counts as fresh too.
    for (const Case c :
         {Case{0, false}, Case{599, false}, Case{600, false}, Case{601, true}, Case{-100, false}}) {
        m_platform.setNow(written + c.age);
        EXPECT_EQ(manager()->isDataExpiredForKey("answer", 600), c.expired) << c.age;
    }
    m_platform.setNow(written + 1);
    EXPECT_TRUE(manager()->isDataExpiredForKey("answer", 0));
}

TEST_F(SHCacheManagerTest, RewriteReplacesTheFileAndLeavesNoTemporaryFiles) {
    ASSERT_TRUE(manager()->writeDataForKey("game.json", "a much longer first version", false));
    // The second text is shorter on purpose: writing over the old bytes without cutting the file
    // would leave the tail of the first version behind it.
    ASSERT_TRUE(manager()->writeDataForKey("game.json", "short", false));
    EXPECT_EQ(manager()->getDataForKey("game.json"), "short");
    EXPECT_EQ(filesInDirectory(), 1u);

    EXPECT_TRUE(manager()->deleteDataForKey("game.json"));
    EXPECT_FALSE(manager()->isDataExistForKey("game.json"));
    EXPECT_EQ(filesInDirectory(), 0u);
}

TEST_F(SHCacheManagerTest, FailedWritesReportFalseAndKeepTheOldFile) {
    ASSERT_TRUE(manager()->writeDataForKey("game.json", "old", false));
    // A directory in the way of the file: the rename cannot replace it.
    const std::string blocked = manager()->fullFilePathForURL("blocked");
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(manager()->writeDataForKey("blocked", "new", false));
    // A directory under the key's file name is not taken for data, and its age is reported as
    // expired.
    EXPECT_FALSE(manager()->isDataExistForKey("blocked"));
    EXPECT_TRUE(manager()->isDataExpiredForKey("blocked", 1e9));
    // The two entries are the file for game.json and the blocking directory. A temporary file left
    // by the failed write would make three.
    EXPECT_EQ(filesInDirectory(), 2u);

    manager()->setCachePath(m_directory + "no/such/directory/");
    EXPECT_FALSE(manager()->writeDataForKey("game.json", "new", true));
    // The path goes back before the read, because the failed write was aimed at another directory
    // and the old file lies in this one.
    manager()->setCachePath(m_directory);
    EXPECT_EQ(manager()->getDataForKey("game.json"), "old");
}
