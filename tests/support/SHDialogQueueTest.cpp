/*
 * Drives the dialog queue through a running director, with null platform and renderer, and checks
 * which dialogs are on screen, in what order, and who hears the input. Screens and dialogs write
 * their presses and Back keys into one log owned by the fixture; a test sends input, runs a frame
 * and compares the log. A dialog on show hangs in a colour layer, which hangs in the running
 * scene, while waiting dialogs have no parent. Director and queue are shared objects, so the
 * fixture resets both before and after each test.
 */
#include "SHDialogQueue.h"
#include "SHDialogBase.h"
#include "SHPopLayerBase.h"

#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TransitionFade.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace engine;
using SHUI::SHDialogBase;
using SHUI::SHDialogQueue;

namespace {

// A dialog with one 100 × 40 button in the middle of the design area that logs and closes.
class ButtonDialog : public SHDialogBase {
public:
    // Returns an autoreleased dialog, so a test that looks at it after it has closed holds it in a
    // RefPtr. The log is kept by reference and must outlive the dialog.
    static ButtonDialog* create(std::string name, std::vector<std::string>& log) {
        auto* dialog = new ButtonDialog(std::move(name), log);
        dialog->init();
        return autoreleased(dialog);
    }
    bool init() override {
        if (!SHDialogBase::init()) {
            return false;
        }
        // The callback holds a bare pointer to the dialog, which owns the menu and so the item.
        // The press is logged before close() takes the dialog off its parent.
        auto* item = MenuItem::create([this](Ref*) {
            m_log.push_back(m_name + " pressed");
            close();
        });
        item->setContentSize(Size(100, 40));
        // Half of the 480 × 320 design area. The menu is moved to the origin so that this position
        // counts in the dialog's own coordinates.
        item->setPosition(Vec2(240, 160));
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(Vec2());
        addChild(menu);
        return true;
    }
    // Logs first and then leaves the closing to the base class, so the tests see the base
    // behaviour and not a copy of it.
    void onBackKey() override {
        m_log.push_back(m_name + " back");
        SHDialogBase::onBackKey();
    }

private:
    ButtonDialog(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A screen: a full-window button and the Back key, both logged.
class ScreenLayer : public Layer {
public:
    static ScreenLayer* create(std::string name, std::vector<std::string>& log) {
        auto* layer = new ScreenLayer(std::move(name), log);
        layer->init();
        layer->setKeypadEnabled(true);
        // The layer is captured as a bare pointer; it owns the menu that holds this callback, so a
        // counted reference here would form a cycle.
        auto* item =
            MenuItem::create([layer](Ref*) { layer->m_log.push_back(layer->m_name + " pressed"); });
        item->setContentSize(Director::getInstance()->getWinSize());
        // With the anchor and the position both at the origin, the item covers the window from
        // corner to corner. A tap anywhere that no dialog stops is therefore logged.
        item->setAnchorPoint(Vec2());
        item->setPosition(Vec2());
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(Vec2());
        layer->addChild(menu);
        return autoreleased(layer);
    }
    void keyBackClicked() override { m_log.push_back(m_name + " back"); }

private:
    ScreenLayer(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    std::vector<std::string>& m_log;
};

class SHDialogQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_platform.setWindowSizeInPixels({960, 640});
        Platform::setCurrent(&m_platform);
        Renderer::setCurrent(&m_renderer);
        m_director->reset();
        // A queue left from earlier use is dropped before the pointer is taken, so m_queue belongs
        // to this test alone.
        SHDialogQueue::purgeSharedQueue();
        m_queue = SHDialogQueue::shareQueue();
    }
    // Takes things down in the reverse order of the setup: the queue and the director let go of
    // their nodes while renderer and platform are still current.
    void TearDown() override {
        SHDialogQueue::purgeSharedQueue();
        m_director->reset();
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
    }
    // One step is a sixtieth of a second, so a half-second fade lasts about thirty of these.
    void frame() { m_director->mainLoop(1 / 60.0f); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    Scene* screen(const std::string& name) {
        Scene* scene = Scene::create();
        scene->addChild(ScreenLayer::create(name, m_log));
        return scene;
    }
    ButtonDialog* dialog(const std::string& name) { return ButtonDialog::create(name, m_log); }
    // Each input is followed by a frame, so its effects have been carried out before the test
    // looks at the log.
    void tap(Vec2 at) {
        InputDriver::getInstance()->tap(at);
        frame();
    }
    void back() {
        InputDriver::getInstance()->pressBack();
        frame();
    }
    /// The dialog's button in window points: the design centre lands on the window centre.
    Vec2 dialogButton() const {
        const Size win = m_director->getWinSize();
        return {win.width / 2, win.height / 2};
    }
    // Swapping empties the log, so each check sees only what was logged since the previous one.
    std::vector<std::string> takeLog() {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    NullPlatform m_platform; // a directory of its own: tests run side by side
    NullRenderer m_renderer;
    Director* m_director = Director::getInstance();
    SHDialogQueue* m_queue = nullptr;
    // Screens and dialogs refer to this string list directly. The teardown resets the director
    // before the fixture's members are destroyed.
    std::vector<std::string> m_log;
};

TEST_F(SHDialogQueueTest, DialogsQueuedDuringAFadeOpenInOrderOnTheNewSceneAndBackClosesTheTop) {
    m_director->runWithScene(screen("a"));
    frame();
    Scene* b = screen("b");
    // While the fade runs, the running scene is the transition and not b, so a dialog shown now
    // would hang in a scene that is about to go.
    m_director->replaceScene(TransitionFade::create(0.5f, b));
    frame();
    ASSERT_TRUE(m_director->getRunningScene()->isTransition());
    // The references keep the closed dialogs alive, so their parents can still be asked for
    // afterwards.
    RefPtr<ButtonDialog> d1(dialog("d1")), d2(dialog("d2")), d3(dialog("d3"));
    m_queue->addDialog(d1.get());
    m_queue->addDialog(d2.get());
    m_queue->addDialog(d3.get());
    while (m_director->getRunningScene()->isTransition()) {
        EXPECT_EQ(m_queue->getShowingCount(), 0);
        EXPECT_EQ(d1->getParent(), nullptr);
        frame();
    }
    ASSERT_EQ(m_director->getRunningScene(), b);
    frame(); // the retry of the first frame after the fade
    EXPECT_EQ(m_queue->getShowingCount(), 1);
    ASSERT_NE(d1->getColorLayer(), nullptr);
    // The queue puts the colour layer into the scene and the dialog into that layer, hence the two
    // getParent() steps further down.
    EXPECT_EQ(d1->getColorLayer()->getParent(), b);
    EXPECT_EQ(d1->getColorLayer()->getZOrder(), SHDialogQueue::kDialogZOrder);
    EXPECT_EQ(d1->getColorLayer()->getOpacity(), SHDialogQueue::kDimOpacity);

    // Nothing under the dialog hears a touch or a key.
    tap({20, 20});
    EXPECT_TRUE(takeLog().empty());
    back();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"d1 back"});
    EXPECT_EQ(d1->getParent(), nullptr);
    EXPECT_EQ(d2->getParent()->getParent(), b); // the next one comes up at once
    EXPECT_EQ(d3->getParent(), nullptr);
    back();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"d2 back"});
    // The first tap misses d3's button and must log nothing; the second one hits it and closes the
    // last dialog.
    tap({20, 20});
    tap(dialogButton());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"d3 pressed"});
    EXPECT_EQ(m_queue->getShowingCount(), 0);
    // With the queue empty the screen takes input again.
    tap({20, 20});
    back();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"b pressed", "b back"}));
}

TEST_F(SHDialogQueueTest, InsertAtTheHeadShowsOnTopAtOnceAndIndexPastTheEndAppends) {
    m_director->runWithScene(screen("s"));
    frame();
    RefPtr<ButtonDialog> lower(dialog("lower")), top(dialog("top")), w1(dialog("w1")),
        w2(dialog("w2")), late(dialog("late"));
    // Nothing is showing yet, so this one opens at once. The next two wait, and getQueue() lists
    // the waiting dialogs without the one on screen.
    m_queue->addDialog(lower.get());
    m_queue->addDialog(w1.get());
    m_queue->addDialog(w2.get());
    m_queue->insertDialog(late.get(), 5); // two waiting: appended
    EXPECT_EQ(m_queue->getQueue(), (std::vector<SHDialogBase*>{w1.get(), w2.get(), late.get()}));
    // Index 0 does not wait for the dialog on screen: the new one opens over it, which makes two
    // showing.
    m_queue->insertDialog(top.get(), 0);
    EXPECT_EQ(m_queue->getShowingCount(), 2);
    ASSERT_NE(top->getParent(), nullptr);
    frame();
    // The top one takes the press; closing it shows nothing new.
    tap(dialogButton());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"top pressed"});
    // Closing the upper dialog leaves the lower one on screen, so w1 has to go on waiting.
    EXPECT_EQ(w1->getParent(), nullptr);
    EXPECT_EQ(m_queue->getShowingCount(), 1);
    // When the lower one closes, the next waiting one is shown.
    tap(dialogButton());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"lower pressed"});
    EXPECT_NE(w1->getParent(), nullptr);
    // With w1 on screen, w2 and late were waiting, and this takes out w2. The null calls after it
    // must leave the queue as it is.
    m_queue->removeDialog(w2.get());
    m_queue->removeDialog(nullptr);
    m_queue->addDialog(nullptr);
    m_queue->insertDialog(nullptr, 0);
    EXPECT_EQ(m_queue->getQueue(), std::vector<SHDialogBase*>{late.get()});
}

TEST_F(SHDialogQueueTest, CloseAndTouchRules) {
    Scene* s = screen("s");
    m_director->runWithScene(s);
    frame();
    int exits = 0;
    struct Counter : Ref {
        int* count;
        void hit(Ref*) { ++*count; }
    };
    RefPtr<Counter> counter(new Counter);
    // A new object starts with one reference and the RefPtr adds its own. Giving the first one
    // back leaves the RefPtr as the sole owner.
    counter->release();
    // Must be set before the observer is added, as hit() writes through this pointer.
    counter->count = &exits;
    NotificationCenter::getInstance()->addObserver(counter.get(), callfuncO_selector(&Counter::hit),
                                                   SHUI::kSHDialogQueueExitNotification);

    // Shown by the queue, closed twice: one exit notification.
    RefPtr<ButtonDialog> queued(dialog("queued"));
    m_queue->addDialog(queued.get());
    queued->close();
    // The second close finds the dialog already off the queue and must not announce another exit.
    queued->close();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(m_queue->getShowingCount(), 0);

    // Added to a layer directly: close removes only itself and posts nothing.
    RefPtr<ButtonDialog> direct(dialog("direct"));
    s->addChild(direct.get());
    frame();
    direct->close();
    EXPECT_EQ(direct->getParent(), nullptr);
    EXPECT_EQ(exits, 1);

    // An invisible dialog, or one in an invisible parent, lets touches through.
    RefPtr<ButtonDialog> hidden(dialog("hidden"));
    m_queue->addDialog(hidden.get());
    frame();
    hidden->setVisible(false);
    // Three taps follow: with the dialog hidden, with its colour layer hidden, and with both
    // visible. The first two reach the screen and the third is stopped, which gives two log
    // entries.
    tap({20, 20});
    hidden->setVisible(true);
    hidden->getColorLayer()->setVisible(false);
    tap({20, 20});
    hidden->getColorLayer()->setVisible(true);
    tap({20, 20});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"s pressed", "s pressed"}));
    // The notification centre outlives this test, while the counter points at a local variable, so
    // the observer has to be removed here.
    NotificationCenter::getInstance()->removeAllObservers(counter.get());
}

TEST_F(SHDialogQueueTest, ADialogGoneWithItsSceneDoesNotHoldBackTheNextOnes) {
    m_director->runWithScene(screen("a"));
    frame();
    RefPtr<ButtonDialog> first(dialog("first")), second(dialog("second"));
    m_queue->addDialog(first.get());
    EXPECT_EQ(m_queue->getShowingCount(), 1);
    Scene* b = screen("b");
    // A plain replacement without a fade. The queue hears no close() and has to notice by itself
    // that its dialog has left with the scene.
    m_director->replaceScene(b); // takes the dialog away without close()
    frame();
    EXPECT_EQ(m_queue->getShowingCount(), 0);
    m_queue->addDialog(second.get());
    // No frame runs between adding and checking: a stale count of one would have left the second
    // dialog waiting without a colour layer.
    EXPECT_EQ(second->getColorLayer()->getParent(), b);
}

TEST_F(SHDialogQueueTest, ADialogGrowsInOnceAboutItsOwnCentre) {
    m_platform.setWindowSizeInPixels({1024, 768}); // 4:3: the design area is scaled down to fit
    m_director->runWithScene(screen("s"));
    frame();
    RefPtr<ButtonDialog> d(dialog("d"));
    const float scale = d->getScale();
    // The window is 320 points high, so its width is 320 × 1024 / 768 = 426.67. Fitting the
    // 480-wide design area into it gives a scale of about 0.889.
    EXPECT_FLOAT_EQ(scale, (320.0f * 1024 / 768) / 480);
    m_queue->addDialog(d.get());
    float largest = 0;
    // Thirty frames are half a second, long enough for the dialog to grow and settle back to its
    // own scale.
    for (int i = 0; i < 30; ++i) {
        frame();
        largest = std::max(largest, d->getScale());
        // Growing keeps the design centre on the window centre.
        EXPECT_NEAR(d->convertToWorldSpace(Vec2(240, 160)).x, dialogButton().x, 1e-3);
    }
    // The peak is sampled once a frame and may fall between two frames, hence the wider tolerance
    // here than for the final scale.
    EXPECT_NEAR(largest, scale + SHDialogBase::kPopScaleGrowth, 0.01f);
    EXPECT_FLOAT_EQ(d->getScale(), scale);
}

} // namespace
