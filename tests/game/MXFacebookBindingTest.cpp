// Connecting the social account from each of the three screens that offer it (the lobby's
// social button, the leaderboard's invite row, the lives dialog's ask button): the login, the
// friends and the binding against scripted host answers and a loopback server, what each screen
// stores, and what it does next.

#include "OnlineMenuTestFixture.h"

#include "BKDialog.h"
#include "MXLoadMoreCell.h"
#include "MXLobbyLayer.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "SHDialogQueue.h"

#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

#include <functional>
#include <map>

namespace {

// The login test uses this path twice: the scripted server answers it, and the forms posted to it
// are counted.
constexpr const char* kBindPath = "/friend/bind/facebook/v1.0";
constexpr const char* kNickKey = "SANDBOX_FACEBOOK_NICK";
constexpr const char* kAvatarKey = "SANDBOX_FACEBOOK_AVARTAR";
constexpr const char* kHeadUrlKey = "SANDBOX_FACEBOOK_HEADURL";
constexpr const char* kFriendListKey = "SANDBOX_ACQUIRE_FBFRIENDLIST";
constexpr const char* kLoggedIn = "NOTIFICATION_FACEBOOK_LOGGEDIN";

/// Counts the posts of one notification.
class PostCounter : public engine::Ref {
public:
    // Observing lasts exactly as long as the object: the constructor registers under the name and
    // the destructor removes the same pair, so the center keeps no entry for a destroyed counter.
    explicit PostCounter(const char* name) : m_name(name) {
        engine::NotificationCenter::getInstance()->addObserver(
            this, engine::callfuncO_selector(&PostCounter::posted), name, nullptr);
    }
    ~PostCounter() override {
        engine::NotificationCenter::getInstance()->removeObserver(this, m_name);
    }
    void posted(engine::Ref*) { ++count; }
    int count = 0;

private:
    // Only the pointer is kept and the destructor reads it again, so the string must outlive the
    // counter. A constant such as kLoggedIn does.
    const char* m_name;
};

class MXFacebookBindingTest : public OnlineMenuTest {
protected:
    void SetUp() override {
        OnlineMenuTest::SetUp();
        // Drops whatever the base set-up made the host record, so tests start from an empty call
        // list.
        recordingHost().clearCalls();
    }

    // Sets how the host answers from now on. Each reaction calls the native callback itself, so no
    // real login takes place. The friends answer is scripted even for a failing login, so a
    // missing bind is not due to a missing friend list.
    static void scriptHost(bool loginWorks) {
        recordingHost().setReaction("loginFB", [loginWorks](auto&) {
            if (loginWorks) {
                // These values come back in the login test: 1001 as facebookuid, Rae as nickname,
                // tok as accesstoken, and the address as the stored picture.
                DDNative::nativeFbLoginDidFinish("1001", "Rae", "http://pic/rae", "", "tok", 1.0e9);
            } else {
                DDNative::nativeFbLoginDidFailed("cancelled");
            }
        });
        recordingHost().setReaction("getFriendsFB", [](auto&) {
            engine::ValueMap a{{"uid", engine::Value("1002")}};
            engine::ValueMap b{{"uid", engine::Value("1003")}};
            DDNative::nativeFbGetFriendsDidFinish({engine::Value(a), engine::Value(b)});
        });
    }

    /// One screen that connects the account: how to start the connection there, the key it
    /// keeps the picture under, and whether it goes on to the friend picker once bound.
    struct Screen {
        const char* name;
        std::function<void()> connect;
        const char* pictureKey;
        // Also decides the expected number of logged-in posts: one if true, none if false.
        bool asksFriendsWhenBound;
    };

    /// Shows the dialog `make` builds, alone on a new scene.
    template <typename Make> static auto showDialog(Make make) {
        // The queue is emptied and the scene replaced before `make` runs, so nothing from the
        // previous screen is left for onScreen to find.
        SHUI::SHDialogQueue::purgeSharedQueue();
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        frames(2);
        auto* dialog = make();
        SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
        frames(kGrowInFrames);
        return dialog;
    }

    /// Each screen on a scene of its own.
    static std::vector<Screen> screens() {
        return {
            {"leaderboard",
             [] {
                 showDialog([] { return MXRankDlg::create(0, 0, nullptr, nullptr); });
                 MXRankLayer* board = onScreen<MXRankLayer>();
                 // A failed ASSERT leaves only this lambda, not the test that called it; the test
                 // then stops at its own check for the bind or the tip.
                 ASSERT_NE(board, nullptr);
                 // No ranking answer: the player's row, then the invite row.
                 auto* invite = dynamic_cast<MXLoadMoreCell*>(
                     board->tableCellAtIndex(board->getTableView(), 1));
                 // The cast gives null if row 1 is another kind of cell, so a changed row order is
                 // reported here.
                 ASSERT_NE(invite, nullptr);
                 board->loadMore(invite);
             },
             kHeadUrlKey, true},
            {"lives dialog",
             [] {
                 // Set before the dialog is created, so it is built for a player with no lives.
                 BKDataGame::shareGame()->lives = 0;
                 showDialog([] { return MXNoMoreLifeDlg::create(); })->OnConnect();
             },
             kAvatarKey, true},
            {"lobby",
             [] {
                 // The lobby is a scene of its own, not a queued dialog, so it repeats the
                 // clearing steps instead of using showDialog.
                 SHUI::SHDialogQueue::purgeSharedQueue();
                 engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
                 frames(2);
                 MXLobbyLayer* lobby = onScreen<MXLobbyLayer>();
                 ASSERT_NE(lobby, nullptr);
                 lobby->clickFacebook();
             },
             kAvatarKey, false},
        };
    }
};

TEST_F(MXFacebookBindingTest, EachScreenBindsTheFriendsAndKeepsThePictureUnderItsKey) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
        // The lives dialog and the lobby share kAvatarKey, so without this reset the lobby could
        // pass on the picture stored one pass earlier.
        for (const char* key : {kNickKey, kAvatarKey, kHeadUrlKey}) {
            settings->setStringForKey(key, "");
        }
        settings->setBoolForKey(kFriendListKey, false);
        recordingHost().clearCalls();
        // Posted forms add up across the loop, so each pass compares with its own starting count:
        // with one earlier bind, it expects two.
        const std::size_t bindsBefore = formsTo(kBindPath).size();
        m_server.setAnswer(kBindPath, 200, R"({"RESULT":{"STATUS":1,"MSG":""},"NEW_FRIENDS":[]})");
        scriptHost(true);
        const engine::RefPtr<PostCounter> loggedIn(new PostCounter(kLoggedIn));
        // The RefPtr took its own reference, so this gives up the one from `new`. The counter then
        // dies, and stops observing, at the end of each pass.
        loggedIn->release();

        screen.connect();
        httptest::runFramesUntil([&] { return formsTo(kBindPath).size() > bindsBefore; }, 5.0);
        ASSERT_EQ(formsTo(kBindPath).size(), bindsBefore + 1);
        const auto form = formsTo(kBindPath).back();
        // Stops before the next line would dereference a missing entry.
        ASSERT_EQ(form.count("fbuids"), 1u);
        EXPECT_EQ(form.find("fbuids")->second, "[1002,1003]");
        EXPECT_EQ(form.find("facebookuid")->second, "1001");
        EXPECT_EQ(form.find("nickname")->second, "Rae");
        EXPECT_EQ(form.find("accesstoken")->second, "tok");
        // The form reaches the server before the game has handled the reply, so the stored flag is
        // awaited separately. The three extra frames let follow-up steps run before they are
        // counted.
        httptest::runFramesUntil([&] { return settings->getBoolForKey(kFriendListKey, false); },
                                 5.0);
        frames(3);
        EXPECT_TRUE(settings->getBoolForKey(kFriendListKey, false));
        EXPECT_EQ(settings->getStringForKey(kNickKey, ""), "Rae");
        // Both keys are checked, so a picture under the wrong one fails too: for the leaderboard,
        // kHeadUrlKey must hold the address and kAvatarKey stay blank.
        for (const char* key : {kAvatarKey, kHeadUrlKey}) {
            EXPECT_EQ(settings->getStringForKey(key, ""),
                      std::string(key) == screen.pictureKey ? "http://pic/rae" : "")
                << key;
        }
        EXPECT_EQ(recordingHost().countOf("sendRequestFB"), screen.asksFriendsWhenBound ? 1u : 0u);
        EXPECT_EQ(loggedIn->count, screen.asksFriendsWhenBound ? 1 : 0);
    }
}

TEST_F(MXFacebookBindingTest, AFailedLoginOnAnyScreenShowsTheRetryTipAndBindsNothing) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        engine::UserDefault::sharedUserDefault()->setBoolForKey(kFriendListKey, false);
        const std::size_t bindsBefore = formsTo(kBindPath).size();
        scriptHost(false);
        screen.connect();
        BKDialog* tip = nullptr;
        // The predicate also stores the dialog it finds. Since connecting clears the queue and
        // replaces the scene, a tip from the previous screen is not mistaken for this one.
        httptest::runFramesUntil([&] { return (tip = onScreen<BKDialog>()) != nullptr; }, 5.0);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getMessageLabel()->getString(),
                  "Facebook authorization failed, please retry.");
        // The default is true, so this passes only if false is really stored; a missing key would
        // fail.
        EXPECT_FALSE(engine::UserDefault::sharedUserDefault()->getBoolForKey(kFriendListKey, true));
        // Gives a bind sent by mistake a few frames to show up before the count is compared.
        frames(3);
        EXPECT_EQ(formsTo(kBindPath).size(), bindsBefore);
    }
}

} // namespace
