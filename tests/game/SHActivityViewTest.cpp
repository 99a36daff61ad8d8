/*
 * Exercises the waiting indicator that MXUtility shows and hides, as seen from the scene, the
 * touch dispatcher and its labels. Tests call the show and hide helpers, then look the views up
 * among the scene's children. The dots and the spinner's pictures move with time, so those
 * expectations depend on how many frames ran before each check.
 */
#include "DialogTestFixture.h"

#include "MXUtility.h"
#include "SHActivityView.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TouchDispatcher.h"

namespace {

class SHActivityViewTest : public DialogTest {
protected:
    // Searches direct children only, in the scene's child order. The pointers are borrowed from
    // the scene, so fetch them again after a hide.
    std::vector<SHUI::SHActivityView*> indicators() const {
        std::vector<SHUI::SHActivityView*> found;
        for (engine::Node* child : m_scene->getChildren()) {
            if (auto* view = dynamic_cast<SHUI::SHActivityView*>(child)) {
                found.push_back(view);
            }
        }
        return found;
    }
};

TEST_F(SHActivityViewTest, DimmedIsModalWithoutDotsPlainLetsMenusWorkAndCountsDots) {
    MXUtility::showActivity(true, "");
    frames(1);
    ASSERT_EQ(indicators().size(), 1u);
    SHUI::SHActivityView* dark = indicators()[0];
    EXPECT_EQ(dark->getTag(), MXUtility::kActivityTag);
    EXPECT_EQ(dark->getZOrder(), MXUtility::kActivityZOrder);
    EXPECT_EQ(dark->getOpacity(), 204);
    // This is what makes the dimmed view modal: -128 comes ahead of handlers at 0, where the plain
    // view below sits.
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->getPriority(dark), -128);
    ASSERT_NE(dark->getSpinner(), nullptr);
    EXPECT_EQ(dark->getSpinner()->getPosition(), engine::Vec2(240, 160));
    EXPECT_EQ(dark->getSpinner()->getNumberOfRunningActions(), 1u);
    // Long enough for the plain view to reach its first dot, so an empty label here means the dots
    // are not running.
    frames(60);
    EXPECT_EQ(dark->getDotsLabel()->getString(), "");
    MXUtility::hideActivity();

    MXUtility::showActivity(false, "Loading");
    frames(1);
    SHUI::SHActivityView* plain = indicators().at(0);
    EXPECT_EQ(plain->getOpacity(), 0);
    EXPECT_EQ(engine::TouchDispatcher::getInstance()->getPriority(plain), 0);
    EXPECT_EQ(plain->getTextLabel()->getPosition(), engine::Vec2(240, 120));
    // The text is centred on x = 240, so half its width further is its right edge, where the dots
    // begin.
    EXPECT_FLOAT_EQ(plain->getDotsLabel()->getPositionX(),
                    240 + plain->getTextLabel()->getContentSize().width / 2);
    std::vector<std::string> dots;
    // The dots step every 30 frames. With the one frame already run, the readings fall at frames
    // 31, 61, 91, 121 and 151, just after a step; the last one sees three dots wrap to none.
    for (int i = 0; i < 5; ++i) {
        frames(30);
        dots.push_back(plain->getDotsLabel()->getString());
    }
    EXPECT_EQ(dots, (std::vector<std::string>{"", " .", " . .", " . . .", ""}));
}

// Shows are not merged: each adds a view of its own and a hide takes away one, so overlapping
// waits must pair their calls.
TEST_F(SHActivityViewTest, TwoShowsNeedTwoHides) {
    MXUtility::hideActivity(); // none: nothing happens
    MXUtility::showActivity(true, "");
    MXUtility::showActivity(true, "");
    EXPECT_EQ(indicators().size(), 2u);
    MXUtility::hideActivity();
    EXPECT_EQ(indicators().size(), 1u);
    MXUtility::hideActivity();
    EXPECT_TRUE(indicators().empty());
}

TEST_F(SHActivityViewTest, ActivityActionCountsDownFromTwelve) {
    engine::ActionInterval* action = MXUtility::activityAction();
    ASSERT_NE(action, nullptr);
    engine::Sprite* sprite = engine::Sprite::create("gt_zr1.png");
    m_scene->addChild(sprite);
    sprite->runAction(action);
    // At 60 frames a second a picture lasts 4.8 frames: 2 frames fall within the first picture,
    // and 7 in all within the second.
    frames(2);
    EXPECT_TRUE(sprite->getTexture()->getPath().find("gt_zr12.png") != std::string::npos);
    frames(5); // 0.08 s a picture: the next one
    EXPECT_TRUE(sprite->getTexture()->getPath().find("gt_zr11.png") != std::string::npos);
}

} // namespace
