/*
 * Checks who hears about a touch, a key or a tilt, and in which order. Input is queued on
 * InputDriver and delivered when the director runs a frame, through the dispatchers, to layers on
 * the running scene. The layers here write each event into one shared journal, so a test queues
 * input, runs a frame and compares the journal with the expected sequence. Targeted handlers are
 * asked finger by finger and may claim or swallow a touch; standard handlers then get what is left
 * in batches. Since nothing arrives before a frame, the place of each frame call is part of the
 * test.
 */
#include "engine/TouchDispatcher.h"
#include "engine/Accelerometer.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// A layer that writes what reaches it into a shared journal as "name:event[ids]".
class Probe : public Layer {
public:
    // The probe keeps a reference to the journal, which must therefore outlive it. The fixture
    // sees to this by resetting the director in TearDown, before its members are destroyed.
    static Probe* create(std::string name, std::vector<std::string>& journal) {
        auto* probe = new Probe(std::move(name), journal);
        probe->init();
        return autoreleased(probe);
    }

    // Decides whether a targeted probe takes the finger. The default refuses, so the touch travels
    // on to the next handler even when the probe is set to swallow.
    std::function<bool(Touch*)> claim = [](Touch*) { return false; };
    // Runs after the event has been noted and, for a targeted probe, before the claim is decided.
    // A test can change the scene from here, in the middle of a dispatch.
    std::function<void()> onBegan;
    Vec2 lastLocation;

    bool onTouchBegan(Touch* touch, Event*) override {
        note("began", {touch});
        lastLocation = touch->getLocation();
        if (onBegan) {
            onBegan();
        }
        return claim(touch);
    }
    void onTouchMoved(Touch* touch, Event*) override { note("moved", {touch}); }
    void onTouchEnded(Touch* touch, Event*) override { note("ended", {touch}); }
    void onTouchCancelled(Touch* touch, Event*) override { note("cancelled", {touch}); }
    // A batch becomes one journal entry, with the ids in the order they were delivered. This is
    // how a test tells one delivery of two fingers from two deliveries.
    void onTouchesBegan(const Touches& touches, Event*) override {
        note("began", touches);
        if (onBegan) {
            onBegan();
        }
    }
    void onTouchesMoved(const Touches& touches, Event*) override { note("moved", touches); }
    void onTouchesEnded(const Touches& touches, Event*) override { note("ended", touches); }
    void onTouchesCancelled(const Touches& touches, Event*) override { note("cancelled", touches); }
    void keyBackClicked() override { m_journal.push_back(m_name + ":back"); }
    void keyMenuClicked() override { m_journal.push_back(m_name + ":menu"); }
    void didAccelerate(const Acceleration& a) override {
        // Cut to whole hundredths so that entries compare as plain text: a reading of 0.25 is
        // noted as 25.
        m_journal.push_back(m_name + ":tilt " + std::to_string(int(a.x * 100)));
    }

private:
    Probe(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}
    // The single-touch methods pass a list of one, so both kinds of handler share a format:
    // "keeper:moved[2]" for one finger, "ride:began[0,1]" for two.
    void note(const char* what, const Touches& touches) {
        std::string entry = m_name + ":" + what + "[";
        for (std::size_t i = 0; i < touches.size(); ++i) {
            entry += (i ? "," : "") + std::to_string(touches[i]->getID());
        }
        m_journal.push_back(entry + "]");
    }
    std::string m_name;
    std::vector<std::string>& m_journal;
};

// Sets up a director with a running scene for each test and owns the journal that its probes write
// to. The dispatchers and the input driver are singletons, so handlers are taken off again by
// resetting the director.
class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        Renderer::setCurrent(&m_renderer);
        m_director->reset();
        m_scene = Scene::create();
        m_director->runWithScene(m_scene);
        frame();
    }
    void TearDown() override {
        m_director->reset();
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
    }
    void frame() { m_director->mainLoop(1 / 60.0f); }
    // Makes a probe that is not on the stage yet and so hears nothing; the test decides when to
    // add it.
    Probe* probe(const std::string& name) { return Probe::create(name, m_journal); }
    /// A probe on the stage, registered as a targeted or standard handler.
    Probe* addProbe(const std::string& name, bool targeted, int priority, bool swallows = true,
                    Node* parent = nullptr) {
        // Mode, priority and swallowing are set before the probe joins the stage, because it
        // registers on entering. The order of addProbe calls is thus the order of registration
        // when the parent is already on the stage.
        Probe* p = probe(name);
        p->setTouchMode(targeted ? TouchMode::OneByOne : TouchMode::AllAtOnce);
        p->setTouchPriority(priority);
        p->setSwallowsTouches(swallows);
        p->setTouchEnabled(true);
        (parent != nullptr ? parent : m_scene)->addChild(p);
        return p;
    }
    // Hands over the entries and leaves the journal empty, so each comparison covers what happened
    // since the last take.
    std::vector<std::string> take() { return std::exchange(m_journal, {}); }

    NullPlatform m_platform; // a directory of its own: tests run side by side
    NullRenderer m_renderer;
    Director* m_director = Director::getInstance();
    InputDriver* m_input = InputDriver::getInstance();
    TouchDispatcher* m_dispatcher = TouchDispatcher::getInstance();
    Scene* m_scene = nullptr;
    std::vector<std::string> m_journal;
};

TEST_F(TouchDispatcherTest, TargetedBeforeStandardByPriorityNewestFirst) {
    struct Handler {
        const char* name;
        bool targeted;
        int priority;
    };
    struct Case {
        const char* title;
        std::vector<Handler> handlers; // in registration order
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"equal priorities: newest first",
         {{"a", true, 0}, {"b", true, 0}, {"c", true, 0}},
         {"c:began[0]", "b:began[0]", "a:began[0]"}},
        {"lower priority first, whatever the order of registration",
         {{"a", true, 5}, {"b", true, -128}, {"c", true, 0}},
         {"b:began[0]", "c:began[0]", "a:began[0]"}},
        {"targeted handlers before standard ones of lower priority",
         {{"s", false, -500}, {"t", true, 100}},
         {"t:began[0]", "s:began[0]"}},
        {"both kinds mixed",
         {{"a", true, 5},
          {"s1", false, 0},
          {"b", true, -128},
          {"c", true, 5},
          {"s2", false, 0},
          {"s3", false, -1}},
         {"b:began[0]", "c:began[0]", "a:began[0]", "s3:began[0]", "s2:began[0]", "s1:began[0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Leaving the stage unregisters the probes of the case before; the next line proves that
        // none is left to disturb the order.
        m_scene->removeAllChildren();
        ASSERT_EQ(m_dispatcher->targetedCount() + m_dispatcher->standardCount(), 0u);
        for (const Handler& h : c.handlers) {
            // Nobody swallows here, and nobody claims by default, so a single touch visits every
            // handler and shows the whole order.
            addProbe(h.name, h.targeted, h.priority, /*swallows*/ false);
        }
        take();
        m_input->tap({10, 10});
        frame();
        // A tap also lifts the finger, which standard handlers hear about. Just the began entries
        // tell the order of asking.
        std::vector<std::string> began;
        for (const std::string& entry : take()) {
            if (entry.find(":began") != std::string::npos) {
                began.push_back(entry);
            }
        }
        EXPECT_EQ(began, c.asked);
    }

    // A new priority counts as a new registration at that priority.
    m_scene->removeAllChildren();
    Probe* a = addProbe("a", true, 0, false);
    addProbe("b", true, 0, false);
    addProbe("c", true, 1, false);
    // Even with an unchanged value the call moves the handler: before it the order was b, a, c,
    // and after it a, b, c. The handler c stays last because its priority is 1.
    m_dispatcher->setPriority(0, a); // b was the newest of priority 0; now a is
    take();
    m_input->touchDown(0, {10, 10});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a:began[0]", "b:began[0]", "c:began[0]"}));
    m_input->touchUp(0, {10, 10});
    frame();
}

TEST_F(TouchDispatcherTest, ClaimedTouchesGoOnlyToTheirHandlerAndSwallowingHidesThem) {
    Probe* low = addProbe("low", false, 0);
    Probe* keeper = addProbe("keeper", true, 0, /*swallows*/ false);
    Probe* swallower = addProbe("swallower", true, -10, /*swallows*/ true);
    (void)low;
    // The swallower claims finger 1 only, the keeper claims everything it sees.
    swallower->claim = [](Touch* t) { return t->getID() == 1; };
    keeper->claim = [](Touch*) { return true; };

    m_input->touchDown(1, {10, 10});
    m_input->touchDown(2, {20, 20});
    frame();
    // Finger 1 is claimed and swallowed at once, so nobody else sees it. Finger 2 is refused by
    // the swallower and claimed by the keeper, which does not swallow, so it still reaches the
    // standard handler. The targeted round is finished for both fingers before the standard one
    // begins.
    EXPECT_EQ(take(), (std::vector<std::string>{"swallower:began[1]", "swallower:began[2]",
                                                "keeper:began[2]", "low:began[2]"}));

    m_input->touchMove(1, {11, 11});
    m_input->touchMove(2, {21, 21});
    frame();
    // The swallower was asked about finger 2 but refused it, and so gets no move of it. The
    // standard handler goes on hearing finger 2 and knows nothing of finger 1.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"swallower:moved[1]", "keeper:moved[2]", "low:moved[2]"}));

    m_input->touchUp(1, {11, 11});
    m_input->touchCancel(2, {21, 21});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"swallower:ended[1]", "keeper:cancelled[2]",
                                                "low:cancelled[2]"}));
    // An ended finger and a cancelled one are both forgotten.
    EXPECT_EQ(m_input->activeTouchCount(), 0u);

    // Moves of a finger nobody claimed reach only the standard handlers.
    m_input->touchDown(3, {30, 30});
    frame();
    take();
    // A claim is settled when the finger goes down. The keeper took finger 3 under its old answer,
    // so it still gets the move and the end although its function now refuses.
    keeper->claim = [](Touch*) { return false; };
    m_input->touchMove(3, {31, 31});
    m_input->touchUp(3, {31, 31});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"keeper:moved[3]", "low:moved[3]",
                                                "keeper:ended[3]", "low:ended[3]"}));
}

TEST_F(TouchDispatcherTest, LocationsAreDesignUnitsFromTheBottomLeftAndClaimsStayInside) {
    // 960 × 640 pixels show the 480 × 320 design area at scale 2.
    m_platform.setWindowSizeInPixels({960, 640});
    Probe* button = addProbe("button", true, 0);
    Probe* below = addProbe("below", false, 0);
    // Claims only touches inside its 100 × 50 box at (40, 30).
    button->setPosition({40, 30});
    // The size serves conversion and layout; whether a touch is taken depends on the claim
    // function below.
    button->setContentSize({100, 50});
    button->claim = [button](Touch* t) {
        // Converts to the button's own coordinates by taking off its position: (60, 40) becomes
        // (20, 10), inside the box, while (50, 20) becomes (10, -10), below its lower edge.
        const Vec2 p = button->convertToNodeSpace(t->getLocation());
        return Rect(0, 0, 100, 50).containsPoint(p);
    };

    // The window reports pixels from the top-left.
    m_input->touchBeganInPixels(7, {100, 600});
    frame();
    // Pixels are halved and the vertical axis is turned over: x = 100 / 2 = 50 and y = 320 - 600 /
    // 2 = 20. That lies outside the box, so the touch is not claimed and the standard probe hears
    // it too.
    EXPECT_FLOAT_EQ(button->lastLocation.x, 50);
    EXPECT_FLOAT_EQ(button->lastLocation.y, 20);
    EXPECT_EQ(take(), (std::vector<std::string>{"button:began[7]", "below:began[7]"}));
    // Lifts finger 7 and discards the entries, so that the next part starts with no finger down.
    m_input->touchEndedInPixels(7, {100, 600});
    frame();
    take();

    m_input->touchDown(8, {60, 40}); // inside the box: claimed and swallowed
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"button:began[8]"}));
    m_input->touchMove(8, {400, 300}); // a claimed finger stays claimed outside the box
    m_input->touchUp(8, {400, 300});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"button:moved[8]", "button:ended[8]"}));
    (void)below;
}

TEST_F(TouchDispatcherTest, StandardHandlersGetFingersTogether) {
    addProbe("ride", false, 0);
    // Two fingers down in one frame arrive as one batch; a finger reported twice in a frame is
    // split into two deliveries so each sees every position.
    m_input->touchDown(0, {300, 100});
    m_input->touchDown(1, {100, 100});
    frame();
    m_input->touchMove(1, {110, 100});
    m_input->touchMove(1, {120, 100});
    m_input->touchMove(0, {310, 100});
    frame();
    m_input->touchUp(0, {310, 100});
    m_input->touchUp(1, {120, 100});
    frame();
    // The moves arrive as 1, 1, 0. The second move of finger 1 cannot join the batch that already
    // holds it, so it opens a new one, which finger 0 then joins: first [1], then [1,0]. The ids
    // follow the order of arrival and not their value.
    EXPECT_EQ(take(), (std::vector<std::string>{"ride:began[0,1]", "ride:moved[1]",
                                                "ride:moved[1,0]", "ride:ended[0,1]"}));
}

TEST_F(TouchDispatcherTest, HandlersAddedOrRemovedDuringDispatchAreSafe) {
    // Priority -1 puts this probe ahead of the second one, so its callback runs while the second
    // is still waiting for the touch.
    Probe* first = addProbe("first", true, -1, false);
    Probe* second = addProbe("second", true, 0, false);
    Probe* late = probe("late");
    late->setTouchMode(TouchMode::OneByOne);
    late->setTouchEnabled(true);

    // The first handler takes the second off the stage (it may be freed) and brings a new one.
    bool done = false;
    first->onBegan = [&] {
        // The callback runs again for each later touch, but the scene may be changed just once.
        // The exchange returns the old value and sets the flag in one step.
        if (std::exchange(done, true)) {
            return;
        }
        second->removeFromParent();
        m_scene->addChild(late);
    };
    m_input->tap({5, 5});
    frame();
    // The second probe left before its turn and must not be called. The new one came in during the
    // dispatch and does not take part in it, though it is registered by the time the frame ends.
    EXPECT_EQ(take(), (std::vector<std::string>{"first:began[0]"}));
    EXPECT_EQ(m_dispatcher->targetedCount(), 2u); // first and late
    m_input->tap({5, 5}, 1);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"first:began[1]", "late:began[1]"}));

    // A handler that unregisters itself while claiming keeps no claim.
    late->claim = [&](Touch*) {
        // Unregisters from inside its own onTouchBegan and still answers true, so the claim
        // arrives from a handler that is already gone.
        late->setTouchEnabled(false);
        return true;
    };
    // Down, move and up wait in the same frame, so the move is delivered right after the claim. A
    // claim that had been kept would show as moved and ended entries of the late probe.
    m_input->touchDown(2, {5, 5});
    m_input->touchMove(2, {6, 6});
    m_input->touchUp(2, {6, 6});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"first:began[2]", "late:began[2]"}));
}

TEST_F(TouchDispatcherTest, LayersRegisterOnEnterBeforeTheirChildrenAndLeaveOnExit) {
    // The dialog and its button share a priority, so their order depends purely on which registers
    // first. The parent does so on entering and the child follows; as the newest is asked first,
    // the button comes before the dialog that contains it.
    Probe* dialog = probe("dialog");
    dialog->setTouchMode(TouchMode::OneByOne);
    dialog->setTouchPriority(-128);
    dialog->setTouchEnabled(true);
    Probe* button = probe("button");
    button->setTouchMode(TouchMode::OneByOne);
    button->setTouchPriority(-128);
    button->setTouchEnabled(true);
    dialog->addChild(button);
    EXPECT_FALSE(m_dispatcher->isRegistered(dialog)); // not on the stage yet

    m_scene->addChild(dialog);
    m_input->tap({1, 1});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"button:began[0]", "dialog:began[0]"}));

    dialog->onExit(); // taken off the stage by hand, as the race screen does
    EXPECT_FALSE(m_dispatcher->isRegistered(dialog));
    // Leaving passes down to the children, so the button is unregistered along with its parent.
    EXPECT_FALSE(m_dispatcher->isRegistered(button));
    m_input->tap({1, 1});
    frame();
    EXPECT_TRUE(take().empty());
    dialog->onEnter();
    // Entering again registers the child as well, without setting it up a second time.
    EXPECT_TRUE(m_dispatcher->isRegistered(button));
}

TEST_F(TouchDispatcherTest, KeysAndReadingsReachEnabledLayersOnTheStage) {
    Probe* lobby = probe("lobby");
    lobby->setKeypadEnabled(true);
    Probe* ride = probe("ride");
    ride->setKeypadEnabled(true);
    ride->setAccelerometerEnabled(true);
    // Twice the length of a frame, so a reading can be delivered in every second frame at most.
    ride->setAccelerometerInterval(1 / 30.0);
    Probe* off = probe("off"); // enabled but never on the stage
    off->setKeypadEnabled(true);
    m_scene->addChild(lobby);
    m_scene->addChild(ride);

    m_input->pressBack();
    m_input->pressMenu();
    frame();
    // One key is delivered to all enabled layers before the next key starts. Unlike touches, keys
    // go to the layers in the order they were added.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"lobby:back", "ride:back", "lobby:menu", "ride:menu"}));

    // One reading per 1/30 s: of three readings in two 1/60 s frames, the first is delivered
    // and the later two are merged into the newest, delivered when the interval has passed.
    m_input->tilt(0.10, 0, -1);
    frame();
    m_input->tilt(0.20, 0, -1);
    m_input->tilt(0.25, 0, -1);
    frame();
    // The second frame comes 1/60 s after the first delivery, too early for another. The third
    // makes it 2/60 = 1/30 s, and the waiting 0.25 is delivered; 0.20 was replaced by it and is
    // never seen.
    EXPECT_EQ(take(), (std::vector<std::string>{"ride:tilt 10"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"ride:tilt 25"}));

    ride->removeFromParent();
    m_input->pressBack();
    m_input->tilt(0.3, 0, -1);
    // Two frames let the interval pass, so a missing tilt entry means that the removed layer is no
    // longer served and not that the reading is still waiting.
    frame();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"lobby:back"}));
    // The accelerometer is shared by all tests, so the interval changed by the ride layer is set
    // here for those that follow.
    Accelerometer::getInstance()->setInterval(1 / 60.0);
}

TEST_F(TouchDispatcherTest, EventsOfTheMainThreadAndOfOthersKeepTheOrderTheyCameIn) {
    // The thread that runs the frames queues its own events without the lock while nothing
    // from another thread waits; delivered together, they keep the order of arrival.
    Probe* lobby = probe("lobby");
    lobby->setKeypadEnabled(true);
    m_scene->addChild(lobby);
    const auto fromAnotherThread = [this](KeypadKey key) {
        // Joining at once means the event is queued before the next statement runs. This fixes the
        // order of arrival; with the thread left running, the expected sequence would depend on
        // timing.
        std::thread([this, key] { m_input->keyPressed(key); }).join();
    };
    m_input->pressBack();
    // The event waits for a frame even when it comes from the thread that runs the frames.
    EXPECT_TRUE(m_input->hasPending());
    fromAnotherThread(KeypadKey::Menu);
    m_input->pressBack();
    frame();
    // The menu key of the other thread stays between the two back keys. Delivering one thread's
    // events before the other's would move it to an end.
    EXPECT_EQ(take(), (std::vector<std::string>{"lobby:back", "lobby:menu", "lobby:back"}));
    EXPECT_FALSE(m_input->hasPending());

    // This time the other thread comes first, so the back key of the main thread has to line up
    // behind an event that is already waiting.
    fromAnotherThread(KeypadKey::Menu);
    m_input->pressBack();
    fromAnotherThread(KeypadKey::Back);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"lobby:menu", "lobby:back", "lobby:back"}));

    // Dropped by clear, whichever queue they wait in.
    m_input->pressMenu();
    // One event waits from each thread, so clearing a single queue would let a key through in the
    // next frame.
    fromAnotherThread(KeypadKey::Back);
    m_input->clear();
    frame();
    EXPECT_TRUE(take().empty());
}

} // namespace
