// Two desktop players on one reference server, each with a data directory of its own: they
// become friends by friend code and bind their game accounts, see each other's time on a
// level's leaderboard, and one, out of lives, asks from the lives dialog for a life that the
// other gives through the lobby's badge and the requests dialog; the screens' buttons are
// touched where they are drawn.

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDialog.h"
#include "MXASLivesDlg.h"
#include "MXInfo.h"
#include "MXLobbyLayer.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "SHBadgeNumber.h"

#include "GameRunTest.h"
#include "SocialMember.h"

#include <memory>
#include <string>

namespace {

class SocialPlayTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        m_ann = std::make_unique<SocialMember>("desktop-ann", "Ann", &m_platform);
        m_bob = std::make_unique<SocialMember>("desktop-bob", "Bob");
        m_host.setText("getLanguageCode", "en");
        ASSERT_TRUE(startServer()) << "velorak-server did not start";
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }

    void TearDown() override {
        m_ann.reset();
        m_bob.reset();
        GameRunTest::TearDown();
    }

    std::unique_ptr<SocialMember> m_ann;
    std::unique_ptr<SocialMember> m_bob;
};

TEST_F(SocialPlayTest, FriendsByCodeShareLeaderboardsAndLives) {
    // Both join the desktop network and add each other's code.
    SocialMember& ann = *m_ann;
    SocialMember& bob = *m_bob;
    ann.logIn(m_host);
    bob.logIn(m_host);
    ann.addFriend(m_host, bob);
    EXPECT_FALSE(ann.isMutual());
    bob.addFriend(m_host, ann);
    EXPECT_TRUE(bob.isMutual());

    // Both bind their game accounts; Bob sets a time on level 2-5 (scene 1, level 4).
    ann.play(m_host);
    ann.bind({&bob});
    const unsigned annUid = BKDataGame::shareGame()->uid;
    bob.play(m_host);
    bob.bind({&ann});
    BKDataShare::shareData()->uploadScore(1, 4, 33.5f);
    httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(1, 4) > 0; }, 5.0);

    // Ann's leaderboard of 2-5 shows Bob's time.
    ann.play(m_host);
    MXInfo::setBestTimeOfLevel(1, 4, 40 * 60);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(MXRankDlg::create(1, 4, nullptr, nullptr), 0);
    httptest::runFrames(2);
    auto* rank = onStage<MXRankDlg>();
    ASSERT_NE(rank, nullptr);
    MXRankLayer* board = rank->getRankLayer();
    ASSERT_TRUE(httptest::runFramesUntil([&] { return board->getRanking().status == 1; }));
    httptest::runFrames(2);
    EXPECT_EQ(board->rowTexts(0).rank, "2");
    EXPECT_EQ(board->rowTexts(1).name, "Bob");
    EXPECT_EQ(board->rowTexts(1).time, "33.50 sec");

    // Ann is out of lives: her lobby's lives bar opens the lives dialog, whose ask button asks
    // her friends through the desktop network (its picker reaches every friend).
    BKDataGame::shareGame()->lives = 0;
    BKDataGame::shareGame()->flush();
    m_host.setFlag("isSessionOpenFB", true);
    m_host.setReaction("sendRequestFB", [&](const RecordingHost::Call& call) {
        ann.social().sendRequest(call.arguments.at(3), call.arguments.at(2));
    });
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    auto* out = tapUntil<MXNoMoreLifeDlg>(button(onStage<MXLobbyLayer>(), "lobby/lifebar1.png"));
    ASSERT_NE(out, nullptr) << "the lives dialog";
    ASSERT_TRUE(tap(button(out, "lobby/anniu1.png")));
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<BKDialog>() != nullptr; }));
    EXPECT_EQ(onStage<BKDialog>()->getMessageLabel()->getString(), "Request has been sent");
    m_host.setReaction("sendRequestFB", {});
    m_host.setFlag("isSessionOpenFB", false);

    // Bob's lobby shows the badge; he gives the life from the requests dialog.
    bob.play(m_host);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    auto* lobby = onStage<MXLobbyLayer>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    EXPECT_EQ(lobby->getBadge()->getNumber(), 1);
    auto* give = tapUntil<MXASLivesDlg>(button(lobby, "lobby/message1.png"));
    ASSERT_NE(give, nullptr);
    ASSERT_TRUE(tap(buttonReading(give, "All")));
    ASSERT_TRUE(tap(give->getSendButton()));
    ASSERT_TRUE(httptest::runFramesUntil([&] { return !lobby->getHasRequests(); }));

    // Ann's lobby shows the gift; she accepts it and has a life.
    ann.play(m_host);
    EXPECT_EQ(BKDataGame::shareGame()->uid, annUid);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    lobby = onStage<MXLobbyLayer>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    auto* accept = tapUntil<MXASLivesDlg>(button(lobby, "lobby/message1.png"));
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(tap(buttonReading(accept, "All")));
    ASSERT_TRUE(tap(accept->getSendButton()));
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataGame::shareGame()->lives == 1; }));
}

} // namespace
