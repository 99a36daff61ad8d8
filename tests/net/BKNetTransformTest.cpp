/*
 * Sends requests through the four network interfaces to a loopback HTTP server and checks what
 * comes back at a recording delegate. A test sets the server's answers, fills a send record, calls
 * an interface and then runs frames until the delegate has been called, since answers are
 * delivered on the main thread while frames run. Delegate calls and requests received by the
 * server are counted separately, which tells a cached, queued, replaced or dropped request from
 * one that was sent and answered. Tests that are not about waiting for the login call logIn()
 * first, so that their requests go out at once.
 */
#include "NetTestFixture.h"

#include "BKDefaults.h"
#include "BKNetTransformLogin.h"

#include "engine/NotificationCenter.h"

#include <functional>
#include <memory>

using httptest::runFrames;
using httptest::runFramesUntil;

namespace {

// The smallest successful answer. It serves every operation, because parts missing from an answer
// do not turn its status into a failure.
constexpr const char* kOk = R"({"RESULT":{"STATUS":1,"MSG":"ok"}})";

/// The four interfaces of a screen, all reporting to one recording delegate.
struct Interfaces {
    // Declare the delegate before this object: locals are destroyed in reverse order, so the
    // delegate then outlives the interfaces that report to it.
    explicit Interfaces(RecordingNetDelegate* delegate)
        : login(BKInterfaceLogin::create()), upload(BKInterfaceUpload::create()),
          life(BKInterfaceLife::create()), rank(BKInterfaceRank::create()) {
        login->setDelegate(delegate);
        upload->setDelegate(delegate);
        life->setDelegate(delegate);
        rank->setDelegate(delegate);
    }
    // These references keep the interfaces alive while frames run; the autorelease pool drops its
    // own at the end of a frame.
    engine::RefPtr<BKInterfaceLogin> login;
    engine::RefPtr<BKInterfaceUpload> upload;
    engine::RefPtr<BKInterfaceLife> life;
    engine::RefPtr<BKInterfaceRank> rank;
};

// One server operation as a table row: where its request goes, which delegate operation must
// answer it, how to start it, and which interface the delegate must be handed. The functions take
// the Interfaces as an argument, so a row works with whichever set a test has just created.
struct Operation {
    const char* name;
    const char* path;
    const char* delegateOperation;
    std::function<void(Interfaces&)> call;
    std::function<BKNetInterface*(Interfaces&)> interface;
};

// Builds a new table on each call. The rows have different paths, so the server can be given one
// answer per operation. DestroyingInterfacesMidFlightSilencesThem waits for 10 requests, one for
// each row, and that number has to change along with the table.
std::vector<Operation> allOperations() {
    // Captured by copy in the rows that use it, since they are called after this function has
    // returned.
    auto send = [] {
        BKDataSend s;
        s.fillData();
        return s;
    };
    return {
        {"login", BKNetWrapper::kPathLogin, "loginDidFinished",
         [](Interfaces& i) {
             BKDataSendLogin s;
             s.fillData();
             i.login->login(s);
         },
         [](Interfaces& i) { return i.login.get(); }},
        {"uploadToken", BKNetWrapper::kPathUploadToken, "uploadTokenDidFinish",
         [](Interfaces& i) {
             BKDataSendUploadToken s;
             s.fillData();
             s.token = "token-1";
             i.upload->uploadToken(s);
         },
         [](Interfaces& i) { return i.upload.get(); }},
        {"uploadFacebook", BKNetWrapper::kPathBindFacebook, "uploadFacebookDidFinish",
         [](Interfaces& i) {
             BKDataSendBindFacebook s;
             s.fillData();
             i.upload->uploadFacebook(s);
         },
         [](Interfaces& i) { return i.upload.get(); }},
        {"askLife", BKNetWrapper::kPathAskLife, "askLifeDidFinish",
         [](Interfaces& i) {
             BKDataSendAskLife s;
             s.fillData();
             i.life->askLife(s);
         },
         [](Interfaces& i) { return i.life.get(); }},
        {"sendLife", BKNetWrapper::kPathSendLife, "sendLifeDidFinish",
         [](Interfaces& i) {
             BKDataSendAskLife s;
             s.fillData();
             i.life->sendLife(s);
         },
         [](Interfaces& i) { return i.life.get(); }},
        {"confirmLife", BKNetWrapper::kPathConfirmLife, "confirmLifeDidFinish",
         [](Interfaces& i) {
             BKDataSendAskLife s;
             s.fillData();
             i.life->confirmLife(s);
         },
         [](Interfaces& i) { return i.life.get(); }},
        {"lifeRequests", BKNetWrapper::kPathLifeRequests, "lifeRequestsDidFinish",
         [send](Interfaces& i) { i.life->lifeRequests(send()); },
         [](Interfaces& i) { return i.life.get(); }},
        {"lifeReceives", BKNetWrapper::kPathLifeReceives, "lifeReceivesDidFinish",
         [send](Interfaces& i) { i.life->lifeReceives(send()); },
         [](Interfaces& i) { return i.life.get(); }},
        {"getRanking", BKNetWrapper::kPathRanking, "getRankingDidFinished",
         [](Interfaces& i) {
             BKDataSendRanking s;
             s.fillData();
             s.lv = 1001;
             i.rank->getRanking(s);
         },
         [](Interfaces& i) { return i.rank.get(); }},
        {"uploadScore", BKNetWrapper::kPathUploadScore, "uploadScoreDidFinished",
         [](Interfaces& i) {
             BKDataSendScore s;
             s.fillData();
             s.lv = 1005;
             s.score = 61.25f;
             i.rank->uploadScore(s);
         },
         [](Interfaces& i) { return i.rank.get(); }},
    };
}

class BKNetTransformTest : public NetTest {};

// Each operation, answered and failed on real loopback HTTP: one call of its own delegate
// operation, on the main thread, with the interface that made it.
TEST_F(BKNetTransformTest, EveryOperationReportsOnceThroughItsInterface) {
    logIn();
    for (const Operation& op : allOperations()) {
        m_server.setAnswer(op.path, 200, kOk);
    }
    // The refused round has to come last: the base URL is not set back inside the loop, so later
    // requests no longer reach m_server.
    for (const bool serverUp : {true, false}) {
        if (!serverUp) {
            BKNetWrapper::setBaseURL(loopback::refusingUrl());
        }
        for (const Operation& op : allOperations()) {
            SCOPED_TRACE(std::string(op.name) + (serverUp ? " answered" : " refused"));
            // Each operation gets its own cache directory per round, for example one ending in
            // "getRankinga/" and one in "getRankingb/". With a shared one, the ranking stored in
            // the first round could answer the second, and the refused connection would go
            // unnoticed.
            SHSupports::SHCacheManager::shareManager()->setCachePath(m_directory + op.name +
                                                                     (serverUp ? "a/" : "b/"));
            std::filesystem::create_directories(m_directory + op.name + (serverUp ? "a" : "b"));
            RecordingNetDelegate delegate;
            Interfaces interfaces(&delegate);
            // The server's list grows over the whole loop, so the check below is for one more than
            // before, not for a total.
            const std::size_t before = m_server.receivedCount();
            op.call(interfaces);
            ASSERT_TRUE(runFramesUntil([&] { return !delegate.calls.empty(); }));
            // The wait ends at the first report; these extra frames give a second one the chance
            // to show up before the calls are counted.
            runFrames(5);
            ASSERT_EQ(delegate.calls.size(), 1u);
            EXPECT_EQ(delegate.calls[0].operation, op.delegateOperation);
            // A refused connection still reaches the delegate, as status 0 with an empty message,
            // so a screen is not left waiting.
            EXPECT_EQ(delegate.calls[0].status, serverUp ? 1u : 0u);
            EXPECT_EQ(delegate.calls[0].msg, serverUp ? "ok" : "");
            EXPECT_EQ(delegate.calls[0].interface, op.interface(interfaces));
            EXPECT_TRUE(delegate.calls[0].onMainThread);
            if (serverUp) {
                ASSERT_EQ(m_server.receivedCount(), before + 1);
                EXPECT_EQ(m_server.received().back().path, op.path);
                EXPECT_EQ(m_server.received().back().method, "POST");
            }
        }
    }
}

TEST_F(BKNetTransformTest, TheNewestCallForASlotReplacesTheOlderOne) {
    logIn();
    m_server.setAnswer(BKNetWrapper::kPathSendLife, {200, kOk, 50});
    RecordingNetDelegate delegate;
    Interfaces interfaces(&delegate);
    BKDataSendAskLife first;
    first.fillData();
    first.uids = "[1]";
    // A copy, so the two requests differ in nothing but their uids and the server's record shows
    // which one arrived.
    BKDataSendAskLife second = first;
    second.uids = "[2]";
    interfaces.life->sendLife(first);
    // Made before any frame has run, so the first call cannot have reported yet. Both use the same
    // slot, and only this one may reach the delegate.
    interfaces.life->sendLife(second);
    ASSERT_TRUE(runFramesUntil([&] { return !delegate.calls.empty(); }));
    // Leaves time for a late report of the replaced call, which would make the count 2.
    runFrames(10);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].operation, "sendLifeDidFinish");
    const auto received = m_server.received();
    // Asks only that the second request arrived. The first may or may not have reached the server
    // before it was replaced, so the number of requests is not fixed. The uids travel as the form
    // field "fuids".
    EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const loopback::Received& r) {
        return r.form.find("fuids")->second == "[2]";
    }));
    // Neither the replaced request nor the finished one may stay behind in the transform's
    // bookkeeping.
    EXPECT_EQ(interfaces.life->getTransform()->getRequestCount(), 0u);
}

// Requests that need a logged-in player wait for the login's notification (whatever its
// outcome) and go out with the parameters of the moment they were built.
TEST_F(BKNetTransformTest, RequestsWaitForTheLoginAndGoOutAfterIt) {
    m_server.setAnswer(BKNetWrapper::kPathRanking, 200, R"({"RESULT":{"STATUS":1},"RANK100":[]})");
    m_server.setAnswer(BKNetWrapper::kPathUploadToken, 200, kOk);
    // The login the ranking starts is held until the test lets it answer, and it fails: the
    // player still has no user id.
    m_server.setAnswer(BKNetWrapper::kPathLogin, 200, R"({"RESULT":{"STATUS":0,"MSG":"no"}})");
    // Has to be in place before getRanking below, which starts the login by itself; otherwise the
    // login could end before the queued state is looked at.
    m_server.hold(BKNetWrapper::kPathLogin);
    RecordingNetDelegate delegate;
    Interfaces interfaces(&delegate);
    // The whole test rests on this: with a player already logged in, the ranking would go out at
    // once and nothing would wait.
    ASSERT_TRUE(BKDataShare::isNeedLogin());
    BKDataSendRanking ranking;
    ranking.fillData();
    ranking.lv = 1001;
    interfaces.rank->getRanking(ranking);
    BKDataSendUploadToken token;
    token.fillData();
    interfaces.upload->uploadToken(token); // never waits
    // The token request was made second but is answered first, so a request that waits for the
    // login does not hold up the others.
    ASSERT_TRUE(runFramesUntil([&] { return delegate.calls.size() == 1; }));
    EXPECT_EQ(delegate.calls[0].operation, "uploadTokenDidFinish");
    EXPECT_TRUE(
        interfaces.rank->getTransform()->isRequestQueued(BKNetTransformRank::kSlotGetRanking));
    // Picks the ranking requests out of the server's list, which also holds the login and the
    // token upload.
    const auto rankingRequests = [&] {
        std::vector<loopback::Received> found;
        for (const loopback::Received& received : m_server.received()) {
            if (received.path == BKNetWrapper::kPathRanking) {
                found.push_back(received);
            }
        }
        return found;
    };
    EXPECT_TRUE(rankingRequests().empty());
    m_server.release(BKNetWrapper::kPathLogin);

    // The login ends: the held request goes out, with the ids of the moment it was built.
    ASSERT_TRUE(runFramesUntil([&] { return delegate.calls.size() == 2; }));
    EXPECT_EQ(delegate.calls[1].operation, "getRankingDidFinished");
    EXPECT_EQ(delegate.calls[1].status, 1u);
    const auto received = rankingRequests();
    ASSERT_EQ(received.size(), 1u);
    // The login brought no user id, and the form was built before it ended anyway, so the request
    // carries 0.
    EXPECT_EQ(received[0].form.find("userid")->second, "0");
    EXPECT_EQ(received[0].form.find("lv")->second, "1001");

    // A second notification sends nothing again.
    const std::size_t before = m_server.receivedCount();
    // Posted by hand, as if another login had ended. The ranking left the queue when it was sent,
    // so there is nothing to send again.
    engine::NotificationCenter::getInstance()->postNotification(BKDataShare::kNotificationLoggedIn);
    runFrames(20);
    EXPECT_EQ(m_server.receivedCount(), before);
}

TEST_F(BKNetTransformTest, ARankingPageIsAnsweredFromTheCacheForTenMinutes) {
    logIn();
    m_server.setAnswer(BKNetWrapper::kPathRanking, 200,
                       R"({"RESULT":{"STATUS":1},"RANK100":[{"UID":5,"COINSGEMS":30}]})");
    RecordingNetDelegate delegate;
    Interfaces interfaces(&delegate);
    // Asks for the same page twice. The first round goes to the server and stores the page, the
    // second is answered from the cache.
    for (int i = 0; i < 2; ++i) {
        BKDataSendRanking ranking;
        ranking.fillData();
        ranking.lv = 2003;
        interfaces.rank->getRanking(ranking);
        // Calls add up in the delegate, so the first round waits for 1 and the second for 2; a
        // cached answer reaches the delegate just like a fresh one.
        ASSERT_TRUE(runFramesUntil([&] { return delegate.calls.size() == std::size_t(i + 1); }));
        ASSERT_EQ(delegate.ranking.ranks.size(), 1u);
        EXPECT_EQ(delegate.ranking.ranks[0].uid, 5u);
    }
    // Two reports but a single request. The count also shows that logIn() itself sends nothing to
    // this server.
    EXPECT_EQ(m_server.receivedCount(), 1u);
}

TEST_F(BKNetTransformTest, AnUnreadableAnswerArrivesAsAFailure) {
    logIn();
    // An error status together with a body that is not JSON. The delegate gets the same status 0
    // as for a refused connection, with an empty friend list.
    m_server.setAnswer(BKNetWrapper::kPathLifeRequests, 500, "<html>oops</html>");
    RecordingNetDelegate delegate;
    Interfaces interfaces(&delegate);
    BKDataSend send;
    send.fillData();
    interfaces.life->lifeRequests(send);
    ASSERT_TRUE(runFramesUntil([&] { return !delegate.calls.empty(); }));
    EXPECT_EQ(delegate.calls[0].operation, "lifeRequestsDidFinish");
    EXPECT_EQ(delegate.calls[0].status, 0u);
    EXPECT_TRUE(delegate.lifeAsk.friends.empty());
}

TEST_F(BKNetTransformTest, LoginProgressIsForwardedWithTheInterface) {
    // The 30000 spaces after the JSON make the body long enough to arrive in pieces. JSON allows
    // trailing white space, so the session id must still be read.
    m_server.setAnswer(
        BKNetWrapper::kPathLogin,
        {200, std::string(R"({"RESULT":{"STATUS":1},"SESSION_ID":"s"})") + std::string(30000, ' '),
         0, 3, 60});
    RecordingNetDelegate delegate;
    Interfaces interfaces(&delegate);
    BKDataSendLogin login;
    login.fillData();
    interfaces.login->login(login);
    ASSERT_TRUE(runFramesUntil([&] { return !delegate.calls.empty(); }));
    ASSERT_FALSE(delegate.progresses.empty());
    // The last progress reported has to be the full 1.0, whatever steps came before it.
    EXPECT_DOUBLE_EQ(delegate.progresses.back(), 1.0);
    EXPECT_EQ(delegate.progressInterface, interfaces.login.get());
    EXPECT_EQ(delegate.login.sessionId, "s");
}

// A screen that goes away while its requests run hears nothing, and nothing touches it: the
// workers finish on their own references.
TEST_F(BKNetTransformTest, DestroyingInterfacesMidFlightSilencesThem) {
    logIn();
    for (const Operation& op : allOperations()) {
        m_server.setAnswer(op.path, {200, kOk, 100});
    }
    // Held by pointer so that it can be freed in the middle of the test, while workers may still
    // be busy with their requests.
    auto delegate = std::make_unique<RecordingNetDelegate>();
    {
        Interfaces interfaces(delegate.get());
        for (const Operation& op : allOperations()) {
            op.call(interfaces);
        }
        // Every operation has to be at the server before the interfaces go; otherwise some would
        // be dropped before they were sent and the case of a running request would not be covered.
        ASSERT_TRUE(runFramesUntil([&] { return m_server.receivedCount() >= 10; }));
    }
    runFrames(3); // the autorelease pool lets go of the interfaces
    // Comes only after the frames above: an interface that is still alive could report to the
    // freed delegate.
    delegate.reset();
    // No frames run during the sleep, so workers can finish while the main thread handles nothing;
    // the frames after it then deliver whatever they left behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runFrames(10);
    // Nothing was called on the freed delegate (ASan would catch it); a new screen works.
    RecordingNetDelegate other;
    Interfaces fresh(&other);
    BKDataSend send;
    send.fillData();
    fresh.life->lifeReceives(send);
    ASSERT_TRUE(runFramesUntil([&] { return !other.calls.empty(); }));
    EXPECT_EQ(other.calls.size(), 1u);
}

TEST_F(BKNetTransformTest, WithoutADelegateNothingIsSent) {
    logIn();
    // The transform is used directly, without an interface, and so has no delegate set.
    engine::RefPtr<BKNetTransformLogin> transport(BKNetTransformLogin::create());
    BKDataSendLogin login;
    login.fillData();
    transport->login(login);
    // Checked right after the call: the request is turned away at once, not queued for later. The
    // frames and the server's count below confirm that nothing follows.
    EXPECT_EQ(transport->getRequestCount(), 0u);
    runFrames(20);
    EXPECT_EQ(m_server.receivedCount(), 0u);
}

TEST_F(BKNetTransformTest, UserInfoIsRetainedUntilReplacedOrTheInterfaceGoes) {
    engine::RefPtr<BKDataSendScore> first(engine::autoreleased(new BKDataSendScore));
    engine::RefPtr<BKDataSendScore> second(engine::autoreleased(new BKDataSendScore));
    // Lets the autorelease pool drop its references, which leaves each record with the single one
    // held here. Without this frame, every count below would be one higher.
    runFrames(1);
    {
        engine::RefPtr<BKInterfaceRank> rank(BKInterfaceRank::create());
        rank->setUserInfo(first.get());
        EXPECT_EQ(first->getReferenceCount(), 2u);
        rank->setUserInfo(second.get());
        // Replacing the user info gives the first record back its single reference, while the
        // second now has two.
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(rank->getUserInfo(), second.get());
        // Drops the pool's reference to the interface, so that leaving the block destroys it and
        // releases the second record.
        runFrames(1);
    }
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

} // namespace
