#pragma once

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "SHAssert.h"
#include "SHCacheManager.h"
#include "SHLanguages.h"

#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class RecordingHost;

/// Counts the posts of one notification and keeps the last posted object.
class PostRecorder : public engine::Ref {
public:
    explicit PostRecorder(const char* name) {
        engine::NotificationCenter::getInstance()->addObserver(
            this, engine::callfuncO_selector(&PostRecorder::posted), name);
    }
    ~PostRecorder() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
    PostRecorder(const PostRecorder&) = delete;
    PostRecorder& operator=(const PostRecorder&) = delete;

    void posted(engine::Ref* object) {
        ++count;
        lastObject = object;
    }

    int count = 0;
    engine::Ref* lastObject = nullptr;
};

/// Every game test starts from nothing: a fresh writable directory (stored settings, cache and
/// JSON files), a resource root of its own, no singletons left from earlier tests, a recording
/// host and a captured assertion box.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_directory = m_platform.writableDirectory();
        m_resourceRoot = m_directory + "Resources/";
        std::filesystem::create_directories(m_resourceRoot + "iphone");
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldResourceRoot = files->getResourceRoot();
        files->setResourceRoot(m_resourceRoot);
        resetSingletons();
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_directory);
        SHSupports::SHAssert::setHandler(
            [this](const std::string& text) { m_asserts.push_back(text); });
        installHost();
    }

    void TearDown() override {
        uninstallHost();
        SHSupports::SHAssert::setHandler({});
        resetSingletons();
        // Tests that run no frame leave autoreleased objects (the account's server interfaces
        // among them) in the pool; nothing may outlive the test.
        engine::AutoreleasePool::current().drain();
        engine::FileUtils::getInstance()->setResourceRoot(m_oldResourceRoot);
        engine::FileUtils::getInstance()->setResourceDirectory("");
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    static void resetSingletons() {
        engine::UserDefault::purgeSharedUserDefault();
        BKDataShare::purgeShareData();
        BKDataGame::purgeShareGame();
        BKDataChartboost::purgeShareChartboost();
        SHLanguages::purgeCurLanguages();
    }

    static engine::UserDefault* settings() { return engine::UserDefault::sharedUserDefault(); }

    /// Writes a file under the resource root.
    void writeResource(const std::string& name, const std::string& text) const {
        std::ofstream(m_resourceRoot + name, std::ios::binary) << text;
    }

    /// Write transactions committed to the stored settings' database so far: SQLite's file
    /// change counter (offset 24 of the header, big-endian; one more per commit of a rollback
    /// journal) plus the commit frames in the write-ahead log (a frame whose header gives the
    /// database size after the commit, salted like the log's header). A checkpoint, as when the
    /// last connection closes, empties the log: compare counts taken while the store is open.
    static std::uint32_t committedWrites() {
        const auto bigEndian = [](const unsigned char* bytes) {
            return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                   std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
        };
        std::ifstream in(settings()->getPath(), std::ios::binary);
        unsigned char header[28] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        std::uint32_t commits = bigEndian(header + 24);
        std::ifstream log(settings()->getPath() + "-wal", std::ios::binary);
        unsigned char logHeader[32] = {};
        if (!log.read(reinterpret_cast<char*>(logHeader), sizeof logHeader)) {
            return commits;
        }
        std::vector<char> page(bigEndian(logHeader + 8));
        unsigned char frame[24] = {};
        while (log.read(reinterpret_cast<char*>(frame), sizeof frame) &&
               log.read(page.data(), static_cast<std::streamsize>(page.size())) &&
               std::equal(frame + 8, frame + 16, logHeader + 16)) {
            commits += bigEndian(frame + 4) != 0 ? 1 : 0;
        }
        return commits;
    }

    /// Full path of the cache file of a key ("game.json" …).
    static std::string cacheFile(const std::string& key) {
        return SHSupports::SHCacheManager::shareManager()->fullFilePathForURL(key);
    }

    // Host seam: these are the only places the tests touch the host bridge.
    /// The recording host the tests run with (the screens' social-network tests script it).
    static RecordingHost& recordingHost();
    void installHost();
    void uninstallHost();
    /// Device name the host reports.
    void setDeviceName(const std::string& name);
    /// App version the host reports.
    void setAppVersion(const std::string& version);
    /// Whether the host has an interstitial ad cached.
    void setHasCachedInterstitial(bool cached);
    /// Names of the host calls made so far ("loadChartBoost", "setLocalNotification" …).
    std::vector<std::string> hostCalls() const;
    /// Arguments of the last local notification planned: id, seconds, text.
    struct Notification {
        int id = 0;
        int seconds = 0;
        std::string text;
    };
    std::vector<Notification> plannedNotifications() const;
    std::vector<int> cancelledNotifications() const;
    void clearHostCalls();

    engine::NullPlatform m_platform;
    std::string m_directory;
    std::string m_resourceRoot;
    std::string m_oldResourceRoot;
    std::vector<std::string> m_asserts;
};
