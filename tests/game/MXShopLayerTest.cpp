// The garage: its pages and arrows, choosing bikes and riders (and that the choice survives a
// restart), and its ways out before a race.

#include "MenuTestFixture.h"

#include "BKDataShare.h"
#include "MXLevelUILayer.h"
#include "MXRankDlg.h"
#include "MXShopLayer.h"
#include "MXShopLayerDelegate.h"
#include "SHDialogQueue.h"
#include "SHIndicator.h"
#include "SHScrollPage.h"

namespace {

// Opens the garage through the dialog queue, as the game does, and gives the tests ways to find
// its controls. Mode 0 is used for the plain chooser and mode 1 for the garage before a race; tab
// 0 lists bikes and tab 1 riders.
class MXShopLayerTest : public MenuTest {
protected:
    // Uses scene 0 and level 4, which the race test expects to find again in MXInfo. The frames
    // let the dialog finish growing in, so that taps and measurements meet its final layout. The
    // returned pointer is not retained here, so it must not be used once the dialog has closed.
    MXShopLayer* openShop(int mode, int tab, MXShopLayerDelegate* delegate = nullptr) {
        MXShopLayer* shop = MXShopLayer::create(0, 4, mode, tab, delegate, nullptr);
        SHUI::SHDialogQueue::shareQueue()->insertDialog(shop, 0);
        frames(kGrowInFrames);
        return shop;
    }
    /// The check box of a rider (by index in the rider list).
    static engine::MenuItem* riderBox(MXShopLayer* shop, int index) {
        return findTagged(shop->getCurrentPages(), MXShopLayer::kRiderTagBase + index);
    }
    // Searches depth first and returns the first match in child order, or null. A node that has
    // the tag but is no menu item does not end the search; its children are still looked through.
    static engine::MenuItem* findTagged(engine::Node* root, int tag) {
        if (root->getTag() == tag) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(root)) {
                return item;
            }
        }
        for (engine::Node* child : root->getChildren()) {
            if (engine::MenuItem* found = findTagged(child, tag)) {
                return found;
            }
        }
        return nullptr;
    }

    // Stands in for the game behind the garage and counts the start requests. It is passed as a
    // plain pointer, so a test has to declare it before opening the shop.
    struct StartCounter : MXShopLayerDelegate {
        void startGame() override { ++starts; }
        int starts = 0;
    };
};

TEST_F(MXShopLayerTest, OpensOnThePageOfTheChosenBike) {
    struct Case {
        unsigned motoId;
        int page;
        bool left, right;
    };
    // With three bikes to a page, bike 5 has index 4 and lands on page 4 / 3 = 1, and bike 7 has
    // index 6 and lands on page 2. An arrow is hidden where there is no page on its side.
    for (const Case& c :
         {Case{1, 0, false, true}, Case{5, 1, true, true}, Case{7, 2, true, false}}) {
        SCOPED_TRACE(c.motoId);
        // Removes the previous case's garage. The chosen bike is then set before the new one
        // opens, because the opening page depends on it.
        SHUI::SHDialogQueue::purgeSharedQueue();
        BKDataGame::shareGame()->motoID = c.motoId;
        MXShopLayer* shop = openShop(0, 0);
        ASSERT_EQ(shop->getBikeIds().size(), 8u);
        EXPECT_EQ(shop->getCurrentPages()->getPagesNumber(), 3);
        EXPECT_EQ(shop->getCurrentPages()->getCurrentPage(), c.page);
        EXPECT_EQ(shop->getIndicator()->getCurrentPage(), c.page);
        EXPECT_EQ(shop->getLeftArrow()->isVisible(), c.left);
        EXPECT_EQ(shop->getRightArrow()->isVisible(), c.right);
    }
}

TEST_F(MXShopLayerTest, BikeNamesAndDescriptionsFitTheirCardsInEveryLanguage) {
    constexpr float kBorder = 3;           // the card picture's frame line, points
    constexpr float kChosenMarkWidth = 30; // the chosen card's check mark, at its top right
    for (const char* language : {"en", "zh", "ja", "ko"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        BKDataShare::purgeShareData(); // the catalogue is localised as it is built
        SHUI::SHDialogQueue::purgeSharedQueue();
        BKDataGame::shareGame()->motoID = 2; // the longest name and description
        MXShopLayer* shop = openShop(0, 0);
        SHUI::SHScrollPage* pages = shop->getCurrentPages();
        const std::vector<unsigned>& ids = shop->getBikeIds();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const BKDataMoto* moto = BKDataShare::shareData()->getMoto(ids[i]);
            ASSERT_NE(moto, nullptr);
            SCOPED_TRACE(moto->name);
            // The item's value is its position in the list, not the bike's id.
            engine::MenuItem* card = itemWithValue(pages, static_cast<int>(i));
            ASSERT_NE(card, nullptr);
            // Page by page, as the player turns to it.
            pages->gotoPage(static_cast<int>(i) / MXShopLayer::kEntriesPerPage, 0);
            const engine::Rect cardBox = worldBox(card);
            // Takes the frame line off all four sides, which is why the width and height lose it
            // twice.
            const engine::Rect inner(cardBox.getMinX() + kBorder, cardBox.getMinY() + kBorder,
                                     cardBox.size.width - 2 * kBorder,
                                     cardBox.size.height - 2 * kBorder);
            // Goes up from the card to its page, so the label search covers that page alone and
            // not the whole scroll view.
            engine::Node* page = card->getParent()->getParent();
            engine::Label* name = labelWithText(page, moto->name);
            ASSERT_NE(name, nullptr);
            EXPECT_LE(name->getLines().size(), 2u);
            // Text taller than its label's box would spill over or be cut, even if the box itself
            // fits the card.
            EXPECT_LE(name->getTextSize().height, name->getContentSize().height);
            EXPECT_TRUE(inside(inkBox(name), inner));
            EXPECT_TRUE(inside(inkBox(name), pages->getViewRect()));
            // Bike 2 was chosen above, so its card is the one with the check mark, and its name
            // must end 30 points before the card's right edge.
            if (moto->id == 2) {
                EXPECT_LE(inkBox(name).getMaxX(), cardBox.getMaxX() - kChosenMarkWidth);
            }
            // A bike without a description is checked by its name alone.
            if (!moto->description.empty()) {
                engine::Label* description = labelWithText(page, moto->description);
                ASSERT_NE(description, nullptr);
                EXPECT_LE(description->getTextSize().height, description->getContentSize().height);
                EXPECT_TRUE(inside(inkBox(description), inner));
                EXPECT_TRUE(inside(inkBox(description), pages->getViewRect()));
                EXPECT_FALSE(inkBox(description).intersectsRect(inkBox(name)));
            }
        }
    }
}

TEST_F(MXShopLayerTest, ChoosingBikeAndRiderIsWrittenAtOnceAndRefreshes) {
    PostRecorder refreshes("NOTIFICATION_REFRESH");
    BKDataGame::shareGame()->motoID = 1;
    BKDataGame::shareGame()->characterID = 1;
    MXShopLayer* shop = openShop(0, 0);
    // The chosen bike again: nothing happens.
    tapOn(itemWithValue(shop->getCurrentPages(), 0));
    EXPECT_EQ(refreshes.count, 0);
    // The first tap hit the bike already chosen. This one takes the third entry, so exactly one
    // refresh is expected.
    tapOn(itemWithValue(shop->getCurrentPages(), 2));
    EXPECT_EQ(BKDataGame::shareGame()->motoID, shop->getBikeIds()[2]);
    EXPECT_EQ(refreshes.count, 1);

    shop->clickCharacterItem(nullptr);
    frames(1);
    EXPECT_EQ(shop->getTab(), 1);
    tapOn(riderBox(shop, 0));
    EXPECT_EQ(refreshes.count, 1) << "the chosen rider changes nothing";
    tapOn(riderBox(shop, 1));
    EXPECT_EQ(refreshes.count, 2);
    const unsigned rider = shop->getRiderIds()[1];
    EXPECT_EQ(BKDataGame::shareGame()->characterID, rider);

    // Leaving the app without any later write keeps both choices.
    BKDataGame::purgeShareGame();
    EXPECT_EQ(BKDataGame::shareGame()->characterID, rider);
    EXPECT_EQ(BKDataGame::shareGame()->motoID, shop->getBikeIds()[2]);
}

TEST_F(MXShopLayerTest, SwitchingTabsRebuildsOnTheChosenPageAndRegistersThePagesOnce) {
    // Bike 8 has index 7 and so belongs on page 2. Turning to page 0 by hand before the tabs are
    // switched shows that the rebuilt list follows the chosen bike and not the page last seen.
    BKDataGame::shareGame()->motoID = 8;
    // Empties the log before the garage is built, so the search at the end sees only lines from
    // this test.
    m_platform.clearRecords();
    MXShopLayer* shop = openShop(0, 0);
    shop->getCurrentPages()->gotoPage(0, 0);
    shop->clickCharacterItem(nullptr);
    shop->clickBikeItem(nullptr);
    frames(1);
    EXPECT_EQ(shop->getTab(), 0);
    EXPECT_EQ(shop->getCurrentPages()->getCurrentPage(), 2);
    // Pages built before the garage shows and pages built while it shows: one registration each.
    for (const std::string& line : m_platform.logLines()) {
        EXPECT_EQ(line.find("registered already"), std::string::npos) << line;
    }
}

TEST_F(MXShopLayerTest, BeforeARaceStartAndBackLeadOn) {
    StartCounter counter;
    MXShopLayer* shop = openShop(1, 0, &counter);
    shop->clickStart(nullptr);
    frames(kGrowInFrames);
    EXPECT_EQ(counter.starts, 1);
    EXPECT_EQ(MXInfo::getSceneIndex(), 0);
    EXPECT_EQ(MXInfo::getLevelIndexOfScene(0), 4);
    EXPECT_EQ(onScreen<MXShopLayer>(), nullptr);

    // Starting closed the first garage, so the way back needs a new one. It leads to the rank
    // dialog of the same level, 4.
    shop = openShop(1, 0, &counter);
    shop->clickback(nullptr);
    frames(kGrowInFrames);
    MXRankDlg* rank = onScreen<MXRankDlg>();
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->getLevelIndex(), 4);
}

TEST_F(MXShopLayerTest, StartingARaceStoresItsLevelAndFirstPlayMarkInOneFlush) {
    // The test depends on a level that has not been played yet; otherwise the first start would
    // have less to store and the count below would not hold.
    ASSERT_TRUE(MXInfo::isFirstPlay(1, 2));
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "again");
        // Without a delegate there is nobody to pass the start on to, so the garage builds the
        // race scene itself.
        MXShopLayer* shop = MXShopLayer::create(1, 2, 1, 0, nullptr, nullptr);
        SHUI::SHDialogQueue::shareQueue()->insertDialog(shop, 0);
        frames(kGrowInFrames);
        // Counted only after the garage is open, so any write made while opening it is left out of
        // the comparison.
        const std::uint32_t before = committedWrites();
        shop->clickStart(nullptr); // builds the race scene
        // Once the race is built everything is on disk, and the next start changes nothing.
        EXPECT_EQ(committedWrites(), before + (firstStart ? 1 : 0));
        // What a game killed now would find.
        engine::UserDefault onDisk(settings()->getPath());
        // A second store on the same file reads what is on disk, not what the shared store holds
        // in memory. Scene 1 and level 2 form the number 102 in the key, and the default of true
        // means that the false must really have been written.
        EXPECT_FALSE(onDisk.getBoolForKey("level102IsFirstPlay", true));
        EXPECT_EQ(onDisk.getIntegerForKey("scene1CurrentLevel"), 2);
        EXPECT_EQ(onDisk.getIntegerForKey("sceneCurrentStage"), 1);
        frames(2);
        engine::Director* director = engine::Director::getInstance();
        ASSERT_NE(findNode<MXLevelUILayer>(director->getRunningScene()), nullptr);
        // Leaves the race, so the second pass opens its garage over the same scene as the first.
        director->popScene();
        frames(2);
    }
}

TEST_F(MXShopLayerTest, TheChooserPostsBackToGameWhenClosed) {
    // The recorder has to exist before the garage closes, since the post comes during closing and
    // is expected exactly once.
    PostRecorder back(MXShopLayer::kStoreBackToGameNotification);
    MXShopLayer* shop = openShop(0, 1);
    EXPECT_EQ(shop->getTab(), 1);
    engine::InputDriver::getInstance()->pressBack();
    frames(kGrowInFrames);
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(onScreen<MXShopLayer>(), nullptr);
}

} // namespace
