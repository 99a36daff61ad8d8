/*
 * Drives the Facebook bridge from both ends: a DDFacebook request names the delegate, a DDNative
 * receiver plays the host's answer, and runFrame delivers it. One current delegate gets the
 * answers to different kinds of request, and it is looked up at delivery, so the order of request,
 * answer and frame decides what each test proves. FacebookListener flattens answers to strings,
 * which lets one vector comparison check their content, number and order. The last test sends its
 * answers from real threads instead of the main one.
 */
#include "BridgeTestSupport.h"

#include <memory>
#include <thread>

using bridgetest::BridgeTest;
using bridgetest::runFrame;

namespace {

// Keeps every answer it gets, as text, in arrival order.
class FacebookListener : public DDFacebookDelegate {
public:
    void fbShareScoreDidFinish() override { answers.push_back("shareScore"); }
    void fbSharePictureDidFailed(const std::string& error) override {
        answers.push_back("sharePictureFailed:" + error);
    }
    void fbSharePictureDidFinish() override { answers.push_back("sharePicture"); }
    void fbShareAppLinkDidFailed(const std::string& error) override {
        answers.push_back("shareAppLinkFailed:" + error);
    }
    void fbShareAppLinkDidFinish() override { answers.push_back("shareAppLink"); }
    void fbSendRequstDidFinish(const std::string& result) override {
        answers.push_back("sent:" + result);
    }
    void fbSendRequstDidFailed(const std::string& error) override {
        answers.push_back("sendFailed:" + error);
    }
    void fbGetFriendsDidFailed(const std::string& error) override {
        answers.push_back("friendsFailed:" + error);
    }
    void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& list) override {
        answers.push_back("friends");
        friends = list;
    }
    void fbLoginDidFailed(const std::string& error) override {
        answers.push_back("loginFailed:" + error);
    }
    void fbLoginDidFinish(const std::string& uid, const std::string& name,
                          const std::string& pictureUrl, const std::string& extra,
                          const std::string& accessToken, double expirationDate) override {
        // The date is kept apart as a double, so a test can compare it by value instead of by its
        // text form.
        answers.push_back("login:" + uid + "|" + name + "|" + pictureUrl + "|" + extra + "|" +
                          accessToken);
        expiration = expirationDate;
    }

    std::vector<std::string> answers;
    std::vector<DDFBFriend> friends;
    double expiration = 0;
};

// A delegate that keeps only the default (empty) operations.
class SilentListener : public DDFacebookDelegate {};

} // namespace

TEST_F(BridgeTest, AnswersWaitForTheNextFrameAndGoToTheCurrentDelegate) {
    FacebookListener lobby;
    FacebookListener dialog;
    DDFacebook::login(&lobby);
    EXPECT_EQ(DDFacebook::getDelegate(), &lobby);

    // The null extra field must read as empty text, which gives the two bars in a row in the
    // expected string.
    DDNative::nativeFbLoginDidFinish("100042", "Mia", "https://pic/1", nullptr, "tok-SECRET",
                                     1893456000.5);
    EXPECT_TRUE(lobby.answers.empty()) << "a receiver only stores and schedules";
    runFrame();
    ASSERT_EQ(lobby.answers,
              std::vector<std::string>{"login:100042|Mia|https://pic/1||tok-SECRET"});
    // The fraction shows that the date stays a double all the way: at this size a float can only
    // step by 128.
    EXPECT_DOUBLE_EQ(lobby.expiration, 1893456000.5);

    // A later request moves the answers to its own delegate, even for an answer already on its
    // way: the delegate is looked up when the work runs.
    DDNative::nativeFbGetFriendsDidFailed("offline");
    DDFacebook::sendRequest("", "", "", "Velorak is awesome", "", &dialog);
    runFrame();
    EXPECT_EQ(lobby.answers.size(), 1u);
    EXPECT_EQ(dialog.answers, std::vector<std::string>{"friendsFailed:offline"});
}

// Asking for friends is enough to make the listener the delegate for login, send and share answers
// too. Eight answers are queued before a single frame, so the comparison also fixes their order; a
// null error arrives as empty text.
TEST_F(BridgeTest, EveryAnswerReachesItsOperation) {
    FacebookListener listener;
    DDFacebook::getFriends(&listener);
    DDNative::nativeFbLoginDidFailed("cancelled");
    DDNative::nativeFbLoginDidFailed(nullptr);
    DDNative::nativeFbSendRequstDidFinish("[\"7\",\"9\"]");
    DDNative::nativeFbSendRequstDidFailed("closed");
    DDNative::nativeFbSharePictureDidFinish();
    DDNative::nativeFbSharePictureDidFailed("no album");
    DDNative::nativeFbShareAppLinkDidFinish();
    DDNative::nativeFbShareAppLinkDidFailed(nullptr);
    runFrame();
    EXPECT_EQ(listener.answers,
              (std::vector<std::string>{"loginFailed:cancelled",
                                        "loginFailed:", "sent:[\"7\",\"9\"]", "sendFailed:closed",
                                        "sharePicture", "sharePictureFailed:no album",
                                        "shareAppLink", "shareAppLinkFailed:"}));
}

// The game tells "nobody was chosen" by the exact text "[]".
TEST_F(BridgeTest, ASendResultWithoutFriendsReadsAsAnEmptyArray) {
    FacebookListener listener;
    DDFacebook::sendRequest("", "", "", "m", "", &listener);
    // Null, empty text and a real empty array must all come out the same, so that one comparison
    // is enough for the game.
    DDNative::nativeFbSendRequstDidFinish(nullptr);
    DDNative::nativeFbSendRequstDidFinish("");
    DDNative::nativeFbSendRequstDidFinish("[]");
    runFrame();
    EXPECT_EQ(listener.answers, (std::vector<std::string>{"sent:[]", "sent:[]", "sent:[]"}));
}

TEST_F(BridgeTest, AnswersGoNowhereWithoutADelegate) {
    DDFacebook::login(nullptr);
    DDNative::nativeFbLoginDidFinish("1", "n", "p", "x", "t", 0);
    DDNative::nativeFbGetFriendsDidFinish({});
    runFrame(); // nothing to call and nothing to crash

    SilentListener silent; // the default operations accept every answer
    DDFacebook::login(&silent);
    DDNative::nativeFbLoginDidFinish("1", "n", "p", "x", "t", 0);
    DDNative::nativeFbSendRequstDidFailed("e");
    runFrame();
}

TEST_F(BridgeTest, ADelegateThatWentAwayGetsNoLateAnswer) {
    auto dialog = std::make_unique<FacebookListener>();
    FacebookListener other;
    DDFacebook::login(dialog.get());
    DDNative::nativeFbLoginDidFinish("1", "Mia", "", "", "t", 0);
    // The answer is already queued when its receiver is destroyed. Destroying the listener has to
    // clear the delegate, since the frame below would otherwise call through a dangling pointer.
    dialog.reset(); // the dialog closed before the frame ran
    EXPECT_EQ(DDFacebook::getDelegate(), nullptr);
    runFrame();

    // Only the current delegate is forgotten when some other one goes away.
    DDFacebook::login(&other);
    { FacebookListener passerBy; }
    // The passer-by was created and destroyed while other was the delegate, so its destructor has
    // to compare before it clears.
    EXPECT_EQ(DDFacebook::getDelegate(), &other);
}

TEST_F(BridgeTest, FriendsAreBuiltFromTheHostsObjects) {
    using engine::Value;
    using engine::ValueMap;
    using engine::ValueVector;
    // Seven entries go in and three come out, in their order. The number 100002 becomes the text
    // id "100002" and the text "1" counts as installed; the last four are dropped without
    // disturbing the rest.
    const ValueVector fromHost = {
        Value(ValueMap{{"uid", Value("100001")},
                       {"bInstalled", Value(true)},
                       {"devices", Value(ValueVector{Value("iOS")})}}),
        // Hosts differ in how they write numbers and booleans.
        Value(ValueMap{{"uid", Value(100002LL)}, {"bInstalled", Value("1")}}),
        Value(ValueMap{{"uid", Value("100003")}, {"bInstalled", Value(false)}}),
        // Not friends: no id, or not an object at all.
        Value(ValueMap{{"bInstalled", Value(true)}}),
        Value(ValueMap{{"uid", Value("")}}),
        Value("100004"),
        Value(),
    };
    FacebookListener listener;
    DDFacebook::getFriends(&listener);
    DDNative::nativeFbGetFriendsDidFinish(fromHost);
    runFrame();

    ASSERT_EQ(listener.friends.size(), 3u);
    EXPECT_EQ(listener.friends[0].uid, "100001");
    EXPECT_TRUE(listener.friends[0].installed);
    EXPECT_EQ(listener.friends[0].devices.asValueVector().size(), 1u);
    EXPECT_EQ(listener.friends[1].uid, "100002");
    EXPECT_TRUE(listener.friends[1].installed);
    // This entry had no devices key, so the value stays null and does not become an empty list.
    EXPECT_TRUE(listener.friends[1].devices.isNull());
    EXPECT_EQ(listener.friends[2].uid, "100003");
    EXPECT_FALSE(listener.friends[2].installed);
}

// A host answering from its own thread while the game goes on: login, then friends, the way the
// lobby chains them.
TEST_F(BridgeTest, AHostAnsweringFromItsOwnThreadIsHeardOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    // The reactions add to this vector from inside the requests, which this test makes on the main
    // thread, so it needs no lock.
    std::vector<std::thread> hostThreads;
    host.setReaction("loginFB", [&](const RecordingHost::Call&) {
        hostThreads.emplace_back(
            [] { DDNative::nativeFbLoginDidFinish("42", "Mia", "", "", "t", 0); });
    });
    host.setReaction("getFriendsFB", [&](const RecordingHost::Call&) {
        hostThreads.emplace_back([] {
            DDNative::nativeFbGetFriendsDidFinish(
                {engine::Value(engine::ValueMap{{"uid", engine::Value("7")}})});
        });
    });

    class Lobby : public DDFacebookDelegate {
    public:
        explicit Lobby(std::thread::id main) : m_main(main) {}
        void fbLoginDidFinish(const std::string& uid, const std::string&, const std::string&,
                              const std::string&, const std::string&, double) override {
            EXPECT_EQ(std::this_thread::get_id(), m_main);
            loggedIn = uid;
            // Called from inside a delivery, so the next request starts while runFrame is still on
            // the stack. Its answer comes from a new thread and is delivered by this frame or a
            // later one.
            DDFacebook::getFriends(this);
        }
        void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& friends) override {
            EXPECT_EQ(std::this_thread::get_id(), m_main);
            friendCount = friends.size();
        }
        std::string loggedIn;
        std::size_t friendCount = 0;

    private:
        std::thread::id m_main;
    } lobby(mainThread);

    DDFacebook::login(&lobby);
    // Each pass joins the threads started so far, so their answers are queued before the frame
    // runs: the first pass delivers the login, whose handler asks for friends, and the second
    // normally delivers the friends. The limit of 1000 turns a lost answer into a failed check
    // instead of an endless loop.
    for (int frame = 0; frame < 1000 && lobby.friendCount == 0; ++frame) {
        for (std::thread& thread : hostThreads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        runFrame();
    }
    // If the friends answer arrives in the very frame that asked for it, the loop ends with that
    // thread not yet joined, and destroying a joinable std::thread terminates the program.
    for (std::thread& thread : hostThreads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    EXPECT_EQ(lobby.loggedIn, "42");
    EXPECT_EQ(lobby.friendCount, 1u);
}
