// A new player's whole way through the game against the reference server on loopback, headless,
// through the test input driver: the first screen and its login, the lobby, stage 1, level 1-1's
// leaderboard, the garage, the race ridden with the level's proof run to three stars, the
// result, the score on the server and on the leaderboard, and back to the lobby.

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

#include <cstdio>
#include <string>

namespace {

class FullGameTest : public GameRunTest {
protected:
    /// From the lobby, by touch: stage 1, level 1-1's leaderboard, the garage, the race ridden
    /// with its proof run to the result; the race's frames (0 when a step failed).
    int rideLevelOneOne() {
        EXPECT_NE(tapUntil<MXLevelView>(button(onStage<MXStageLayer>(), "lobby/stagebar2.png", 0)),
                  nullptr)
            << "stage 1's level list";
        auto* before = tapUntil<MXRankDlg>(button(onStage<MXLevelView>(), "lobby/levelbar.png", 0));
        EXPECT_NE(before, nullptr) << "level 1-1's leaderboard";
        auto* garage = tapUntil<MXShopLayer>(button(before, "shop/start_1.png"));
        EXPECT_NE(garage, nullptr) << "the garage";
        auto* race = tapUntil<MXLevelUILayer>(button(garage, "shop/start_1.png"));
        EXPECT_NE(race, nullptr) << "the race";
        if (race == nullptr) {
            return 0;
        }
        EXPECT_EQ(race->getLevelIndex(), 0);
        engine::InputDriver::getInstance()->tap({240, 160}, 7); // the controls hint away
        frames(10);

        MXLevelLayer* ride = race->getLevelLayer();
        const bool finished =
            rideProofRun(ride, VELORAK_SOURCE_DIR "/assets/levels/solutions/level000.input");
        EXPECT_TRUE(finished);
        if (!finished) {
            return 0;
        }
        EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 0), 3);
        const int raceFrames = ride->getFrameCount();
        EXPECT_TRUE(
            httptest::runFramesUntil([] { return onStage<MXPopCompleteGame>() != nullptr; }, 10.0))
            << "the result";
        frames(30); // grown in
        return onStage<MXPopCompleteGame>() != nullptr ? raceFrames : 0;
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
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f sec",
                  static_cast<int>(raceFrames * (1.0 / 60) * 100 + 0.5) / 100.0);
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

TEST_F(FullGameTest, OfflineTheGamePlaysAndKeepsItsProgressLocally) {
    // A port nobody listens on: the login fails at once.
    BKNetWrapper::setBaseURL("http://127.0.0.1:9");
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

} // namespace
