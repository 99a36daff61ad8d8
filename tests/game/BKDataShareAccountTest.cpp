/*
 * Runs the account traffic of BKDataShare (login, device token, best times and the polls for
 * lives) against a loopback HTTP server. A test sets the server's answers, calls the share object,
 * and then runs frames, since answers are delivered while frames run. It then compares what the
 * server received with the records, settings and files the answers changed. An answer has to be
 * set before the request it is meant for, and request counts add up over a whole test.
 */
#include "GameTestFixture.h"

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKNetWrapper.h"
#include "CNCommon.h"
#include "DDApplication.h"
#include "FJsonSerializer.h"

#include "../common/HttpTestSupport.h"
#include "../common/LoopbackServer.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// An unusual text, so that finding it in a file or log line can have no other cause than the
// session id being written there.
constexpr const char* kSession = "S3CR3T-SESSION-7f1e";
constexpr const char* kLoginPath = "/user/login/v1.0";
constexpr const char* kTokenPath = "/user/iospush/create/v1.0";
constexpr const char* kScorePath = "/ranking/upload/levelscore/v1.0";
constexpr const char* kAsksPath = "/friend/asklife/received/v1.0";
constexpr const char* kGiftsPath = "/friend/givelife/list/v1.0";
// STATUS decides between accepted (1) and refused (0); both answers are sent with HTTP status 200.
constexpr const char* kOk = R"({"RESULT":{"STATUS":1,"MSG":"ok"}})";
constexpr const char* kRefused = R"({"RESULT":{"STATUS":0,"MSG":"no"}})";

// Builds a login answer by joining text; the defaults describe a successful login. Nick and
// session are inserted without escaping, so they must not hold quotes or backslashes. The frozen
// time is passed as text and lands in the JSON as a bare number, exactly as written.
std::string loginAnswer(unsigned uid, const std::string& nick, unsigned secondsPerLife = 900,
                        unsigned switches = 3, const char* frozen = "45.5", int status = 1,
                        const std::string& session = kSession) {
    return R"({"RESULT":{"STATUS":)" + std::to_string(status) + R"(,"MSG":""},"SESSION_ID":")" +
           session + R"(","SYS_LIFETIME_CONF":)" + std::to_string(secondsPerLife) +
           R"(,"USER_GAMEINFO":{"UID":)" + std::to_string(uid) + R"(,"NICKNAME":")" + nick +
           R"("},"SYS_CHARTBOOST_CONF":{"STAND_ALONE_NUM":)" + std::to_string(switches) +
           R"(,"STAND_ALONE_TIME":)" + frozen + "}}";
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BKDataShareAccountTest : public GameTest {
protected:
    // The base fixture is set up first and the server's address comes last, so requests made by
    // the test body go to the loopback server.
    void SetUp() override {
        GameTest::SetUp();
        CNInitData();
        // No token left over from an earlier test of this process.
        DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("");
        BKNetWrapper::setBaseURL(m_server.url());
    }

    void TearDown() override {
        // Frames run while the address and the base fixture are still in place, which gives work
        // left by the test a chance to finish before they are taken down.
        httptest::runFrames(3);
        BKNetWrapper::setBaseURL("");
        GameTest::TearDown();
    }

    /// Runs frames until `count` login answers have been announced.
    bool waitForLogins(const PostRecorder& loggedIn, int count) {
        // The count covers the recorder's whole life, so a second login is awaited with 2. More
        // announcements than asked for also end the wait, which is why tests compare the exact
        // number separately.
        return httptest::runFramesUntil([&] { return loggedIn.count >= count; });
    }

    /// Runs frames until the server has seen `count` requests to `path`, then a few more so its
    /// answer is delivered.
    bool waitForRequests(const char* path, std::size_t count) {
        // The count is the total for this path since the test began, not the number of new
        // requests.
        const bool seen =
            httptest::runFramesUntil([&] { return requestsTo(path).size() >= count; });
        // A request the server has seen may still wait for its answer on the game's side. With no
        // open request left in the three transforms, the stored results can be read. The return
        // value reports the first wait alone.
        BKDataShare* share = BKDataShare::shareData();
        httptest::runFramesUntil([&] {
            return share->getRankInterface()->getTransform()->getRequestCount() == 0 &&
                   share->getUploadInterface()->getTransform()->getRequestCount() == 0 &&
                   share->getLifeInterface()->getTransform()->getRequestCount() == 0;
        });
        return seen;
    }

    // Returns copies in the order the server lists them, so the last element is the latest request
    // to that path.
    std::vector<loopback::Received> requestsTo(const std::string& path) const {
        std::vector<loopback::Received> found;
        for (const loopback::Received& received : m_server.received()) {
            if (received.path == path) {
                found.push_back(received);
            }
        }
        return found;
    }

    // The marker tells a field that was not sent from one that was sent empty.
    static std::string field(const loopback::Received& received, const std::string& name) {
        auto it = received.form.find(name);
        return it == received.form.end() ? std::string("<absent>") : it->second;
    }

    // Each test gets its own fixture object and so its own server, with an empty list of requests.
    loopback::Server m_server;
};

TEST_F(BKDataShareAccountTest, LoginAnswerReachesTheRecordsAndIsAnnounced) {
    m_server.setAnswer(kLoginPath, 200, loginAnswer(77, "Rider"));
    // The login answer carries no lives. Finding 3 in the file later shows that the whole record
    // was written, not just the members the server sent.
    BKDataGame::shareGame()->lives = 3;
    BKDataShare* share = BKDataShare::shareData();
    PostRecorder loggedIn(BKDataShare::kNotificationLoggedIn);
    clearHostCalls();
    EXPECT_TRUE(BKDataShare::isNeedLogin());

    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 1));
    EXPECT_EQ(loggedIn.count, 1);
    // Observers are handed the address of the share object's own login info, not of a copy.
    EXPECT_EQ(loggedIn.lastObject, &share->getLoginInfo());
    EXPECT_FALSE(BKDataShare::isNeedLogin());
    EXPECT_EQ(share->getLoginInfo().status, 1u);
    EXPECT_EQ(share->getLoginInfo().sessionId, kSession);
    EXPECT_EQ(settings()->getIntegerForKey(BKDataShare::kSecondsPerLifeKey), 900);

    // The files hold what the answer brought, for the next start.
    BKDataGame game;
    ASSERT_TRUE(FJsonSerializer::deserialize(&game, BKDataGame::kFileName));
    EXPECT_EQ(game.uid, 77u);
    EXPECT_EQ(game.nick, "Rider");
    EXPECT_EQ(game.lives, 3u);
    BKDataChartboost pacing;
    ASSERT_TRUE(FJsonSerializer::deserialize(&pacing, BKDataChartboost::kFileName));
    EXPECT_EQ(pacing.switches, 3u);
    EXPECT_FLOAT_EQ(pacing.frozenSwitches, 45.5f);

    // A new period re-plans the full-lives reminder (scene 1 is locked: 300 s a life).
    const auto planned = plannedNotifications();
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].id, 2);
    // Two lives are missing from the full five, so the delay is 300 * 2 + 60 = 660 seconds.
    EXPECT_EQ(planned[0].seconds, 300 * 2 + 60);

    // The session id is a credential: in no file, log line or message box.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_directory)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(fileText(entry.path()).find(kSession), std::string::npos) << entry.path();
        }
    }
    for (const std::string& line : m_platform.logLines()) {
        EXPECT_EQ(line.find(kSession), std::string::npos) << line;
    }
    for (const auto& box : m_platform.messageBoxes()) {
        EXPECT_EQ(box.message.find(kSession), std::string::npos) << box.message;
    }
}

// One server answer and the state expected after it. The member status is the one in the login
// info, not the HTTP status.
struct LoginCase {
    const char* name;
    int httpStatus;
    std::string body;
    unsigned status;
    unsigned uid;
    int secondsPerLife;   // stored after (1200 before)
    bool gameFileWritten; // "game.json" did not exist before
    unsigned switches;    // 1 before
};

TEST_F(BKDataShareAccountTest, LoginAnswersTable) {
    // The period 4294967295 is above 2147483647, the largest 32-bit signed integer, so the stored
    // 1200 stays. The answer with uid 0 counts as a success, yet isNeedLogin stays true, since
    // that depends on the uid.
    const std::vector<LoginCase> cases = {
        {"success", 200, loginAnswer(5, "Ann", 700), 1, 5, 700, true, 3},
        {"no period keeps the stored one", 200, loginAnswer(5, "Ann", 0), 1, 5, 1200, true, 3},
        {"a period the setting cannot hold keeps the stored one", 200,
         loginAnswer(5, "Ann", 4294967295u), 1, 5, 1200, true, 3},
        {"an answer equal to the records writes no file", 200, loginAnswer(0, "", 1200, 1, "1.0"),
         1, 0, 1200, false, 1},
        {"a refusal changes nothing stored", 200, loginAnswer(5, "Ann", 700, 3, "2", 0), 0, 0, 1200,
         false, 1},
        {"a server error changes nothing stored", 500, "oops", 0, 0, 1200, false, 1},
        {"an answer that is not JSON changes nothing stored", 200, "<html>", 0, 0, 1200, false, 1},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from the same state: objects dropped, both files gone, and the period
        // back at 1200. Otherwise the uid 5 and the period 700 of the first row would still be
        // there in the rows after it.
        resetSingletons();
        std::filesystem::remove(cacheFile(BKDataGame::kFileName));
        std::filesystem::remove(cacheFile(BKDataChartboost::kFileName));
        settings()->setIntegerForKey(BKDataShare::kSecondsPerLifeKey, 1200);
        m_server.setAnswer(kLoginPath, c.httpStatus, c.body);
        BKDataShare* share = BKDataShare::shareData();
        PostRecorder loggedIn(BKDataShare::kNotificationLoggedIn);

        share->login();
        // Failed logins are announced too, so this wait also ends for the server error and for the
        // answer that is not JSON.
        ASSERT_TRUE(waitForLogins(loggedIn, 1));
        EXPECT_EQ(loggedIn.count, 1);
        EXPECT_EQ(share->getLoginInfo().status, c.status);
        EXPECT_EQ(BKDataGame::shareGame()->uid, c.uid);
        EXPECT_EQ(BKDataShare::isNeedLogin(), c.uid == 0);
        EXPECT_EQ(settings()->getIntegerForKey(BKDataShare::kSecondsPerLifeKey), c.secondsPerLife);
        EXPECT_EQ(std::filesystem::exists(cacheFile(BKDataGame::kFileName)), c.gameFileWritten);
        EXPECT_EQ(BKDataChartboost::shareChartboost()->switches, c.switches);
        // The switches column serves twice: its default is 1, so any other value means the pacing
        // record changed and its file must exist.
        EXPECT_EQ(std::filesystem::exists(cacheFile(BKDataChartboost::kFileName)), c.switches != 1);
    }
}

TEST_F(BKDataShareAccountTest, ASecondLoginWhileOneIsInFlightIsIgnored) {
    loopback::Answer slow;
    slow.body = loginAnswer(9, "Slow");
    // The delay keeps the first login open while the second call is made.
    slow.delayMs = 200;
    m_server.setAnswer(kLoginPath, slow);
    BKDataShare* share = BKDataShare::shareData();
    PostRecorder loggedIn(BKDataShare::kNotificationLoggedIn);
    share->login();
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 1));
    // Gives a second request or announcement time to show up before its absence is checked.
    httptest::runFrames(10);
    EXPECT_EQ(requestsTo(kLoginPath).size(), 1u);
    EXPECT_EQ(loggedIn.count, 1);
    // Once the answer is in, the next login goes out.
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 2));
    EXPECT_EQ(requestsTo(kLoginPath).size(), 2u);
}

TEST_F(BKDataShareAccountTest, DeviceTokenGoesUpOnceAfterASuccessfulLogin) {
    BKDataShare* share = BKDataShare::shareData();
    PostRecorder loggedIn(BKDataShare::kNotificationLoggedIn);
    // The token path refuses from the start, so the first upload fails and leaves the token to be
    // sent again.
    m_server.setAnswer(kTokenPath, 200, kRefused);

    // Delivered by the host before any login: kept, not sent.
    DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("token-abc");
    httptest::runFrames(5);
    EXPECT_EQ(share->getDeviceToken(), "token-abc");
    EXPECT_TRUE(m_server.received().empty());

    // A failed login sends no token.
    m_server.setAnswer(kLoginPath, 200, loginAnswer(77, "Rider", 900, 3, "45.5", 0, ""));
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 1));
    httptest::runFrames(10);
    EXPECT_TRUE(requestsTo(kTokenPath).empty());

    // The first successful login sends it, with the new session; the server refuses it.
    m_server.setAnswer(kLoginPath, 200, loginAnswer(77, "Rider"));
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 2));
    ASSERT_TRUE(waitForRequests(kTokenPath, 1));
    const auto first = requestsTo(kTokenPath);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(field(first[0], "token"), "token-abc");
    EXPECT_EQ(field(first[0], "userid"), "77");
    EXPECT_EQ(field(first[0], "sessionid"), kSession);
    EXPECT_EQ(share->getTokenUploadResult().status, 0u);

    // Refused, so the next successful login tries again; accepted, and no more after that.
    m_server.setAnswer(kTokenPath, 200, kOk);
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 3));
    ASSERT_TRUE(waitForRequests(kTokenPath, 2));
    EXPECT_EQ(share->getTokenUploadResult().status, 1u);
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 4));
    // Neither a direct call nor the host delivering the same token again sends a token that was
    // already accepted: the total stays at two.
    share->uploadToken();
    DDApplication::didRegisterForRemoteNotificationsWithDeviceToken("token-abc");
    httptest::runFrames(10);
    EXPECT_EQ(requestsTo(kTokenPath).size(), 2u);
}

TEST_F(BKDataShareAccountTest, ATimeGoesUpOnlyWhenItBeatsTheLastAcceptedOne) {
    // A uid other than 0 means no login is needed, so the times below go straight to the score
    // path.
    BKDataGame::shareGame()->uid = 42;
    BKDataShare* share = BKDataShare::shareData();
    m_server.setAnswer(kScorePath, 200, kOk);
    BKNetTransformRank* rank = share->getRankInterface()->getTransform();

    // Scene 0, level 4 in 61.25 s.
    share->uploadScore(0, 4, 61.25f);
    ASSERT_TRUE(waitForRequests(kScorePath, 1));
    auto sent = requestsTo(kScorePath);
    // The level number joins both zero-based indices: (scene + 1) * 1000 + level + 1. Scene 0,
    // level 4 gives 1005, and scene 3, level 28 gives 4029 further down.
    EXPECT_EQ(field(sent[0], "lv"), "1005");
    EXPECT_EQ(field(sent[0], "score"), "61.250000");
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 61.25f);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("SANDBOX_SCORE_S0_L4"), 61.25f);

    // A worse time and the same time send nothing at all.
    share->uploadScore(0, 4, 62.0f);
    share->uploadScore(0, 4, 61.25f);
    // Checked before any frame runs: the calls did not even open a request. The frames that follow
    // confirm it on the server's side.
    EXPECT_EQ(rank->getRequestCount(), 0u);
    httptest::runFrames(10);
    EXPECT_EQ(requestsTo(kScorePath).size(), 1u);

    // A better one goes up; another level has a record of its own.
    share->uploadScore(0, 4, 60.1f);
    ASSERT_TRUE(waitForRequests(kScorePath, 2));
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 60.1f);
    share->uploadScore(3, 28, 90.5f);
    ASSERT_TRUE(waitForRequests(kScorePath, 3));
    EXPECT_EQ(field(requestsTo(kScorePath)[2], "lv"), "4029");
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(3, 28), 90.5f);
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 60.1f);

    // A refused upload keeps the accepted time; the next better time tries again.
    m_server.setAnswer(kScorePath, 200, kRefused);
    share->uploadScore(0, 4, 59.0f);
    ASSERT_TRUE(waitForRequests(kScorePath, 4));
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 60.1f);
    m_server.setAnswer(kScorePath, 200, kOk);
    // 59.5 is slower than the refused 59.0 but faster than the accepted 60.1, and it is sent. The
    // comparison is with the last accepted time, not the last one tried.
    share->uploadScore(0, 4, 59.5f);
    ASSERT_TRUE(waitForRequests(kScorePath, 5));
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 4), 59.5f);
}

TEST_F(BKDataShareAccountTest, ATimeBeforeTheFirstLoginWaitsForIt) {
    m_server.setAnswer(kLoginPath, 200, loginAnswer(77, "Rider"));
    m_server.setAnswer(kScorePath, 200, kOk);
    BKDataShare* share = BKDataShare::shareData();
    // The record still has uid 0, so this call brings about the login by itself; the test does not
    // call login. The score request follows once the login is through.
    share->uploadScore(1, 0, 33.5f);
    ASSERT_TRUE(waitForRequests(kScorePath, 1));
    const auto received = m_server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, kLoginPath);
    EXPECT_EQ(received[1].path, kScorePath);
    // Built before the login: it carries the ids of that moment.
    EXPECT_EQ(field(received[1], "userid"), "0");
    EXPECT_EQ(field(received[1], "lv"), "2001");
}

TEST_F(BKDataShareAccountTest, LifePollStopsAtTheFirstAnswerWithFriends) {
    BKDataGame::shareGame()->uid = 42;
    BKDataShare* share = BKDataShare::shareData();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    PostRecorder found(BKDataShare::kLifeAsNotification);
    // The two polls are scheduled under separate keys on the same target, so each can be checked
    // by itself.
    const auto polling = [&] { return scheduler->isScheduled("CheckHaveLifeAsk", share); };
    const auto pollingGifts = [&] { return scheduler->isScheduled("CheckHaveLifeRcv", share); };

    // While a race is played the poll does not start.
    share->setIsPlayingGame(true);
    share->StartLifeSchedule();
    httptest::runFrames(5);
    EXPECT_TRUE(m_server.received().empty());
    EXPECT_FALSE(polling());
    share->setIsPlayingGame(false);

    // Empty lists and failures: the poll goes on, nothing is announced.
    m_server.setAnswer(kAsksPath, 200, R"({"RESULT":{"STATUS":1,"MSG":""},"FRIENDS":[]})");
    m_server.setAnswer(kGiftsPath, 500, "down");
    share->StartLifeSchedule();
    ASSERT_TRUE(waitForRequests(kAsksPath, 1));
    ASSERT_TRUE(waitForRequests(kGiftsPath, 1));
    EXPECT_TRUE(polling());
    EXPECT_TRUE(pollingGifts());
    EXPECT_EQ(found.count, 0);
    EXPECT_EQ(share->getLifeAsks().status, 1u);
    EXPECT_EQ(share->getLifeGifts().status, 0u);

    // The gifts' poll repeats 10 s after the start, the requests' poll after 300 s.
    const std::size_t asksBefore = requestsTo(kAsksPath).size();
    const std::size_t giftsBefore = requestsTo(kGiftsPath).size();
    scheduler->update(10.0f);
    ASSERT_TRUE(waitForRequests(kGiftsPath, giftsBefore + 1));
    EXPECT_EQ(requestsTo(kAsksPath).size(), asksBefore);
    m_server.setAnswer(
        kGiftsPath, 200,
        R"({"RESULT":{"STATUS":1,"MSG":""},"FRIENDS":[{"UID":5,"NICKNAME":"Ann"}]})");
    // Together with the 10 seconds before, this makes 300, when the poll for requests is due
    // again. The gifts' answer was changed before this step, so later gift requests get the
    // friend.
    scheduler->update(290.0f);
    ASSERT_TRUE(waitForRequests(kAsksPath, asksBefore + 1));

    // A friend gave a life: the poll stops and says so.
    scheduler->update(10.0f);
    // Waits for the announcement itself, whichever gift request brought the friend. The exact
    // count is checked next, as the find must be announced once.
    ASSERT_TRUE(httptest::runFramesUntil([&] { return found.count > 0; }));
    EXPECT_EQ(found.count, 1);
    ASSERT_EQ(share->getLifeGifts().friends.size(), 1u);
    EXPECT_EQ(share->getLifeGifts().friends[0].uid, 5u);
    EXPECT_EQ(share->getLifeGifts().friends[0].nick, "Ann");
    // A friend in one of the two lists ends both polls.
    EXPECT_FALSE(polling());
    EXPECT_FALSE(pollingGifts());
}

TEST_F(BKDataShareAccountTest, WithoutAServerTheLoginFailsAndTheGameGoesOn) {
    // Replaces the address from SetUp with one that refuses connections; TearDown clears it again.
    BKNetWrapper::setBaseURL(loopback::refusingUrl());
    BKDataShare* share = BKDataShare::shareData();
    PostRecorder loggedIn(BKDataShare::kNotificationLoggedIn);
    share->setDeviceToken("token-abc");
    share->login();
    share->uploadScore(0, 0, 12.5f);
    ASSERT_TRUE(waitForLogins(loggedIn, 1));
    EXPECT_EQ(share->getLoginInfo().status, 0u);
    EXPECT_TRUE(share->getLoginInfo().sessionId.empty());
    EXPECT_TRUE(BKDataShare::isNeedLogin());
    // The score queued behind the login went out and failed: nothing accepted is stored.
    BKNetTransformRank* rank = share->getRankInterface()->getTransform();
    // The score request starts after the failed login, so it may still be open when the login is
    // announced. Reading the stored time before it ends would prove nothing.
    ASSERT_TRUE(httptest::runFramesUntil([&] { return rank->getRequestCount() == 0; }));
    // Zero is what a level without an accepted time reads as.
    EXPECT_FLOAT_EQ(BKDataShare::getUploadedScore(0, 0), 0.0f);
    EXPECT_FALSE(std::filesystem::exists(cacheFile(BKDataGame::kFileName)));
    // A later login tries again.
    share->login();
    ASSERT_TRUE(waitForLogins(loggedIn, 2));
    EXPECT_TRUE(BKDataShare::isNeedLogin());
}

} // namespace
