// A new player's whole way through the game against the reference server on loopback, headless,
// through the test input driver: the first screen and its login, the lobby, stage 1, level 1-1's
// leaderboard, the garage, the race ridden with the level's proof run to three stars, the
// result, the score on the server and on the leaderboard, and back to the lobby; the same
// offline in a 16:9 window; and a player with two friends on the desktop network: stage 2, level
// 2-5's leaderboard with the friends' times, the race to three stars, the time on a friend's
// leaderboard, and the next level's pre-race dialog.

#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXLevelView.h"
#include "MXLobbyLayer.h"
#include "MXPopCompleteGame.h"
#include "MXRankDlg.h"
#include "MXRankLayer.h"
#include "MXShopLayer.h"
#include "MXStageLayer.h"

#include "GameRunTest.h"
#include "SocialMember.h"

#include <cstdio>
#include <string>

namespace {

/// A race time as the leaderboard shows it.
std::string shownTime(int raceFrames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f sec",
                  static_cast<int>(raceFrames * (1.0 / 60) * 100 + 0.5) / 100.0);
    return text;
}

class FullGameTest : public GameRunTest {
protected:
    /// From the lobby, by touch: the scene's level list, then the level's pre-race leaderboard.
    static MXRankDlg* openLeaderboard(int scene, int level) {
        EXPECT_NE(
            tapUntil<MXLevelView>(button(onStage<MXStageLayer>(), "lobby/stagebar2.png", scene)),
            nullptr)
            << "the level list of scene " << scene;
        auto* board =
            tapUntil<MXRankDlg>(button(onStage<MXLevelView>(), "lobby/levelbar.png", level));
        EXPECT_NE(board, nullptr) << "the leaderboard of level " << level;
        return board;
    }

    /// From a level's pre-race leaderboard, by touch: the garage, the race ridden with the
    /// level's proof run to three stars, the result; the race's frames (0 when a step failed).
    static int raceToResult(MXRankDlg* board, int scene, int level) {
        auto* garage = tapUntil<MXShopLayer>(button(board, "shop/start_1.png"));
        EXPECT_NE(garage, nullptr) << "the garage";
        auto* race = tapUntil<MXLevelUILayer>(button(garage, "shop/start_1.png"));
        EXPECT_NE(race, nullptr) << "the race";
        if (race == nullptr) {
            return 0;
        }
        EXPECT_EQ(race->getSceneIndex(), scene);
        EXPECT_EQ(race->getLevelIndex(), level);
        if (race->getOperateHint() != nullptr) {
            engine::InputDriver::getInstance()->tap({240, 160}, 7); // the controls hint away
            frames(10);
        }
        MXLevelLayer* ride = race->getLevelLayer();
        char script[96];
        std::snprintf(script, sizeof script, "level%d%02d.input", scene, level);
        const bool finished = rideProofRun(ride, VELORAK_SOURCE_DIR "/assets/levels/solutions/" +
                                                     std::string(script));
        EXPECT_TRUE(finished);
        if (!finished) {
            return 0;
        }
        EXPECT_EQ(MXInfo::getStarNumOfLevel(scene, level), 3);
        const int raceFrames = ride->getFrameCount();
        EXPECT_TRUE(
            httptest::runFramesUntil([] { return onStage<MXPopCompleteGame>() != nullptr; }, 10.0))
            << "the result";
        frames(30); // grown in
        return onStage<MXPopCompleteGame>() != nullptr ? raceFrames : 0;
    }

    /// From the lobby: level 1-1 ridden to its result.
    static int rideLevelOneOne() {
        MXRankDlg* board = openLeaderboard(0, 0);
        return board != nullptr ? raceToResult(board, 0, 0) : 0;
    }
};

TEST_F(FullGameTest, FromTheFirstScreenToThreeStarsOnTheLeaderboardAndBack) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
    frames(60);
    EXPECT_FALSE(BKDataShare::shareData()->isNeedLogin());

    const int raceFrames = rideLevelOneOne();
    ASSERT_GT(raceFrames, 0);
    const std::string expected = shownTime(raceFrames);
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(0, 0) > 0; }))
        << "the time goes to the server";

    // The level list again, the leaderboard with the new time, and the lobby.
    ASSERT_NE(tapUntil<MXLevelView>(button(onStage<MXPopCompleteGame>(), "iui/ls_1.png")), nullptr);
    MXRankDlg* board = tapUntil<MXRankDlg>(button(onStage<MXLevelView>(), "lobby/levelbar.png", 0));
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(
        httptest::runFramesUntil([&] { return board->getRankLayer()->getRanking().status == 1; }));
    frames(2);
    const std::string time = board->getRankLayer()->rowTexts(0).time;
    EXPECT_EQ(time, expected) << "the new time on the leaderboard";
    EXPECT_EQ(board->getRankLayer()->rowTexts(0).rank, "1");
    ASSERT_TRUE(tap(button(board, "shop/back_1.png")));
    frames(30);
    ASSERT_TRUE(tap(button(onStage<MXLevelView>(), "lobby/x.png")));
    frames(30);
    EXPECT_NE(onStage<MXLobbyLayer>(), nullptr);
    EXPECT_EQ(onStage<MXLevelView>(), nullptr);
}

TEST_F(FullGameTest, OfflineInAWideWindowTheGamePlaysAndKeepsItsProgressLocally) {
    // A port nobody listens on: the login fails at once. A 16:9 window: the design area is
    // fitted into it, and every touch still has to find its button.
    BKNetWrapper::setBaseURL("http://127.0.0.1:9");
    m_platform.setWindowSizeInPixels({1280, 720});
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
    frames(60);
    EXPECT_TRUE(BKDataShare::shareData()->isNeedLogin());
    const int raceFrames = rideLevelOneOne();
    ASSERT_GT(raceFrames, 0);
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 0), 3);
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 0), raceFrames) << "kept on the device";
    ASSERT_TRUE(tap(button(onStage<MXPopCompleteGame>(), "iui/dat_1.png")));
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
}

TEST_F(FullGameTest, StageTwoAgainstTwoFriendsAndOnToTheNextLevel) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    // The player and two friends on the desktop network; the friends have times on level 2-5
    // (scene 1, level 8), one faster than the level's proof run and one slower.
    SocialMember me(m_host.getDeviceID(), "Me", &m_platform);
    SocialMember ann("desktop-ann", "Ann");
    SocialMember bob("desktop-bob", "Bob");
    for (SocialMember* member : {&me, &ann, &bob}) {
        member->logIn(m_host);
    }
    for (SocialMember* member : {&ann, &bob}) {
        me.addFriend(m_host, *member);
        member->addFriend(m_host, me);
    }
    const std::vector<std::pair<SocialMember*, float>> times = {{&ann, 12.0f}, {&bob, 40.25f}};
    for (const auto& [member, seconds] : times) {
        member->play(m_host);
        member->bind({&me});
        BKDataShare::shareData()->uploadScore(1, 8, seconds);
        ASSERT_TRUE(
            httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(1, 8) > 0; }));
    }
    // The player has come as far as 2-5.
    me.play(m_host);
    MXInfo::unlockScene(1);
    for (int level = 2; level <= 8; level += 2) {
        MXInfo::unlockLevel(1, level);
    }
    clean();
    engine::Platform::setCurrent(&m_platform);

    // The lobby's connect button logs in to the desktop network, as the desktop host does, and
    // binds the game account with the friends it lists.
    m_host.setReaction("loginFB", [&](const RecordingHost::Call&) { me.social().login(); });
    m_host.setReaction("getFriendsFB",
                       [&](const RecordingHost::Call&) { me.social().getFriends(); });
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return onStage<MXLobbyLayer>() != nullptr; }));
    frames(60);
    ASSERT_TRUE(tap(button(onStage<MXLobbyLayer>(), "lobby/facebook1.png")));
    ASSERT_TRUE(httptest::runFramesUntil([] {
        return button(onStage<MXLobbyLayer>(), "lobby/message1.png") != nullptr;
    })) << "connected: the button turns to messages";
    m_host.setReaction("loginFB", {});
    m_host.setReaction("getFriendsFB", {});
    MXRankDlg* board = openLeaderboard(1, 8);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(
        httptest::runFramesUntil([&] { return board->getRankLayer()->getRanking().status == 1; }));
    frames(2);
    // The player's row first (third, without a time yet), then the friends in order.
    const std::vector<std::vector<std::string>> shown = {
        {"3", "Me", "---"}, {"1", "Ann", "12.00 sec"}, {"2", "Bob", "40.25 sec"}};
    for (unsigned row = 0; row < shown.size(); ++row) {
        const MXRankLayer::RowTexts texts = board->getRankLayer()->rowTexts(row);
        EXPECT_EQ((std::vector<std::string>{texts.rank, texts.name, texts.time}), shown[row]);
    }

    const int raceFrames = raceToResult(board, 1, 8);
    ASSERT_GT(raceFrames, 0);
    ASSERT_TRUE(httptest::runFramesUntil([] { return BKDataShare::getUploadedScore(1, 8) > 0; }))
        << "the time goes to the server";

    // Next: level 2-6 (scene 1, level 10) opens its pre-race leaderboard.
    auto* next = tapUntil<MXRankDlg>(button(onStage<MXPopCompleteGame>(), "iui/next_1.png"));
    ASSERT_NE(next, nullptr) << "the next level's leaderboard";
    EXPECT_EQ(next->getLevelIndex(), 10);

    // Ann's leaderboard of 2-5 (asked of the server afresh) holds the player's new time after
    // hers.
    m_app.reset();
    clean();
    ann.play(m_host);
    const BKDataRcvLevelRanking seen = friendRanking(2009);
    ASSERT_EQ(seen.ranks.size(), 2u);
    const BKDataRankWithin100& mine = seen.ranks[1];
    EXPECT_EQ(mine.gameInfo.nick, "Me");
    EXPECT_EQ(shownTime(static_cast<int>(mine.time * 60 + 0.5f)), shownTime(raceFrames));
    EXPECT_EQ(seen.ranks[0].gameInfo.nick, "Ann");
}

} // namespace
