/*
 * Lays out the scene buttons from the progress MXInfo reports and answers taps on them. init
 * builds the pages once, and onEnter discards and rebuilds them, so locks and counts are read
 * again whenever the layer enters. Each button carries its slot index as a user object, which
 * clickStage reads back through sceneOf to queue the level view of that scene. Closed scenes go to
 * clickLock instead, which needs no index.
 */
#include "MXStageLayer.h"

#include "CNCommon.h"
#include "MXInfo.h"
#include "MXLevelView.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "VXImageLabelSpriteFormated.h"

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/RefValue.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr int kGlyphsFromFrames = 1;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;
constexpr float kArrowInset = 9;      // arrow centre from the page edge, points
constexpr float kWordRightOfMid = 25; // stage word's right edge from the button's middle
constexpr float kWordY = 190;
constexpr float kNumberDrop = 6;             // the scene number sits this far below the word
constexpr float kProgressY = 50;             // completed-levels label on the button
constexpr engine::Vec2 kPictureOffset{1, 2}; // scene picture from the button's centre

// Indexed by scene. If kCNSceneAmount grows without new entries here and in the closed list, the
// extra entries are null pointers.
constexpr const char* kOpenScenePictures[kCNSceneAmount] = {
    "lobby/cj_slt_0.png", "lobby/cj_slt_1.png", "lobby/cj_slt_2.png", "lobby/cj_slt_3.png"};
constexpr const char* kClosedScenePictures[kCNSceneAmount] = {
    "lobby/cj_slt_0_1.png", "lobby/cj_slt_1_1.png", "lobby/cj_slt_2_1.png", "lobby/cj_slt_3_1.png"};

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}

// The scene index stored on the tapped button, or -1 when the sender is null, is no node or
// carries no RefValue; callers must check the range.
int sceneOf(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    auto* value =
        item != nullptr ? dynamic_cast<engine::RefValue*>(item->getUserObject()) : nullptr;
    return value != nullptr ? value->getValue().asInt() : -1;
}
} // namespace

MXStageLayer* MXStageLayer::create() {
    auto* layer = new MXStageLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXStageLayer::~MXStageLayer() = default;

bool MXStageLayer::init() {
    engine::Layer* container = engine::Layer::create();
    container->setPosition(engine::Vec2());
    // A false result here makes create release the half-built layer and return nullptr.
    if (!initWithViewSize(kViewSize, container)) {
        return false;
    }
    setPosition(engine::Vec2());
    addScrollPage();
    return true;
}

void MXStageLayer::onEnter() {
    SHUI::SHScrollPage::onEnter();
    // addScrollPage only adds pages, so the old ones must go first; otherwise each entry would
    // leave two more.
    removeAllPages();
    addScrollPage();
    registerAgain();
    // Integer division picks the page: scenes 0 to 2 are on page 0, scene 3 on page 1.
    gotoPage(MXInfo::getSceneIndex() / kSlotsPerPage, 0);
}

void MXStageLayer::addScrollPage() {
    setDirection(engine::ScrollViewDirection::Horizontal);
    for (int p = 0; p < kPages; ++p) {
        engine::Layer* page = engine::Layer::create();
        addPage(page);
        const engine::Size size = page->getContentSize();
        // The first page gets only a right arrow and any other only a left one, which suits
        // exactly two pages; a middle page would need both. The handlers are the base class's.
        engine::MenuItem* arrow = p == 0
                                      ? engine::MenuItemImage::create(
                                            "lobby/cj_right_1.png", "lobby/cj_right_2.png", this,
                                            engine::menu_selector(&SHUI::SHScrollPage::clickRight))
                                      : engine::MenuItemImage::create(
                                            "lobby/cj_left_1.png", "lobby/cj_left_2.png", this,
                                            engine::menu_selector(&SHUI::SHScrollPage::clickLeft));
        if (arrow != nullptr) {
            engine::Menu* menu = engine::Menu::createWithItem(arrow);
            menu->setPosition(engine::Vec2());
            // Wholly on its own page: an arrow over the page edge would peek into the
            // neighbouring page (and off a 480-point-wide screen).
            const float inset = std::max(kArrowInset, arrow->getContentSize().width / 2);
            // An arrow 30 points wide is inset by 15, its half width; one narrower than 18 keeps
            // the minimum of 9.
            arrow->setPosition(engine::Vec2(p == 0 ? size.width - inset : inset, size.height / 2));
            page->addChild(menu);
        }
        for (int j = 0; j < kSlotsPerPage; ++j) {
            const int i = kSlotsPerPage * p + j;
            // Centres the three columns on the page: at a width of 480 the first is at (480 - 300)
            // / 2 = 90, the others at 240 and 390.
            const engine::Vec2 at(kColumnSpacing * static_cast<float>(j) +
                                      (size.width - 2 * kColumnSpacing) / 2,
                                  size.height / 2);
            engine::MenuItem* button = nullptr;
            const bool isScene = i < kCNSceneAmount;
            // The isScene test comes first so that MXInfo is never asked about a slot beyond the
            // last scene.
            const bool open = isScene && MXInfo::isSceneUnlocked(i);
            if (!isScene) {
                // An empty slot has no target, so a tap calls nothing, and the same picture for
                // both states shows no press.
                button =
                    engine::MenuItemImage::create("lobby/stagebar3.png", "lobby/stagebar3.png");
            } else if (open) {
                button = engine::MenuItemImage::create(
                    "lobby/stagebar2.png", "lobby/stagebar1.png", this,
                    engine::menu_selector(&MXStageLayer::clickStage));
            } else {
                button = engine::MenuItemImage::create(
                    "lobby/stagebar3.png", "lobby/stagebar3.png", this,
                    engine::menu_selector(&MXStageLayer::clickLock));
            }
            if (button == nullptr) {
                // Only this slot stays blank; the others keep their places, since each position
                // comes from its own column number.
                continue;
            }
            // clickStage depends on this value: without it sceneOf gives -1 and the tap opens
            // nothing.
            button->setUserObject(engine::RefValue::createWithInt(i));
            const engine::Size b = button->getContentSize();
            // The picture lists hold scenes only, so empty slots must be sorted out before either
            // is indexed with i.
            const char* picture = !isScene ? "lobby/cj_slt_4.png"
                                  : open   ? kOpenScenePictures[i]
                                           : kClosedScenePictures[i];

            if (engine::Sprite* scenePicture = engine::Sprite::create(picture)) {
                scenePicture->setPosition(engine::Vec2(b.width / 2, b.height / 2) + kPictureOffset);
                button->addChild(scenePicture);
            }
            if (isScene) {
                engine::Sprite* word = engine::Sprite::create(
                    localFile(open ? "lobby/cj_stage_3.png" : "lobby/cj_stage_1.png"));
                if (word != nullptr) {
                    // Anchored at its right edge, while the number below is anchored at its left:
                    // both share one x, so they meet there whatever the width of the translated
                    // word.
                    word->setAnchorPoint(engine::Vec2(1, 0.5f));
                    word->setPosition(engine::Vec2(b.width / 2 + kWordRightOfMid, kWordY));
                    button->addChild(word);
                    VXImageLabelSpriteFormated* number =
                        open ? MXUtility::font_n_stage_3(kGlyphsFromFrames, kAlignLeft, 0, 0)
                             : MXUtility::font_n_stage_1(kGlyphsFromFrames, kAlignLeft, 0, 0);
                    if (number != nullptr) {
                        // Scenes count from 0 in the code and from 1 on screen.
                        number->setText(std::to_string(i + 1));
                        number->setAnchorPoint(engine::Vec2(0, 0.5f));
                        number->setPosition(word->getPosition() - engine::Vec2(0, kNumberDrop));
                        button->addChild(number);
                    }
                }
                if (open) {
                    if (VXImageLabelSpriteFormated* progress =
                            MXUtility::font_n_gk(kGlyphsFromFrames, kAlignCentre, 0, 0)) {
                        // Room for the longest case: two 32-bit values of 11 characters each, the
                        // slash and the terminator make 24.
                        char text[24];
                        std::snprintf(text, sizeof text, "%d/%d",
                                      MXInfo::getCompletedLeveOfScene(i), kCNLevelAmount[i]);
                        progress->setText(text);
                        progress->setPosition(engine::Vec2(b.width / 2, kProgressY));
                        button->addChild(progress);
                    }
                } else if (engine::Sprite* lock = engine::Sprite::create("lobby/lock.png")) {
                    lock->setPosition(engine::Vec2(b.width / 2, b.height / 2));
                    // Order 1 keeps the lock above the scene picture, which has the default order.
                    button->addChild(lock, 1);
                }
            }
            engine::Menu* menu = engine::Menu::createWithItem(button);
            // The menu carries the slot's position and the button sits at the menu's origin, so
            // the button's centre lands on the slot.
            menu->setPosition(at);
            button->setPosition(engine::Vec2());
            page->addChild(menu);
        }
    }
}

void MXStageLayer::clickStage(engine::Ref* sender) {
    if (getIsMoved()) {
        return;
    }
    engine::Sound::current().playEffect(kButtonSound);
    const int scene = sceneOf(sender);
    // Rejects the -1 of sceneOf as well as indexes past the last scene; the click sound has
    // already played by then.
    if (scene >= 0 && scene < kCNSceneAmount) {
        SHUI::SHDialogQueue::shareQueue()->addDialog(MXLevelView::create(scene));
    }
}

void MXStageLayer::clickLock(engine::Ref*) {
    if (getIsMoved()) {
        return;
    }
    engine::Sound::current().playEffect(kButtonSound);
    MXUtility::showLockWithComplete();
}
