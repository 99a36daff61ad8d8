// The lives dialog and the lives requests dialog against scripted host answers and a loopback
// server: the countdown, asking friends, the WeChat share, accepting and sending lives.

#include "OnlineMenuTestFixture.h"

#include "BKDialog.h"
#include "MXASLivesDlg.h"
#include "MXAcceptLivesTableLayer.h"
#include "MXLifeCell.h"
#include "MXNoMoreLifeDlg.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"

#include <functional>

namespace {

// Plays the lives dialogs from button press to result. A test prepares lives or friend records in
// the shared data, scripts the answers of host and server, opens a dialog and then reads its
// labels, the lives left and the form that the server received. Host reactions call back into
// DDNative, so they are registered before the handler that triggers them runs. The dialog queue
// and game data are shared, which is why loops purge the queue before each row. This constant is
// the plain success reply, with status 1.
constexpr const char* kOk = R"({"RESULT":{"STATUS":1,"MSG":"ok"}})";

class MXLivesDialogsTest : public OnlineMenuTest {
protected:
    // Inserts at index 0 instead of appending, so the dialog goes ahead of any others waiting, and
    // returns the same pointer with its own type once the grow-in frames have run.
    template <typename T> T* open(T* dialog) {
        SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
        frames(kGrowInFrames);
        return dialog;
    }

    // Only looks at what has arrived and does not wait, so it is asked after the result message
    // has shown.
    bool requested(const std::string& path) const { return !formsTo(path).empty(); }
    /// The message of the message dialog on top, once one shows.
    std::string messageShown() {
        BKDialog* dialog = nullptr;
        // The condition also stores the dialog it finds, ready for reading the label. If none
        // shows before the time limit the pointer stays null and the result is "", so the caller's
        // text comparison fails without a crash.
        httptest::runFramesUntil([&] { return (dialog = onScreen<BKDialog>()) != nullptr; }, 5.0);
        return dialog != nullptr ? dialog->getMessageLabel()->getString() : "";
    }

    static void setFriends(bool gifts,
                           const std::vector<std::pair<unsigned, std::string>>& friends) {
        // Hands a record with status 1 straight to the finish callback, so a test needs no server
        // round trip to fill the list. The flag chooses between gifts received and lives asked
        // for, which in turn decides whether the requests dialog accepts or sends.
        BKDataRcvLifeAsk record;
        record.status = 1;
        for (const auto& [uid, nick] : friends) {
            BKDataGame game;
            game.uid = uid;
            game.nick = nick;
            record.friends.push_back(game);
        }
        if (gifts) {
            BKDataShare::shareData()->lifeReceivesDidFinish(record, nullptr);
        } else {
            BKDataShare::shareData()->lifeRequestsDidFinish(record, nullptr);
        }
    }
};

TEST_F(MXLivesDialogsTest, TheAskCaptionSitsOnItsButtonBesideTheIconInEveryLanguage) {
    for (const char* language : {"en", "zh", "ja", "ko"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        SHUI::SHDialogQueue::purgeSharedQueue();
        MXNoMoreLifeDlg* dialog = open(MXNoMoreLifeDlg::create());
        engine::Label* caption =
            labelWithText(dialog, SHLanguages::curLanguages()->valueForString("Ask friends"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getLines().size(), 1u);
        engine::Menu* menu = findNode<engine::Menu>(dialog);
        ASSERT_NE(menu, nullptr);
        const engine::Rect button = worldBox(menu->getChildren().at(0)); // the ask button
        const engine::Rect ink = inkBox(caption);
        EXPECT_TRUE(inside(ink, button));
        // No picture on the dialog (the icon above all) covers it; the body behind it does.
        for (engine::Node* child : dialog->getChildren()) {
            const engine::Rect box = worldBox(child);
            // Labels are left out, since the caption would otherwise be tested against itself. The
            // last condition drops any picture that encloses the whole button, such as the body;
            // what remains must not touch the caption's ink.
            if (dynamic_cast<engine::Sprite*>(child) != nullptr &&
                dynamic_cast<engine::Label*>(child) == nullptr && !inside(button, box)) {
                EXPECT_FALSE(box.intersectsRect(ink));
            }
        }
    }
}

TEST_F(MXLivesDialogsTest, RowTextsFitTheirBoxEvenWithLongNames) {
    for (const char* language : {"en", "zh", "ja", "ko"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        SHUI::SHDialogQueue::purgeSharedQueue();
        // One long name and one short one, so that both the tight and the ordinary row are
        // measured in each language.
        setFriends(true, {{21, "Alexandria-Catherine"}, {22, "Bo"}});
        MXASLivesDlg* dialog = open(MXASLivesDlg::create());
        std::vector<MXLifeCell*> cells;
        // A std::function lets the lambda call itself by name. It walks the whole tree, because
        // the cells are not direct children of the dialog.
        const std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
            if (auto* cell = dynamic_cast<MXLifeCell*>(node)) {
                cells.push_back(cell);
            }
            for (engine::Node* child : node->getChildren()) {
                collect(child);
            }
        };
        collect(dialog);
        // Two friends must give two cells; with an empty list the loop below would check nothing
        // and still pass.
        ASSERT_EQ(cells.size(), 2u);
        for (MXLifeCell* cell : cells) {
            const engine::Label* text = cell->getTextLabel();
            SCOPED_TRACE(text->getString());
            EXPECT_LE(text->getTextSize().height, text->getContentSize().height);
            EXPECT_LE(text->getTextSize().width, text->getContentSize().width);
        }
    }
}

TEST_F(MXLivesDialogsTest, NoLifeShowsTheCountdownUntilALifeArrives) {
    BKDataGame::shareGame()->lives = 0;
    MXNoMoreLifeDlg* dialog = open(MXNoMoreLifeDlg::create());
    EXPECT_TRUE(dialog->getCountdownLabel()->isVisible());
    // rfind with position 0 tests only for the prefix. The time behind it depends on the clock and
    // is not compared.
    EXPECT_EQ(dialog->getCountdownLabel()->getString().rfind("Next Life  ", 0), 0u);
    BKDataShare::shareData()->lifeIncrease(1);
    // Sixty frames make one second, so 61 are enough for a refresh that comes once a second to
    // notice the new life.
    frames(61);
    EXPECT_FALSE(dialog->getCountdownLabel()->isVisible());
    EXPECT_FALSE(dialog->getTimeBar()->isVisible());

    SHUI::SHDialogQueue::purgeSharedQueue();
    BKDataGame::shareGame()->lives = 3;
    dialog = open(MXNoMoreLifeDlg::create());
    EXPECT_FALSE(dialog->getCountdownLabel()->isVisible()) << "lives left: no countdown";
}

TEST_F(MXLivesDialogsTest, AskingFriendsSendsTheChosenIdsToTheServer) {
    // The stored key and the open host session together put the player in the connected state,
    // from which OnConnect goes on to the friend request.
    engine::UserDefault::sharedUserDefault()->setBoolForKey("SANDBOX_ACQUIRE_FBFRIENDLIST", true);
    recordingHost().setFlag("isSessionOpenFB", true);
    struct Case {
        const char* chosen;
        const char* message;
        bool sent;
    };
    // The empty choice comes first on purpose of the check for no request: both rows share one
    // server, and a form recorded by the sending row could still be counted.
    for (const Case& c : {Case{"[]", "请至少选择一名好友", false},
                          Case{"[41,42]", "Request has been sent", true}}) {
        SCOPED_TRACE(c.chosen);
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_scene->removeAllChildren();
        m_server.setAnswer("/friend/asklife/v1.0", 200, kOk);
        // Answers the friend picker at once with this row's choice. The text is copied into the
        // lambda, so the reaction does not depend on the loop variable staying alive.
        recordingHost().setReaction("sendRequestFB", [chosen = std::string(c.chosen)](auto&) {
            DDNative::nativeFbSendRequstDidFinish(chosen.c_str());
        });
        BKDataGame::shareGame()->lives = 0;
        MXNoMoreLifeDlg* dialog = open(MXNoMoreLifeDlg::create());
        dialog->OnConnect();
        EXPECT_EQ(messageShown(), c.message);
        EXPECT_EQ(requested("/friend/asklife/v1.0"), c.sent);
        if (c.sent) {
            const auto form = waitForRequest("/friend/asklife/v1.0");
            // Guards the lookup below, which would dereference the end iterator if the field were
            // absent.
            ASSERT_EQ(form.count("fbuids"), 1u);
            EXPECT_EQ(form.find("fbuids")->second, "[41,42]");
        }
    }
}

TEST_F(MXLivesDialogsTest, WeChatShareGivesALifeBelowFull) {
    recordingHost().setFlag("isInstalledWX", true);
    recordingHost().setFlag("isTimeLineSupportedWX", true);
    setLanguage("zh");
    // Reports the share as finished with code 0, the answer that earns the life in the first row.
    recordingHost().setReaction(
        "shareAppLinkWX", [](auto&) { DDNative::nativeWeixinShareAppLinkDidFinished(0, ""); });
    struct Case {
        unsigned before, after;
        const char* message;
    };
    // Five lives is full. Sharing at 4 gives one life and the message that names it; sharing at 5
    // leaves the count alone and gives only the sent message.
    for (const Case& c :
         {Case{4, 5, "You have got %u lives"}, Case{5, 5, "Request has been sent"}}) {
        SCOPED_TRACE(c.before);
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_scene->removeAllChildren();
        BKDataGame::shareGame()->lives = c.before;
        MXNoMoreLifeDlg* dialog = open(MXNoMoreLifeDlg::create());
        ASSERT_TRUE(dialog->isWeixinMode());
        dialog->OnConnect();
        std::string expected = SHLanguages::curLanguages()->valueForString(c.message);
        const std::size_t at = expected.find("%u");
        // The translated text still holds its placeholder, which becomes the one life gained. The
        // second row's text may have none, and replace at npos would throw.
        if (at != std::string::npos) {
            expected.replace(at, 2, "1");
        }
        EXPECT_EQ(messageShown(), expected);
        EXPECT_EQ(BKDataGame::shareGame()->lives, c.after);
    }
}

TEST_F(MXLivesDialogsTest, AcceptingGiftsAddsLivesUpToFull) {
    setFriends(true, {{11, "Ann"}, {12, "Bob"}, {13, "Cy"}});
    m_server.setAnswer("/friend/givelife/accept/v1.0", 200,
                       R"({"RESULT":{"STATUS":1,"MSG":""},"SUCCESS":3})");
    BKDataGame::shareGame()->lives = 4;
    // Created before the dialog acts, so that the single notification posted on accepting is
    // counted.
    PostRecorder ended(MXASLivesDlg::kLifeEndNotification);
    MXASLivesDlg* dialog = open(MXASLivesDlg::create());
    MXAcceptLivesTableLayer* table = dialog->getTable();
    ASSERT_TRUE(table->isAcceptMode());
    EXPECT_EQ(table->rowText(0), "Ann gave you an extra life");
    EXPECT_EQ(dialog->getSendLabel()->getString(), "Accept lives");
    // Nothing is selected when the dialog opens, so the button stays off until AllSelect.
    EXPECT_FALSE(dialog->getSendButton()->isEnabled());

    dialog->AllSelect();
    EXPECT_TRUE(dialog->getSendButton()->isEnabled());
    dialog->Send();
    const auto form = waitForRequest("/friend/givelife/accept/v1.0");
    // The ids go out in list order as a bracketed list, and the trailing newline is part of the
    // value sent.
    EXPECT_EQ(form.find("fuids")->second, "[11,12,13]\n");
    EXPECT_EQ(messageShown(), "You have got 3 lives");
    // Four lives and three gifts would make 7, but the count stops at 5. The message still names
    // the three accepted, and the gifts leave the list.
    EXPECT_EQ(BKDataGame::shareGame()->lives, 5u);
    EXPECT_EQ(ended.count, 1);
    EXPECT_TRUE(BKDataShare::shareData()->getLifeGifts().friends.empty());
}

TEST_F(MXLivesDialogsTest, RowsFollowTheSelectionAndAFailedSendKeepsIt) {
    setFriends(false, {{21, "Dee"}, {22, "Eve"}});
    // The failure sits in the body, as status 0 under an HTTP 200, so the dialog has to read the
    // reply and not just the transport result.
    m_server.setAnswer("/friend/givelife/v1.0", 200, R"({"RESULT":{"STATUS":0,"MSG":"no"}})");
    MXASLivesDlg* dialog = open(MXASLivesDlg::create());
    MXAcceptLivesTableLayer* table = dialog->getTable();
    ASSERT_FALSE(table->isAcceptMode());
    EXPECT_EQ(table->rowText(1), "Send an extra life to Eve");
    EXPECT_EQ(dialog->getSendLabel()->getString(), "Send lives");

    // The visible rows carry their texts and take touches through the table.
    engine::TableView* view = table->getTableView();
    ASSERT_NE(view->cellAtIndex(0), nullptr);
    EXPECT_TRUE(hasText(view->cellAtIndex(0), "Send an extra life to Dee"));
    // A tap toggles its row. From both selected, tapping row 0 leaves 1 and tapping row 1 leaves
    // 0, at which point the send button goes off again.
    dialog->AllSelect();
    tapOn(view->cellAtIndex(0));
    frames(30);
    EXPECT_EQ(table->getSelectedCount(), 1u);
    EXPECT_TRUE(dialog->getSendButton()->isEnabled());
    tapOn(view->cellAtIndex(1));
    frames(30);
    EXPECT_EQ(table->getSelectedCount(), 0u);
    EXPECT_FALSE(dialog->getSendButton()->isEnabled());

    // Selects row 1 again, so exactly one friend is chosen when the refused send goes out.
    // Afterwards that selection and both asks must still be there, so the player can try again.
    tapOn(view->cellAtIndex(1));
    dialog->Send();
    EXPECT_EQ(messageShown(), "Sending the lives failed");
    EXPECT_EQ(table->getSelectedCount(), 1u);
    EXPECT_EQ(BKDataShare::shareData()->getLifeAsks().friends.size(), 2u);
}

} // namespace
