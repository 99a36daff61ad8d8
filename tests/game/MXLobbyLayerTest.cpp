// The lobby: the lives bar and its countdown, the request badge, the skip-gain dialog, the Back
// key and connecting the social account against scripted host answers and a loopback server.

#include "OnlineMenuTestFixture.h"

#include "BKDialog.h"
#include "BKSkipPlusDlg.h"
#include "MXASLivesDlg.h"
#include "MXLobbyLayer.h"
#include "MXNoMoreLifeDlg.h"
#include "MXShopLayer.h"
#include "SHBadgeNumber.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"

#include "engine/MenuItem.h"
#include "engine/UserDefault.h"

namespace {

// Runs the lobby as the current scene and checks that its labels, badge and buttons follow the
// shared data. Tests change lives, skips or friend lists, then run frames or post a notification
// and read the widgets back. The social button has two modes, connecting or opening the requests,
// and the stored kFriendListKey decides which one a new lobby starts in. That key and the host
// reactions are therefore set before openLobby.
class MXLobbyLayerTest : public OnlineMenuTest {
protected:
    MXLobbyLayer* openLobby() {
        engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
        // The scene swap needs frames to happen; only then can the lookup find the new lobby.
        frames(2);
        return onScreen<MXLobbyLayer>();
    }
    static void setFriends(bool gifts, std::size_t count) {
        BKDataRcvLifeAsk record;
        record.status = 1;
        // The entries stay blank, because the badge needs only their number. A count of 0 empties
        // the list again.
        record.friends.resize(count);
        if (gifts) {
            BKDataShare::shareData()->lifeReceivesDidFinish(record, nullptr);
        } else {
            BKDataShare::shareData()->lifeRequestsDidFinish(record, nullptr);
        }
    }
};

TEST_F(MXLobbyLayerTest, CountdownTextsKeepTwoDigits) {
    struct Case {
        int seconds;
        const char* text;
    };
    // 9 needs padding in both halves, and 65 is one minute and 5 seconds, so "01:05". 599 and 600
    // lie on either side of the step to two-digit minutes.
    for (const Case& c : {Case{9, "00:09"}, Case{65, "01:05"}, Case{599, "09:59"},
                          Case{600, "10:00"}, Case{754, "12:34"}}) {
        EXPECT_EQ(MXLobbyLayer::formatlastTime(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(MXLobbyLayerTest, TheLivesBarShowsCountAndCountdown) {
    BKDataGame::shareGame()->lives = 5;
    MXLobbyLayer* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->getCountdownLabel()->getString(), "Full");
    // The bytes are the UTF-8 multiplication sign. The digit stands in its own literal, because a
    // hex escape takes in every hex digit that follows and would swallow the 5.
    EXPECT_EQ(lobby->getLivesLabel()->getString(), "\xC3\x97"
                                                   "5");
    BKDataShare::shareData()->lifeReduce(1);
    // One second and one frame, enough for the lobby's next refresh to show 4 lives and start
    // counting.
    frames(61);
    EXPECT_EQ(lobby->getLivesLabel()->getString(), "\xC3\x97"
                                                   "4");
    // Only the length is checked, since the exact time left depends on the clock.
    EXPECT_EQ(lobby->getCountdownLabel()->getString().size(), 5u) << "mm:ss";
}

TEST_F(MXLobbyLayerTest, TheBadgeCountsGiftsBeforeAsks) {
    engine::UserDefault::sharedUserDefault()->setBoolForKey(MXLobbyLayer::kFriendListKey, true);
    MXLobbyLayer* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->getFacebookItem()->isEnabled()) << "message mode waits for requests";
    // Connected, nothing waiting: the message button does nothing.
    lobby->clickFacebook();
    frames(2);
    EXPECT_EQ(onScreen<MXASLivesDlg>(), nullptr);

    // With 3 asks and 2 gifts waiting the badge must read 2: gifts win, and the two lists are not
    // added up to 5.
    setFriends(false, 3);
    setFriends(true, 2);
    frames(1);
    EXPECT_TRUE(lobby->getBadge()->isVisible());
    EXPECT_EQ(lobby->getBadge()->getNumber(), 2);
    EXPECT_TRUE(lobby->getFacebookItem()->isEnabled());
    const bool lit = lobby->getLight()->isVisible();
    frames(30);
    EXPECT_NE(lobby->getLight()->isVisible(), lit) << "the light blinks every half second";
    setFriends(true, 0);
    frames(1);
    // Gifts empty: the asks count.
    lobby->ShowASLife(nullptr);
    EXPECT_EQ(lobby->getBadge()->getNumber(), 3);

    tapOn(lobby->getFacebookItem());
    frames(kGrowInFrames);
    EXPECT_NE(onScreen<MXASLivesDlg>(), nullptr);
    // No frame runs before the checks, so the badge and the light have to go off inside the
    // notification call itself.
    engine::NotificationCenter::getInstance()->postNotification(MXLobbyLayer::kLifeEndNotification);
    EXPECT_FALSE(lobby->getBadge()->isVisible());
    EXPECT_FALSE(lobby->getLight()->isVisible());
}

TEST_F(MXLobbyLayerTest, SkipsGainedShowOneDialogOnce) {
    // The gain is already pending when the lobby opens, so the lobby has to pick it up without a
    // notification.
    BKDataShare::shareData()->setIncrementSkip(2);
    openLobby();
    frames(kGrowInFrames);
    EXPECT_NE(onScreen<BKSkipPlusDlg>(), nullptr);
    EXPECT_EQ(BKDataShare::shareData()->getIncrementSkip(), 0u);
    // The counter was cleared when the dialog was shown. Posting the change again finds nothing
    // gained; a second dialog would be waiting in the queue here.
    engine::NotificationCenter::getInstance()->postNotification(
        BKDataShare::kChangedSkipsNotification);
    EXPECT_EQ(SHUI::SHDialogQueue::shareQueue()->getQueue().size(), 0u);
}

TEST_F(MXLobbyLayerTest, BackAsksTheHostAndButtonsOpenTheirDialogs) {
    MXLobbyLayer* lobby = openLobby();
    engine::InputDriver::getInstance()->pressBack();
    frames(2);
    // Back passes the question to the host exactly once.
    EXPECT_EQ(recordingHost().countOf("showExitConfirmDlg"), 1u);
    lobby->clickLife();
    frames(kGrowInFrames);
    ASSERT_NE(onScreen<MXNoMoreLifeDlg>(), nullptr);
    // Closes the lives dialog and lets it leave before the avatar button opens the shop.
    onScreen<MXNoMoreLifeDlg>()->OnClose();
    frames(kGrowInFrames);
    lobby->clickAvatar();
    frames(kGrowInFrames);
    ASSERT_NE(onScreen<MXShopLayer>(), nullptr);
    EXPECT_EQ(onScreen<MXShopLayer>()->getTab(), 1);
}

TEST_F(MXLobbyLayerTest, TheSocialCaptionFitsRightOfItsIconInEveryLanguage) {
    constexpr float kIconRight = 38; // where the item picture's icon ends, from its left edge
    constexpr float kFrame = 3;      // the picture's frame line
    for (const char* language : {"en", "zh", "ja", "ko"}) {
        for (const bool connected : {false, true}) {
            SCOPED_TRACE(std::string(language) + (connected ? " message" : " connect"));
            setLanguage(language);
            // Set before the lobby is opened, so that each language is measured with both
            // captions.
            engine::UserDefault::sharedUserDefault()->setBoolForKey(MXLobbyLayer::kFriendListKey,
                                                                    connected);
            MXLobbyLayer* lobby = openLobby();
            engine::Label* caption = lobby->getFacebookLabel();
            EXPECT_EQ(caption->getString(), SHLanguages::curLanguages()->valueForString(
                                                connected ? "Message" : "Facebook"));
            EXPECT_EQ(caption->getLines().size(), 1u);
            const engine::Rect item = worldBox(lobby->getFacebookItem());
            // The allowed box leaves out the icon on the left and the frame on the other sides. An
            // item of 150 by 40 would leave 109 by 34, starting 38 in and 3 up.
            EXPECT_TRUE(inside(inkBox(caption),
                               engine::Rect(item.getMinX() + kIconRight, item.getMinY() + kFrame,
                                            item.size.width - kIconRight - kFrame,
                                            item.size.height - 2 * kFrame)));
        }
    }
}

TEST_F(MXLobbyLayerTest, ConnectingBindsTheFriendsAndSwitchesToMessages) {
    m_server.setAnswer("/friend/bind/facebook/v1.0", 200,
                       R"({"RESULT":{"STATUS":1,"MSG":""},"NEW_FRIENDS":[]})");
    // The login answer carries the player's own id and nick. The friends are fetched next, and
    // their ids are then sent to the server to be bound.
    recordingHost().setReaction("loginFB", [](auto&) {
        DDNative::nativeFbLoginDidFinish("1001", "Rae", "http://pic", "", "tok", 1.0e9);
    });
    recordingHost().setReaction("getFriendsFB", [](auto&) {
        engine::ValueMap a{{"uid", engine::Value("1002")}};
        engine::ValueMap b{{"uid", engine::Value("1003")}};
        DDNative::nativeFbGetFriendsDidFinish({engine::Value(a), engine::Value(b)});
    });
    MXLobbyLayer* lobby = openLobby();
    tapOn(lobby->getFacebookItem());
    const auto form = waitForRequest("/friend/bind/facebook/v1.0");
    ASSERT_EQ(form.count("fbuids"), 1u);
    // The friends' uid values are joined in the order the host gave them, while the player's own
    // id travels in a separate field.
    EXPECT_EQ(form.find("fbuids")->second, "[1002,1003]");
    EXPECT_EQ(form.find("facebookuid")->second, "1001");
    // The caption changes only after the server's reply has come back over the loopback, hence the
    // wait. The check after it is what reports a timeout.
    httptest::runFramesUntil([&] { return lobby->getFacebookLabel()->getString() == "Message"; },
                             5.0);
    EXPECT_EQ(lobby->getFacebookLabel()->getString(), "Message");
    EXPECT_EQ(lobby->getNickLabel()->getString(), "Rae");
    // The default of false makes a key that was never written fail the test.
    EXPECT_TRUE(engine::UserDefault::sharedUserDefault()->getBoolForKey(
        MXLobbyLayer::kFriendListKey, false));
    EXPECT_EQ(BKDataGame::shareGame()->nick, "Rae");
}

TEST_F(MXLobbyLayerTest, AFailedLoginShowsTheRetryTip) {
    recordingHost().setReaction("loginFB",
                                [](auto&) { DDNative::nativeFbLoginDidFailed("cancelled"); });
    MXLobbyLayer* lobby = openLobby();
    lobby->clickFacebook();
    frames(kGrowInFrames);
    BKDialog* tip = onScreen<BKDialog>();
    ASSERT_NE(tip, nullptr);
    // The tip is a fixed text, and the host's reason "cancelled" does not appear in it. The
    // caption stays "Facebook", so the button still offers to connect.
    EXPECT_EQ(tip->getMessageLabel()->getString(), "Facebook authorization failed, please retry.");
    EXPECT_EQ(lobby->getFacebookLabel()->getString(), "Facebook");
}

} // namespace
