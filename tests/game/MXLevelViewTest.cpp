// Stage and level selection as a player meets them: the scene pages, the level pages of a
// scene with their locks, titles and stars, and where a tap on a level leads.

#include "MenuTestFixture.h"

#include "BKLockWithCompleteDlg.h"
#include "MXLevelView.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXShopLayer.h"
#include "MXStageLayer.h"
#include "MXStars.h"
#include "SHDialogQueue.h"
#include "SHScrollPage.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

namespace {

// Opens the real stage and level screens, sends them simulated taps and checks which dialogs come
// up. Level views go through the shared dialog queue, and openLevelView runs the grow-in frames so
// that the buttons are in place before a test uses them. Lives, stars and play flags are shared
// too and are set before the tap or the view that depends on them. A test that opens several views
// closes or purges the earlier one first, because onScreen would otherwise find a leftover.
class MXLevelViewTest : public MenuTest {
protected:
    MXLevelView* openLevelView(int scene) {
        MXLevelView* view = MXLevelView::create(scene);
        SHUI::SHDialogQueue::shareQueue()->addDialog(view);
        frames(kGrowInFrames);
        return view;
    }

    /// The short title on a level button, or "" for a locked one (it shows none).
    static std::string titleOf(engine::Node* button) {
        for (engine::Node* child : button->getChildren()) {
            if (auto* title = dynamic_cast<VXImageLabelSpriteFormated*>(child)) {
                return title->getText();
            }
        }
        return "";
    }
};

TEST_F(MXLevelViewTest, FreshArchiveOpensTheFirstSceneOnly) {
    MXStageLayer* stages = MXStageLayer::create();
    m_scene->addChild(stages);
    frames(1);
    EXPECT_EQ(stages->getPagesNumber(), 2);
    // Scene 1 shows its progress, the closed ones their lock.
    for (int scene = 0; scene < kCNSceneAmount; ++scene) {
        engine::MenuItem* button = itemWithValue(stages, scene);
        ASSERT_NE(button, nullptr) << scene;
        bool hasLock = false;
        std::string progress;
        for (engine::Node* child : button->getChildren()) {
            if (auto* label = dynamic_cast<VXImageLabelSpriteFormated*>(child)) {
                // A button can hold several captions; the slash picks out the progress one, as in
                // "0/40". Without a slash the string stays empty, which is what a closed scene
                // must give.
                if (label->getText().find('/') != std::string::npos) {
                    progress = label->getText();
                }
            }
            // The lock is recognised by its z-order of 1 among the button's children. The OR keeps
            // a hit when later children have another z-order.
            hasLock = hasLock || child->getZOrder() == 1;
        }
        EXPECT_EQ(progress, scene == 0 ? "0/40" : "") << scene;
        EXPECT_EQ(hasLock, scene != 0) << scene;
    }
    EXPECT_NE(itemWithValue(stages, 4), nullptr) << "an inactive slot";

    tapOn(itemWithValue(stages, 1));
    EXPECT_NE(onScreen<BKLockWithCompleteDlg>(), nullptr);
    frames(kGrowInFrames);
    // The lock dialog has to be gone before the next tap. Page 0 is then chosen explicitly, so
    // that reaching scene 0 does not depend on the page left showing.
    onScreen<BKLockWithCompleteDlg>()->close();
    frames(2);
    stages->gotoPage(0, 0);
    tapOn(itemWithValue(stages, 0));
    frames(kGrowInFrames);
    MXLevelView* view = onScreen<MXLevelView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSceneIndex(), 0);
}

TEST_F(MXLevelViewTest, LevelPagesShowLocksTitlesAndStars) {
    MXInfo::setStarNumOfLevel(0, 1, 2);
    struct Case {
        int scene;
        int level;
        const char* title; // "" when locked
    };
    // Levels count from 0, so index 9 reads "10". The special rows of scene 0 fit (index - 9) / 2:
    // 11 gives s-1 and 39 gives s-15. In the other scenes they fit (index + 1) / 2: 3 gives s-2
    // and 29 gives s-15.
    const std::vector<Case> cases = {
        {0, 0, "01"},    {0, 9, "10"}, {0, 10, ""},   {0, 11, "s-1"}, {0, 38, ""},
        {0, 39, "s-15"}, {1, 0, ""},   {1, 1, "s-1"}, {1, 3, "s-2"},  {2, 29, "s-15"},
    };
    for (int scene = 0; scene < 3; ++scene) {
        MXLevelView* view = openLevelView(scene);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getScrollPage()->getPagesNumber(), scene == 0 ? 4 : 3);
        for (const Case& c : cases) {
            if (c.scene != scene) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << c.scene << "-" << c.level);
            engine::MenuItem* button = itemWithValue(view->getScrollPage(), c.level);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(titleOf(button), c.title);
        }
        if (scene == 0) {
            // Level 1-2 carries two of its three stars.
            engine::MenuItem* button = itemWithValue(view->getScrollPage(), 1);
            MXStars* stars = nullptr;
            // The stars hang beside the button's parent, not under the button, so the search
            // starts two levels up. The exact offset of 35 below that parent ties a star row to
            // this level and not to a neighbour.
            for (engine::Node* child : button->getParent()->getParent()->getChildren()) {
                if (auto* found = dynamic_cast<MXStars*>(child)) {
                    if (found->getPosition() ==
                        button->getParent()->getPosition() - engine::Vec2(0, 35)) {
                        stars = found;
                    }
                }
            }
            ASSERT_NE(stars, nullptr);
            EXPECT_EQ(stars->getStars(), 2);
            EXPECT_EQ(stars->getTotalStars(), 3);
        }
        // Closes this scene's list before the next one is queued, so that the next view is looked
        // at alone.
        view->clickClose(nullptr);
        frames(2);
    }
}

TEST_F(MXLevelViewTest, ALevelOpensItsPreRaceDialogOrTheLivesDialog) {
    struct Case {
        const char* what;
        unsigned lives;
        bool firstPlay;
        bool breakRecord;
        int expected; // 0 lives dialog, 1 leaderboard, 2 garage
    };
    const std::vector<Case> cases = {
        {"no life left", 0, false, false, 0},
        {"never played", 5, true, true, 1},
        {"last finish a record", 5, false, true, 1},
        {"finished without a record", 3, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the dialogs and nodes of the previous row; a dialog left from it would satisfy the
        // onScreen checks below.
        SHUI::SHDialogQueue::purgeSharedQueue();
        m_scene->removeAllChildren();
        // The first row has the same flags as the last, which leads to the garage. Only the lives
        // differ in kind, so the row shows that having none outranks the play flags.
        BKDataGame::shareGame()->lives = c.lives;
        MXInfo::setIsFirstPlay(0, 2, c.firstPlay);
        MXInfo::setIsBreakRecord(0, 2, c.breakRecord);
        MXLevelView* view = openLevelView(0);
        tapOn(itemWithValue(view->getScrollPage(), 2));
        // Each dialog is checked for absence as well as presence, so a tap that opened two of them
        // would fail.
        EXPECT_EQ(onScreen<MXNoMoreLifeDlg>() != nullptr, c.expected == 0);
        EXPECT_EQ(onScreen<MXRankDlg>() != nullptr, c.expected == 1);
        MXShopLayer* shop = onScreen<MXShopLayer>();
        EXPECT_EQ(shop != nullptr, c.expected == 2);
        if (shop != nullptr) {
            EXPECT_EQ(shop->getMode(), 1);
        }
    }
}

TEST_F(MXLevelViewTest, ADragThatEndsOnALevelOpensNothing) {
    MXLevelView* view = openLevelView(0);
    engine::MenuItem* button = itemWithValue(view->getScrollPage(), 3);
    const engine::Vec2 at = button->convertToWorldSpace(button->getAnchorPointInPoints());
    engine::InputDriver* input = engine::InputDriver::getInstance();
    // The touch goes down 40 to the right of the button's anchor, passes 20 and is lifted exactly
    // on it. The frames between let the movement be handled as a drag before the lift.
    input->touchDown(1, at + engine::Vec2(40, 0));
    frames(1);
    input->touchMove(1, at + engine::Vec2(20, 0));
    frames(1);
    input->touchUp(1, at);
    frames(3);
    EXPECT_EQ(onScreen<MXRankDlg>(), nullptr);
    EXPECT_EQ(onScreen<MXShopLayer>(), nullptr);
}

TEST_F(MXLevelViewTest, TheEndOfARaceBackToTheLobbyClosesTheList) {
    for (const char* note :
         {MXLevelView::kGameToLobbyNotification, MXLevelView::kToNextStageNotification}) {
        SCOPED_TRACE(note);
        openLevelView(1);
        // Proves that the list was up; without it the check after the notification would pass even
        // if nothing had opened.
        ASSERT_NE(onScreen<MXLevelView>(), nullptr);
        engine::NotificationCenter::getInstance()->postNotification(note);
        frames(kGrowInFrames);
        EXPECT_EQ(onScreen<MXLevelView>(), nullptr);
    }
}

TEST_F(MXLevelViewTest, StarsShowFilledThenEmptyPictures) {
    MXStars* stars = MXStars::create(1, 3);
    ASSERT_NE(stars, nullptr);
    // One filled and two empty pictures make three. Raising the stars to 3 must swap pictures and
    // not add any, so the count and the width stay the same.
    EXPECT_EQ(stars->getChildrenCount(), 3u);
    const float width = stars->getContentSize().width;
    stars->setStars(3);
    EXPECT_EQ(stars->getStars(), 3);
    EXPECT_EQ(stars->getChildrenCount(), 3u);
    EXPECT_EQ(stars->getContentSize().width, width);
}

} // namespace
