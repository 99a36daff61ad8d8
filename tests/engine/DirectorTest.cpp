/*
 * Drives the director one frame at a time and checks the order in which scenes enter, exit, get
 * cleaned up and are drawn. A scene request takes effect inside a later mainLoop call, so a
 * typical test asks for a change, calls frame() and then compares the log. Log scenes append to
 * one vector owned by the fixture, so its order is the order of the director's calls. The
 * director, input driver and touch dispatcher are singletons, which is why the fixture resets the
 * director before and after each test. Where the log says too little, tests count ticks, button
 * presses, touch handlers or live nodes.
 */
#include "engine/Director.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/InputDriver.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"
#include "engine/TransitionFade.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A scene that logs its stage handling as "name.what".
class LogScene : public Scene {
public:
    // The caller gets a pointer it does not own: unless something retains the scene, it goes when
    // the autorelease pool is drained. The log is kept by reference and has to outlive the scene.
    static LogScene* create(std::string name, std::vector<std::string>& log) {
        auto* scene = new LogScene(std::move(name), log);
        scene->init();
        return autoreleased(scene);
    }
    // The entry is written before the base class runs, here and in the other overrides, so
    // whatever the base call sets off is logged after it.
    void onEnter() override {
        m_log.push_back(m_name + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log.push_back(m_name + ".entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log.push_back(m_name + ".exiting");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log.push_back(m_name + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        m_log.push_back(m_name + ".cleanup");
        Scene::cleanup();
    }
    void draw(Renderer&, const AffineTransform&) override { m_log.push_back(m_name + ".draw"); }

private:
    LogScene(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    // Points at the fixture's vector. The reset in TearDown can still exit and clean up scenes,
    // which writes here, so the vector must be alive at that point; as a fixture member it is.
    std::vector<std::string>& m_log;
};

// Counts live instances, to see the autorelease pool at work.
class Counted : public Node {
public:
    static Counted* create() { return autoreleased(new Counted); }
    // Shared by all instances and not reset by the fixture, so a test that expects an absolute
    // count relies on earlier instances being gone.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

class DirectorTest : public ::testing::Test {
protected:
    // Platform and renderer are installed before the reset, so the director already has them while
    // it starts afresh.
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        m_platform.setWindowSizeInPixels({960, 640});
        Renderer::setCurrent(&m_renderer);
        m_director->reset();
    }
    // The reverse order of SetUp: scenes are let go while the platform and renderer are still
    // there. The two pointers are then cleared because they refer to members that die with the
    // fixture.
    void TearDown() override {
        m_director->reset();
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
    }

    LogScene* scene(const std::string& name) { return LogScene::create(name, m_log); }
    // The f suffix matters: 1 / 60 in integers would be 0, and neither timers nor fades would
    // advance.
    void frame() { m_director->mainLoop(1 / 60.0f); }
    /// Log entries of stage handling only (drawing left out).
    std::vector<std::string> stageLog() const {
        std::vector<std::string> result;
        for (const auto& entry : m_log) {
            if (entry.find(".draw") == std::string::npos) {
                result.push_back(entry);
            }
        }
        return result;
    }

    NullPlatform m_platform; // a directory of its own: tests run side by side
    NullRenderer m_renderer;
    Director* m_director = Director::getInstance();
    std::vector<std::string> m_log;
};

TEST_F(DirectorTest, PushPopReplaceEnterExitAndCleanUpInOrder) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing and get the
        // director and the new scene as arguments.
        void (*change)(Director*, Scene*);
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"replace exits and cleans up the old scene",
         [](Director* d, Scene* b) { d->replaceScene(b); },
         {"a.exiting", "a.exit", "a.cleanup", "b.enter", "b.entered"}},
        {"push exits the old scene without clean-up",
         [](Director* d, Scene* b) { d->pushScene(b); },
         {"a.exiting", "a.exit", "b.enter", "b.entered"}},
    };
    // The push case has to stay last: after the loop the stack still holds a beneath b, and the
    // pop below depends on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset comes before the clear, since letting go of the previous case's scenes may itself
        // write to the log.
        m_director->reset();
        m_log.clear();
        m_director->runWithScene(scene("a"));
        frame();
        EXPECT_EQ(stageLog(), (std::vector<std::string>{"a.enter", "a.entered"}));
        m_log.clear();
        c.change(m_director, scene("b"));
        EXPECT_TRUE(stageLog().empty()); // nothing happens before the frame's scene-change step
        frame();
        EXPECT_EQ(stageLog(), c.expected);
    }
    // Pop after the push: b goes for good, a comes back.
    m_log.clear();
    // The push only exited a, without cleaning it up, so a can enter again here, while b is
    // cleaned up because nothing will bring it back.
    m_director->popScene();
    frame();
    EXPECT_EQ(stageLog(), (std::vector<std::string>{"b.exiting", "b.exit", "b.cleanup", "a.enter",
                                                    "a.entered"}));
}

TEST_F(DirectorTest, PopToRootCleansUpEverySceneAbove) {
    m_director->runWithScene(scene("a"));
    frame();
    m_director->pushScene(scene("b"));
    frame();
    m_director->pushScene(scene("c"));
    frame();
    m_log.clear();
    m_director->popToRootScene();
    frame();
    // b was already off the stage, exited when c was pushed, so it gets a clean-up only. The
    // running c goes through all three exit steps before a enters again.
    EXPECT_EQ(stageLog(), (std::vector<std::string>{"b.cleanup", "c.exiting", "c.exit", "c.cleanup",
                                                    "a.enter", "a.entered"}));
    EXPECT_EQ(m_director->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PushAndPopInOneFrameLeaveTheStageAlone) {
    m_director->runWithScene(scene("a"));
    frame();
    m_log.clear();
    m_director->pushScene(scene("b"));
    m_director->popScene();
    frame();
    // No frame passed between push and pop, so b never entered and has nothing to exit, yet it is
    // still cleaned up. The absence of a's entries shows that a was not taken off and put back.
    EXPECT_EQ(stageLog(), std::vector<std::string>{"b.cleanup"});
    EXPECT_TRUE(m_director->getRunningScene()->isRunning());
}

TEST_F(DirectorTest, SceneChangeAskedForByATimerShowsInTheSameFrame) {
    auto* a = scene("a");
    m_director->runWithScene(a);
    frame();
    // With a delay of 0 the timer fires in the very next frame. Its callback captures locals by
    // reference, which holds because that frame runs inside this test.
    a->scheduleOnce(
        [&](float) {
            m_log.push_back("timer");
            m_director->replaceScene(scene("b"));
            EXPECT_EQ(m_director->getRunningScene(), a); // still a until step 3
        },
        0, "change");
    m_log.clear();
    frame();
    // Compares the whole log instead of stageLog(), because the drawing counts here: b.draw is
    // present in the frame of the change and a.draw is not.
    EXPECT_EQ(m_log, (std::vector<std::string>{"timer", "a.exiting", "a.exit", "a.cleanup",
                                               "b.enter", "b.entered", "b.draw"}));
}

TEST_F(DirectorTest, FadeTransitionEndsWithTheNewSceneCurrent) {
    RefPtr<Scene> a(scene("a")); // kept to look at it after the director let it go
    m_director->runWithScene(a.get());
    frame();
    m_log.clear();
    auto* b = scene("b");
    m_director->replaceScene(TransitionFade::create(0.5f, b));
    frame();
    ASSERT_TRUE(m_director->getRunningScene()->isTransition());
    // The fade overlaps the two scenes: a has begun to leave but has not exited, and b has entered
    // but is not told yet that the transition is over.
    EXPECT_EQ(stageLog(), (std::vector<std::string>{"a.exiting", "b.enter"}));
    // Under the fade the out scene is drawn first, then (from the middle on) the in scene.
    bool sawOut = false, sawIn = false;
    // A fade of 0.5 s takes about 30 frames at 60 a second; the limit of 60 keeps the loop from
    // running on if the fade does not end. The log is cleared before each frame, so afterwards it
    // holds the last frame alone, which is what the stage check below compares.
    for (int i = 0; i < 60 && m_director->getRunningScene() != b; ++i) {
        m_log.clear();
        frame();
        sawOut = sawOut || std::count(m_log.begin(), m_log.end(), "a.draw") > 0;
        sawIn = sawIn || std::count(m_log.begin(), m_log.end(), "b.draw") > 0;
    }
    ASSERT_EQ(m_director->getRunningScene(), b);
    EXPECT_TRUE(sawOut);
    EXPECT_TRUE(sawIn);
    EXPECT_EQ(stageLog(), (std::vector<std::string>{"a.exit", "b.entered", "a.cleanup"}));
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
}

// A scene with one full-window button that counts its presses.
LogScene* sceneWithButton(LogScene* scene, int& presses) {
    // The callback holds a reference to the counter, so the caller's int must outlive the button.
    // Covering the whole window lets tests tap at any point without working out a layout.
    auto* item = MenuItem::create([&presses](Ref*) { ++presses; });
    item->setContentSize(Director::getInstance()->getWinSize());
    item->setPosition(Vec2());
    Menu* menu = Menu::createWithItem(item);
    scene->addChild(menu);
    return scene;
}

TEST_F(DirectorTest, SceneChangeDuringAFadeLeavesNoOrphanBehind) {
    m_director->runWithScene(scene("a"));
    frame();
    int pressesB = 0;
    // Held by the test so that b can still be asked whether it runs after the director has dropped
    // it.
    RefPtr<Scene> b(sceneWithButton(scene("b"), pressesB));
    m_director->replaceScene(TransitionFade::create(1.0f, b.get()));
    for (int i = 0; i < 10; ++i) {
        frame(); // into the fade: b is on the stage with its menu registered
    }
    ASSERT_TRUE(b->isRunning());
    // Other handlers may be registered too, so the check after the change is relative: exactly one
    // fewer, the one of b's menu.
    const std::size_t handlersDuringFade = TouchDispatcher::getInstance()->targetedCount();
    EXPECT_GE(handlersDuringFade, 1u);
    m_log.clear();
    auto* c = scene("c");
    m_director->replaceScene(c);
    frame();
    EXPECT_EQ(m_director->getRunningScene(), c);
    EXPECT_FALSE(b->isRunning());
    // Looks for single entries instead of comparing a full list: what matters is that both scenes
    // of the cut fade were finished off, and that b was never told its transition had completed.
    const std::vector<std::string> log = stageLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "b.exit"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "b.cleanup"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "a.cleanup"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "b.entered"), log.end());
    EXPECT_EQ(TouchDispatcher::getInstance()->targetedCount(), handlersDuringFade - 1);
    // Tapping where b's button was reaches nothing, and the cut fade never brings b back.
    InputDriver::getInstance()->tap(Vec2(100, 100));
    // 90 frames are 1.5 s, longer than the whole 1 s fade, so an ending still pending from it
    // would have shown by now.
    for (int i = 0; i < 90; ++i) {
        frame();
    }
    EXPECT_EQ(pressesB, 0);
    EXPECT_EQ(m_director->getRunningScene(), c);
}

TEST_F(DirectorTest, NoInputReachesScenesWhileATransitionRuns) {
    int pressesA = 0, pressesB = 0;
    m_director->runWithScene(sceneWithButton(scene("a"), pressesA));
    frame();
    InputDriver* input = InputDriver::getInstance();
    // A finger pressed on a's button before the fade and lifted during it does not press it.
    input->touchDown(1, Vec2(50, 50));
    frame();
    m_director->replaceScene(TransitionFade::create(0.5f, sceneWithButton(scene("b"), pressesB)));
    frame();
    ASSERT_TRUE(m_director->getRunningScene()->isTransition());
    input->touchUp(1, Vec2(50, 50));
    frame();
    // Taps during the fade reach neither scene, nor does a finger that stays down past its end.
    input->tap(Vec2(60, 60));
    input->touchDown(2, Vec2(70, 70));
    frame();
    // Finger 2 stays down through the rest of the fade. Its press came while input was shut off,
    // so lifting it afterwards must not complete a press on b's button.
    while (m_director->getRunningScene()->isTransition()) {
        frame();
    }
    input->touchUp(2, Vec2(70, 70));
    frame();
    EXPECT_EQ(pressesA, 0);
    EXPECT_EQ(pressesB, 0);
    // Once the fade is over the new scene takes touches again.
    input->tap(Vec2(60, 60));
    frame();
    // Exactly 1 shows that the touches made during the fade were dropped and not held back for
    // later.
    EXPECT_EQ(pressesB, 1);
}

TEST_F(DirectorTest, PushedFadeKeepsTheOldSceneForPop) {
    auto* a = scene("a");
    m_director->runWithScene(a);
    frame();
    m_director->pushScene(TransitionFade::create(0.2f, scene("b"), Color3B::white()));
    // 40 frames are about 0.67 s, well past the 0.2 s fade.
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    // The finished fade gives its place on the stack to b, so the count is a and b, not three.
    EXPECT_EQ(m_director->getSceneCount(), 2u);
    const auto log = stageLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.cleanup"), 0);
    m_director->popScene();
    frame();
    EXPECT_EQ(m_director->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
}

TEST_F(DirectorTest, FrameStepsRunInOrder) {
    m_director->addFrameStartHandler([&] { m_log.push_back("input"); });
    auto* a = scene("a");
    m_director->runWithScene(a);
    frame();
    // The pieces are set up in a different order from the one expected below, so the log shows the
    // frame's own order and not that of registration.
    a->scheduleUpdate();
    a->schedule([&](float) { m_log.push_back("timer"); }, "t");
    a->runAction(CallFunc::create([&] { m_log.push_back("action"); }));
    m_director->getScheduler()->performFunctionInMainThread([&] { m_log.push_back("handed"); });
    m_log.clear();
    frame();
    EXPECT_EQ(m_log, (std::vector<std::string>{"input", "handed", "action", "timer", "a.draw"}));
    m_log.clear();
    frame();
    // The handed-over function and the action were used up by the first frame; the start handler
    // and the timer repeat.
    EXPECT_EQ(m_log, (std::vector<std::string>{"input", "timer", "a.draw"}));
}

TEST_F(DirectorTest, AutoreleasedObjectsGoAtTheEndOfTheFrame) {
    m_director->runWithScene(scene("a"));
    frame();
    // Nothing holds this one but the autorelease pool, while the next is also retained by its
    // parent. That is why the count falls from 2 to 1 at the end of the frame.
    Counted::create();
    auto* kept = Counted::create();
    m_director->getRunningScene()->addChild(kept);
    EXPECT_EQ(Counted::alive, 2);
    frame();
    EXPECT_EQ(Counted::alive, 1);
    // The parent's reference was the last one, so the node dies at once, without waiting for a
    // frame.
    kept->removeFromParent();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(DirectorTest, PauseStopsTheSchedulerStopAnimationStopsEverything) {
    auto* a = scene("a");
    m_director->runWithScene(a);
    frame();
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "t");
    frame();
    frame();
    EXPECT_EQ(ticks, 2);
    m_director->pause();
    m_log.clear();
    frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(m_log, std::vector<std::string>{"a.draw"}); // drawing goes on
    m_director->resume();
    // The pause is lifted first, so that the missing tick below can only come from the stopped
    // animation.
    m_director->stopAnimation();
    const auto frames = m_director->getTotalFrames();
    m_log.clear();
    frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_director->getTotalFrames(), frames);
    m_director->startAnimation();
    frame();
    // Goes from 2 to 3: frames skipped while paused or stopped are not made up.
    EXPECT_EQ(ticks, 3);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
    m_director->runWithScene(scene("a"));
    frame();
    m_log.clear();
    m_director->popScene();
    frame();
    EXPECT_TRUE(m_director->isEnded());
    EXPECT_EQ(m_director->getRunningScene(), nullptr);
    EXPECT_EQ(stageLog(), (std::vector<std::string>{"a.exiting", "a.exit", "a.cleanup"}));
}

TEST_F(DirectorTest, WindowSizeInDesignUnits) {
    struct Case {
        Size pixels;
        Size design;
        float scale;
    };
    // The design height stays 320 and the scale is pixel height / 320. For 1024 x 768 that gives
    // 768 / 320 = 2.4 and a width of 1024 / 2.4 = 426.67.
    const std::vector<Case> cases = {
        {{960, 640}, {480, 320}, 2},
        {{1024, 768}, {426.66666f, 320}, 2.4f},
        {{1920, 1080}, {568.88889f, 320}, 3.375f},
    };
    for (const Case& c : cases) {
        // The director follows the new window size with no reset or frame in between.
        m_platform.setWindowSizeInPixels(c.pixels);
        EXPECT_NEAR(m_director->getWinSize().width, c.design.width, 1e-3);
        EXPECT_FLOAT_EQ(m_director->getWinSize().height, c.design.height);
        EXPECT_FLOAT_EQ(m_director->getContentScaleFactor(), c.scale);
        EXPECT_EQ(m_director->getVisibleSize(), m_director->getWinSize());
        EXPECT_EQ(m_director->getWinSizeInPixels(), c.pixels);
    }
    m_platform.setScreenDpi(326);
    EXPECT_FLOAT_EQ(m_director->getDpi(), 326);
    m_director->setAnimationInterval(1.0 / 60);
    // An exact comparison with a double: an interval stored as a float would come back rounded and
    // fail.
    EXPECT_EQ(m_director->getAnimationInterval(), 0.016666666666666666);
}

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        return true;
    }
    int launches = 0;
};

// The inner scope lets the test see both ends: the instance is known once constructed and
// forgotten once destroyed. The second run() still reports success but does not launch again.
TEST_F(DirectorTest, ApplicationLaunchesOnce) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApplication app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(app.run());
        EXPECT_TRUE(app.run());
        EXPECT_EQ(app.launches, 1);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

} // namespace
