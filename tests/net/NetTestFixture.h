/*
 * Surrounds the game's request code with test doubles: a platform and host with known values, a
 * loopback server that answers, and a delegate that keeps what comes back. A test sets an answer
 * on m_server, starts an interface with a RecordingNetDelegate, runs frames until calls has an
 * entry, then reads the copied record. SetUp() hands the game pointers to the fixture's own
 * members through static calls, so TearDown() has to take them back before the fixture is
 * destroyed.
 */
#pragma once

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKInterfaceLife.h"
#include "BKInterfaceLogin.h"
#include "BKInterfaceRank.h"
#include "BKInterfaceUpload.h"
#include "BKNetWrapper.h"
#include "RecordingHost.h"
#include "SHCacheManager.h"

#include "../common/GameSingletons.h"
#include "../common/HttpTestSupport.h"
#include "../common/LoopbackServer.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

/// Server-request tests start from nothing: a fresh writable directory, no account singletons,
/// a recording host with known device texts, and the game pointed at a loopback server.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        // The clock is given as seconds since the epoch with a fraction, so 1500 ms would be 1.5.
        m_platform.setNow(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // Kept in a member because TearDown() deletes the directory after the platform has been
        // detached.
        m_directory = m_platform.writableDirectory();
        // Purged before the cache path is set, so the purge cannot undo that setting.
        resetSingletons();
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_directory);
        // Texts are keyed by the name of the host call; a test may replace one later with another
        // setText().
        m_host.setText("getAppVersion", "1.0 beta");
        m_host.setText("getLanguageCode", "en");
        m_host.setText("getCountryCode", "CN");
        m_host.setText("getDeviceName", "My Phone");
        m_host.setText("getDeviceID", "device-1");
        m_host.setText("getDeviceMac", "02:00:00:00:00:01");
        Host::install(&m_host);
        // m_server is a member, so it is already constructed and knows its URL here.
        BKNetWrapper::setBaseURL(m_server.url());
    }

    void TearDown() override {
        // Gives work still waiting for a frame a chance to run while the host, the URL and the
        // singletons are in place.
        httptest::runFrames(3);
        BKNetWrapper::setBaseURL("");
        Host::install(nullptr);
        resetSingletons();
        engine::Platform::setCurrent(nullptr);
        // With an error code remove_all() reports a failed delete here instead of throwing, so
        // cleaning up cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    static void resetSingletons() { testgame::purgeGameSingletons(); }

    /// Gives the player a user id, so requests go out without waiting for a login.
    static void logIn(unsigned uid = 42) { BKDataGame::shareGame()->uid = uid; }

    engine::NullPlatform m_platform;
    std::string m_directory;
    RecordingHost m_host;
    loopback::Server m_server;
};

/// Hears every interface delegate operation and records which one, with what.
class RecordingNetDelegate : public BKInterfaceLoginDelegate,
                             public BKInterfaceUploadDelegate,
                             public BKInterfaceLifeDelegate,
                             public BKInterfaceRankDelegate {
public:
    struct Call {
        std::string operation;
        unsigned status = 0;
        std::string msg;
        // A plain pointer that keeps nothing alive: compare it freely, but follow it only while
        // the test holds the interface.
        BKNetInterface* interface = nullptr;
        bool onMainThread = false;
    };

    // The constructing thread counts as the main one, so create the delegate on the thread that
    // runs the frames.
    RecordingNetDelegate() : m_mainThread(std::this_thread::get_id()) {}

    void loginProgressDidChanged(double progress, BKNetInterface* interface) override {
        // Progress is kept apart from calls, so a wait for calls to fill is not ended by a
        // progress report.
        progresses.push_back(progress);
        progressInterface = interface;
    }
    void loginDidFinished(const BKDataRcvLogin& record, BKNetInterface* interface) override {
        // The record is copied before the call is added, so a test that sees the entry in calls
        // finds its record filled.
        login = record;
        add("loginDidFinished", record, interface);
    }
    void uploadTokenDidFinish(const BKDataRcv& record, BKNetInterface* interface) override {
        add("uploadTokenDidFinish", record, interface);
    }
    void uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                 BKNetInterface* interface) override {
        bind = record;
        add("uploadFacebookDidFinish", record, interface);
    }
    void askLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override {
        add("askLifeDidFinish", record, interface);
    }
    void sendLifeDidFinish(const BKDataRcv& record, BKNetInterface* interface) override {
        add("sendLifeDidFinish", record, interface);
    }
    void confirmLifeDidFinish(const BKDataRcvLifeConfirms& record,
                              BKNetInterface* interface) override {
        confirms = record;
        add("confirmLifeDidFinish", record, interface);
    }
    void lifeRequestsDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override {
        // Requests and receives share lifeAsk, so the later answer replaces the earlier; the
        // operation in calls tells which one came.
        lifeAsk = record;
        add("lifeRequestsDidFinish", record, interface);
    }
    void lifeReceivesDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface* interface) override {
        lifeAsk = record;
        add("lifeReceivesDidFinish", record, interface);
    }
    void uploadScoreDidFinished(const BKDataRcv& record, BKNetInterface* interface) override {
        add("uploadScoreDidFinished", record, interface);
    }
    void getRankingDidFinished(const BKDataRcvLevelRanking& record,
                               BKNetInterface* interface) override {
        ranking = record;
        add("getRankingDidFinished", record, interface);
    }

    std::vector<Call> calls;
    std::vector<double> progresses;
    BKNetInterface* progressInterface = nullptr;
    BKDataRcvLogin login;
    BKDataRcvBindFacebook bind;
    BKDataRcvLifeConfirms confirms;
    BKDataRcvLifeAsk lifeAsk;
    BKDataRcvLevelRanking ranking;

private:
    // Takes the common base of the records, so only status and msg are kept here; the fuller
    // records are copied by the callers.
    void add(const char* operation, const BKDataRcv& record, BKNetInterface* interface) {
        calls.push_back({operation, record.status, record.msg, interface,
                         std::this_thread::get_id() == m_mainThread});
    }

    std::thread::id m_mainThread;
};
