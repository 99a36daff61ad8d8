/*
 * Presses a titled button through the real input path and checks what it shows in each state.
 * Touches queued on InputDriver are delivered when the director runs a frame, the menu passes them
 * to the button, and the button switches its title, colour and background. A state without a
 * setting of its own borrows the normal one. The second test covers the size, taken from the title
 * and its margins unless a preferred size is set.
 */
#include "engine/TitledButton.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Gives each test a fresh director with a running scene. The platform and renderer are installed
// before the director is reset, and at the end the director is reset before they are removed, so
// the scene is never torn down without them.
class TitledButtonTest : public ::testing::Test {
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

    NullPlatform m_platform; // a directory of its own: tests run side by side
    NullRenderer m_renderer;
    Director* m_director = Director::getInstance();
    Scene* m_scene = nullptr;
};

TEST_F(TitledButtonTest, EachStateShowsItsOwnTitleColourAndBackground) {
    int presses = 0;
    Node* normal = Node::create();
    normal->setContentSize(Size(120, 40));
    Node* pressed = Node::create();
    pressed->setContentSize(Size(120, 40));
    // The callback holds presses by reference, so the counter has to live as long as the button
    // can be pressed.
    TitledButton* button =
        TitledButton::create("Load more", "Helvetica-Bold", 16, normal, [&](Ref*) { ++presses; });
    ASSERT_NE(button, nullptr);
    button->setBackgroundForState(pressed, ButtonState::Highlighted);
    button->setTitleForState("Loading", ButtonState::Disabled);
    button->setTitleColorForState(Color3B{255, 240, 85}, ButtonState::Highlighted);
    Menu* menu = Menu::createWithItem(button);
    // The touches below aim at this same point, which is where the button sits.
    menu->setPosition(Vec2(240, 160));
    m_scene->addChild(menu);
    frame();
    EXPECT_EQ(button->getContentSize(), Size(120, 40)); // the background is larger than the title

    struct Expect {
        ButtonState state;
        const char* title;
        Color3B color;
        Node* background;
    };
    // Compares the state, the title, the colour and both backgrounds at once. Exactly one of the
    // two nodes may be visible, the one named in the expectation.
    auto check = [&](const Expect& e) {
        EXPECT_EQ(button->getState(), e.state);
        EXPECT_EQ(button->getTitleLabel()->getString(), e.title);
        EXPECT_EQ(button->getTitleLabel()->getColor(), e.color);
        EXPECT_EQ(normal->isVisible(), e.background == normal);
        EXPECT_EQ(pressed->isVisible(), e.background == pressed);
    };
    check({ButtonState::Normal, "Load more", Color3B::white(), normal});
    InputDriver::getInstance()->touchDown(0, Vec2(240, 160));
    frame();
    // Highlighted was given a colour and a background but no title, so the normal title stays.
    check({ButtonState::Highlighted, "Load more", Color3B{255, 240, 85}, pressed});
    InputDriver::getInstance()->touchUp(0, Vec2(240, 160));
    frame();
    EXPECT_EQ(presses, 1);
    check({ButtonState::Normal, "Load more", Color3B::white(), normal});
    // Disabled: its own title, the normal colour and background stand in.
    button->setEnabled(false);
    // Checked without running a frame: disabling takes effect at once.
    check({ButtonState::Disabled, "Loading", Color3B::white(), normal});
    InputDriver::getInstance()->tap(Vec2(240, 160));
    frame();
    // Still the one press from before, so the tap on the disabled button did not call back.
    EXPECT_EQ(presses, 1);
}

TEST_F(TitledButtonTest, WithoutBackgroundTheTitleAndItsMarginsMakeTheSize) {
    TitledButton* button = TitledButton::create("OK", "Helvetica", 17);
    ASSERT_NE(button, nullptr);
    const Size title = button->getTitleLabel()->getContentSize();
    // Guards the next check, which would also hold for a title measured as nothing.
    EXPECT_GT(title.width, 0);
    EXPECT_EQ(button->getContentSize(), Size(title.width + 2 * TitledButton::kTitleMargin,
                                             title.height + 2 * TitledButton::kTitleMargin));
    button->setPreferredSize(Size(200, 50));
    EXPECT_EQ(button->getContentSize(), Size(200, 50));
    // The title is centred in the preferred size: 200 / 2 = 100 and 50 / 2 = 25.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(100, 25));
}

} // namespace
