/*
 * These tests press, drag and release a simulated touch on a running menu and check which item is
 * selected and which activations come out. The fixture hangs the menu inside a touch-swallowing
 * layer that is also the items' target, so one object records both the clicks delivered and the
 * touches the menu let through. Touch helpers feed the input driver and then run a frame, and
 * expectations follow that frame. Later checks within a test often build on clicks gathered
 * earlier, so the order of the steps matters.
 */
#include "engine/Menu.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::whiteTexture;

namespace {

// A plain picture of w × h pixels.
Sprite* picture(int w, int h) {
    return Sprite::createWithTexture(whiteTexture(w, h));
}

// Receives menu activations as a target member, the way screens do.
class Screen : public Layer {
public:
    static Screen* create() {
        auto* screen = new Screen;
        screen->init();
        // The autorelease pool holds the creation reference, so a screen needs a parent or a
        // RefPtr to outlive the pool's next drain.
        return autoreleased(screen);
    }
    // The unchecked cast requires that only menu items use this as their selector. Storing tags
    // keeps the order of activations as well as their number.
    void clicked(Ref* sender) {
        auto* item = static_cast<MenuItem*>(sender);
        clicks.push_back(item->getTag());
    }
    // Returning true claims the touch. The count rises only when the menu has not swallowed the
    // touch first.
    bool onTouchBegan(Touch*, Event*) override {
        ++touchesBelow;
        return true;
    }
    std::vector<int> clicks;
    int touchesBelow = 0;
};

class MenuTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        m_director->runWithScene(scene);
        frame();
        // A swallowing layer at the menu priority, registered before the menu, like a dialog.
        m_screen = Screen::create();
        m_screen->setTouchMode(TouchMode::OneByOne);
        m_screen->setTouchPriority(kMenuHandlerPriority);
        m_screen->setTouchEnabled(true);
        scene->addChild(m_screen);
        m_menu = Menu::create();
        // With the menu at the origin, an item's position is also the point at which the tests
        // touch it.
        m_menu->setPosition({0, 0});
        m_play = addItem(1, {100, 100});
        m_quit = addItem(2, {200, 100});
        m_screen->addChild(m_menu);
    }
    /// An 80 × 40 image item centred at a point of the menu.
    MenuItemSprite* addItem(int tag, Vec2 at) {
        // All three pictures have one size, so the touch area stays the same in every state. Play
        // covers x 60 to 140 and quit 160 to 240, which leaves a gap between them.
        auto* item = MenuItemSprite::create(picture(80, 40), picture(80, 40), picture(80, 40),
                                            m_screen, menu_selector(&Screen::clicked));
        item->setTag(tag);
        item->setPosition(at);
        m_menu->addChild(item);
        return item;
    }
    void down(Vec2 p) {
        m_input->touchDown(0, p);
        frame();
    }
    void move(Vec2 p) {
        m_input->touchMove(0, p);
        frame();
    }
    void up(Vec2 p) {
        m_input->touchUp(0, p);
        frame();
    }

    // The node pointers below do not own anything; the scene tree keeps the nodes alive. A test
    // that detaches the screen has to hold references of its own.
    InputDriver* m_input = InputDriver::getInstance();
    Screen* m_screen = nullptr;
    Menu* m_menu = nullptr;
    MenuItemSprite* m_play = nullptr;
    MenuItemSprite* m_quit = nullptr;
};

TEST_F(MenuTest, SelectsOnBeginTracksMovesAndActivatesOnEndInside) {
    // The screen has the menu priority too, so priority alone cannot explain why the menu gets the
    // press below first.
    EXPECT_EQ(TouchDispatcher::getInstance()->getPriority(m_menu), -128);

    down({130, 110}); // inside play (60…140 × 80…120)
    EXPECT_TRUE(m_play->isSelected());
    EXPECT_TRUE(m_play->getSelectedImage()->isVisible());
    EXPECT_FALSE(m_play->getNormalImage()->isVisible());
    EXPECT_EQ(m_screen->touchesBelow, 0); // swallowed before the dialog beneath
    // One unit inside the edges at x = 140 and y = 80, so the press must still count as inside.
    move({139, 81});
    EXPECT_TRUE(m_play->isSelected());
    up({139, 81});
    EXPECT_EQ(m_screen->clicks, std::vector<int>{1});
    EXPECT_FALSE(m_play->isSelected());
    EXPECT_TRUE(m_play->getNormalImage()->isVisible());

    // Out and back in again still activates; out and lifted outside does not.
    down({100, 100});
    move({100, 200});
    EXPECT_FALSE(m_play->isSelected());
    move({100, 100});
    EXPECT_TRUE(m_play->isSelected());
    up({100, 100});
    down({100, 100});
    move({100, 200});
    up({100, 200});
    // The second 1 comes from the press that left and returned; the third press, lifted at y =
    // 200, adds nothing.
    EXPECT_EQ(m_screen->clicks, (std::vector<int>{1, 1}));

    // Sliding onto another item selects that one, and lifting there activates it.
    down({100, 100});
    move({200, 100});
    EXPECT_FALSE(m_play->isSelected());
    EXPECT_TRUE(m_quit->isSelected());
    up({200, 100});
    EXPECT_EQ(m_screen->clicks, (std::vector<int>{1, 1, 2}));

    // A cancelled press activates nothing.
    down({100, 100});
    m_input->touchCancel(0, {100, 100});
    frame();
    EXPECT_FALSE(m_play->isSelected());
    EXPECT_EQ(m_screen->clicks.size(), 3u);

    // A touch on no item is not claimed and goes on to the layer beneath.
    down({300, 300});
    up({300, 300});
    // The count runs from the start of the test, so 1 also proves that none of the five earlier
    // presses reached the screen.
    EXPECT_EQ(m_screen->touchesBelow, 1);
}

TEST_F(MenuTest, DisabledInvisibleOrOffStageMenusAndItemsAreInert) {
    // The captureless lambdas reach the fixture through a MenuTest reference. That is why its
    // members are public: protected access from the derived test class would not extend to a base
    // reference.
    struct Case {
        const char* title;
        void (*make)(MenuTest&);
        void (*undo)(MenuTest&);
    };
    const std::vector<Case> cases = {
        {"disabled item", [](MenuTest& t) { t.m_play->setEnabled(false); },
         [](MenuTest& t) { t.m_play->setEnabled(true); }},
        {"invisible item", [](MenuTest& t) { t.m_play->setVisible(false); },
         [](MenuTest& t) { t.m_play->setVisible(true); }},
        {"disabled menu", [](MenuTest& t) { t.m_menu->setEnabled(false); },
         [](MenuTest& t) { t.m_menu->setEnabled(true); }},
        {"invisible menu", [](MenuTest& t) { t.m_menu->setVisible(false); },
         [](MenuTest& t) { t.m_menu->setVisible(true); }},
        {"invisible parent", [](MenuTest& t) { t.m_screen->setVisible(false); },
         [](MenuTest& t) { t.m_screen->setVisible(true); }},
        {"menu off the stage", [](MenuTest& t) { t.m_menu->onExit(); },
         [](MenuTest& t) { t.m_menu->onEnter(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The closing press of the previous case leaves a click behind.
        m_screen->clicks.clear();
        c.make(*this);
        down({100, 100});
        EXPECT_FALSE(m_play->isSelected());
        up({100, 100});
        EXPECT_TRUE(m_screen->clicks.empty());
        // Pressing again after the undo shows that the item was inert because of this case alone,
        // and that the next case starts from a working menu.
        c.undo(*this);
        down({100, 100});
        up({100, 100});
        EXPECT_EQ(m_screen->clicks, std::vector<int>{1});
    }

    // Disabled shows the disabled picture; an item disabled mid-press does not fire.
    m_play->setEnabled(false);
    EXPECT_TRUE(m_play->getDisabledImage()->isVisible());
    EXPECT_FALSE(m_play->getNormalImage()->isVisible());
    m_play->setEnabled(true);
    m_screen->clicks.clear();
    down({100, 100});
    // The item was enabled when the press began, so its state has to be checked again on release.
    m_play->setEnabled(false);
    up({100, 100});
    EXPECT_TRUE(m_screen->clicks.empty());
}

TEST_F(MenuTest, ToggleSwitchesOnActivationAndShowsOneSubItem) {
    auto* on = MenuItemSprite::create(picture(40, 40), nullptr);
    auto* off = MenuItemSprite::create(picture(50, 30), nullptr);
    // The handler captures this local by reference, so the toggle must not be activated after the
    // test body ends.
    std::vector<unsigned> seen;
    auto* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex());
        },
        {on, off});
    toggle->setPosition({300, 200});
    m_menu->addChild(toggle);
    ASSERT_EQ(toggle->getSelectedIndex(), 0u);
    // The toggle takes its size from the sub-item it shows, here 40 × 40 and later 50 × 30.
    EXPECT_EQ(toggle->getContentSize(), Size(40, 40));
    EXPECT_EQ(on->getParent(), toggle);
    EXPECT_EQ(off->getParent(), nullptr);

    // The index goes 0 → 1 → 0 → 1. The handler runs after the switch, so it sees 1, 0, 1, and the
    // odd number of presses ends on the second sub-item.
    for (int i = 0; i < 3; ++i) {
        down({300, 200});
        EXPECT_TRUE(toggle->selectedItem()->isSelected());
        up({300, 200});
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(toggle->selectedItem(), off);
    EXPECT_EQ(toggle->getContentSize(), Size(50, 30));
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(on->getParent(), nullptr);

    toggle->setSelectedIndex(7); // past the end: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setSelectedIndex(0); // set from stored settings: no handler call
    EXPECT_EQ(seen.size(), 3u);
    toggle->setEnabled(false);
    // Disabling the toggle reaches the sub-item being shown.
    EXPECT_FALSE(on->isEnabled());
    // Called directly, without a touch, so the toggle itself must refuse while disabled; otherwise
    // the index would become 1.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

TEST_F(MenuTest, ItemsKeepUserObjectAndTagAndMayCloseTheirMenu) {
    // Kept to look at them after the dialog is gone.
    const RefPtr<Menu> menu(m_menu);
    const RefPtr<Screen> screen(m_screen);
    // This screen never joins the scene; it serves only as an object to attach to the item.
    Screen* holder = Screen::create();
    m_play->setUserObject(holder);
    EXPECT_EQ(m_play->getUserObject(), holder);
    EXPECT_EQ(m_play->getTag(), 1);

    // An item whose handler removes the whole dialog, menu and all.
    m_play->setCallback([&](Ref*) { m_screen->removeFromParent(); });
    down({100, 100});
    up({100, 100});
    EXPECT_EQ(m_screen->getParent(), nullptr);
    // Removing the screen must also unregister the menu nested in it, although the reference above
    // still keeps the menu alive.
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(m_menu));
}

} // namespace
