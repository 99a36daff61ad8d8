/*
 * Drives the life refill and the weekly skip grant of BKDataShare on a clock that the test moves
 * by hand. The rules sit mainly in one table: a case seeds the stored state, replays its steps on
 * the singleton, then compares lives, stored moments, posts and planned reminders. Earnings follow
 * from the clock and the stored start moments, so the timer methods can be called directly. The
 * later tests cover reminder texts, the engine's scheduler, a missing skip key and seconds beyond
 * 32 bits. Seeding order matters, because creating the singleton may already grant skips from what
 * is stored.
 */
#include "GameTestFixture.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKEpochSetting.h"
#include "CNCommon.h"
#include "FJsonSerializer.h"
#include "MXInfo.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Start of simulated time. Table moments are offsets from it, so a case can be read without epoch
// arithmetic.
constexpr long long kT0 = 1700000000;
constexpr long long kWeek = 604800;
constexpr long long kDay = 86400;

/// One call or clock move of a scripted case.
struct Step {
    // LifeUpdate, SkipUpdate and Display ignore the step's value; the other kinds need one.
    enum Kind { Advance, LifeUpdate, Reduce, Increase, SkipUpdate, DecreaseSkips, Display };
    Kind kind;
    // Seconds for Advance, where a negative number sets the clock back, and a count for Reduce,
    // Increase and DecreaseSkips.
    long long value = 0;
};

// The part of a planned reminder that the table compares. Id 2 announces full lives and id 3 a new
// skip; the texts are checked in a test of their own.
struct Planned {
    int id;
    int seconds;
    // Lets EXPECT_EQ compare whole vectors, so the number and the order of the reminders count
    // too.
    bool operator==(const Planned&) const = default;
};

/// Start state, the steps, and what must follow. Moments are offsets from kT0; a countdown
/// start of nullopt means "not started" (stored 0).
struct EconomyCase {
    const char* name;
    unsigned lives;
    // Moment from which the next life is counted. Whole periods turn into lives and move it on by
    // the same amount: with two lives, a start of -1500 and 600 s per life, two lives are added
    // and the start becomes -300, which leaves 300 s to wait.
    std::optional<long long> countdown;
    // Selects the life period: 300 s while scene 1 is locked, the server's value once it is open.
    bool scene1Open;
    // Stored as it stands, even when unusable: -5 makes the share fall back to 600 s.
    int serverSecondsPerLife;
    int skips;
    // Start of the running skip week, as an offset from kT0.
    long long grant;
    std::vector<Step> steps;
    // Expected.
    unsigned livesAfter;
    // Filling up to five leaves the start alone, so 650 s at four lives still end with 0 here.
    // Dropping from five or more to below five sets it to the current moment instead.
    std::optional<long long> countdownAfter;
    std::vector<int> displays; // one per Display step
    // Grants stop at three: fifteen days from one skip give two more, and a fourth week at three
    // gives none.
    int skipsAfter;
    // Moves by whole weeks even when the cap swallows the skips, so fifteen days move it by
    // fourteen and keep the odd day. If the clock stands before the stored moment, it is set to
    // the current time and the week starts again.
    long long grantAfter;
    // Size of the last grant, not a sum: three skips earned week by week leave 1, and a later run
    // at the cap does not reset it.
    unsigned incrementSkip;
    // Counts changes, not lives: 1500 s that earn two lives at once post a single time, and a
    // reduce at zero does not post.
    int refreshPosts;
    // Posted when skips are gained. Using a skip, or a week that passes at the cap, posts nothing.
    int skipPosts;
    // Delays run from the moment of planning. For lives it is the missing lives times the period
    // plus 60 s, without taking off time already waited: two lives with 100 s gone still give 3 *
    // 600 + 60 = 1860. For skips the elapsed part is taken off: one day into the week gives a week
    // plus 60 s less a day.
    std::vector<Planned> planned;
    // Ids of withdrawn reminders: 2 when a change leaves five or more lives, 3 when a grant
    // reaches three skips.
    std::vector<int> cancelled;
};

Step advance(long long seconds) {
    return {Step::Advance, seconds};
}
const Step kLifeUpdate{Step::LifeUpdate};
const Step kSkipUpdate{Step::SkipUpdate};
const Step kDisplay{Step::Display};
Step reduce(long long n) {
    return {Step::Reduce, n};
}
Step increase(long long n) {
    return {Step::Increase, n};
}
Step decreaseSkips(long long n) {
    return {Step::DecreaseSkips, n};
}

// Starts each test with the game data initialised and the clock at kT0, so that stored moments and
// the current time share one origin.
class BKDataShareEconomyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CNInitData();
        m_platform.setNow(static_cast<double>(kT0));
    }
};

// Rows are positional, in the field order of EconomyCase: eight values of input up to the steps,
// then ten expected ones. A field added or moved there shifts the meaning of each row here. Cases
// of one group keep the other group neutral: life cases leave the skip week at its start, and skip
// cases hold five lives so that no refill takes place.
const std::vector<EconomyCase> kCases = {
    // Lives, with the server's 600 s once scene 1 is open.
    {"599 s earn nothing",
     3,
     0,
     true,
     600,
     1,
     0,
     {advance(599), kLifeUpdate, kDisplay},
     3,
     0,
     {1},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"600 s earn one life",
     3,
     0,
     true,
     600,
     1,
     0,
     {advance(600), kLifeUpdate, kDisplay},
     4,
     600,
     {600},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},
    {"601 s earn one life, one second into the next",
     3,
     0,
     true,
     600,
     1,
     0,
     {advance(601), kLifeUpdate, kDisplay},
     4,
     600,
     {599},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},
    {"1500 s at two lives give two and keep the remainder",
     2,
     -1500,
     true,
     600,
     1,
     0,
     {kLifeUpdate, kDisplay},
     4,
     -300,
     {300},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},
    {"the fifth life fills up and leaves the countdown start",
     4,
     0,
     true,
     600,
     1,
     0,
     {advance(650), kLifeUpdate, kDisplay},
     5,
     0,
     {0},
     1,
     0,
     0,
     1,
     0,
     {},
     {2}},
    {"a whole period at four lives shows 0",
     4,
     -1200,
     true,
     600,
     1,
     0,
     {kDisplay},
     4,
     -1200,
     {0},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"a whole period at three lives shows the full period",
     3,
     -1200,
     true,
     600,
     1,
     0,
     {kDisplay},
     3,
     -1200,
     {600},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"ten days at zero lives refill to five and leave the start",
     0,
     0,
     true,
     600,
     1,
     0,
     {advance(10 * kDay), kLifeUpdate, kDisplay},
     5,
     0,
     {0},
     1,
     0,
     0,
     1,
     0,
     {},
     {2}},
    {"the first timer run starts an unset countdown",
     3,
     std::nullopt,
     true,
     600,
     1,
     0,
     {advance(50), kLifeUpdate, advance(10), kDisplay},
     3,
     50,
     {590},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"dropping from full starts the countdown now",
     5,
     -5000,
     true,
     600,
     1,
     0,
     {advance(7), reduce(1), kDisplay},
     4,
     7,
     {600},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},
    {"above full the countdown starts only when the count drops below five",
     7,
     -5000,
     true,
     600,
     1,
     0,
     {reduce(1), advance(5), reduce(2)},
     4,
     5,
     {},
     1,
     0,
     0,
     2,
     0,
     {{2, 660}},
     {2}},
    {"a reduce below full keeps the running countdown",
     3,
     -100,
     true,
     600,
     1,
     0,
     {reduce(1), kDisplay},
     2,
     -100,
     {500},
     1,
     0,
     0,
     1,
     0,
     {{2, 1860}},
     {}},
    {"a reduce takes at most what is there",
     3,
     0,
     true,
     600,
     1,
     0,
     {reduce(9)},
     0,
     0,
     {},
     1,
     0,
     0,
     1,
     0,
     {{2, 3060}},
     {}},
    {"a reduce at zero does nothing",
     0,
     0,
     true,
     600,
     1,
     0,
     {reduce(1)},
     0,
     0,
     {},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"a gift above full cancels the reminder and stops the refill",
     4,
     0,
     true,
     600,
     1,
     0,
     {increase(3), advance(3600), kLifeUpdate, kDisplay},
     7,
     0,
     {0},
     1,
     0,
     0,
     1,
     0,
     {},
     {2}},
    {"before scene 1 opens a life takes 300 s whatever the server says",
     3,
     0,
     false,
     1200,
     1,
     0,
     {advance(300), kLifeUpdate, kDisplay},
     4,
     300,
     {300},
     1,
     0,
     0,
     1,
     0,
     {{2, 360}},
     {}},
    {"after scene 1 opens the server's period applies",
     3,
     0,
     true,
     1200,
     1,
     0,
     {advance(300), kLifeUpdate, kDisplay},
     3,
     0,
     {900},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"a damaged server period falls back to 600 s",
     3,
     0,
     true,
     -5,
     1,
     0,
     {advance(600), kLifeUpdate},
     4,
     600,
     {},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},
    {"a clock set back waits for the countdown's start",
     3,
     0,
     true,
     600,
     1,
     0,
     {advance(-3600), kLifeUpdate, kDisplay, advance(3600 + 599), kLifeUpdate, advance(1),
      kLifeUpdate, kDisplay},
     4,
     600,
     {4200, 600},
     1,
     0,
     0,
     1,
     0,
     {{2, 660}},
     {}},

    // Skips.
    {"a week less a second earns no skip",
     5,
     0,
     true,
     600,
     1,
     0,
     {advance(kWeek - 1), kSkipUpdate},
     5,
     0,
     {},
     1,
     0,
     0,
     0,
     0,
     {},
     {}},
    {"a week earns one skip",
     5,
     0,
     true,
     600,
     1,
     0,
     {advance(kWeek), kSkipUpdate},
     5,
     0,
     {},
     2,
     kWeek,
     1,
     0,
     1,
     {{3, static_cast<int>(kWeek + 60)}},
     {}},
    {"fifteen days from one give three and keep the odd day",
     5,
     0,
     true,
     600,
     1,
     0,
     {advance(15 * kDay), kSkipUpdate},
     5,
     0,
     {},
     3,
     14 * kDay,
     2,
     0,
     1,
     {},
     {3}},
    {"weeks at three skips earn nothing but move the grant",
     5,
     0,
     true,
     600,
     3,
     0,
     {advance(2 * kWeek), kSkipUpdate},
     5,
     0,
     {},
     3,
     2 * kWeek,
     0,
     0,
     0,
     {},
     {}},
    {"three weeks one by one stop at three",
     5,
     0,
     true,
     600,
     0,
     0,
     {advance(kWeek), kSkipUpdate, advance(kWeek), kSkipUpdate, advance(kWeek), kSkipUpdate,
      advance(kWeek), kSkipUpdate},
     5,
     0,
     {},
     3,
     4 * kWeek,
     1,
     0,
     3,
     {{3, static_cast<int>(kWeek + 60)}, {3, static_cast<int>(kWeek + 60)}},
     {3}},
    {"a clock set back grants nothing and restarts the week",
     5,
     0,
     true,
     600,
     1,
     0,
     {advance(-3 * kDay), kSkipUpdate, advance(kWeek - 1), kSkipUpdate, advance(1), kSkipUpdate},
     5,
     0,
     {},
     2,
     kWeek - 3 * kDay,
     1,
     0,
     1,
     {{3, static_cast<int>(kWeek + 60)}, {3, static_cast<int>(kWeek + 60)}},
     {}},
    {"using a skip re-plans the reminder for the running week",
     5,
     0,
     true,
     600,
     3,
     -kDay,
     {decreaseSkips(1)},
     5,
     0,
     {},
     2,
     -kDay,
     0,
     0,
     0,
     {{3, static_cast<int>(kWeek + 60 - kDay)}},
     {}},
    {"using more skips than held changes nothing",
     5,
     0,
     true,
     600,
     2,
     0,
     {decreaseSkips(3)},
     5,
     0,
     {},
     2,
     0,
     0,
     0,
     0,
     {{3, static_cast<int>(kWeek + 60)}},
     {}},
};

// Replays the table on one fixture. Singletons, clock and stored values are set again for each
// case, since the previous one has changed them.
TEST_F(BKDataShareEconomyTest, LivesAndSkipsOverSimulatedTime) {
    for (const EconomyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's share and game, so that lives and the last grant size do not
        // carry over.
        resetSingletons();
        CNInitData();
        m_platform.setNow(static_cast<double>(kT0));
        // The archive outlives the cases: lock or open scene 1 each time.
        settings()->setBoolForKey(MXInfo::levelKey(1, 0, "Lock").c_str(), !c.scene1Open);
        settings()->setIntegerForKey(BKDataShare::kSecondsPerLifeKey, c.serverSecondsPerLife);
        // Made before the skip state exists, so its first skip run has nothing to grant.
        BKDataShare* share = BKDataShare::shareData();
        // Assigned directly instead of through lifeReduce or lifeIncrease, which would post, plan
        // a reminder and possibly move the countdown.
        BKDataGame::shareGame()->lives = c.lives;
        settings()->setDoubleForKey(BKDataShare::kLifeCountdownKey,
                                    c.countdown ? static_cast<double>(kT0 + *c.countdown) : 0.0);
        settings()->setIntegerForKey(BKDataShare::kSkipCountKey, c.skips);
        BKEpochSetting::write(BKDataShare::kSkipSecondsKey, kT0 + c.grant);
        // Comes after the seeding, so the expected lists hold just what the steps cause.
        clearHostCalls();
        // Created per case and after the seeding, so the counts cover this case's steps alone.
        PostRecorder refresh(BKDataShare::kRefreshNotification);
        PostRecorder skipPosts(BKDataShare::kChangedSkipsNotification);

        std::vector<int> displays;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Advance:
                m_platform.advance(static_cast<double>(step.value));
                break;
            case Step::LifeUpdate:
                // The argument does not decide what is earned: one call after ten simulated days
                // fills zero lives up to five.
                share->lifeUpdate(1.0f);
                break;
            case Step::Reduce:
                share->lifeReduce(static_cast<unsigned>(step.value));
                break;
            case Step::Increase:
                share->lifeIncrease(static_cast<unsigned>(step.value));
                break;
            case Step::SkipUpdate:
                share->skipUpdate(30.0f);
                break;
            case Step::DecreaseSkips:
                share->decreaseSkips(static_cast<int>(step.value));
                break;
            case Step::Display:
                // Read in the middle of the script because the answer depends on the clock: the
                // case that sets it back sees 4200 s first and 600 s at the end.
                displays.push_back(share->getLastTimeOfLifeCountdown());
                break;
            }
        }

        EXPECT_EQ(BKDataGame::shareGame()->lives, c.livesAfter);
        const double start = settings()->getDoubleForKey(BKDataShare::kLifeCountdownKey, 0);
        // Exact comparison is fine here: epoch seconds are whole numbers far below the limit up to
        // which a double holds integers exactly.
        EXPECT_EQ(start, c.countdownAfter ? static_cast<double>(kT0 + *c.countdownAfter) : 0.0);
        EXPECT_EQ(displays, c.displays);
        EXPECT_EQ(share->getSkips(), c.skipsAfter);
        EXPECT_EQ(BKEpochSetting::read(BKDataShare::kSkipSecondsKey), kT0 + c.grantAfter);
        EXPECT_EQ(share->getIncrementSkip(), c.incrementSkip);
        EXPECT_EQ(refresh.count, c.refreshPosts);
        EXPECT_EQ(skipPosts.count, c.skipPosts);
        std::vector<Planned> planned;
        for (const Notification& n : plannedNotifications()) {
            planned.push_back({n.id, n.seconds});
        }
        EXPECT_EQ(planned, c.planned);
        EXPECT_EQ(cancelledNotifications(), c.cancelled);
        // Every change of the lives reached "game.json".
        if (c.refreshPosts > 0) {
            BKDataGame reread;
            ASSERT_TRUE(FJsonSerializer::deserialize(&reread, BKDataGame::kFileName));
            EXPECT_EQ(reread.lives, c.livesAfter);
        }
    }
    EXPECT_TRUE(m_asserts.empty());
}

// Covers the texts that the table leaves out, in English. One skip is seeded so that there is one
// to use, and the two calls fix the order: the life reminder is planned first, the skip reminder
// second.
TEST_F(BKDataShareEconomyTest, NotificationTextsAreLocalised) {
    BKDataShare* share = BKDataShare::shareData();
    settings()->setIntegerForKey(BKDataShare::kSkipCountKey, 1);
    BKEpochSetting::write(BKDataShare::kSkipSecondsKey, kT0);
    clearHostCalls();
    share->lifeReduce(1);
    share->decreaseSkips(1);
    const auto planned = plannedNotifications();
    ASSERT_EQ(planned.size(), 2u);
    EXPECT_EQ(planned[0].text, "Your Life has been refilled! let's start to play!");
    EXPECT_EQ(planned[1].text, "You have just earned a Skip");
}

// Seeds before creating the share, the reverse of the table test, to show that creation itself
// runs the skip grant and schedules both timers.
TEST_F(BKDataShareEconomyTest, TimersRunFromCreationOnTheEngineScheduler) {
    // Seeded a week and a bit ago: creating the singleton grants at once.
    settings()->setIntegerForKey(BKDataShare::kSkipCountKey, 1);
    // One whole week has passed, so one skip is due. The stored moment moves on by that week to
    // kT0 - 10, and ten seconds of the next week are already used.
    BKEpochSetting::write(BKDataShare::kSkipSecondsKey, kT0 - kWeek - 10);
    BKDataGame::shareGame()->lives = 4;
    settings()->setDoubleForKey(BKDataShare::kLifeCountdownKey, static_cast<double>(kT0));
    BKDataShare* share = BKDataShare::shareData();
    EXPECT_EQ(share->getSkips(), 2);
    EXPECT_EQ(BKEpochSetting::read(BKDataShare::kSkipSecondsKey), kT0 - 10);

    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled(engine::schedule_selector(&BKDataShare::lifeUpdate), share));
    EXPECT_TRUE(scheduler->isScheduled(engine::schedule_selector(&BKDataShare::skipUpdate), share));
    // Registered after the creation, so the grant made there is not counted and the single skip
    // post expected below belongs to the second week.
    PostRecorder refresh(BKDataShare::kRefreshNotification);
    PostRecorder skipPosts(BKDataShare::kChangedSkipsNotification);
    scheduler->update(0); // arms the timers
    // 300 s while scene 1 is locked: the fifth life arrives on the 300th one-second tick.
    for (int tick = 1; tick <= 299; ++tick) {
        // Clock and scheduler must move together: the scheduler decides when lifeUpdate runs, the
        // clock how much it finds earned.
        m_platform.advance(1);
        scheduler->update(1.0f);
    }
    EXPECT_EQ(BKDataGame::shareGame()->lives, 4u);
    m_platform.advance(1);
    scheduler->update(1.0f);
    EXPECT_EQ(BKDataGame::shareGame()->lives, 5u);
    EXPECT_EQ(refresh.count, 1);

    // The skip timer looks every 30 s: the next week's skip shows within 30 s of its moment.
    m_platform.setNow(static_cast<double>(kT0 - 10 + kWeek - 1));
    for (int tick = 0; tick < 30; ++tick) {
        scheduler->update(1.0f);
    }
    EXPECT_EQ(share->getSkips(), 2);
    m_platform.advance(1);
    for (int tick = 0; tick < 30; ++tick) {
        scheduler->update(1.0f);
    }
    EXPECT_EQ(share->getSkips(), 3);
    EXPECT_EQ(skipPosts.count, 1);

    // Each timer is removed by its own call, so both are checked.
    share->unScheduleUpdateLife();
    share->unScheduleUpdateSkip();
    EXPECT_FALSE(
        scheduler->isScheduled(engine::schedule_selector(&BKDataShare::lifeUpdate), share));
    EXPECT_FALSE(
        scheduler->isScheduled(engine::schedule_selector(&BKDataShare::skipUpdate), share));
}

// Without a stored skip moment, skipUpdate must leave everything alone: no skip, no reminder, and
// no key written in place of the launch seed.
TEST_F(BKDataShareEconomyTest, SkipTimerWaitsForTheFirstLaunchSeed) {
    // The first screen may build the singleton before the launch seeds the skip timer.
    BKDataShare* share = BKDataShare::shareData();
    share->skipUpdate(30.0f);
    EXPECT_EQ(share->getSkips(), 0);
    EXPECT_FALSE(settings()->hasKey(BKDataShare::kSkipSecondsKey));
    EXPECT_TRUE(plannedNotifications().empty());
}

// Carries the stored moment over the largest signed 32-bit second. The seed still fits an int; one
// week later it no longer does, and the following run has to continue from the larger form.
TEST_F(BKDataShareEconomyTest, SkipTimerCrossesJanuary2038) {
    constexpr long long kLast32Bit = 2147483647; // 2038-01-19 03:14:07 UTC
    BKDataShare* share = BKDataShare::shareData();
    settings()->setIntegerForKey(BKDataShare::kSkipCountKey, 0);
    // Stored by an earlier version as the 32-bit integer.
    settings()->setIntegerForKey(BKDataShare::kSkipSecondsKey, static_cast<int>(kLast32Bit - 100));
    // One week and five seconds after the seed: one skip is due and the five seconds stay in the
    // running week.
    m_platform.setNow(static_cast<double>(kLast32Bit - 100 + kWeek + 5));
    share->skipUpdate(30.0f);
    EXPECT_EQ(share->getSkips(), 1);
    EXPECT_EQ(BKEpochSetting::read(BKDataShare::kSkipSecondsKey), kLast32Bit - 100 + kWeek);
    m_platform.advance(static_cast<double>(kWeek));
    share->skipUpdate(30.0f);
    EXPECT_EQ(share->getSkips(), 2);
    EXPECT_EQ(BKEpochSetting::read(BKDataShare::kSkipSecondsKey), kLast32Bit - 100 + 2 * kWeek);
    const auto planned = plannedNotifications();
    ASSERT_FALSE(planned.empty());
    // The last entry belongs to the second grant. The same five seconds are still over, so the
    // delay is 604800 + 60 - 5 = 604855.
    EXPECT_EQ(planned.back().seconds, kWeek + 60 - 5);
}

} // namespace
