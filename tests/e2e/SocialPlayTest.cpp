// Two desktop players on one reference server, each with a data directory of its own: they
// become friends by friend code and bind their game accounts, see each other's time on a
// level's leaderboard, and one asks for a life that the other gives through the lobby's badge
// and the requests dialog.

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKInterfaceLife.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "MXASLivesDlg.h"
#include "MXInfo.h"
#include "MXLobbyLayer.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "SHBadgeNumber.h"

#include "GameRunTest.h"
#include "SocialMember.h"

#include <memory>
#include <string>

namespace {

/// Hears the ask's answer.
class AskAnswer : public BKInterfaceLifeDelegate {
public:
    void askLifeDidFinish(const BKDataRcv& record, BKNetInterface*) override {
        status = static_cast<int>(record.status);
    }
    int status = -1;
};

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

    // Ann is out of lives and asks her friends (the desktop picker: every friend).
    BKDataGame::shareGame()->lives = 0;
    BKDataGame::shareGame()->flush();
    std::string reached;
    {
        struct Picker : DDFacebookDelegate {
            void fbSendRequstDidFinish(const std::string& result) override { text = result; }
            std::string text;
        } picker;
        Host::install(nullptr);
        DDFacebook::getFriends(&picker);
        Host::install(&m_host);
        ann.social().sendRequest("I'm out of lives, could you please send me one?", "");
        ASSERT_TRUE(httptest::runFramesUntil([&] { return !picker.text.empty(); }));
        reached = picker.text;
        DDFacebook::forgetDelegate(&picker);
    }
    EXPECT_EQ(reached, "[" + bob.socialId() + "]");
    BKDataSendAskLife ask;
    ask.fillData();
    ask.uids = reached;
    AskAnswer asked;
    engine::RefPtr<BKInterfaceLife> life(BKInterfaceLife::create());
    life->setDelegate(&asked);
    life->askLife(ask);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return asked.status >= 0; }));
    EXPECT_EQ(asked.status, 1);
    life->setDelegate(nullptr);

    // Bob's lobby shows the badge; he gives the life from the requests dialog.
    bob.play(m_host);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    auto* lobby = onStage<MXLobbyLayer>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    EXPECT_EQ(lobby->getBadge()->getNumber(), 1);
    lobby->clickFacebook();
    httptest::runFrames(20);
    auto* give = onStage<MXASLivesDlg>();
    ASSERT_NE(give, nullptr);
    give->AllSelect();
    give->Send();
    ASSERT_TRUE(httptest::runFramesUntil([&] { return !lobby->getHasRequests(); }));

    // Ann's lobby shows the gift; she accepts it and has a life.
    ann.play(m_host);
    EXPECT_EQ(BKDataGame::shareGame()->uid, annUid);
    engine::Director::getInstance()->replaceScene(MXLobbyLayer::scene());
    httptest::runFrames(2);
    lobby = onStage<MXLobbyLayer>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(httptest::runFramesUntil([&] { return lobby->getHasRequests(); }));
    lobby->clickFacebook();
    httptest::runFrames(20);
    auto* accept = onStage<MXASLivesDlg>();
    ASSERT_NE(accept, nullptr);
    accept->AllSelect();
    accept->Send();
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataGame::shareGame()->lives == 1; }));
}

} // namespace
