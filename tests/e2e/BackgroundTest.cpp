// The game put in the background and brought back, the way the desktop host does it (window
// events through AppLifecycle to the application's handlers): during a race, during the login
// against the reference server and while an update dialog asks. Nothing runs while the window is
// minimised, and nothing is lost when it comes back.

#include "AppLifecycle.h"
#include "BKDialog.h"
#include "MXFirstLayer.h"
#include "MXLevelUILayer.h"

#include "GameRunTest.h"

#include "engine/ProgressTimer.h"

#include <box2d/box2d.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

class BackgroundTest : public GameRunTest {
protected:
    void window(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        m_lifecycle.handleEvent(event, m_app.get());
    }

    /// Minimises the window, lets `seconds` of real time and a second's worth of main-loop
    /// calls pass, and checks that not one frame ran; then restores it.
    void minimiseFor(double seconds) {
        engine::Director* director = engine::Director::getInstance();
        const auto before = director->getTotalFrames();
        window(SDL_WINDOWEVENT_MINIMIZED);
        EXPECT_FALSE(director->isAnimationRunning());
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int calls = 0;
        while (std::chrono::steady_clock::now() < until || calls < 60) {
            director->mainLoop(kFrame);
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(director->getTotalFrames(), before) << "no frame runs in the background";
        checkWhileHidden();
        window(SDL_WINDOWEVENT_RESTORED);
        EXPECT_TRUE(director->isAnimationRunning());
    }

    /// Run by minimiseFor while the window is still minimised.
    std::function<void()> checkWhileHidden = [] {};

    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

    static MXFirstLayer* firstScreen() {
        engine::Scene* scene = running();
        for (engine::Node* child :
             scene != nullptr ? scene->getChildren() : std::vector<engine::Node*>{}) {
            if (auto* first = dynamic_cast<MXFirstLayer*>(child); first != nullptr) {
                return first;
            }
        }
        return nullptr;
    }

    static BKDialog* dialog() {
        engine::Scene* scene = running();
        for (engine::Node* child :
             scene != nullptr ? scene->getChildren() : std::vector<engine::Node*>{}) {
            for (engine::Node* inner : child->getChildren()) {
                if (auto* found = dynamic_cast<BKDialog*>(inner); found != nullptr) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    AppLifecycle m_lifecycle;
};

TEST_F(BackgroundTest, ARaceStandsStillWhileMinimisedAndRidesOnAfter) {
    MXLaunchRace level;
    level.levelIndex = 12; // 1-13: no controls hint to tap away first
    launch(level);
    MXLevelUILayer* race = MXApplication::runningRace();
    ASSERT_NE(race, nullptr);
    m_sound.playBackgroundMusic("pk_bg.mp3", true);
    engine::InputDriver::getInstance()->touchDown(1, {400, 160}); // the right half: throttle
    frames(60);
    MXLevelLayer* ride = race->getLevelLayer();
    ASSERT_TRUE(ride->isStarted());
    const int raceFrames = ride->getFrameCount();
    const float x = ride->getBike()->getChassisBody()->GetPosition().x;
    ASSERT_GT(raceFrames, 0);

    checkWhileHidden = [&] {
        EXPECT_FALSE(m_sound.isBackgroundMusicPlaying()) << "the music pauses";
        EXPECT_EQ(ride->getFrameCount(), raceFrames);
        EXPECT_EQ(ride->getBike()->getChassisBody()->GetPosition().x, x);
    };
    minimiseFor(0.2);
    EXPECT_TRUE(m_sound.isBackgroundMusicPlaying()) << "and comes back";
    // The same race, its tries and its run, going on where it stood; the held throttle too.
    ASSERT_EQ(MXApplication::runningRace(), race);
    EXPECT_EQ(race->getTriesCount(), MXLevelUILayer::kTriesPerLevel);
    frames(30);
    EXPECT_EQ(ride->getFrameCount(), raceFrames + 30);
    EXPECT_GT(ride->getBike()->getChassisBody()->GetPosition().x, x);
    engine::InputDriver::getInstance()->touchUp(1, {400, 160});

    // With the music switched off, neither handler touches it.
    engine::UserDefault::sharedUserDefault()->setBoolForKey("SANDBOX_SETTING_MUSIC", false);
    m_sound.clearCalls();
    checkWhileHidden = [] {};
    minimiseFor(0);
    for (const engine::NullSound::Call& call : m_sound.calls()) {
        EXPECT_EQ(call.op.find("BackgroundMusic"), std::string::npos) << call.op;
    }
}

TEST_F(BackgroundTest, TheLoginAnsweredWhileMinimisedIsTakenUpOnRestore) {
    ASSERT_TRUE(startServer()) << "velorak-server did not start";
    launch();
    MXFirstLayer* first = firstScreen();
    ASSERT_NE(first, nullptr);
    first->retain(); // looked at after the screen may have gone
    const float percent = first->getProgressBar()->getPercentage();
    // The answer comes back on its worker in the meantime; the main thread must not see it
    // until the frames run again.
    checkWhileHidden = [&] {
        EXPECT_EQ(firstScreen(), first);
        EXPECT_EQ(first->getProgressBar()->getPercentage(), percent);
        EXPECT_TRUE(BKDataShare::shareData()->isNeedLogin());
    };
    minimiseFor(0.5);
    ASSERT_TRUE(httptest::runFramesUntil([] { return firstScreen() == nullptr; }));
    EXPECT_FALSE(BKDataShare::shareData()->isNeedLogin()) << "logged in all the same";
    EXPECT_NE(BKDataGame::shareGame()->uid, 0u);
    EXPECT_EQ(dialog(), nullptr);
    first->release();
}

TEST_F(BackgroundTest, TheForcedUpdateDialogWaitsThroughTheBackground) {
    ASSERT_TRUE(startServer({"--minimum-version", "9.0", "--latest-version", "9.0",
                             "--download-url", "https://store.example/velorak"}));
    launch();
    ASSERT_TRUE(httptest::runFramesUntil([] { return dialog() != nullptr; }));
    frames(30); // the dialog grows in
    BKDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    checkWhileHidden = [&] { EXPECT_EQ(dialog(), asked); };
    minimiseFor(0.1);
    frames(30);
    ASSERT_EQ(dialog(), asked) << "the same dialog, still asking";
    EXPECT_EQ(m_host.countOf("openURL"), 0u);
    asked->clickOK(nullptr);
    frames(60);
    EXPECT_EQ(m_host.countOf("openURL"), 1u);
    EXPECT_NE(dialog(), nullptr) << "a forced update asks again";
    EXPECT_NE(firstScreen(), nullptr);
}

} // namespace
