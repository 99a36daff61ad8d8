#include "SHScrollPage.h"
#include "SHBadgeNumber.h"
#include "SHIndicator.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InputDriver.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
using SHUI::SHBadgeNumber;
using SHUI::SHIndicator;
using SHUI::SHScrollPage;

namespace fs = std::filesystem;

namespace {

// 10 × 10 dots: grey normal, white highlight.
void writeDot(const fs::path& path, std::uint8_t level) {
    Image image;
    image.width = 10;
    image.height = 10;
    image.pixels.assign(10 * 10 * 4, level);
    ASSERT_TRUE(image.savePng(path.string())) << path;
}

class SHScrollPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::setCurrent(&m_platform);
        Renderer::setCurrent(&m_renderer);
        Sound::setCurrent(&m_sound);
        FileUtils* files = FileUtils::getInstance();
        m_savedRoot = files->getResourceRoot();
        m_root = fs::path(m_platform.writableDirectory()) / "Resources";
        fs::create_directories(m_root);
        files->setResourceRoot(m_root.string());
        writeDot(m_root / "dot.png", 128);
        writeDot(m_root / "dot_on.png", 255);
        m_director->reset();
        m_scene = Scene::create();
        m_director->runWithScene(m_scene);
        frame();
        // A 400 × 180 view at (40, 22) over three pages.
        m_pages = SHScrollPage::create(Size(400, 180));
        m_pages->setPosition(Vec2(40, 22));
        for (int i = 0; i < 3; ++i) {
            m_pages->addPage(Layer::create());
        }
        m_indicator = SHIndicator::create("dot.png", "dot_on.png", 3, 0, 6);
        m_pages->setIndicatorDelegate(m_indicator);
        m_scene->addChild(m_pages);
        m_scene->addChild(m_indicator);
        m_pages->gotoPage(0, 0);
        frame();
    }
    void TearDown() override {
        m_director->reset();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::current().drain();
        FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        Sound::setCurrent(nullptr);
        Renderer::setCurrent(nullptr);
        Platform::setCurrent(nullptr);
        std::error_code ignored;
        fs::remove_all(m_platform.writableDirectory(), ignored);
    }
    void frame() { m_director->mainLoop(1 / 60.0f); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    /// A drag along y = 100 through the x values, then lifted, then 0.3 s for the snap.
    void drag(std::vector<float> xs) {
        InputDriver* input = InputDriver::getInstance();
        input->touchDown(0, Vec2(xs.front(), 100));
        frame();
        for (std::size_t i = 1; i < xs.size(); ++i) {
            input->touchMove(0, Vec2(xs[i], 100));
            frame();
            m_offsets.push_back(m_pages->getContentOffset().x);
        }
        input->touchUp(0, Vec2(xs.back(), 100));
        frame();
        frames(18);
    }
    /// A 100 × 40 button at (200, 90) on `page` that counts its presses in `presses`.
    static void addButton(Node* page, int& presses) {
        auto* item = MenuItem::create([&presses](Ref*) { ++presses; });
        item->setContentSize(Size(100, 40));
        item->setPosition(Vec2(200, 90));
        Menu* menu = Menu::createWithItem(item);
        menu->setPosition(Vec2());
        page->addChild(menu);
    }
    /// With the pages asked before the button on page 0: a drag that starts on the button turns
    /// the page, and a tap on it presses it.
    void expectDragsTurnAndTapsPress(const int& presses) {
        drag({240, 200, 150});
        EXPECT_EQ(m_pages->getCurrentPage(), 1);
        m_pages->gotoPage(0, 0);
        InputDriver::getInstance()->tap(Vec2(240, 112));
        frame();
        EXPECT_GE(presses, 1);
    }
    /// Which dot shows the highlight picture (-1: none).
    int highlightedDot() const {
        int found = -1;
        for (Node* dot : m_indicator->getChildren()) {
            auto* sprite = static_cast<Sprite*>(dot);
            if (sprite->getTexture()->getPath().find("dot_on.png") != std::string::npos) {
                found = dot->getTag();
            }
        }
        return found;
    }

    // A directory of its own (NullPlatform makes one): ctest runs the tests of this suite side
    // by side, and a shared name let one test's tear-down remove another's pictures.
    NullPlatform m_platform;
    NullRenderer m_renderer;
    NullSound m_sound;
    Director* m_director = Director::getInstance();
    std::string m_savedRoot;
    fs::path m_root;
    Scene* m_scene = nullptr;
    SHScrollPage* m_pages = nullptr;
    SHIndicator* m_indicator = nullptr;
    std::vector<float> m_offsets;
};

TEST_F(SHScrollPageTest, GotoPageClampsAndTellsTheIndicator) {
    struct Case {
        int page;
        int current;
        float offset;
    };
    const std::vector<Case> cases = {{7, 2, -800}, {1, 1, -400}, {-1, 0, 0}};
    for (const Case& c : cases) {
        m_pages->gotoPage(c.page, 0);
        EXPECT_EQ(m_pages->getCurrentPage(), c.current);
        EXPECT_FLOAT_EQ(m_pages->getContentOffset().x, c.offset);
        EXPECT_EQ(highlightedDot(), c.current);
    }
    EXPECT_EQ(m_pages->getPagesArray()[1]->getPosition(), Vec2(400, 0));
    EXPECT_EQ(m_pages->getPagesArray()[1]->getContentSize(), Size(400, 180));
    // With no pages the clamp gives -1: offset one view width to the right, no dot lit.
    m_pages->removeAllPages();
    m_pages->gotoPage(0, 0);
    EXPECT_EQ(m_pages->getCurrentPage(), -1);
    EXPECT_FLOAT_EQ(m_pages->getContentOffset().x, 400);
    EXPECT_EQ(highlightedDot(), -1);
}

TEST_F(SHScrollPageTest, DragsFollowTheFingerStopAnEighthPastTheEndsAndSnap) {
    // Right on page 0: the content follows up to 50 points (an eighth), then stops; released
    // within a fifth it snaps back.
    drag({240, 250, 270, 300, 280});
    EXPECT_EQ(m_offsets, (std::vector<float>{10, 30, 30, 40}));
    EXPECT_EQ(m_pages->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(m_pages->getContentOffset().x, 0);
    // Left by a fifth plus one point: the next page, in 0.2 s.
    m_offsets.clear();
    drag({240, 200, 159});
    EXPECT_EQ(m_pages->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(m_pages->getContentOffset().x, -400);
    EXPECT_EQ(highlightedDot(), 1);
    // Left by less than a fifth: back to where it was.
    drag({240, 200, 161});
    EXPECT_EQ(m_pages->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(m_pages->getContentOffset().x, -400);
    // Moves under the threshold (7 pixels at 160 dpi) add up before the content follows.
    m_offsets.clear();
    drag({240, 244, 248});
    EXPECT_EQ(m_offsets, (std::vector<float>{-400, -392}));
}

TEST_F(SHScrollPageTest, ArrowsIgnoreDragsAndTouchesThatBeganOutside) {
    m_pages->clickRight(nullptr);
    frames(20);
    EXPECT_EQ(m_pages->getCurrentPage(), 1);
    EXPECT_EQ(m_sound.calls().size(), 1u);
    // A touch that began outside the view (an arrow beside it) counts as moved.
    InputDriver::getInstance()->tap(Vec2(460, 100));
    frame();
    EXPECT_TRUE(m_pages->getIsMoved());
    m_pages->clickLeft(nullptr);
    EXPECT_EQ(m_pages->getCurrentPage(), 1);
    m_pages->clickLeftWithoutScroll(nullptr);
    EXPECT_EQ(m_pages->getCurrentPage(), 0);
    frames(20);
    // The next touch inside clears it.
    InputDriver::getInstance()->tap(Vec2(240, 100));
    frame();
    EXPECT_FALSE(m_pages->getIsMoved());
    m_pages->clickRight(nullptr);
    EXPECT_EQ(m_pages->getCurrentPage(), 1);
}

TEST_F(SHScrollPageTest, PagesBuiltOffTheStageRegisterOnceWhenTheyEnter) {
    // A screen that builds its pages before it is shown (the garage) calls registerAgain then;
    // entering the stage registers the pages, and that is the one registration.
    SHScrollPage* pages = SHScrollPage::create(Size(400, 180));
    pages->setPosition(Vec2(40, 22));
    auto* page = Layer::create();
    pages->addPage(page);
    pages->addPage(Layer::create());
    int presses = 0;
    addButton(page, presses);
    pages->registerAgain();
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(pages));
    m_pages->removeFromParentAndCleanup(true);
    m_platform.clearRecords();
    m_scene->addChild(pages);
    frame();
    EXPECT_TRUE(TouchDispatcher::getInstance()->isRegistered(pages));
    for (const std::string& line : m_platform.logLines()) {
        EXPECT_EQ(line.find("registered already"), std::string::npos) << line;
    }
    m_pages = pages;
    expectDragsTurnAndTapsPress(presses);
}

TEST_F(SHScrollPageTest, ButtonsOnThePagesStillWorkAfterRegisterAgain) {
    int presses = 0;
    addButton(m_pages->getPagesArray()[0], presses);
    m_pages->registerAgain();
    expectDragsTurnAndTapsPress(presses);
}

TEST_F(SHScrollPageTest, IndicatorRowAndBadges) {
    EXPECT_TRUE(m_indicator->isVisible());
    EXPECT_EQ(m_indicator->getContentSize(), Size(3 * 10 + 2 * 6, 10));
    EXPECT_EQ(m_indicator->getChildByTag(2)->getPosition(), Vec2(2 * 16 + 5, 5));
    m_indicator->setCurrentPage(2);
    EXPECT_EQ(highlightedDot(), 2);
    SHIndicator* single = SHIndicator::create("dot.png", "dot_on.png", 1, 0, 6);
    EXPECT_FALSE(single->isVisible());
    EXPECT_EQ(SHIndicator::create("missing.png", "dot_on.png", 3, 0, 6), nullptr);

    SHBadgeNumber* badge = SHBadgeNumber::create("", 0, "Helvetica", 0, Color3B::white(), 99);
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    struct Case {
        int number;
        const char* shown;
        bool visible;
    };
    const std::vector<Case> cases = {
        {3, "3", true}, {0, "0", false}, {120, "99+", true}, {99, "99", true}, {-2, "-2", false}};
    for (const Case& c : cases) {
        badge->setNumber(c.number);
        EXPECT_EQ(badge->getNumberLabel()->getString(), c.shown);
        EXPECT_EQ(badge->isVisible(), c.visible);
    }
    // Without a picture the badge is as large as its widest text; with one, the picture's size.
    const Size widest = Label::create("99+", "Helvetica", 12)->getContentSize();
    EXPECT_EQ(badge->getContentSize(), widest);
    SHBadgeNumber* pictured =
        SHBadgeNumber::create("dot.png", 5, "Helvetica", 10, Color3B::white(), 9);
    EXPECT_EQ(pictured->getContentSize(), Size(10, 10));
    EXPECT_EQ(pictured->getNumberLabel()->getString(), "5");
}

} // namespace
