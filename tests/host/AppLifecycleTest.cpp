// Going to the background and back: window events → the application's handlers, and what the
// handlers of the host's application do to the frames and the music.

#include "AppLifecycle.h"
#include "HostTestSupport.h"
#include "SampleApplication.h"

#include "engine/FileUtils.h"
#include "engine/Sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hosttest;

namespace {

// Logs the handler calls in order. Launching returns true without building a scene, which is
// enough for run() to succeed.
class CountingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

// One window event and its expected effect. A null expectation also requires handleEvent to report
// Change::None.
struct Step {
    SDL_WindowEventID event;
    const char* expectedCall; // nullptr: no handler runs
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// A handler belongs to a change of side, not to an event. In the third sequence the lost focus
// already means background, so minimising adds nothing, and restoring is not enough to return
// until the focus is back as well.
TEST(AppLifecycleTest, EachChangeOfSideRunsOneHandler) {
    const Sequence sequences[] = {
        {"minimise and restore",
         {{SDL_WINDOWEVENT_MINIMIZED, "background"}, {SDL_WINDOWEVENT_RESTORED, "foreground"}}},
        {"focus lost and gained",
         {{SDL_WINDOWEVENT_FOCUS_LOST, "background"},
          {SDL_WINDOWEVENT_FOCUS_GAINED, "foreground"}}},
        {"minimising takes the focus too",
         {{SDL_WINDOWEVENT_FOCUS_LOST, "background"},
          {SDL_WINDOWEVENT_MINIMIZED, nullptr},
          {SDL_WINDOWEVENT_RESTORED, nullptr}, // still without the focus
          {SDL_WINDOWEVENT_FOCUS_GAINED, "foreground"}}},
        {"hidden and shown",
         {{SDL_WINDOWEVENT_HIDDEN, "background"}, {SDL_WINDOWEVENT_SHOWN, "foreground"}}},
        {"events that change nothing",
         {{SDL_WINDOWEVENT_FOCUS_GAINED, nullptr},
          {SDL_WINDOWEVENT_RESTORED, nullptr},
          {SDL_WINDOWEVENT_EXPOSED, nullptr},
          {SDL_WINDOWEVENT_SIZE_CHANGED, nullptr}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new application and a new lifecycle for each sequence keep a side left by one from
        // deciding the next. The application must run first, because handlers are not called
        // before launch.
        CountingApplication application;
        ASSERT_TRUE(application.run());
        AppLifecycle lifecycle;
        for (const Step& step : sequence.steps) {
            // Cleared at each step so the log holds this step's calls alone; comparing the whole
            // vector then also catches a handler that runs twice.
            application.calls.clear();
            const AppLifecycle::Change change =
                lifecycle.handleEvent(windowEvent(step.event), &application);
            if (step.expectedCall == nullptr) {
                EXPECT_EQ(change, AppLifecycle::Change::None);
                EXPECT_TRUE(application.calls.empty());
            } else {
                EXPECT_EQ(application.calls, std::vector<std::string>{step.expectedCall});
            }
        }
        // Each sequence ends in the foreground, including the one whose events change nothing.
        EXPECT_FALSE(lifecycle.isInBackground());
    }
}

TEST(AppLifecycleTest, SystemBackgroundEventsCountAndNothingRunsBeforeLaunch) {
    // run() is left out on purpose: the lifecycle must still track the side and report the
    // changes, while the application's log stays empty.
    CountingApplication notLaunched;
    AppLifecycle lifecycle;
    // Zeroed first; these system events are told apart by their type, so no other field is filled
    // in.
    SDL_Event event{};
    event.type = SDL_APP_DIDENTERBACKGROUND;
    EXPECT_EQ(lifecycle.handleEvent(event, &notLaunched), AppLifecycle::Change::EnteredBackground);
    EXPECT_TRUE(lifecycle.isInBackground());
    EXPECT_TRUE(notLaunched.calls.empty()) << "a game that has not started has nothing to pause";
    event.type = SDL_APP_DIDENTERFOREGROUND;
    EXPECT_EQ(lifecycle.handleEvent(event, &notLaunched), AppLifecycle::Change::EnteredForeground);
}

// Runs the host's sample application on real resources with a recording sound. The sound is a
// member and dies with the fixture, so TearDown takes it out of the global slot before the base
// class cleans up.
class SampleApplicationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Adjacent string literals are joined at compile time, so the macro must expand to a
        // quoted literal.
        engine::FileUtils::getInstance()->setResourceRoot(VELORAK_BINARY_DIR "/Resources");
        engine::Sound::setCurrent(&sound);
    }
    void TearDown() override {
        engine::Sound::setCurrent(nullptr);
        EngineTest::TearDown();
    }
    engine::NullSound sound;
};

TEST_F(SampleApplicationTest, BackgroundStopsFramesAndMusicForegroundResumesThem) {
    SampleApplication application;
    ASSERT_TRUE(application.run());
    engine::Director* director = engine::Director::getInstance();
    // One frame brings the scene up. The assertions after it matter: without a scene and playing
    // music, the background checks below would hold for no reason.
    director->mainLoop(1.0f / 60);
    ASSERT_NE(director->getRunningScene(), nullptr);
    ASSERT_TRUE(sound.isBackgroundMusicPlaying());
    const auto frames = director->getTotalFrames();

    AppLifecycle lifecycle;
    lifecycle.handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED), &application);
    EXPECT_FALSE(director->isAnimationRunning());
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    // The loop is still called while in the background; the director itself has to refuse the
    // frame, leaving the total unchanged.
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(director->getTotalFrames(), frames) << "no frame runs in the background";

    lifecycle.handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED), &application);
    EXPECT_TRUE(director->isAnimationRunning());
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    director->mainLoop(1.0f / 60);
    // Exactly one more: the call made in the background is not caught up later.
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
}

} // namespace
