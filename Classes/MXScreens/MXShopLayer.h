#pragma once

#include "SHDialogBase.h"
#include "SHIndicatorDelegate.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {
class Label;
class Layer;
class Menu;
class MenuItem;
class MenuItemImage;
} // namespace engine

namespace SHUI {
class SHIndicator;
class SHScrollPage;
} // namespace SHUI

class BKDataGame;
class MXShopLayerDelegate;
class MXRankDlgDelegate;

/// The garage: a bikes tab and a riders tab, each a paged list three to a page, where a tap
/// chooses the bike or rider to ride with. The choice goes into the player's record at once
/// ("game.json") and "NOTIFICATION_REFRESH" tells the screens that show it. Mode 0 is the plain
/// chooser with a close button; mode 1 comes before a race, with a back button to the
/// leaderboard and a start button that launches the level.
class MXShopLayer : public SHUI::SHDialogBase, public SHUI::SHIndicatorDelegate {
public:
    /// The garage for a level; `mode` 0 (chooser) or 1 (before a race), `tab` 0 (bikes) or 1
    /// (riders). The delegates are not owned and may be null. nullptr on failure.
    static MXShopLayer* create(int sceneIndex, int levelIndex, int mode, int tab,
                               MXShopLayerDelegate* shopDelegate, MXRankDlgDelegate* rankDelegate);
    virtual bool initWithLevel(int sceneIndex, int levelIndex, int mode, int tab,
                               MXShopLayerDelegate* shopDelegate, MXRankDlgDelegate* rankDelegate);

    /// Tab handlers: switch to the bikes or the riders (nothing when already there).
    void clickBikeItem(engine::Ref* sender);
    void clickCharacterItem(engine::Ref* sender);
    /// A bike entry: chooses it (ignored during a drag of the pages).
    void buyBikesClick(engine::Ref* sender);
    /// A rider's check box: chooses the rider.
    void clickCheckBox(engine::Ref* sender);
    void clickLeft(engine::Ref* sender);
    void clickRight(engine::Ref* sender);
    /// Mode 0: closes and posts "NOTIFICATION_STORE_BACK_TO_GAME".
    void clickClose(engine::Ref* sender);
    /// Mode 1: closes and opens the level's leaderboard.
    void clickback(engine::Ref* sender);
    /// Mode 1: closes, stores the level as current and starts it.
    void clickStart(engine::Ref* sender);
    void onBackKey() override;

    /// The page dots follow the page; the arrows show where there is a page to go to.
    void gotoPage(int page) override;
    /// Rebuilds the current tab and posts "NOTIFICATION_REFRESH".
    void refresh();

    SHUI::SHIndicator* getIndicator();
    /// The riders' pages, built on the first call.
    SHUI::SHScrollPage* getScrollPage();
    /// The bikes' pages, built on the first call.
    SHUI::SHScrollPage* getBikesPage();

    int getMode() const { return m_mode; }
    int getTab() const { return m_tab; }
    /// The current tab's pages (nullptr before they exist).
    SHUI::SHScrollPage* getCurrentPages() const { return m_tab == 0 ? m_bikesPage : m_ridersPage; }
    engine::MenuItem* getLeftArrow() const { return m_leftArrow; }
    engine::MenuItem* getRightArrow() const { return m_rightArrow; }
    const std::vector<unsigned>& getBikeIds() const { return m_bikeIds; }
    const std::vector<unsigned>& getRiderIds() const { return m_riderIds; }

    static constexpr int kEntriesPerPage = 3;
    static constexpr engine::Size kPagesSize{418, 220};
    static constexpr int kRiderTagBase = 1000;
    static constexpr const char* kStoreBackToGameNotification = "NOTIFICATION_STORE_BACK_TO_GAME";

protected:
    MXShopLayer() = default;
    ~MXShopLayer() override;

    /// Adds one entry of a tab: its page, the page's menu, its index in the tab's list and its
    /// column on the page (0 … 2).
    using EntryBuilder =
        std::function<void(engine::Layer* page, engine::Menu* menu, std::size_t index, int column)>;
    /// A tab's pages over the ids, three entries to a page, on the body at `at` with the garage
    /// as their indicator delegate; each page's menu at `menuZOrder`. nullptr on failure.
    SHUI::SHScrollPage* addPages(const std::vector<unsigned>& ids, engine::Vec2 at, int menuZOrder,
                                 const EntryBuilder& addEntry);
    /// The first leaving handler plays "button.mp3" and goes on (true); later ones, while the
    /// garage closes, do nothing (false).
    bool beginLeaving();
    /// Makes the entry at `index` of `ids` the player's bike or rider (`choice`), written to
    /// "game.json" at once, and rebuilds the tab; nothing when it is the chosen one already.
    void choose(const std::vector<unsigned>& ids, int index, unsigned BKDataGame::*choice);
    /// Tab 0 (bikes) or 1 (riders), built afresh; nothing more when it shows already.
    void switchToTab(int tab);
    void buildCurrentTab();
    void removeCurrentTab();
    void selectTab();
    void addArrows();

    int m_mode = 0;
    int m_tab = 0;
    int m_sceneIndex = 0;
    int m_levelIndex = 0;
    MXShopLayerDelegate* m_shopDelegate = nullptr;
    MXRankDlgDelegate* m_rankDelegate = nullptr;
    engine::MenuItemImage* m_bikesTab = nullptr;
    engine::MenuItemImage* m_ridersTab = nullptr;
    SHUI::SHScrollPage* m_bikesPage = nullptr;
    SHUI::SHScrollPage* m_ridersPage = nullptr;
    engine::Menu* m_arrowMenu = nullptr;
    engine::MenuItem* m_leftArrow = nullptr;
    engine::MenuItem* m_rightArrow = nullptr;
    SHUI::SHIndicator* m_indicator = nullptr;
    std::vector<unsigned> m_bikeIds;
    std::vector<unsigned> m_riderIds;
    bool m_closing = false;
};
