#include "engine/ScrollView.h"
#include "engine/Director.h"
#include "engine/InputDriver.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// Keeps the scissor rectangles it is given.
class ScissorRecorder : public NullRenderer {
public:
    void pushScissor(const Rect& rect) override {
        pushed.push_back(rect);
        NullRenderer::pushScissor(rect);
    }
    void popScissor() override {
        ++popped;
        NullRenderer::popScissor();
    }
    std::vector<Rect> pushed;
    int popped = 0;
};

class Listener : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override {
        offsets.push_back(view->getContentOffset());
    }
    std::vector<Vec2> offsets;
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        Renderer::setCurrent(&m_renderer);
        m_director->reset();
        Scene* scene = Scene::create();
        m_director->runWithScene(scene);
        frame();
        // A 400 × 180 view at (40, 22) over three 400-wide pages.
        m_view = ScrollView::create(Size(400, 180));
        m_view->setContentSize(Size(1200, 180));
        m_view->setPosition({40, 22});
        m_view->setDelegate(&m_listener);
        scene->addChild(m_view);
    }
    void TearDown() override {
        m_director->reset();
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
    }
    void frame() { m_director->mainLoop(1 / 60.0f); }

    NullPlatform m_platform; // a directory of its own: tests run side by side
    ScissorRecorder m_renderer;
    Director* m_director = Director::getInstance();
    InputDriver* m_input = InputDriver::getInstance();
    ScrollView* m_view = nullptr;
    Listener m_listener;
};

TEST_F(ScrollViewTest, OffsetAnimatesOverItsDurationAndEndsExactly) {
    EXPECT_EQ(m_view->getContentSize(), Size(1200, 180));
    EXPECT_EQ(m_view->minContainerOffset(), Vec2(-800, 0));
    m_view->setContentOffsetInDuration({-400, 0}, 0.2f);
    EXPECT_TRUE(m_view->isAnimating());
    std::vector<float> xs;
    for (int i = 0; i < 20 && m_view->isAnimating(); ++i) {
        frame();
        xs.push_back(m_view->getContentOffset().x);
    }
    EXPECT_FALSE(m_view->isAnimating());
    ASSERT_GE(xs.size(), 12u); // 0.2 s at 60 frames a second
    for (std::size_t i = 1; i < xs.size(); ++i) {
        EXPECT_LE(xs[i], xs[i - 1]); // always on the way, never past the end
    }
    EXPECT_GT(xs[xs.size() / 2], -400);
    EXPECT_LT(xs[xs.size() / 2], 0);
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-400, 0));
    ASSERT_FALSE(m_listener.offsets.empty());
    EXPECT_EQ(m_listener.offsets.back(), Vec2(-400, 0)); // the delegate saw the end

    // Set at once, and without bounce kept inside the limits.
    m_view->setContentOffset({-1000, 50});
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-1000, 50));
    m_view->setBounceable(false);
    m_view->setContentOffset({-1000, 50});
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-800, 0));
    m_view->setContentOffset({30, -5}, /*animated*/ true);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, TheFingerDragsTheContentAlongItsDirectionPastASmallThreshold) {
    m_view->setDirection(ScrollViewDirection::Horizontal);
    m_input->touchDown(0, {300, 100});
    frame();
    // 5 points at 160 dpi and scale 1 is under the 7/160 inch threshold.
    m_input->touchMove(0, {295, 101});
    frame();
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(m_view->isTouchMoved());
    m_input->touchMove(0, {250, 130});
    frame();
    EXPECT_TRUE(m_view->isTouchMoved());
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-50, 0)); // y is not scrollable
    m_input->touchMove(0, {200, 130});
    frame();
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-100, 0));
    m_input->touchUp(0, {200, 130});
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    // It glided on after the release and came to rest inside the limits.
    EXPECT_LT(m_view->getContentOffset().x, -100);
    EXPECT_GE(m_view->getContentOffset().x, -800);
    EXPECT_FALSE(m_view->isDragging());

    // Dragged past the start, it springs back.
    m_view->setContentOffset({0, 0});
    m_input->touchDown(1, {100, 100});
    m_input->touchMove(1, {200, 100});
    frame();
    EXPECT_EQ(m_view->getContentOffset(), Vec2(100, 0));
    m_input->touchUp(1, {200, 100});
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));

    // A finger that rests before it is lifted throws nothing.
    m_view->setContentOffset({-300, 0});
    m_input->touchDown(3, {300, 100});
    m_input->touchMove(3, {250, 100});
    for (int i = 0; i < 6; ++i) {
        frame();
    }
    m_input->touchUp(3, {250, 100});
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-350, 0));

    // A touch outside the view is not taken.
    m_input->touchDown(2, {20, 100});
    m_input->touchMove(2, {400, 100});
    frame();
    EXPECT_FALSE(m_view->isDragging());
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-350, 0));
    m_input->touchUp(2, {400, 100});
    frame();
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewInWorldUnits) {
    frame();
    ASSERT_FALSE(m_renderer.pushed.empty());
    EXPECT_EQ(m_renderer.pushed.back(), Rect(40, 22, 400, 180));
    EXPECT_EQ(m_renderer.popped, int(m_renderer.pushed.size()));
    m_renderer.pushed.clear();
    m_view->setClippingToBounds(false);
    frame();
    EXPECT_TRUE(m_renderer.pushed.empty());
}

} // namespace

TEST_F(ScrollViewTest, MenusOnTheClippedAwayPartOfTheContentTakeNoTouches) {
    // A 100 × 40 button on each of the three pages; only page 0's is in the view.
    std::vector<int> presses(3, 0);
    Menu* menu = Menu::create();
    menu->setPosition(Vec2());
    for (int page = 0; page < 3; ++page) {
        auto* item = MenuItem::create([&presses, page](Ref*) { ++presses[std::size_t(page)]; });
        item->setContentSize(Size(100, 40));
        item->setPosition(Vec2(page * 400 + 200, 90));
        menu->addChild(item);
    }
    m_view->getContainer()->addChild(menu);
    frame();
    struct Case {
        const char* name;
        Vec2 tap;    // world point
        int pressed; // page whose button fires, -1 none
    };
    const std::vector<Case> cases = {
        {"inside the view, page 0's button", {240, 112}, 0},
        {"right of the view, over page 1's button", {640, 112}, -1},
        {"just inside the view's right edge, no button", {439, 112}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(presses.begin(), presses.end(), 0);
        InputDriver::getInstance()->tap(c.tap);
        frame();
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(presses[std::size_t(page)], page == c.pressed ? 1 : 0) << "page " << page;
        }
    }
    // Scrolled to page 1, its button is reachable inside the view and page 0's is not.
    m_view->setContentOffset(Vec2(-400, 0));
    std::fill(presses.begin(), presses.end(), 0);
    InputDriver::getInstance()->tap({240, 112});
    InputDriver::getInstance()->tap({-160 + 40, 112}, 1);
    frame();
    EXPECT_EQ(presses, (std::vector<int>{0, 1, 0}));
}
