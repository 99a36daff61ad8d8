/*
 * Checks how a player's progress is stored, unlocked and written to disk, and what some of those
 * changes trigger in the host app. SetUp() runs CNInitData(), so a test starts with the
 * first-launch archive already in the settings store. Tests then change values through MXInfo and
 * read them back through MXInfo, through settings() under the raw key, or through a second
 * UserDefault opened on the same file, which shows what has really reached the disk. The later
 * tests set the lives, the ad limits and the clock themselves and look at the notifications and
 * calls the host received.
 */
#include "GameTestFixture.h"

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "CNCommon.h"
#include "MXInfo.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

class MXInfoTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The base SetUp() has to come first: it prepares the store that CNInitData() fills.
        CNInitData();
    }

    // Only whole names match, so a call recorded with anything added to its name is not counted.
    static int count(const std::vector<std::string>& calls, const std::string& name) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

TEST_F(MXInfoTest, FirstLaunchArchiveHoldsEveryLevel) {
    for (int s = 0; s < kCNSceneAmount; ++s) {
        for (int l = 0; l < kCNLevelAmount[s]; ++l) {
            // Scene 0 starts with levels 0 to 9 open, and odd levels are open in each scene. So
            // (0, 10) and (1, 0) start locked, while (0, 11) and (1, 1) start open.
            const bool open = (s == 0 && l <= 9) || l % 2 == 1;
            SCOPED_TRACE(MXInfo::levelKey(s, l, ""));
            EXPECT_EQ(MXInfo::isLevelUnlocked(s, l), open);
            EXPECT_EQ(MXInfo::getStarNumOfLevel(s, l), 0);
            EXPECT_EQ(MXInfo::getBestTimeOfLevel(s, l), kCNNoBestTime);
            EXPECT_EQ(MXInfo::getAloneVideoStr(s, l), "");
            EXPECT_TRUE(MXInfo::isFirstPlay(s, l));
            EXPECT_TRUE(MXInfo::isBreakRecord(s, l));
            // Every key exists, so no read falls back to its default.
            for (const char* what :
                 {"Lock", "Star", "Time", "Video", "IsFirstPlay", "IsBreadRecord"}) {
                // "IsBreadRecord" is the spelling in the stored key, although the getter is called
                // isBreakRecord(). Changing it in one place only would make reads miss the saved
                // value.
                EXPECT_TRUE(settings()->hasKey(MXInfo::levelKey(s, l, what).c_str())) << what;
            }
        }
        EXPECT_EQ(MXInfo::getLevelIndexOfScene(s), 0);
        EXPECT_EQ(MXInfo::getCompletedLeveOfScene(s), 0);
        EXPECT_EQ(MXInfo::isSceneUnlocked(s), s == 0);
    }
    EXPECT_EQ(MXInfo::getSceneIndex(), 0);
    EXPECT_EQ(settings()->getIntegerForKey("mxArchiveVersion"), 1);
    // The ad pacing keys are not part of the archive; they appear once aloneLoadChartBoost() has
    // run.
    EXPECT_FALSE(settings()->hasKey("aloneEnterCount"));
    EXPECT_FALSE(settings()->hasKey("aloneEnterTime"));
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXInfoTest, ArchiveSurvivesARestartAndIsWrittenOnlyOnce) {
    MXInfo::setStarNumOfLevel(0, 3, 2);
    MXInfo::unlockLevel(0, 10);
    // Next launch: a fresh store over the same file.
    resetSingletons();
    // This second call must find the archive and leave it alone. Writing it again would put the
    // stars of level 3 back to 0 and lock level 10.
    CNInitData();
    EXPECT_EQ(MXInfo::getStarNumOfLevel(0, 3), 2);
    EXPECT_TRUE(MXInfo::isLevelUnlocked(0, 10));
    EXPECT_FALSE(MXInfo::isLevelUnlocked(0, 12));
}

TEST_F(MXInfoTest, KeysUseTwoDigitLevels) {
    // A key is "level", the scene, the level padded to two digits, then the name of the value:
    // scene 1, level 5 gives "level105".
    EXPECT_EQ(MXInfo::levelKey(1, 5, "Lock"), "level105Lock");
    EXPECT_EQ(MXInfo::levelKey(0, 12, "Lock"), "level012Lock");
    EXPECT_EQ(MXInfo::levelKey(3, 29, "IsBreadRecord"), "level329IsBreadRecord");
    MXInfo::setBestTimeOfLevel(1, 5, 1234);
    EXPECT_EQ(settings()->getIntegerForKey("level105Time"), 1234);
}

TEST_F(MXInfoTest, UnlockRuleAcrossTracksAndScenes) {
    struct Case {
        int scene;
        int level;
        int opensScene; // -1: nothing opens
        int opensLevel;
    };
    // Even levels open the next even one, and the last even level of a scene opens level 0 of the
    // next scene. In scene 0 the levels up to 9 open their direct neighbour instead, so 8 opens 9
    // and 9 opens 10, but 10 opens 12. Odd levels from 11 on in scene 0, odd levels in the other
    // scenes, and the end of scene 3 open nothing.
    const Case cases[] = {
        {0, 0, 0, 1},   {0, 8, 0, 9},   {0, 9, 0, 10},  {0, 10, 0, 12},
        {0, 36, 0, 38}, {0, 38, 1, 0},  {0, 11, -1, 0}, {0, 39, -1, 0},
        {1, 0, 1, 2},   {1, 26, 1, 28}, {1, 28, 2, 0},  {1, 3, -1, 0},
        {2, 28, 3, 0},  {3, 26, 3, 28}, {3, 28, -1, 0}, {3, 29, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MXInfo::levelKey(c.scene, c.level, ""));
        // Each case gets an archive of its own, or the locks opened by earlier cases would show up
        // in the sets compared below. The cache path is set again before CNInitData() writes the
        // new archive.
        resetSingletons();
        std::filesystem::remove_all(m_directory);
        std::filesystem::create_directories(m_directory);
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_directory);
        CNInitData();

        // Lock the level that should open (scene 0's first ten are open from the start), so
        // the test sees it open.
        if (c.opensScene >= 0) {
            settings()->setBoolForKey(MXInfo::levelKey(c.opensScene, c.opensLevel, "Lock").c_str(),
                                      true);
        }
        // Collects the locked levels of all scenes, so that the comparison also notices a level
        // opened by mistake, not just the expected one.
        auto lockedLevels = [] {
            std::set<std::pair<int, int>> locked;
            for (int s = 0; s < kCNSceneAmount; ++s) {
                for (int l = 0; l < kCNLevelAmount[s]; ++l) {
                    if (!MXInfo::isLevelUnlocked(s, l)) {
                        locked.emplace(s, l);
                    }
                }
            }
            return locked;
        };
        auto expected = lockedLevels();
        // For the rows with scene −1 there is no such element and nothing is erased: the set must
        // then stay exactly as it was.
        expected.erase({c.opensScene, c.opensLevel});
        MXInfo::unlockNextLevel(c.scene, c.level);
        EXPECT_EQ(lockedLevels(), expected);
    }
    EXPECT_TRUE(m_asserts.empty());
}

TEST_F(MXInfoTest, FreshArchiveEdgeCases) {
    EXPECT_FALSE(MXInfo::isLevelUnlocked(0, 10));
    EXPECT_TRUE(MXInfo::isLevelUnlocked(0, 11));
    EXPECT_TRUE(MXInfo::isLevelUnlocked(1, 1));
    // The scene and its levels have separate locks: level (1, 1) is open although scene 1 itself
    // is not.
    EXPECT_FALSE(MXInfo::isSceneUnlocked(1));

    MXInfo::setStarNumOfLevel(0, 0, 1);
    MXInfo::setStarNumOfLevel(0, 1, 1);
    // Levels with at least one star are counted, so taking the star away from level 0 below brings
    // the count back to 1.
    EXPECT_EQ(MXInfo::getCompletedLeveOfScene(0), 2);
    // The store takes what it is given; keeping the better value is the caller's rule.
    MXInfo::setStarNumOfLevel(0, 0, 0);
    EXPECT_EQ(MXInfo::getCompletedLeveOfScene(0), 1);
}

TEST_F(MXInfoTest, FirstLaunchArchiveIsOneTransaction) {
    resetSingletons();
    std::filesystem::remove(m_directory + "UserDefault.sqlite");
    const std::uint32_t before = committedWrites(); // a new store with its empty table
    CNInitData();
    // Scene 0 alone brings 40 levels with six values each. If every value were flushed separately,
    // the counter would rise by hundreds instead of one.
    EXPECT_EQ(committedWrites(), before + 1);
    EXPECT_TRUE(settings()->hasKey("mxArchiveVersion"));
}

TEST_F(MXInfoTest, BatchedSettersShareOneFlush) {
    const std::uint32_t before = committedWrites();
    {
        // Writing is held back until the outermost batch goes out of scope. The end of the inner
        // one writes nothing, which the unchanged counter further down confirms.
        const MXInfo::Batch outer;
        MXInfo::setAloneVideoStr(1, 2, "{}");
        {
            const MXInfo::Batch inner;
            MXInfo::setBestTimeOfLevel(1, 2, 600);
        }
        MXInfo::setStarNumOfLevel(1, 2, 3);
        MXInfo::unlockNextLevel(1, 2);
        // A second store on the same file sees only what has been written, so the stars still read
        // 0 here although they were just set to 3.
        engine::UserDefault onDisk(settings()->getPath());
        EXPECT_EQ(committedWrites(), before) << "nothing written while a batch is open";
        EXPECT_EQ(onDisk.getIntegerForKey("level102Star"), 0);
    }
    EXPECT_EQ(committedWrites(), before + 1);
    engine::UserDefault onDisk(settings()->getPath());
    EXPECT_EQ(onDisk.getStringForKey("level102Video"), "{}");
    EXPECT_EQ(onDisk.getIntegerForKey("level102Time"), 600);
    EXPECT_EQ(onDisk.getIntegerForKey("level102Star"), 3);
    // The default passed is true, so false can come only from a stored value: unlockNextLevel(1,
    // 2) opened level 4 of scene 1.
    EXPECT_FALSE(onDisk.getBoolForKey("level104Lock", true));
}

TEST_F(MXInfoTest, SettersAreDurableAtOnce) {
    MXInfo::setStarNumOfLevel(2, 4, 3);
    MXInfo::setAloneVideoStr(2, 4, "{\"recording\":1}");
    MXInfo::setIsFirstPlay(2, 4, false);
    MXInfo::setIsBreakRecord(2, 4, false);
    MXInfo::setLevelIndexOfScene(2, 4);
    MXInfo::setSceneIndex(2);
    // No flush of our own: a new store over the same file must see every value.
    engine::UserDefault reopened(settings()->getPath());
    EXPECT_EQ(reopened.getIntegerForKey("level204Star"), 3);
    EXPECT_EQ(reopened.getStringForKey("level204Video"), "{\"recording\":1}");
    // Here too the default is the opposite of the stored value, so a missing key would fail the
    // check.
    EXPECT_FALSE(reopened.getBoolForKey("level204IsFirstPlay", true));
    EXPECT_FALSE(reopened.getBoolForKey("level204IsBreadRecord", true));
    EXPECT_EQ(reopened.getIntegerForKey("scene2CurrentLevel"), 4);
    EXPECT_EQ(reopened.getIntegerForKey("sceneCurrentStage"), 2);
}

TEST_F(MXInfoTest, MissingKeysReadAsTheirDefaults) {
    // Without its key a level reads as unlocked and as already played, while the first-launch
    // archive stores true for the first play.
    settings()->deleteValueForKey("level000Lock");
    settings()->deleteValueForKey("level000Time");
    settings()->deleteValueForKey("level000IsFirstPlay");
    EXPECT_TRUE(MXInfo::isLevelUnlocked(0, 0));
    EXPECT_EQ(MXInfo::getBestTimeOfLevel(0, 0), 0);
    EXPECT_FALSE(MXInfo::isFirstPlay(0, 0));
}

TEST_F(MXInfoTest, OutOfRangeIndicesRaiseTheBoxAndGoOn) {
    // Scene 4 does not exist and has no key. The call reports the bad index, carries on and
    // returns the default for a missing lock, which is unlocked.
    EXPECT_TRUE(MXInfo::isLevelUnlocked(4, 0));
    ASSERT_EQ(m_asserts.size(), 1u);
    EXPECT_NE(m_asserts[0].find("function:isLevelUnlocked line:"), std::string::npos)
        << m_asserts[0];
    m_asserts.clear();

    MXInfo::unlockLevel(0, 40);
    EXPECT_EQ(m_asserts.size(), 1u);
    EXPECT_TRUE(settings()->hasKey("level040Lock"));
    MXInfo::setStarNumOfLevel(4, 0, 3);
    EXPECT_EQ(settings()->getIntegerForKey("level400Star"), 3);
    EXPECT_EQ(MXInfo::getCompletedLeveOfScene(-1), 0);
    MXInfo::setLevelIndexOfScene(1, 30);
    // One report for each of the four MXInfo calls since the clear; reading settings() directly
    // checks no index.
    EXPECT_EQ(m_asserts.size(), 4u);
}

TEST_F(MXInfoTest, OpeningScene1ReplansTheFullLivesReminder) {
    // Three of five lives leave two to refill, so the reminder is due after 2 × 900 + 60 = 1860 s.
    BKDataGame::shareGame()->lives = 3;
    settings()->setIntegerForKey("SANDBOX_SECONDS_PER_LIFE", 900);
    clearHostCalls();
    MXInfo::unlockScene(1);
    EXPECT_TRUE(MXInfo::isSceneUnlocked(1));
    // Scene 1 is open now, so the server's period applies: 900 s × 2 lives + 60 s.
    const auto planned = plannedNotifications();
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].id, 2);
    EXPECT_EQ(planned[0].seconds, 900 * 2 + 60);
    EXPECT_EQ(planned[0].text, "Your Life has been refilled! let's start to play!");

    // With full lives, or for another scene, nothing is planned.
    clearHostCalls();
    BKDataGame::shareGame()->lives = 5;
    MXInfo::unlockScene(1);
    MXInfo::unlockScene(2);
    EXPECT_TRUE(plannedNotifications().empty());
    EXPECT_TRUE(cancelledNotifications().empty());
}

TEST_F(MXInfoTest, AdPacingShowsACachedAdAfterEnoughLevelsAndSeconds) {
    BKDataChartboost* pacing = BKDataChartboost::shareChartboost();
    // An ad now needs at least three ended levels and about 120 s since the last ad. The clock is
    // set by hand, so the time passes only through advance().
    pacing->switches = 3;
    pacing->frozenSwitches = 120;
    m_platform.setNow(1'000'000);
    setHasCachedInterstitial(true);

    // Two ended levels: not enough yet.
    MXInfo::aloneLoadChartBoost();
    MXInfo::aloneLoadChartBoost();
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 0);
    EXPECT_EQ(settings()->getIntegerForKey("aloneEnterCount"), 2);

    // The third shows the ad and starts counting again.
    MXInfo::aloneLoadChartBoost();
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 1);
    EXPECT_EQ(settings()->getIntegerForKey("aloneEnterCount"), 0);
    EXPECT_DOUBLE_EQ(settings()->getDoubleForKey("aloneEnterTime"), 1'000'000);

    // Enough levels but too soon after the last ad.
    clearHostCalls();
    m_platform.advance(100);
    for (int i = 0; i < 3; ++i) {
        MXInfo::aloneLoadChartBoost();
    }
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 0);
    EXPECT_EQ(settings()->getIntegerForKey("aloneEnterCount"), 3);
    // 100 s were too few; 121 s are enough. The count kept growing during the wait, so the very
    // next ended level shows the ad.
    m_platform.advance(21);
    MXInfo::aloneLoadChartBoost();
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 1);

    // No ad cached: the host is asked to cache one and the count goes on.
    clearHostCalls();
    setHasCachedInterstitial(false);
    m_platform.advance(1000);
    for (int i = 0; i < 3; ++i) {
        MXInfo::aloneLoadChartBoost();
    }
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 0);
    // One request per ended level, including the first two, for which the count was still below 3.
    EXPECT_EQ(count(hostCalls(), "cacheInterstitial"), 3);
    EXPECT_EQ(settings()->getIntegerForKey("aloneEnterCount"), 3);
}

TEST_F(MXInfoTest, AdPacingWithShippedDefaults) {
    // switches 1, frozenSwitches 1 s: every ended level may show a cached ad, one per second.
    setHasCachedInterstitial(true);
    m_platform.setNow(5000);
    MXInfo::aloneLoadChartBoost();
    // No time has passed since the ad just shown, so this call shows none; the one after 1.5 s
    // does.
    MXInfo::aloneLoadChartBoost();
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 1);
    m_platform.advance(1.5);
    MXInfo::aloneLoadChartBoost();
    EXPECT_EQ(count(hostCalls(), "loadChartBoost"), 2);
}

} // namespace
