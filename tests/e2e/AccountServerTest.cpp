// The account against the reference server on loopback: real HTTP, the real SQLite store.

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKNetTransformRank.h"
#include "BKNetTransformUpload.h"
#include "BKNetWrapper.h"
#include "DDApplication.h"
#include "FJsonSerializer.h"

#include "GameRunTest.h"

#include "engine/NotificationCenter.h"

namespace {

/// Counts the login announcements.
class LoginWatcher : public engine::Ref {
public:
    LoginWatcher() {
        engine::NotificationCenter::getInstance()->addObserver(
            this, engine::callfuncO_selector(&LoginWatcher::posted),
            BKDataShare::kNotificationLoggedIn);
    }
    ~LoginWatcher() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
    void posted(engine::Ref*) { ++count; }
    int count = 0;
};

class AccountServerTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        m_host.setText("getLanguageCode", "en");
        m_host.setText("getCountryCode", "GB");
        DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("");
        ASSERT_TRUE(startServer()) << "velorak-server did not start";
    }

    /// Logs in and waits for the answer; the login's status.
    unsigned logIn() {
        LoginWatcher watcher;
        BKDataShare::shareData()->login();
        EXPECT_TRUE(httptest::runFramesUntil([&] { return watcher.count > 0; }));
        return BKDataShare::shareData()->getLoginInfo().status;
    }

    /// Runs frames until no score upload is in flight.
    static bool waitForScoreUploads() {
        BKNetTransformRank* rank = BKDataShare::shareData()->getRankInterface()->getTransform();
        return httptest::runFramesUntil([&] { return rank->getRequestCount() == 0; });
    }

    /// The player's best time of a level as the server holds it (0 when none).
    float serverBestTime(unsigned lv) {
        // Ranking pages are answered from the cache for 600 s: look past it.
        m_platform.advance(601);
        const BKDataRcvLevelRanking answer = friendRanking(lv);
        EXPECT_EQ(answer.status, 1u) << answer.msg;
        return answer.me.time;
    }
};

TEST_F(AccountServerTest, FirstStartGetsAUserIdThatARestartKeeps) {
    EXPECT_TRUE(BKDataShare::isNeedLogin());
    ASSERT_EQ(logIn(), 1u);
    const unsigned uid = BKDataGame::shareGame()->uid;
    EXPECT_NE(uid, 0u);
    EXPECT_FALSE(BKDataShare::isNeedLogin());
    EXPECT_FALSE(BKDataShare::shareData()->getLoginInfo().sessionId.empty());
    BKDataGame stored;
    ASSERT_TRUE(FJsonSerializer::deserialize(&stored, BKDataGame::kFileName));
    EXPECT_EQ(stored.uid, uid);

    // The next start reads the id from its file and the server knows the device again.
    resetSingletons();
    EXPECT_EQ(BKDataGame::shareGame()->uid, uid);
    EXPECT_FALSE(BKDataShare::isNeedLogin());
    ASSERT_EQ(logIn(), 1u);
    EXPECT_EQ(BKDataGame::shareGame()->uid, uid);
}

TEST_F(AccountServerTest, OnlyBetterTimesGoUpAndAFailedOneIsRetriedWithTheNextBetterTime) {
    ASSERT_EQ(logIn(), 1u);
    BKDataShare* share = BKDataShare::shareData();
    BKNetTransformRank* rank = share->getRankInterface()->getTransform();
    constexpr unsigned kLv = 1005; // scene 0, level 4

    share->uploadScore(0, 4, 200.0f);
    ASSERT_TRUE(waitForScoreUploads());
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 200.0f);
    EXPECT_FLOAT_EQ(serverBestTime(kLv), 200.0f);

    // A worse time is not even sent.
    share->uploadScore(0, 4, 210.0f);
    EXPECT_EQ(rank->getRequestCount(), 0u);

    share->uploadScore(0, 4, 190.5f);
    ASSERT_TRUE(waitForScoreUploads());
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 190.5f);
    EXPECT_FLOAT_EQ(serverBestTime(kLv), 190.5f);

    // The server is down: the better time is lost and the accepted one stays.
    m_server->stop();
    share->uploadScore(0, 4, 180.0f);
    ASSERT_TRUE(waitForScoreUploads());
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 190.5f);

    // Back up (same store, new port): the next time that beats the accepted one goes up.
    ASSERT_TRUE(m_server->start());
    BKNetWrapper::setBaseURL(m_server->url());
    share->uploadScore(0, 4, 185.25f);
    ASSERT_TRUE(waitForScoreUploads());
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 185.25f);
    EXPECT_FLOAT_EQ(serverBestTime(kLv), 185.25f);
}

TEST_F(AccountServerTest, ATokenDeliveredBeforeTheLoginGoesUpAfterIt) {
    BKDataShare* share = BKDataShare::shareData();
    DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("e2e-token-1");
    httptest::runFrames(3);
    EXPECT_EQ(share->getDeviceToken(), "e2e-token-1");
    EXPECT_EQ(share->getUploadInterface()->getTransform()->getRequestCount(), 0u);
    EXPECT_EQ(share->getTokenUploadResult().status, 0u);

    ASSERT_EQ(logIn(), 1u);
    BKNetTransformUpload* upload = share->getUploadInterface()->getTransform();
    ASSERT_TRUE(httptest::runFramesUntil([&] { return upload->getRequestCount() == 0; }));
    EXPECT_EQ(share->getTokenUploadResult().status, 1u) << share->getTokenUploadResult().msg;
}

} // namespace
