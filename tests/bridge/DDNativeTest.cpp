/*
 * Calls the DDNative receivers the way a host would and checks that the resulting notifications,
 * surface handler calls and delegate calls wait for runFrame. Recorders keep the posts, which
 * shows lost, doubled or reordered ones alike. The last test calls the receivers from several
 * threads while the main thread keeps running frames, and it compares totals because the order
 * between threads is not fixed.
 */
#include "BridgeTestSupport.h"

#include <atomic>
#include <thread>

using bridgetest::BridgeTest;
using bridgetest::NotificationRecorder;
using bridgetest::runFrame;

namespace {

// Content and key are plain char pointers so that a case can tell null from empty text. The
// dictionary is compared only when posted is true.
struct RemoteCase {
    const char* label;
    const char* content;
    const char* key;
    bool posted;
    std::map<std::string, std::string> dictionary;
};

} // namespace

TEST_F(BridgeTest, RemoteNotificationIsPostedWithItsDictionaryOnTheNextFrame) {
    const std::vector<RemoteCase> cases = {
        {"content and key",
         "Mia sent you a life",
         "gift",
         true,
         {{"DDAPPLICATION_NOTIFICATION_CONTENT", "Mia sent you a life"},
          {"DDAPPLICATION_NOTIFICATION_KEY", "gift"}}},
        {"no key",
         "Come back!",
         nullptr,
         true,
         {{"DDAPPLICATION_NOTIFICATION_CONTENT", "Come back!"}}},
        {"empty key is a key",
         "x",
         "",
         true,
         {{"DDAPPLICATION_NOTIFICATION_CONTENT", "x"}, {"DDAPPLICATION_NOTIFICATION_KEY", ""}}},
        {"no content", nullptr, "gift", false, {}},
    };
    for (const RemoteCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // A new recorder for every case starts with no posts, so the count of one belongs to this
        // case alone. The name is written out, which pins the text itself and not just the
        // constant.
        auto* recorder = new NotificationRecorder("DDAPPLICATION_NOTIFICATION");
        DDNative::nativeDidReceiveRemoteNotification(testCase.content, testCase.key);
        EXPECT_TRUE(recorder->posts.empty());
        runFrame();
        if (testCase.posted) {
            ASSERT_EQ(recorder->posts.size(), 1u);
            EXPECT_EQ(recorder->posts[0].dictionary, testCase.dictionary);
        } else {
            EXPECT_TRUE(recorder->posts.empty());
        }
        recorder->release();
    }
}

TEST_F(BridgeTest, TwoRemoteNotificationsArePostedInArrivalOrder) {
    auto* recorder = new NotificationRecorder(DDApplication::kNotification);
    DDNative::nativeDidReceiveRemoteNotification("first", nullptr);
    DDNative::nativeDidReceiveRemoteNotification("second", nullptr);
    runFrame();
    // Both were queued before a single frame, so this also shows that they are neither merged nor
    // swapped.
    ASSERT_EQ(recorder->posts.size(), 2u);
    EXPECT_EQ(recorder->posts[0].dictionary.at(DDApplication::kNotificationContent), "first");
    EXPECT_EQ(recorder->posts[1].dictionary.at(DDApplication::kNotificationContent), "second");
    recorder->release();
}

TEST_F(BridgeTest, FacebookRequestDataIsPostedUnlessEmpty) {
    auto* recorder = new NotificationRecorder("DDFACEBOOK_NOTIFICATION_REQUEST");
    DDNative::nativeDidReceiveFacebookRequestData("");
    DDNative::nativeDidReceiveFacebookRequestData(nullptr);
    DDNative::nativeDidReceiveFacebookRequestData("{\"request\":\"123\"}");
    runFrame();
    // Empty and null data are dropped without a post, so only the third call counts.
    ASSERT_EQ(recorder->posts.size(), 1u);
    EXPECT_EQ(recorder->posts[0].text, "{\"request\":\"123\"}");
    recorder->release();
}

TEST_F(BridgeTest, FirstSurfaceStartsTheGameAndLaterOnesRestoreDrawing) {
    std::vector<std::string> events;
    // Both handlers write to the local vector, so every surface has to be handled by a frame
    // inside this test.
    DDNative::setSurfaceHandlers(
        [&](int w, int h) {
            events.push_back("start " + std::to_string(w) + "x" + std::to_string(h));
        },
        [&](int w, int h) {
            events.push_back("restore " + std::to_string(w) + "x" + std::to_string(h));
        });
    struct ForegroundRecorder : NotificationRecorder {
        ForegroundRecorder() : NotificationRecorder("event_come_to_foreground") {}
    };
    auto* foreground = new ForegroundRecorder;

    DDNative::nativeSurfaceCreated(0, 640); // no area: not a surface
    DDNative::nativeSurfaceCreated(960, 640);
    EXPECT_TRUE(events.empty());
    runFrame();
    EXPECT_EQ(events, std::vector<std::string>{"start 960x640"});
    // Starting the game is not a return to the foreground, so the first surface posts nothing.
    EXPECT_TRUE(foreground->posts.empty());

    DDNative::nativeSurfaceCreated(1280, 720);
    DDNative::nativeSurfaceCreated(1280, 720);
    runFrame();
    // Two surfaces of the same size still count as two: each one restores drawing and posts its
    // own notification.
    EXPECT_EQ(events,
              (std::vector<std::string>{"start 960x640", "restore 1280x720", "restore 1280x720"}));
    EXPECT_EQ(foreground->posts.size(), 2u);
    foreground->release();
}

// Host threads call every receiver at once while the main thread runs frames; every answer
// arrives exactly once, on the main thread. Run under ThreadSanitizer as well.
TEST_F(BridgeTest, ReceiversAreSafeFromManyThreadsWhileFramesRun) {
    // One object takes both the Facebook and the Weixin answers, so a single count covers them.
    // The counters are plain integers because every call is expected on the main thread.
    class Counter : public DDFacebookDelegate, public DDWeixinDelegate {
    public:
        explicit Counter(std::thread::id main) : m_main(main) {}
        void fbLoginDidFinish(const std::string&, const std::string&, const std::string&,
                              const std::string&, const std::string&, double) override {
            check();
        }
        void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& friends) override {
            check();
            friendsSeen += friends.size();
        }
        void fbSendRequstDidFinish(const std::string&) override { check(); }
        void shareAppLinkDidFinished(int, const std::string&) override { check(); }
        void check() {
            EXPECT_EQ(std::this_thread::get_id(), m_main);
            ++calls;
        }
        int calls = 0;
        std::size_t friendsSeen = 0;

    private:
        std::thread::id m_main;
    } counter(std::this_thread::get_id());

    DDFacebook::login(&counter);
    DDWeixin::shareAppLink(&counter, "t", "x", "u", 1);
    auto* remote = new NotificationRecorder(DDApplication::kNotification);
    std::vector<std::string> tokens;
    DDApplication::setDeviceTokenHandler([&](const std::string& t) { tokens.push_back(t); });

    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    constexpr int kAnswersPerRound = 4; // login, friends, send, share
    std::atomic<int> finished{0};
    std::vector<std::thread> hostThreads;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is copied because the loop goes on changing it, while finished is shared by
        // reference and outlives the threads, which are joined below.
        hostThreads.emplace_back([&finished, t] {
            const engine::ValueVector friends = {
                engine::Value(engine::ValueMap{{"uid", engine::Value(std::to_string(t))}})};
            for (int round = 0; round < kRounds; ++round) {
                DDNative::nativeFbLoginDidFinish("1", "n", "p", "x", "t", round);
                DDNative::nativeFbGetFriendsDidFinish(friends);
                DDNative::nativeFbSendRequstDidFinish("[\"2\"]");
                DDNative::nativeWeixinShareAppLinkDidFinished(0, "ok");
                DDNative::nativeDidReceiveRemoteNotification("hello", nullptr);
                DDNative::nativeDidRegisterForRemoteNotificationsWithDeviceToken("tok");
                (void)DDApplication::getDeviceID(); // the host answering a getter meanwhile
            }
            // Counted after the thread's last receiver call, so once all six have counted, no
            // thread can queue anything more.
            finished.fetch_add(1);
        });
    }
    while (finished.load() < kThreads) {
        runFrame();
    }
    for (std::thread& thread : hostThreads) {
        thread.join();
    }
    // Answers queued after the loop's last frame are still waiting, and this frame delivers them.
    // It has to come after the loop, when nothing more can be added.
    runFrame();

    // 6 threads times 200 rounds times 4 answers make 4800 calls. Each friends list has one entry,
    // so friends, notifications and tokens come to 1200 each; equal tokens are not merged.
    EXPECT_EQ(counter.calls, kThreads * kRounds * kAnswersPerRound);
    EXPECT_EQ(counter.friendsSeen, std::size_t{kThreads * kRounds});
    EXPECT_EQ(remote->posts.size(), std::size_t{kThreads * kRounds});
    EXPECT_EQ(tokens.size(), std::size_t{kThreads * kRounds});
    remote->release();
}
