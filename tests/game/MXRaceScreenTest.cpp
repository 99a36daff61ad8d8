// The race screen as a player meets it: the HUD and the controls hint, the pause, watch, stop
// and result pop-ups and where each of their buttons leads. Headless (null renderer), with the
// game's real pictures and glyph fonts and small fixture levels.

#include "RideTestFixture.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "MXInfo.h"
#include "MXPopCompleteGame.h"
#include "MXPopLookVideo.h"
#include "MXPopPauseGame.h"
#include "MXPopStopVideo.h"
#include "MXRankDlg.h"
#include "MXShopLayer.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

/// A race screen over the built resources: every picture, font and sound of the game, with the
/// fixture levels written by the test in place of the shipped ones.
class MXRaceScreenTest : public RideTest {
protected:
    // The base SetUp runs first because the links go into m_resourceRoot. Built entries whose
    // names begin with "level" or "video" are left out, so they can't stand in for the levels a
    // test writes itself. create_symlink throws if the name already exists, so a name the fixture
    // creates there must stay on the skip list.
    void SetUp() override {
        RideTest::SetUp();
        const fs::path built = fs::path(VELORAK_BINARY_DIR) / "Resources";
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("level", 0) == 0 || name.rfind("video", 0) == 0 || name == "iphone") {
                continue;
            }
            fs::create_symlink(entry.path(), fs::path(m_resourceRoot) / name);
        }
        // The centre is handed the address of a fixture member, so both registrations have to be
        // undone in TearDown before this object dies. googletest builds a new fixture for each
        // test, so the counts start at zero.
        engine::NotificationCenter::getInstance()->addObserver(
            &m_observer, engine::callfuncO_selector(&Observer::seen), kGameToLobby, nullptr);
        engine::NotificationCenter::getInstance()->addObserver(
            &m_observer, engine::callfuncO_selector(&Observer::seenNextStage), kToNextStage,
            nullptr);
    }

    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeObserver(&m_observer, kGameToLobby);
        engine::NotificationCenter::getInstance()->removeObserver(&m_observer, kToNextStage);
        RideTest::TearDown();
    }

    /// The race over a base scene, as the level list pushes it: popping it returns to the base.
    MXLevelUILayer* pushRace(int scene, int level, MXCameraMode mode = kMXCameraModeRide) {
        // The base scene gets a frame of its own before the push, so it is in place when the race
        // goes on top of it. The controller is taken as child 0 of the race scene; the cast gives
        // nullptr if something else stands first.
        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(engine::Scene::create());
        frames(1);
        engine::Scene* race =
            MXLevelUILayer::createScene(scene, level, mode, kMXGameModeSingle, kMXRacePhaseRace);
        m_controller = dynamic_cast<MXLevelUILayer*>(race->getChildren().at(0));
        director->pushScene(race);
        frames(1);
        return m_controller;
    }

    /// The pop-up of type T in the running scene, or nullptr.
    template <typename T> static T* popUp() {
        // Looks at the direct children of the running scene and returns the first match; a panel
        // nested deeper needs findNode. The tests also use nullptr as the sign that a pop-up has
        // closed.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        for (engine::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    /// The first node of type T under `root` (depth first), or nullptr.
    template <typename T> static T* findNode(engine::Node* root) {
        if (auto* found = dynamic_cast<T*>(root)) {
            return found;
        }
        for (engine::Node* child : root->getChildren()) {
            if (T* found = findNode<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    /// Goes through the pre-race dialogs a new attempt opens (the leaderboard, then the garage)
    /// with their start buttons.
    static void startFromPreRaceDialogs() {
        // The leaderboard may be missing, the garage may not. The start buttons are called
        // directly after the grow-in wait, and two frames let the next step come up. ASSERT_NE
        // leaves just this helper, so the calling test goes on after a failure.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (MXRankDlg* rank = findNode<MXRankDlg>(scene)) {
            frames(kGrowInFrames);
            rank->OnStart();
            frames(2);
        }
        MXShopLayer* shop = findNode<MXShopLayer>(scene);
        ASSERT_NE(shop, nullptr) << "the garage opens before the attempt";
        frames(kGrowInFrames);
        shop->clickStart(nullptr);
        frames(2);
    }

    /// Buttons of a pop-up in the order they were added.
    static std::vector<engine::MenuItem*> buttons(MXPopLayer* pop) {
        // The tests index by this order: front() is resume on the pause, back() is skip or next on
        // the result. Children that are no menu items are left out so that they don't shift the
        // indexes.
        std::vector<engine::MenuItem*> items;
        for (engine::Node* child : pop->getMenu()->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) {
                items.push_back(item);
            }
        }
        return items;
    }

    /// Taps the middle of a node where the player sees it, and runs the frame that delivers it.
    /// A pop-up's buttons take taps once its panel has grown in.
    static void tapOn(engine::Node* node) {
        // A null node fails here, but the calling test carries on. The tap goes to the anchor
        // point in world coordinates, so the node is expected to be anchored at its centre. The
        // wait applies to HUD buttons too, so frames pass before their tap as well.
        ASSERT_NE(node, nullptr);
        frames(kGrowInFrames);
        const engine::Vec2 centre = node->convertToWorldSpace(node->getAnchorPointInPoints());
        engine::InputDriver::getInstance()->tap(centre, 7);
        frames(1);
    }

    // Each matching call adds 1 through the bool. The total covers earlier clicks too, so tests
    // read it before and after a tap and compare the two.
    int buttonSounds() const {
        int count = 0;
        for (const auto& call : m_sound.calls()) {
            count += call.op == "playEffect" && call.path == "button.mp3";
        }
        return count;
    }

    // About 0.22 s at 60 frames a second. tapOn and the pre-race dialogs both wait this long, so a
    // slower panel animation needs a larger value here.
    static constexpr int kGrowInFrames = 13;

    static unsigned lives() { return BKDataGame::shareGame()->lives; }

    /// Crashes into a low rail over the road (the rider hits it, the wheels pass under).
    void writeCrashLevel(int scene, int level) {
        std::vector<RidePiece> pieces = flatLevel();
        pieces.push_back({"00000", 560, 135, 4});
        writeLevel(scene, level, pieces);
    }

    struct Observer : engine::Ref {
        void seen(engine::Ref*) { ++toLobby; }
        void seenNextStage(engine::Ref*) { ++nextStage; }
        int toLobby = 0;
        int nextStage = 0;
    };
    static constexpr const char* kGameToLobby = "NOTIFICATION_GAME_TO_LOBBY";
    static constexpr const char* kToNextStage = "NOTIFICATION_TO_NEXT_STAGE";
    Observer m_observer;
};

TEST_F(MXRaceScreenTest, FirstLevelShowsItsHudAndTheControlsHintBeforeTheStart) {
    writeLevel(0, 0, flatLevel());
    openRace(0, 0, kMXCameraModeRide, true);
    ASSERT_NE(m_controller->getTitleLabel(), nullptr);
    EXPECT_EQ(m_controller->getTitleLabel()->getGlyphs().size(), 3u) << "1-1";
    ASSERT_NE(m_controller->getTriesLabel(), nullptr);
    EXPECT_EQ(m_controller->getTriesLabel()->getText(), "x3");
    EXPECT_EQ(m_controller->getTriesIcon()->getPosition(), (engine::Vec2{32, 288}));
    ASSERT_NE(m_controller->getHelpItem(), nullptr);
    EXPECT_EQ(m_controller->getHelpItem()->getPosition(), (engine::Vec2{396, 288}));
    EXPECT_EQ(m_controller->getHudMenu()->getChildrenCount(), 2u);

    // The hint covers the screen and holds the start back; a tap closes it, the next starts.
    ASSERT_NE(m_controller->getOperateHint(), nullptr);
    EXPECT_FALSE(m_controller->isStartAllowed());
    frames(15);
    engine::InputDriver::getInstance()->tap({300, 100});
    frames(1);
    EXPECT_TRUE(m_controller->isStartAllowed());
    EXPECT_EQ(m_controller->getOperateHint(), nullptr);
    // The tap that closed the hint must not count as the start as well, which is why this is
    // checked between the two taps.
    EXPECT_FALSE(ride()->isStarted());
    frames(15);
    engine::InputDriver::getInstance()->tap({300, 100});
    frames(1);
    EXPECT_TRUE(ride()->isStarted());
}

TEST_F(MXRaceScreenTest, EleventhLevelStartsOnTheFirstTouch) {
    writeLevel(0, 10, flatLevel());
    openRace(0, 10);
    EXPECT_EQ(m_controller->getOperateHint(), nullptr);
    EXPECT_EQ(m_controller->getTitleLabel()->getGlyphs().size(), 4u) << "1-11";
    engine::InputDriver::getInstance()->tap({300, 100});
    frames(1);
    EXPECT_TRUE(ride()->isStarted());
}

TEST_F(MXRaceScreenTest, FinishOpensTheResultExactlyOneSecondLater) {
    writeLevel(0, 12, flatLevel());
    pushRace(0, 12);
    rideUntilOver(600);
    ASSERT_TRUE(ride()->getBike()->isFinished());
    EXPECT_EQ(m_controller->getStars(), 3);
    EXPECT_TRUE(m_controller->isNewRecord());
    // One second is 60 frames: after 59 there must be no result yet, and the next frame has to
    // bring it. A delay one frame shorter or longer fails one of the two checks.
    frames(59);
    EXPECT_EQ(popUp<MXPopCompleteGame>(), nullptr);
    frames(1);
    MXPopCompleteGame* result = popUp<MXPopCompleteGame>();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(m_controller->isRunning()) << "the race waits off the stage";
    // Finishing index 12 opens index 14, shown as 1-15: the next level lies two indexes on. With
    // it open, the right-hand button is next and not skip.
    EXPECT_FALSE(result->isSkipMode()) << "the finish opened level 1-15";
    EXPECT_EQ(buttons(result).size(), 6u);
}

TEST_F(MXRaceScreenTest, ThreeCrashesOpenTheFailedLevelWithTheSkipOffer) {
    writeCrashLevel(0, 20);
    pushRace(0, 20);
    // Each turn begins with the count shown before that crash. The first two crashes rebuild the
    // level with one try fewer; the third leaves none and brings the result instead.
    for (const char* tries : {"x3", "x2", "x1"}) {
        EXPECT_EQ(m_controller->getTriesLabel()->getText(), tries);
        rideUntilOver(600);
        engine::InputDriver::getInstance()->touchUp(1, {360, 160});
        ASSERT_TRUE(ride()->getBike()->isCrashed());
        // 1.7 s after the crash at 60 frames a second: 1.7 * 60 = 102. By then the next attempt
        // stands or, after the last try, the result does.
        frames(102);
    }
    MXPopCompleteGame* result = popUp<MXPopCompleteGame>();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(m_controller->isCompleted());
    EXPECT_EQ(m_controller->getTime(), -1.0f);
    // The level ended counts towards the ad pacing, stored before the pop-up shows.
    EXPECT_EQ(engine::UserDefault(settings()->getPath()).getIntegerForKey("aloneEnterCount"), 1);
    // Level 1-23 is closed: the right-hand button is a skip showing the skips left.
    EXPECT_TRUE(result->isSkipMode());
    ASSERT_NE(result->getSkipCountLabel(), nullptr);
    EXPECT_EQ(result->getSkipCountLabel()->getString(), "0");

    // No skip left: the button only clicks.
    const int clicks = buttonSounds();
    tapOn(buttons(result).back());
    frames(20);
    EXPECT_EQ(popUp<MXPopCompleteGame>(), result);
    EXPECT_EQ(buttonSounds(), clicks + 1);
}

TEST_F(MXRaceScreenTest, SkipOpensTheNextLevelAndMovesTheRaceToIt) {
    settings()->setIntegerForKey("SANDBOX_SKIP_COUNT", 1);
    writeCrashLevel(0, 20);
    // Skipping from index 20 leads to 22, so that level needs a file as well.
    writeLevel(0, 22, flatLevel());
    pushRace(0, 20);
    // With a single try left the first crash already fails the level, so one delay of 102 frames
    // leads to the result.
    m_controller->setTriesCount(1);
    rideUntilOver(600);
    frames(102);
    MXPopCompleteGame* result = popUp<MXPopCompleteGame>();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->isSkipMode());
    tapOn(buttons(result).back());
    frames(15);
    startFromPreRaceDialogs();
    EXPECT_EQ(popUp<MXPopCompleteGame>(), nullptr);
    EXPECT_EQ(BKDataShare::shareData()->getSkips(), 0);
    EXPECT_TRUE(MXInfo::isLevelUnlocked(0, 22));
    EXPECT_EQ(m_controller->getLevelIndex(), 22);
    EXPECT_EQ(m_controller->getTriesCount(), 3u);
    EXPECT_TRUE(m_controller->isRunning());
}

TEST_F(MXRaceScreenTest, PauseDuringTheCrashDelayHoldsTheRebuildUntilResume) {
    writeCrashLevel(0, 20);
    pushRace(0, 20);
    MXLevelLayer* crashed = ride();
    rideUntilOver(600);
    engine::InputDriver::getInstance()->touchUp(1, {360, 160});
    frames(30);
    engine::InputDriver::getInstance()->pressBack();
    frames(1);
    MXPopPauseGame* pause = popUp<MXPopPauseGame>();
    ASSERT_NE(pause, nullptr);
    // 300 frames are well over the 102 the delay takes, so a delay still counting under the pause
    // would have rebuilt the ride by now.
    frames(300);
    EXPECT_EQ(ride(), crashed) << "nothing rebuilds under the pause";

    tapOn(buttons(pause).front()); // resume
    frames(15);
    EXPECT_EQ(popUp<MXPopPauseGame>(), nullptr);
    EXPECT_TRUE(m_controller->isRunning());
    // 30 frames of the delay ran before the pause, and 30 + 75 = 105 passes 102 even if all 15
    // frames above went into closing the pop-up.
    frames(75);
    EXPECT_NE(ride(), crashed) << "the rest of the 1.7 s has run";
    EXPECT_EQ(m_controller->getTriesLabel()->getText(), "x2");
}

TEST_F(MXRaceScreenTest, PauseButtonsFollowTheTriesLeftAndWhatLeavingCosts) {
    writeLevel(0, 12, flatLevel());
    pushRace(0, 12);
    const engine::Scene* raceScene = engine::Director::getInstance()->getRunningScene();
    engine::InputDriver* input = engine::InputDriver::getInstance();

    // Before the first touch: four buttons; leaving is free.
    input->pressBack();
    frames(1);
    MXPopPauseGame* pause = popUp<MXPopPauseGame>();
    ASSERT_NE(pause, nullptr);
    std::vector<engine::MenuItem*> items = buttons(pause);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->getPosition().y - items[1]->getPosition().y, 53.0f);

    // Reset costs a try, not a life, and keeps the lowered count.
    const unsigned before = lives();
    tapOn(items[1]);
    frames(15);
    EXPECT_EQ(lives(), before);
    // The race began with 3 tries and the reset takes one. A reset that built the race anew with a
    // full count would show 3 here.
    EXPECT_EQ(m_controller->getTriesCount(), 2u);
    EXPECT_EQ(m_controller->getTriesLabel()->getText(), "x2");

    // Down to one try the reset is gone; leaving a started ride costs a life.
    m_controller->setTriesCount(1);
    input->tap({300, 100});
    frames(3);
    ASSERT_TRUE(ride()->isStarted());
    input->pressBack();
    frames(1);
    pause = popUp<MXPopPauseGame>();
    ASSERT_NE(pause, nullptr);
    // The first pop-up went with the reset, so its item pointers are stale and the list is read
    // again. With the reset button gone, the lobby button stands at index 2.
    items = buttons(pause);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->getPosition().y - items[1]->getPosition().y, 66.0f);
    tapOn(items[2]); // back to the lobby
    frames(15);
    EXPECT_EQ(lives(), before - 1);
    EXPECT_EQ(m_observer.toLobby, 1);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), raceScene);
    m_controller = nullptr; // gone with its scene
}

TEST_F(MXRaceScreenTest, BackOnThePauseResumesUnderTheResumeHint) {
    writeLevel(0, 12, flatLevel());
    pushRace(0, 12);
    engine::InputDriver* input = engine::InputDriver::getInstance();
    input->tap({300, 100});
    frames(5);
    input->pressBack();
    frames(1);
    ASSERT_NE(popUp<MXPopPauseGame>(), nullptr);
    EXPECT_TRUE(ride()->isPaused());
    // The same key that opened the pause now closes it. Closing and riding on are separate steps:
    // 15 frames later the pop-up is gone, but the ride stays paused until the tap.
    input->pressBack();
    frames(15);
    EXPECT_EQ(popUp<MXPopPauseGame>(), nullptr);
    EXPECT_TRUE(ride()->isPaused()) << "the ride waits for the player's touch";
    EXPECT_TRUE(m_controller->isResumeHintShown());
    input->tap({300, 100});
    frames(1);
    EXPECT_FALSE(ride()->isPaused());
}

TEST_F(MXRaceScreenTest, WatchingTheRecordingAndStoppingReturnsToThePausedRide) {
    writeLevel(0, 12, flatLevel());
    pushRace(0, 12);
    engine::Scene* raceScene = engine::Director::getInstance()->getRunningScene();
    tapOn(m_controller->getHelpItem());
    MXPopLookVideo* offer = popUp<MXPopLookVideo>();
    ASSERT_NE(offer, nullptr);
    tapOn(buttons(offer).front()); // yes
    frames(15);
    engine::Scene* watchScene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(watchScene, raceScene);
    auto* watch = dynamic_cast<MXLevelUILayer*>(watchScene->getChildren().at(0));
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->getCameraMode(), kMXCameraModeWatch);
    ASSERT_NE(watch->getStopItem(), nullptr);
    frames(30);
    EXPECT_EQ(watch->getStopItem()->getPosition().x, 480 + 54);
    tapOn(watch->getStopItem());
    MXPopStopVideo* stop = popUp<MXPopStopVideo>();
    ASSERT_NE(stop, nullptr);
    tapOn(buttons(stop).front()); // close
    frames(15);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), raceScene);
    EXPECT_TRUE(m_controller->isRunning());
    EXPECT_TRUE(ride()->isPaused());
}

TEST_F(MXRaceScreenTest, ResultButtonsLeadWhereTheyShould) {
    struct Case {
        const char* what;
        std::size_t button; // rider, bike, lobby, level list, retry, next
        bool finished;
        unsigned livesBefore;
        unsigned livesAfter;
        bool raceLeft;
        // True if a new ride replaces the old one in the same scene. The tag is compared just when
        // the race was not left, as its ride can't be asked afterwards.
        bool newRide;
    };
    // Lives change here just on a failed level: 5 becomes 4 both for going to the level list and
    // for a retry. With 1 life the retry is refused, so the count stays at 1 and the old ride
    // stays too.
    const std::vector<Case> cases = {
        {"retry after a finish", 4, true, 5, 5, false, true},
        {"next after a finish", 5, true, 5, 5, false, true},
        {"level list after a finish is free", 3, true, 5, 5, true, false},
        {"level list after a failed level costs a life", 3, false, 5, 4, true, false},
        {"retry of a failed level costs a life", 4, false, 5, 4, false, true},
        {"retry with one life opens no ride and takes nothing", 4, false, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case before this one may have ended on the race or on the scene below it, so each one
        // starts from a reset director.
        engine::Director::getInstance()->reset();
        // Index 14 follows 12, so opening it by hand keeps the right-hand button on next for the
        // failed levels too.
        MXInfo::unlockLevel(0, 14);
        BKDataGame::shareGame()->lives = c.livesBefore;
        if (c.finished) {
            writeLevel(0, 12, flatLevel());
        } else {
            writeCrashLevel(0, 12);
        }
        pushRace(0, 12);
        engine::Scene* raceScene = engine::Director::getInstance()->getRunningScene();
        m_controller->setTriesCount(1);
        rideUntilOver(600);
        engine::InputDriver::getInstance()->touchUp(1, {360, 160});
        // Long enough for either ending: the result comes 60 frames after a finish and 102 after
        // the last crash.
        frames(110);
        MXPopCompleteGame* result = popUp<MXPopCompleteGame>();
        ASSERT_NE(result, nullptr);
        // A mark rather than the address: a new ride may be built where the old one was freed.
        constexpr int kOldRideTag = 4711;
        ride()->setTag(kOldRideTag);
        const int clicks = buttonSounds();
        tapOn(buttons(result).at(c.button));
        frames(15);
        // A new ride comes up behind the pre-race dialogs, so these are answered before the tags
        // are compared.
        if (c.newRide) {
            startFromPreRaceDialogs();
        }
        // At least one, not exactly one, because the start buttons of the dialogs may sound as
        // well.
        EXPECT_GE(buttonSounds(), clicks + 1);
        EXPECT_EQ(lives(), c.livesAfter);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene() != raceScene, c.raceLeft);
        if (!c.raceLeft) {
            EXPECT_EQ(ride()->getTag() != kOldRideTag, c.newRide);
        }
    }
}

TEST_F(MXRaceScreenTest, TimeLabelShowsSecondsDotAndHundredths) {
    struct Case {
        float seconds;
        const char* whole;
        const char* hundredths;
    };
    // 9.99f is stored as roughly 9.9899998, so simply cutting off its fraction after two digits
    // would give 98, while 99 is expected. 1024 checks that the hundredths keep both zeros.
    for (const Case& c :
         {Case{12.34f, "12", "34s"}, Case{9.99f, "9", "99s"}, Case{1024.0f, "1024", "00s"}}) {
        SCOPED_TRACE(c.seconds);
        engine::Node* node = engine::Node::create();
        MXCreateTimeLabel(node, c.seconds, {54, 0}, 0);
        ASSERT_EQ(node->getChildrenCount(), 3u);
        auto* a = dynamic_cast<VXImageLabelSpriteFormated*>(node->getChildren()[0]);
        auto* dot = node->getChildren()[1];
        auto* b = dynamic_cast<VXImageLabelSpriteFormated*>(node->getChildren()[2]);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->getText(), c.whole);
        EXPECT_EQ(b->getText(), c.hundredths);
        EXPECT_EQ(a->getPosition().x, 54);
        // The dot starts where the whole seconds end, cut to a whole point, so a wider number
        // pushes it to the right.
        EXPECT_EQ(dot->getPosition().x, static_cast<int>(54 + a->getTotalWidth()));
        EXPECT_GT(b->getPosition().x, dot->getPosition().x);
    }
}

TEST_F(MXRaceScreenTest, NextLevelIsOpenFollowsTheTracks) {
    struct Case {
        int scene, level;
        std::vector<std::pair<int, int>> unlocked;
        bool open;
    };
    // Rows for the same level differ just in what is unlocked, which shows what counts as next: 9
    // leads to 10, 20 leads to 22, and index 28 of scene 1 leads to the first level of scene 2.
    const std::vector<Case> cases = {
        {0, 3, {}, true},         {0, 9, {}, false},        {0, 9, {{0, 10}}, true},
        {0, 20, {}, false},       {0, 20, {{0, 22}}, true}, {0, 38, {{1, 0}}, true},
        {1, 27, {{1, 29}}, true}, {1, 28, {}, false},       {1, 28, {{2, 0}}, true},
        {3, 28, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << "-" << c.level);
        // Unlocks are stored, so a case would inherit those of the cases before it. The singletons
        // go first, then the stored file, and CNInitData runs before the new unlocks are written.
        // remove() merely returns false if there is no file.
        resetSingletons();
        std::filesystem::remove(m_directory + "UserDefault.sqlite");
        CNInitData();
        for (auto [s, l] : c.unlocked) {
            MXInfo::unlockLevel(s, l);
        }
        EXPECT_EQ(MXPopCompleteGame::isNextLevelOpen(c.scene, c.level), c.open);
    }
}

} // namespace
