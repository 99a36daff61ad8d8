/*
 * Lets the player pick a bike or a rider from paged lists, either as a plain chooser or as the
 * step before a race. One tab exists at a time: its pages, arrows and page dots are built from
 * sorted id lists and the choice held in BKDataGame. A tap on an entry stores the new id and
 * rebuilds the tab, so the highlighting is settled while building and not updated afterwards.
 * Leaving by close, back or start passes through one latch, so only the first of them takes
 * effect.
 */
#include "MXShopLayer.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "MXInfo.h"
#include "MXLevelUILayer.h"
#include "MXRankDlg.h"
#include "MXShopLayerDelegate.h"
#include "SHDialogQueue.h"
#include "SHIndicator.h"
#include "SHLanguages.h"
#include "SHPlatform.h"
#include "SHScrollPage.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/RefValue.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr float kTabY = 250;
// Added to the x of both tabs. Before a race they move right to make room for the Back button:
// Bikes at 106 + 78 = 184, Characters at 290 and Back at 73. The chooser has no Back button and
// puts the tabs at 83 and 189.
constexpr float kTabBaseRace = 78;     // tab row offset before a race
constexpr float kTabBaseChooser = -23; // tab row offset in the chooser
constexpr float kBikesTabX = 106;
constexpr float kRidersTabX = 212;
constexpr engine::Size kCaptionBox{100, 20};
constexpr float kCaptionFontSize = 14;
constexpr float kStartFontSize = 20;
constexpr engine::Size kStartCaptionBox{100, 30};
constexpr float kStartInsetX = 70; // from the design area's right edge
constexpr float kStartY = 22;
constexpr engine::Vec2 kBikesPagesAt{30, 20};
constexpr engine::Vec2 kRidersPagesAt{30, 26};
constexpr float kColumnSpacing = 140;
constexpr float kEntryDrop = 35; // entry centre below the body's middle
constexpr float kBikeImageRise = 40;
constexpr float kBikeImageScale = 1.2f;
// The name sits in the band between the card's top and the bike's frame.
constexpr float kBikeNameRise = 81;
// The description fills the card below the bike's frame: from just above the card's bottom
// border up to the frame (the card picture's frame ends 90 points above its bottom edge).
constexpr float kBikeTextDrop = 55;
constexpr float kEntryFontSize = 13;
constexpr float kSmallestEntryFontSize = 9;
constexpr float kSmallestOneLineNameSize = 10; // below it a long name takes two lines
constexpr engine::Size kNameBox{118, 30};
constexpr engine::Size kDescriptionBox{118, 76};
// The chosen card's check mark takes the right end of the name's row.
constexpr float kChosenMarkWidth = 30;
// Dark text on the chosen card's light yellow; white on the others' blue.
constexpr engine::Color3B kChosenText{96, 48, 0};
constexpr float kRiderDrop = 20; // rider picture centre below the body's middle
constexpr float kCheckBoxY = 20;
constexpr engine::Color3B kChosenTint{255, 255, 255};
constexpr engine::Color3B kOtherTint{166, 166, 166};
constexpr std::uint8_t kChosenLight = 255;
constexpr std::uint8_t kOtherLight = 128;
constexpr float kIndicatorY = 14;
constexpr float kIndicatorSpace = 5;

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

engine::Label* caption(const std::string& key, float size, engine::Size box) {
    return engine::Label::create(localText(key), kFont, size, box, engine::TextHAlignment::Center,
                                 engine::TextVAlignment::Center);
}

// Rounds up, so a partly filled last page counts. If a page held 3 entries, 7 entries would give
// (7 + 2) / 3 = 3 pages; an empty list gives 0.
int pagesFor(std::size_t entries) {
    return static_cast<int>((entries + MXShopLayer::kEntriesPerPage - 1) /
                            MXShopLayer::kEntriesPerPage);
}

// An id that is not in the list yields 0, so a stored choice that no longer exists opens the first
// page instead of failing.
int indexOf(const std::vector<unsigned>& ids, unsigned id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? 0 : static_cast<int>(found - ids.begin());
}

// Creates an empty scroll view whose container is as wide as all its pages together; addPages
// fills it. Returns null when the scroll view cannot be created.
SHUI::SHScrollPage* makePages(int pages, engine::Vec2 at) {
    engine::Layer* container = engine::Layer::create();
    container->setPosition(engine::Vec2());
    container->setContentSize(engine::Size(
        static_cast<float>(pages) * MXShopLayer::kPagesSize.width, MXShopLayer::kPagesSize.height));
    SHUI::SHScrollPage* scroll = SHUI::SHScrollPage::create(MXShopLayer::kPagesSize, container);
    if (scroll != nullptr) {
        scroll->setDirection(engine::ScrollViewDirection::Horizontal);
        scroll->setPosition(at);
    }
    return scroll;
}
} // namespace

MXShopLayer* MXShopLayer::create(int sceneIndex, int levelIndex, int mode, int tab,
                                 MXShopLayerDelegate* shopDelegate,
                                 MXRankDlgDelegate* rankDelegate) {
    auto* shop = new MXShopLayer;
    if (!shop->initWithLevel(sceneIndex, levelIndex, mode, tab, shopDelegate, rankDelegate)) {
        shop->release();
        return nullptr;
    }
    return engine::autoreleased(shop);
}

MXShopLayer::~MXShopLayer() = default;

// Builds the frame that stays for the dialog's whole life, then the first tab. The body and the id
// lists have to exist before buildCurrentTab, which places everything on the one and counts pages
// from the other. On a false return, create releases the half-built dialog.
bool MXShopLayer::initWithLevel(int sceneIndex, int levelIndex, int mode, int tab,
                                MXShopLayerDelegate* shopDelegate,
                                MXRankDlgDelegate* rankDelegate) {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    // Only 1 selects the race variant or the riders' tab; any other number falls back to 0, so
    // later code can test for either value alone.
    m_mode = mode == 1 ? 1 : 0;
    m_tab = tab == 1 ? 1 : 0;
    m_sceneIndex = sceneIndex;
    m_levelIndex = levelIndex;
    m_shopDelegate = shopDelegate;
    m_rankDelegate = rankDelegate;
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("shop/shop_db.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();

    const float base = m_mode == 1 ? kTabBaseRace : kTabBaseChooser;
    m_bikesTab = engine::MenuItemImage::create("shop/an_1.png", "shop/an_2.png", this,
                                               engine::menu_selector(&MXShopLayer::clickBikeItem));
    m_ridersTab =
        engine::MenuItemImage::create("shop/an_1.png", "shop/an_2.png", this,
                                      engine::menu_selector(&MXShopLayer::clickCharacterItem));
    if (m_bikesTab == nullptr || m_ridersTab == nullptr) {
        return false;
    }
    m_bikesTab->setPosition(engine::Vec2(kBikesTabX + base, kTabY));
    m_ridersTab->setPosition(engine::Vec2(kRidersTabX + base, kTabY));
    // Both tabs use the same pictures, so one size centres both captions.
    const engine::Size tabSize = m_bikesTab->getContentSize();
    if (engine::Label* label = caption("Bikes", kCaptionFontSize, kCaptionBox)) {
        label->setPosition(engine::Vec2(tabSize.width / 2, tabSize.height / 2));
        m_bikesTab->addChild(label, 3);
    }
    if (engine::Label* label = caption("Characters", kCaptionFontSize, kCaptionBox)) {
        label->setPosition(engine::Vec2(tabSize.width / 2, tabSize.height / 2));
        m_ridersTab->addChild(label, 3);
    }

    // Sorting by id fixes the order on screen, whatever order the data arrives in. Entries later
    // carry their position in these lists rather than an id, so the lists must not change while a
    // tab is on show.
    for (const BKDataMoto& moto : BKDataShare::shareData()->getMotos()) {
        m_bikeIds.push_back(moto.id);
    }
    for (const BKDataCharacter& rider : BKDataShare::shareData()->getCharacters()) {
        m_riderIds.push_back(rider.id);
    }
    std::sort(m_bikeIds.begin(), m_bikeIds.end());
    std::sort(m_riderIds.begin(), m_riderIds.end());

    engine::Menu* menu = nullptr;
    if (m_mode == 0) {
        engine::MenuItem* close = engine::MenuItemImage::create(
            "lobby/x.png", "lobby/x_1.png", this, engine::menu_selector(&MXShopLayer::clickClose));
        if (close == nullptr) {
            return false;
        }
        // Anchored by its top-right corner, so the button lies flush with the body's corner
        // whatever its size.
        close->setAnchorPoint(engine::Vec2(1, 1));
        close->setPosition(engine::Vec2(body.width, body.height));
        menu = engine::Menu::createWithArray({m_bikesTab, m_ridersTab, close});
    } else {
        engine::MenuItem* back =
            engine::MenuItemImage::create("shop/back_1.png", "shop/back_2.png", this,
                                          engine::menu_selector(&MXShopLayer::clickback));
        engine::MenuItem* start =
            engine::MenuItemImage::create("shop/start_1.png", "shop/start_2.png", this,
                                          engine::menu_selector(&MXShopLayer::clickStart));
        if (back == nullptr || start == nullptr) {
            return false;
        }
        back->setPosition(engine::Vec2(base - 5, kTabY));
        if (engine::Label* label = caption("Back", kCaptionFontSize, kCaptionBox)) {
            const engine::Size size = back->getContentSize();
            label->setPosition(engine::Vec2(size.width / 2 + 10, size.height / 2));
            back->addChild(label, 3);
        }
        menu = engine::Menu::createWithArray({back, m_bikesTab, m_ridersTab});
        if (engine::Label* label = caption("Start", kStartFontSize, kStartCaptionBox)) {
            const engine::Size size = start->getContentSize();
            label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            start->addChild(label, 3);
        }
        // Start gets a menu on the dialog itself, not on the body, because it is placed from the
        // right edge of the design area: at a width of 480 its centre is at x = 410.
        engine::Menu* startMenu = engine::Menu::createWithItem(start);
        startMenu->setPosition(engine::Vec2());
        start->setPosition(engine::Vec2(design.width - kStartInsetX, kStartY));
        addChild(startMenu, 2);
    }
    menu->setPosition(engine::Vec2());
    m_bodySprite->addChild(menu, 2);

    buildCurrentTab();
    selectTab();
    return true;
}

// The tab on show takes the second picture as its normal image and is disabled, which leaves only
// the other tab to tap.
void MXShopLayer::selectTab() {
    const bool bikes = m_tab == 0;
    m_bikesTab->setNormalImage(engine::Sprite::create(bikes ? "shop/an_2.png" : "shop/an_1.png"));
    m_ridersTab->setNormalImage(engine::Sprite::create(bikes ? "shop/an_1.png" : "shop/an_2.png"));
    m_bikesTab->setEnabled(!bikes);
    m_ridersTab->setEnabled(bikes);
}

// Takes down the pages and arrows of the current tab. The pointers must go back to null, because
// getBikesPage and getScrollPage return what they hold and build only when it is null. The arrows
// are children of their menu and go with it. The dots stay, since a rebuild of the same tab has
// the same number of pages.
void MXShopLayer::removeCurrentTab() {
    for (SHUI::SHScrollPage** pages : {&m_bikesPage, &m_ridersPage}) {
        if (*pages != nullptr) {
            (*pages)->removeFromParentAndCleanup(true);
            *pages = nullptr;
        }
    }
    if (m_arrowMenu != nullptr) {
        m_arrowMenu->removeFromParentAndCleanup(true);
        m_arrowMenu = nullptr;
        m_leftArrow = nullptr;
        m_rightArrow = nullptr;
    }
}

// The order matters: the dots take their number from the finished pages, and both dots and arrows
// should exist before the jump, so that gotoPage can update them for the page being shown.
void MXShopLayer::buildCurrentTab() {
    SHUI::SHScrollPage* pages = m_tab == 0 ? getBikesPage() : getScrollPage();
    getIndicator();
    addArrows();
    if (pages != nullptr) {
        pages->registerAgain();
        const BKDataGame* game = BKDataGame::shareGame();
        const int chosen =
            m_tab == 0 ? indexOf(m_bikeIds, game->motoID) : indexOf(m_riderIds, game->characterID);
        // Opens the page that holds the current choice. If a page held 3 entries, the entry at
        // index 7 would be on page 7 / 3 = 2, the third one.
        pages->gotoPage(chosen / kEntriesPerPage, 0);
    }
}

void MXShopLayer::addArrows() {
    const engine::Size body = m_bodySprite->getContentSize();
    m_leftArrow = engine::MenuItemImage::create("lobby/cj_left_1.png", "lobby/cj_left_2.png", this,
                                                engine::menu_selector(&MXShopLayer::clickLeft));
    m_rightArrow =
        engine::MenuItemImage::create("lobby/cj_right_1.png", "lobby/cj_right_2.png", this,
                                      engine::menu_selector(&MXShopLayer::clickRight));
    // Without both pictures there are no arrows at all. Resetting both pointers matters, since a
    // single arrow that never joined a menu would not be kept alive, and gotoPage skips null
    // arrows.
    if (m_leftArrow == nullptr || m_rightArrow == nullptr) {
        m_leftArrow = m_rightArrow = nullptr;
        return;
    }
    m_leftArrow->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_leftArrow->setPosition(engine::Vec2(0, body.height / 2));
    m_rightArrow->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_rightArrow->setPosition(engine::Vec2(body.width, body.height / 2));
    m_arrowMenu = engine::Menu::createWithArray({m_leftArrow, m_rightArrow});
    m_arrowMenu->setPosition(engine::Vec2());
    m_bodySprite->addChild(m_arrowMenu, 2);
}

// Creates the dots on first use, with their number fixed from the tab on show at that moment. That
// is why switchToTab has to discard them.
SHUI::SHIndicator* MXShopLayer::getIndicator() {
    if (m_indicator == nullptr) {
        SHUI::SHScrollPage* pages = getCurrentPages();
        m_indicator = SHUI::SHIndicator::create("lobby/dian2.png", "lobby/dian1.png",
                                                pages != nullptr ? pages->getPagesNumber() : 0, 0,
                                                kIndicatorSpace);
        if (m_indicator != nullptr) {
            m_indicator->setPosition(
                engine::Vec2(m_bodySprite->getContentSize().width / 2, kIndicatorY));
            m_bodySprite->addChild(m_indicator, 2);
        }
    }
    return m_indicator;
}

// Makes the page structure both tabs share and calls addEntry for each id in ascending order, with
// the position in the whole list and the column k within the page. The calls all happen before
// this returns, so the builders may capture local variables by reference. menuZOrder places the
// menu relative to the pictures at 1: bikes pass 0 to keep their cards behind, riders pass 2 to
// keep the check boxes in front.
SHUI::SHScrollPage* MXShopLayer::addPages(const std::vector<unsigned>& ids, engine::Vec2 at,
                                          int menuZOrder, const EntryBuilder& addEntry) {
    const int pages = pagesFor(ids.size());
    SHUI::SHScrollPage* scroll = makePages(pages, at);
    if (scroll == nullptr) {
        return nullptr;
    }
    scroll->setIndicatorDelegate(this);
    m_bodySprite->addChild(scroll, 1);
    for (int p = 0; p < pages; ++p) {
        engine::Layer* page = engine::Layer::create();
        scroll->addPage(page);
        engine::Menu* menu = engine::Menu::create();
        menu->setPosition(engine::Vec2());
        page->addChild(menu, menuZOrder);
        for (int k = 0; k < kEntriesPerPage; ++k) {
            const std::size_t index = static_cast<std::size_t>(p * kEntriesPerPage + k);
            // The last page may be short: with 3 places per page and 7 ids, page 2 builds index 6
            // and stops at 7.
            if (index >= ids.size()) {
                break;
            }
            addEntry(page, menu, index, k);
        }
    }
    return scroll;
}

// Returns the bikes' pages, building them if there are none. Each card is a menu item that serves
// as background and button, while its picture and texts are laid over it on the page.
SHUI::SHScrollPage* MXShopLayer::getBikesPage() {
    if (m_bikesPage != nullptr) {
        return m_bikesPage;
    }
    const engine::Size body = m_bodySprite->getContentSize();
    const float c = body.height / 2 - kEntryDrop;
    const unsigned chosen = BKDataGame::shareGame()->motoID;
    BKDataShare* share = BKDataShare::shareData();
    m_bikesPage = addPages(
        m_bikeIds, kBikesPagesAt, 0,
        [&](engine::Layer* page, engine::Menu* menu, std::size_t index, int k) {
            const BKDataMoto* moto = share->getMoto(m_bikeIds[index]);
            // An id without data leaves its column empty; the other cards keep their places,
            // because x depends on k alone.
            if (moto == nullptr) {
                return;
            }
            // Two spacings separate the centres of columns 0 and 2, and the rest of the width is
            // split between the sides. On a page 420 wide, the margin is (420 - 280) / 2 = 70 and
            // the centres are at 70, 210 and 350.
            const float x = static_cast<float>(k) * kColumnSpacing +
                            (kPagesSize.width - 2 * kColumnSpacing) / 2;
            const bool isChosen = moto->id == chosen;
            engine::MenuItem* entry = engine::MenuItemImage::create(
                isChosen ? "lobby/motobigbar1.png" : "lobby/motorbigbar2.png",
                "lobby/motobigbar1.png", this, engine::menu_selector(&MXShopLayer::buyBikesClick));
            if (entry == nullptr) {
                return;
            }
            // The card carries its list position, which buyBikesClick reads back to find the id.
            entry->setUserObject(engine::RefValue::createWithInt(static_cast<int>(index)));
            entry->setPosition(engine::Vec2(x, c));
            menu->addChild(entry);
            if (engine::Sprite* picture = engine::Sprite::create(moto->shopImage)) {
                picture->setScale(kBikeImageScale);
                picture->setPosition(engine::Vec2(x, c + kBikeImageRise));
                page->addChild(picture, 1);
            }
            // Names and descriptions stay in their boxes: long texts (and some languages') get a
            // smaller font rather than being cut off.
            const engine::Size nameBox =
                isChosen ? engine::Size(kNameBox.width - kChosenMarkWidth, kNameBox.height)
                         : kNameBox;
            if (engine::Label* name = engine::Label::create(moto->name, kFont, kEntryFontSize,
                                                            nameBox, engine::TextHAlignment::Center,
                                                            engine::TextVAlignment::Center)) {
                // One line is tried first, shrinking no further than 10 points. Only if that does
                // not fit is the name allowed two lines, down to 9 points, so short names stay on
                // one line.
                if (!name->shrinkToFit(kSmallestOneLineNameSize, 1)) {
                    name->shrinkToFit(kSmallestEntryFontSize, 2);
                }
                // Beside the check mark on the chosen card: the box keeps its left edge.
                const float shift = (nameBox.width - kNameBox.width) / 2;
                // On the chosen card the box is 88 wide instead of 118, so the shift is -15. Its
                // left edge is then x - 15 - 44 = x - 59, the same as x - 118 / 2 on the other
                // cards, where the shift is 0.
                name->setPosition(engine::Vec2(x + shift, c + kBikeNameRise));
                if (isChosen) {
                    name->setColor(kChosenText);
                }
                page->addChild(name, 1);
            }
            if (engine::Label* description = engine::Label::create(
                    moto->description, kFont, kEntryFontSize, kDescriptionBox,
                    engine::TextHAlignment::Center, engine::TextVAlignment::Center)) {
                description->shrinkToFit(kSmallestEntryFontSize);
                // The box is 76 high, so it reaches from c - 93 to c - 17 and stays clear of the
                // name, which lies between c + 66 and c + 96.
                description->setPosition(engine::Vec2(x, c - kBikeTextDrop));
                if (isChosen) {
                    description->setColor(kChosenText);
                }
                page->addChild(description, 1);
            }
        });
    return m_bikesPage;
}

// Returns the riders' pages, building them if there are none. Riders have no fixed columns: x runs
// on from one call of the builder to the next and adds up the picture widths, which works because
// addPages goes through the entries in order.
SHUI::SHScrollPage* MXShopLayer::getScrollPage() {
    if (m_ridersPage != nullptr) {
        return m_ridersPage;
    }
    const engine::Size body = m_bodySprite->getContentSize();
    const unsigned chosen = BKDataGame::shareGame()->characterID;
    BKDataShare* share = BKDataShare::shareData();
    float x = 0; // the riders of a page stand side by side from its left edge
    m_ridersPage =
        addPages(m_riderIds, kRidersPagesAt, 2,
                 [&](engine::Layer* page, engine::Menu* menu, std::size_t index, int k) {
                     // A new page starts again at its left edge; without this its riders would
                     // continue where the previous page ended.
                     if (k == 0) {
                         x = 0;
                     }
                     const BKDataCharacter* rider = share->getCharacter(m_riderIds[index]);
                     engine::Sprite* picture =
                         rider != nullptr ? engine::Sprite::create(rider->picture) : nullptr;
                     // A rider without data or picture is left out, and x is not advanced, so the
                     // next one closes the gap.
                     if (picture == nullptr) {
                         return;
                     }
                     const bool isChosen = rider->id == chosen;
                     const float width = picture->getContentSize().width;
                     // With the anchor on the left edge, x is where the picture begins. Pictures
                     // 120 and 100 wide begin at 0 and 120, and their lights and check boxes are
                     // centred at 60 and 170.
                     picture->setAnchorPoint(engine::Vec2(0, 0.5f));
                     picture->setPosition(engine::Vec2(x, body.height / 2 - kRiderDrop));
                     picture->setColor(isChosen ? kChosenTint : kOtherTint);
                     page->addChild(picture, 1);
                     const float centreX = x + width / 2;
                     if (engine::Sprite* light = engine::Sprite::create("lobby/s_light.png")) {
                         light->setPosition(engine::Vec2(centreX, body.height / 2 - kRiderDrop));
                         light->setOpacity(isChosen ? kChosenLight : kOtherLight);
                         page->addChild(light, 0);
                     }
                     // Both states of the box show the same picture, so pressing it changes
                     // nothing by itself; the mark moves when the tab is rebuilt after the choice.
                     if (engine::MenuItem* box = engine::MenuItemImage::create(
                             isChosen ? "lobby/xz_2.png" : "lobby/xz_1.png",
                             isChosen ? "lobby/xz_2.png" : "lobby/xz_1.png", this,
                             engine::menu_selector(&MXShopLayer::clickCheckBox))) {
                         // The list position travels in the tag, and clickCheckBox subtracts the
                         // same base again.
                         box->setTag(kRiderTagBase + static_cast<int>(index));
                         box->setPosition(engine::Vec2(centreX, kCheckBoxY));
                         menu->addChild(box);
                     }
                     x += width;
                 });
    return m_ridersPage;
}

// Brings dots and arrows in line with the given page. With three pages, page 0 hides the left
// arrow and page 2 the right one; a single page hides both. The null checks matter because dots
// and arrows are missing when their pictures do not load and while a tab is being replaced.
void MXShopLayer::gotoPage(int page) {
    if (m_indicator != nullptr) {
        m_indicator->setCurrentPage(page);
    }
    SHUI::SHScrollPage* pages = getCurrentPages();
    const int total = pages != nullptr ? pages->getPagesNumber() : 0;
    if (m_leftArrow != nullptr) {
        m_leftArrow->setVisible(page != 0);
    }
    if (m_rightArrow != nullptr) {
        m_rightArrow->setVisible(page != total - 1);
    }
}

void MXShopLayer::clickBikeItem(engine::Ref*) {
    switchToTab(0);
}

void MXShopLayer::clickCharacterItem(engine::Ref*) {
    switchToTab(1);
}

// Replaces one tab by the other. m_tab has to change before the rebuild, because buildCurrentTab
// picks the list and the stored choice by it. Asking for the tab already on show only plays the
// sound.
void MXShopLayer::switchToTab(int tab) {
    engine::Sound::current().playEffect(kButtonSound);
    if (m_tab == tab) {
        return;
    }
    m_tab = tab;
    removeCurrentTab();
    // The dots are counted for the other tab's pages: they are made again.
    if (m_indicator != nullptr) {
        m_indicator->removeFromParentAndCleanup(true);
        m_indicator = nullptr;
    }
    buildCurrentTab();
    selectTab();
}

void MXShopLayer::buyBikesClick(engine::Ref* sender) {
    // A drag across the pages can end on a card; once the pages have moved, the tap is dropped
    // without a sound and the choice stays.
    if (m_bikesPage != nullptr && m_bikesPage->getIsMoved()) {
        return;
    }
    engine::Sound::current().playEffect(kButtonSound);
    auto* item = dynamic_cast<engine::Node*>(sender);
    auto* value =
        item != nullptr ? dynamic_cast<engine::RefValue*>(item->getUserObject()) : nullptr;
    if (value == nullptr) {
        return;
    }
    choose(m_bikeIds, value->getValue().asInt(), &BKDataGame::motoID);
}

// Counterpart of buyBikesClick for riders; it finds the list position in the tag instead of a user
// object.
void MXShopLayer::clickCheckBox(engine::Ref* sender) {
    engine::Sound::current().playEffect(kButtonSound);
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item == nullptr) {
        return;
    }
    choose(m_riderIds, item->getTag() - kRiderTagBase, &BKDataGame::characterID);
}

// Stores the id at the given position in the field that choice points to, so bikes and riders
// share one path. A position outside the list is ignored, and choosing the current entry again
// causes neither a disk write nor a rebuild.
void MXShopLayer::choose(const std::vector<unsigned>& ids, int index,
                         unsigned BKDataGame::*choice) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
        return;
    }
    BKDataGame* game = BKDataGame::shareGame();
    const unsigned id = ids[static_cast<std::size_t>(index)];
    if (game->*choice == id) {
        return;
    }
    game->*choice = id;
    // Written at once, bike or rider, so leaving the app keeps the choice.
    game->flush();
    // This removes the very item whose click is being handled, so the handlers read its tag or
    // user object beforehand and do not touch it afterwards.
    refresh();
}

// Rebuilds the tab so that the highlight moves, and jumps back to the page of the choice.
// Observers are told last, when the new id is already stored.
void MXShopLayer::refresh() {
    removeCurrentTab();
    buildCurrentTab();
    engine::NotificationCenter::getInstance()->postNotification(BKDataShare::kRefreshNotification);
}

void MXShopLayer::clickLeft(engine::Ref* sender) {
    engine::Sound::current().playEffect(kButtonSound);
    // No page number is worked out here; the click goes to the scroll view of the tab on show,
    // which finds the neighbouring page.
    if (SHUI::SHScrollPage* pages = getCurrentPages()) {
        pages->clickLeftWithoutScroll(sender);
    }
}

void MXShopLayer::clickRight(engine::Ref* sender) {
    engine::Sound::current().playEffect(kButtonSound);
    if (SHUI::SHScrollPage* pages = getCurrentPages()) {
        pages->clickRightWithoutScroll(sender);
    }
}

// Returns true for the first caller only. The flag is not reset in these methods, so a second tap
// while the dialog closes plays no sound, posts no second notification and starts no second race.
bool MXShopLayer::beginLeaving() {
    if (m_closing) {
        return false;
    }
    m_closing = true;
    engine::Sound::current().playEffect(kButtonSound);
    return true;
}

void MXShopLayer::clickClose(engine::Ref*) {
    if (!beginLeaving()) {
        return;
    }
    close();
    engine::NotificationCenter::getInstance()->postNotification(kStoreBackToGameNotification);
}

void MXShopLayer::clickback(engine::Ref*) {
    if (!beginLeaving()) {
        return;
    }
    // Closing lets the queue drop this dialog; its fields are read after that.
    const engine::RefPtr<MXShopLayer> keep(this);
    close();
    // The ranking dialog gets the same level and both delegates, so the player returns to the step
    // before this one with nothing lost.
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXRankDlg::create(m_sceneIndex, m_levelIndex, m_shopDelegate, m_rankDelegate), 0);
}

void MXShopLayer::clickStart(engine::Ref*) {
    if (!beginLeaving()) {
        return;
    }
    // Closing lets the queue drop this dialog; its fields are read after that.
    const engine::RefPtr<MXShopLayer> keep(this);
    close();
    // The level last started and the race screen's first-play mark go to disk in one flush,
    // before the race is on screen: a game killed mid-race keeps all of them.
    const MXInfo::Batch batch;
    MXInfo::setLevelIndexOfScene(m_sceneIndex, m_levelIndex);
    MXInfo::setSceneIndex(m_sceneIndex);
    // The batch lives until the end of this method, so it is still open while the delegate or the
    // new scene runs its start-up code. Moving it into a narrower block would split the writes.
    if (m_shopDelegate != nullptr) {
        m_shopDelegate->startGame();
    } else {
        // With no delegate the race is started from here. Pushing keeps the present scene
        // underneath, to be returned to when the race scene is popped.
        engine::Director::getInstance()->pushScene(MXLevelUILayer::createScene(
            m_sceneIndex, m_levelIndex, kMXCameraModeRide, kMXGameModeSingle, kMXRacePhaseRace));
    }
}

// Follows the button each variant shows: the chooser has a close button, the race variant a Back
// button. Both handlers ignore the sender, so null will do, and both pass through beginLeaving, so
// the key cannot repeat a leave already under way.
void MXShopLayer::onBackKey() {
    if (m_mode == 0) {
        clickClose(nullptr);
    } else {
        clickback(nullptr);
    }
}
