/*
 * Lists the levels of one scene as pages of buttons and leads from a tapped level to the dialog
 * before the race. The frame is built once in init, while the pages are thrown away and rebuilt on
 * every entry, so that locks and stars match the current progress. Each button carries its level's
 * index, which the click handler reads back and checks. The view closes by its button or on either
 * of two game notifications, and the three ways meet in one guarded close.
 */
#include "MXLevelView.h"

#include "BKDataGame.h"
#include "CNCommon.h"
#include "MXInfo.h"
#include "MXNoMoreLifeDlg.h"
#include "MXRankDlg.h"
#include "MXShopLayer.h"
#include "MXStars.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHIndicator.h"
#include "SHLanguages.h"
#include "SHScrollPage.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/RefValue.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <algorithm>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr int kGlyphsFromFrames = 1;
constexpr int kAlignCentre = 1;
constexpr engine::Vec2 kPanelCentre{240, 120};
constexpr engine::Vec2 kTitleCentre{240, 245};
constexpr engine::Vec2 kCloseFromTopRight{30, 25};
constexpr float kIndicatorY = 38;
constexpr engine::Vec2 kListOrigin{40, 22};
constexpr float kArrowInset = 12;
constexpr float kArrowY = 105;
constexpr float kArrowScale = 0.85f;
constexpr float kUpperRowY = 146;
constexpr float kLowerRowY = 70;
// Both drops are measured from the button's centre, but the title is placed inside the button and
// the stars on the page.
constexpr float kTitleDrop = 8;  // level title below the button's centre
constexpr float kStarsDrop = 35; // stars below the button's centre
constexpr int kStarsPerLevel = 3;

// Gives -1 when the sender is no node or carries no number, which clickLevel rejects as out of
// range.
int levelOf(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    auto* value =
        item != nullptr ? dynamic_cast<engine::RefValue*>(item->getUserObject()) : nullptr;
    return value != nullptr ? value->getValue().asInt() : -1;
}

/// How far a page arrow's centre sits from its page's edge: wholly on its own page, so that it
/// never peeks into the neighbouring page.
float arrowInset(const engine::Node* arrow) {
    // Half the scaled width, but at least 12 points. At a scale of 0.85 an arrow 40 points wide
    // gets 17, and one 20 points wide gets 12 instead of 8.5. The scale has to be set on the arrow
    // before this is called.
    return std::max(kArrowInset, arrow->getContentSize().width * arrow->getScaleX() / 2);
}

/// The level picture, with the selection ring on its centre for the pressed state.
engine::Sprite* levelPicture(const char* path, bool pressed) {
    engine::Sprite* picture = engine::Sprite::create(path);
    if (picture != nullptr && pressed) {
        // The ring is a child of the picture and so moves with it. If it cannot be loaded, the
        // pressed state looks like the normal one.
        if (engine::Sprite* ring = engine::Sprite::create("lobby/levelbar_xz.png")) {
            const engine::Size size = picture->getContentSize();
            ring->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            picture->addChild(ring);
        }
    }
    return picture;
}
} // namespace

MXLevelView* MXLevelView::create(int sceneIndex) {
    auto* view = new MXLevelView;
    if (!view->initWithScene(sceneIndex)) {
        view->release();
        return nullptr;
    }
    return engine::autoreleased(view);
}

MXLevelView::~MXLevelView() {
    // Takes back both registrations made in initWithScene.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool MXLevelView::initWithScene(int sceneIndex) {
    // The scene index is checked here once; later code uses it to look up kCNLevelAmount without a
    // further check.
    if (sceneIndex < 0 || sceneIndex >= kCNSceneAmount || !SHUI::SHDialogBase::init()) {
        return false;
    }
    m_sceneIndex = sceneIndex;
    m_bodySprite = engine::Sprite::create("lobby/levelbigbar.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(kPanelCentre);
    addChild(m_bodySprite);
    m_panelSize = m_bodySprite->getContentSize();
    m_titleSprite =
        engine::Sprite::create(SHLanguages::curLanguages()->valueForFile("lobby/levelselect.png"));
    // The title is optional, whereas a missing panel or close button makes init fail. It hangs on
    // the dialog itself, so its position is not relative to the panel.
    if (m_titleSprite != nullptr) {
        m_titleSprite->setPosition(kTitleCentre);
        addChild(m_titleSprite, 1);
    }
    m_closeItem = engine::MenuItemImage::create("lobby/x.png", "lobby/x_1.png", this,
                                                engine::menu_selector(&MXLevelView::clickClose));
    if (m_closeItem == nullptr) {
        return false;
    }
    m_closeMenu = engine::Menu::createWithItem(m_closeItem);
    // The item stays at its menu's origin and the menu carries the position. The arrows and level
    // buttons below are placed in the same way.
    m_closeItem->setPosition(engine::Vec2());
    m_closeMenu->setPosition(engine::Vec2(m_panelSize.width - kCloseFromTopRight.x,
                                          m_panelSize.height - kCloseFromTopRight.y));
    m_bodySprite->addChild(m_closeMenu);

    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, engine::callfuncO_selector(&MXLevelView::noteToLobby),
                        kGameToLobbyNotification, nullptr);
    centre->addObserver(this, engine::callfuncO_selector(&MXLevelView::noteToNextStage),
                        kToNextStageNotification, nullptr);
    return true;
}

void MXLevelView::onEnter() {
    SHUI::SHDialogBase::onEnter();
    refreshUI();
}

void MXLevelView::refreshUI() {
    removeScrollPage();
    addScrollPage();
    if (m_scrollPage != nullptr) {
        // Opens the page that holds the scene's current level. Integer division gives the page:
        // with ten levels a page, for example, index 12 would be on page 1, the second one.
        m_scrollPage->gotoPage(MXInfo::getLevelIndexOfScene(m_sceneIndex) / kLevelsPerPage, 0);
    }
}

// The pointers are cleared along with the nodes, because the click handlers and refreshUI test
// m_scrollPage before using it. The container belongs to the scroll page and goes with it.
void MXLevelView::removeScrollPage() {
    if (m_indicator != nullptr) {
        m_indicator->removeFromParentAndCleanup(true);
        m_indicator = nullptr;
    }
    if (m_scrollPage != nullptr) {
        m_scrollPage->removeFromParentAndCleanup(true);
        m_scrollPage = nullptr;
        m_container = nullptr;
    }
}

void MXLevelView::addScrollPage() {
    const int n = kCNLevelAmount[m_sceneIndex];
    // Rounds up, so that a partly filled last page counts. With ten levels a page, 23 levels would
    // give 32 / 10 = 3 pages and 20 levels 29 / 10 = 2.
    const int pages = (n + kLevelsPerPage - 1) / kLevelsPerPage;
    m_indicator = SHUI::SHIndicator::create("lobby/dian2.png", "lobby/dian1.png", pages, 0, 5.0f);
    if (m_indicator != nullptr) {
        m_indicator->setPosition(engine::Vec2(m_panelSize.width / 2, kIndicatorY));
        m_bodySprite->addChild(m_indicator);
    }
    m_container = engine::Layer::create();
    m_container->setPosition(engine::Vec2());
    // The container is as wide as all pages side by side: three pages of 400 points make 1200.
    m_container->setContentSize(
        engine::Size(static_cast<float>(pages) * kListSize.width, kListSize.height));
    m_scrollPage = SHUI::SHScrollPage::create(kListSize, m_container);
    if (m_scrollPage == nullptr) {
        return;
    }
    m_scrollPage->setIndicatorDelegate(m_indicator);
    m_scrollPage->setDirection(engine::ScrollViewDirection::Horizontal);
    // Centred on the panel (the list is 400 points wide on a narrower panel than 480).
    m_scrollPage->setPosition(
        engine::Vec2((m_panelSize.width - kListSize.width) / 2, kListOrigin.y));
    m_bodySprite->addChild(m_scrollPage);

    for (int p = 0; p < pages; ++p) {
        engine::Layer* page = engine::Layer::create();
        m_scrollPage->addPage(page);
        const engine::Size size = page->getContentSize();
        // The first page gets no left arrow and the last no right one, so a single page has
        // neither.
        if (p > 0) {
            if (engine::MenuItem* left = engine::MenuItemImage::create(
                    "lobby/cj_left_1.png", "lobby/cj_left_2.png", this,
                    engine::menu_selector(&MXLevelView::clickLeft))) {
                // The scale comes first because arrowInset reads it for the position.
                left->setScale(kArrowScale);
                engine::Menu* menu = engine::Menu::createWithItem(left);
                left->setPosition(engine::Vec2());
                menu->setPosition(engine::Vec2(arrowInset(left), kArrowY));
                page->addChild(menu);
            }
        }
        if (p < pages - 1) {
            if (engine::MenuItem* right = engine::MenuItemImage::create(
                    "lobby/cj_right_1.png", "lobby/cj_right_2.png", this,
                    engine::menu_selector(&MXLevelView::clickRight))) {
                right->setScale(kArrowScale);
                engine::Menu* menu = engine::Menu::createWithItem(right);
                right->setPosition(engine::Vec2());
                menu->setPosition(engine::Vec2(size.width - arrowInset(right), kArrowY));
                page->addChild(menu);
            }
        }
        for (int k = 0; k < kLevelsPerPage; ++k) {
            // Index of the level within the whole scene, not within the page; the last page ends
            // early when the levels run out.
            const int l = p * kLevelsPerPage + k;
            if (l >= n) {
                break;
            }
            const bool special = MXInfo::isSpecialLevel(m_sceneIndex, l);
            // A special level counts as open whatever isLevelUnlocked would say.
            const bool locked = !special && !MXInfo::isLevelUnlocked(m_sceneIndex, l);
            const char* image = special ? (locked ? "lobby/slevelbar_1.png" : "lobby/slevelbar.png")
                                        : (locked ? "lobby/levelbar_1.png" : "lobby/levelbar.png");
            // Two separate sprites are needed because the button holds both states and a node can
            // have only one parent.
            engine::Sprite* normal = levelPicture(image, false);
            engine::Sprite* pressed = levelPicture(image, true);
            if (normal == nullptr || pressed == nullptr) {
                // Leaves a gap for this level. The others keep their places, since positions
                // follow from k and not from the number of buttons made.
                continue;
            }
            engine::MenuItemSprite* button = engine::MenuItemSprite::create(
                normal, pressed, this,
                locked ? engine::menu_selector(&MXLevelView::clickLock)
                       : engine::menu_selector(&MXLevelView::clickLevel));
            button->setUserObject(engine::RefValue::createWithInt(l));
            // Centres the row in the list. With five buttons 70 points apart in 400 points, for
            // example, the row would span 280 and the first centre lie at 60. The first
            // kButtonsPerRow buttons of a page form the upper row, the rest the lower one.
            const engine::Vec2 at(kButtonSpacing * static_cast<float>(k % kButtonsPerRow) +
                                      (kListSize.width - (kButtonsPerRow - 1) * kButtonSpacing) / 2,
                                  k < kButtonsPerRow ? kUpperRowY : kLowerRowY);
            engine::Menu* menu = engine::Menu::createWithItem(button);
            button->setPosition(engine::Vec2());
            menu->setPosition(at);
            page->addChild(menu);
            // A locked level shows neither title nor stars.
            if (!locked) {
                const engine::Size b = button->getContentSize();
                if (VXImageLabelSpriteFormated* title =
                        MXUtility::font_gk_number(kGlyphsFromFrames, kAlignCentre, 0, 0)) {
                    title->setText(MXUtility::getLevelTitle(m_sceneIndex, l));
                    title->setPosition(engine::Vec2(b.width / 2, b.height / 2 - kTitleDrop));
                    button->addChild(title);
                }
                if (MXStars* stars = MXStars::create(MXInfo::getStarNumOfLevel(m_sceneIndex, l),
                                                     kStarsPerLevel)) {
                    stars->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                    // The stars are children of the page, so their place is worked out from the
                    // button's position on it. They would not follow if the button were moved
                    // later.
                    stars->setPosition(at - engine::Vec2(0, kStarsDrop));
                    page->addChild(stars);
                }
            }
        }
    }
    m_scrollPage->registerAgain();
}

void MXLevelView::openPreRaceDialog(int sceneIndex, int levelIndex) {
    SHUI::SHDialogBase* dialog = nullptr;
    // The shop comes up only for a level that has been played before and for which isBreakRecord
    // is false; in the other cases the rank dialog does.
    if (!MXInfo::isFirstPlay(sceneIndex, levelIndex) &&
        !MXInfo::isBreakRecord(sceneIndex, levelIndex)) {
        dialog = MXShopLayer::create(sceneIndex, levelIndex, 1, 0, nullptr, nullptr);
    } else {
        dialog = MXRankDlg::create(sceneIndex, levelIndex, nullptr, nullptr);
    }
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
}

void MXLevelView::clickLevel(engine::Ref* sender) {
    // A drag across the pages can end on a button, and that must not count as choosing the level.
    if (m_scrollPage != nullptr && m_scrollPage->getIsMoved()) {
        return;
    }
    engine::Sound::current().playEffect(kButtonSound);
    const int l = levelOf(sender);
    // Also catches the -1 from levelOf, before the index reaches the dialogs.
    if (l < 0 || l >= kCNLevelAmount[m_sceneIndex]) {
        return;
    }
    // With no lives left, the dialog about lives takes the place of the one before the race.
    if (BKDataGame::shareGame()->lives == 0) {
        SHUI::SHDialogQueue::shareQueue()->insertDialog(MXNoMoreLifeDlg::create(), 0);
        return;
    }
    openPreRaceDialog(m_sceneIndex, l);
}

void MXLevelView::clickLock(engine::Ref*) {
    if (m_scrollPage != nullptr && m_scrollPage->getIsMoved()) {
        return;
    }
    engine::Sound::current().playEffect(kButtonSound);
}

void MXLevelView::clickLeft(engine::Ref* sender) {
    // The scroll page is missing if it could not be created.
    if (m_scrollPage != nullptr) {
        m_scrollPage->clickLeft(sender);
    }
}

void MXLevelView::clickRight(engine::Ref* sender) {
    if (m_scrollPage != nullptr) {
        m_scrollPage->clickRight(sender);
    }
}

void MXLevelView::clickClose(engine::Ref*) {
    close();
}

void MXLevelView::close() {
    // The button and both notifications end up here, possibly one after another. The guard keeps
    // the sound and the base class's close to a single run. Nothing in these methods lowers the
    // flag again, so a closed view is not meant to be closed a second time.
    if (m_closing) {
        return;
    }
    m_closing = true;
    engine::Sound::current().playEffect(kButtonSound);
    MXUtility::hideActivity();
    SHUI::SHDialogBase::close();
}

void MXLevelView::noteToLobby(engine::Ref*) {
    close();
}

// Moving on to the next stage closes the list just as a return to the lobby does.
void MXLevelView::noteToNextStage(engine::Ref*) {
    close();
}
