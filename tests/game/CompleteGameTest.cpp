#include "RideTestFixture.h"

#include "MXInfo.h"
#include "MXLevelStarInfoTable.h"

namespace {

class CompleteGameTest : public RideTest {
protected:
    /// A race controller of a level (no level file: the ride is empty) whose ride took
    /// `frames`, scored as a finish.
    MXLevelUILayer* finish(int scene, int level, int frames) {
        MXLevelUILayer* controller = MXLevelUILayer::createLevelUI(
            scene, level, kMXCameraModeRide, kMXGameModeSingle, kMXRacePhaseRace);
        controller->getLevelLayer()->setFrameCount(frames);
        controller->completeGame();
        return controller;
    }
};

TEST_F(CompleteGameTest, SecondsAreRoundedToHundredthsAsShown) {
    const struct {
        int frames;
        float seconds;
    } cases[] = {{0, 0.0f},    {1, 0.02f},   {527, 8.78f},  {528, 8.8f},
                 {543, 9.05f}, {544, 9.07f}, {61440, 1024}, {7200, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(MXLevelUILayer::secondsFromFrames(c.frames), c.seconds);
    }
}

TEST_F(CompleteGameTest, StarsFollowTheLevelsLimits) {
    const struct {
        int scene, level, frames, stars;
    } cases[] = {
        {0, 0, 527, 3},
        {0, 0, 528, 2},
        {0, 0, 543, 2},
        {0, 0, 544, 1},
        // Scene 3's last level: 22.26 / 23.63.
        {3, 29, 1335, 3},
        {3, 29, 1336, 2},
        {3, 29, 1418, 2},
        {3, 29, 1419, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << "-" << c.level << " in " << c.frames);
        EXPECT_EQ(finish(c.scene, c.level, c.frames)->getStars(), c.stars);
    }
    // Slots past a scene's level count are empty.
    EXPECT_EQ(MXLevelStarInfoFor(1, 30).threeStars, 0.0f);
    EXPECT_EQ(MXLevelStarInfoFor(0, 39).twoStars, 19.06f);
    EXPECT_EQ(MXLevelStarInfoFor(4, 0).threeStars, 0.0f);
}

TEST_F(CompleteGameTest, BestTimeRecordFlagsAndStoredStars) {
    // First finish: a record against "no time" (1024 s).
    MXLevelUILayer* first = finish(0, 2, 700);
    EXPECT_TRUE(first->isNewRecord());
    EXPECT_EQ(first->getBestTime(), MXLevelUILayer::secondsFromFrames(700));
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 2), 700);
    EXPECT_TRUE(MXInfo::isBreakRecord(0, 2));
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 2), 1);
    EXPECT_TRUE(first->isCompleted());

    // The same time again (equal to the hundredth): not a record.
    MXLevelUILayer* tie = finish(0, 2, 700);
    EXPECT_FALSE(tie->isNewRecord());
    EXPECT_FALSE(MXInfo::isBreakRecord(0, 2));
    EXPECT_EQ(tie->getBestTime(), MXLevelUILayer::secondsFromFrames(700));

    // Faster with more stars: both stored.
    MXLevelUILayer* faster = finish(0, 2, 600);
    EXPECT_TRUE(faster->isNewRecord());
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 2), 600);
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 2), 3);

    // Slower: the stored stars and best time stay.
    MXLevelUILayer* slower = finish(0, 2, 800);
    EXPECT_FALSE(slower->isNewRecord());
    EXPECT_EQ(slower->getStars(), 1);
    EXPECT_EQ(slower->getBestTime(), MXLevelUILayer::secondsFromFrames(600));
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 2), 600);
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 2), 3);
}

TEST_F(CompleteGameTest, FinishOpensTheNextLevelOfItsTrack) {
    const struct {
        int scene, level;
        int openScene, openLevel; // -1: nothing opens
    } cases[] = {
        {0, 9, 0, 10},  {0, 10, 0, 12}, {0, 36, 0, 38}, {0, 38, 1, 0},   {1, 0, 1, 2},
        {1, 26, 1, 28}, {1, 28, 2, 0},  {2, 28, 3, 0},  {0, 11, -1, -1}, {1, 3, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << "-" << c.level);
        if (c.openScene >= 0) {
            ASSERT_FALSE(MXInfo::isLevelUnlocked(c.openScene, c.openLevel));
        }
        finish(c.scene, c.level, 500);
        if (c.openScene >= 0) {
            EXPECT_TRUE(MXInfo::isLevelUnlocked(c.openScene, c.openLevel));
        }
    }
    // A special level opens nothing: the next normal level of scene 0 stays closed.
    EXPECT_FALSE(MXInfo::isLevelUnlocked(0, 14));
    EXPECT_FALSE(MXInfo::isLevelUnlocked(1, 4));
}

TEST_F(CompleteGameTest, AFinishIsStoredInOneTransaction) {
    // Level 0-9 opens level 0-10, locked until then.
    writeLevel(0, 9, flatLevel());
    openRace(0, 9);
    std::uint32_t beforeLastFrame = 0;
    engine::InputDriver::getInstance()->touchDown(1, {360, 160});
    for (int limit = 600; !ride()->isRideOver() && limit > 0; --limit) {
        beforeLastFrame = committedWrites();
        frames(1);
    }
    ASSERT_TRUE(ride()->getBike()->isFinished());
    // The finish frame leaves the disk to the store's thread; the result pop-up, opened here
    // at once, shows only what is stored. Recording, best time, record mark, stars, the next
    // level and the ad count: one commit.
    m_controller->completeGameCallback(0);
    EXPECT_EQ(committedWrites(), beforeLastFrame + 1);
    engine::UserDefault onDisk(settings()->getPath());
    EXPECT_FALSE(onDisk.getStringForKey("level009Video").empty());
    EXPECT_EQ(onDisk.getIntegerForKey("level009Time"), ride()->getFrameCount());
    EXPECT_EQ(onDisk.getIntegerForKey("level009Star"), m_controller->getStars());
    EXPECT_TRUE(onDisk.getBoolForKey("level009IsBreadRecord"));
    EXPECT_FALSE(onDisk.getBoolForKey("level010Lock", true));
    EXPECT_EQ(onDisk.getIntegerForKey("aloneEnterCount"), 1);
}

TEST_F(CompleteGameTest, UnfinishedGameShowsTheStoredBest) {
    MXInfo::setBestTimeOfLevel(0, 6, 613);
    MXLevelUILayer* controller =
        MXLevelUILayer::createLevelUI(0, 6, kMXCameraModeRide, kMXGameModeSingle, kMXRacePhaseRace);
    controller->unfinishedGame();
    EXPECT_EQ(controller->getStars(), 0);
    EXPECT_EQ(controller->getTime(), -1.0f);
    EXPECT_EQ(controller->getBestTime(), 10.22f);
    EXPECT_FALSE(controller->isCompleted());
}

} // namespace
