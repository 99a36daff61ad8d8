/*
 * Lays out the leaderboard dialog in one pass and then waits for one of two ways out. The header
 * is fitted outward from the title: the title's text width places the arrows, and the left arrow's
 * edge limits the level text. The ranking itself is an embedded MXRankLayer that loads its own
 * data once it enters the scene. OnBack reports to the delegate and ends the visit, while OnStart
 * hands both delegates on to the garage; m_closing lets only the first of them take effect.
 */
#include "MXRankDlg.h"

#include "DDAD.h"
#include "MXRankDlgDelegate.h"
#include "MXRankLayer.h"
#include "MXShopLayer.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <algorithm>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr float kBodyRise = 20;
constexpr float kTitleFontSize = 16;
constexpr engine::Size kTitleBox{200, 50};
// The header row (level, arrows, title) sits in the middle of the background's light band,
// which runs from 8 to 52 points below its top.
constexpr float kTitleDrop = 30;
// This is 52 - 8, the height of the light band, so an arrow scaled to it and centred on the header
// line stays inside.
constexpr float kHeaderBandHeight = 44;
constexpr float kDecorationGap = 8; // between the title's text and each arrow
constexpr float kLevelGap = 8;      // between the level's text and the left arrow
constexpr float kSmallestHeaderSize = 10;
constexpr float kButtonCaptionSize = 14;
constexpr float kStartCaptionSize = 20;
constexpr engine::Size kCaptionBox{100, 30};
constexpr engine::Vec2 kStartAt{410, 22}; // design area
constexpr engine::Vec2 kBackAt{70, 22};   // design area
constexpr float kLevelLabelSize = 15;
constexpr engine::Size kLevelBox{160, 30}; // at the most
constexpr float kLevelLabelLeft = 36;

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

void addCaption(engine::Node* item, const std::string& caption, float size) {
    if (engine::Label* label =
            engine::Label::create(caption, kFont, size, kCaptionBox, engine::TextHAlignment::Center,
                                  engine::TextVAlignment::Center)) {
        const engine::Size s = item->getContentSize();
        label->setPosition(engine::Vec2(s.width / 2, s.height / 2));
        item->addChild(label, 3);
    }
}
} // namespace

MXRankDlg* MXRankDlg::create(int sceneIndex, int levelIndex, MXShopLayerDelegate* shopDelegate,
                             MXRankDlgDelegate* delegate) {
    auto* dialog = new MXRankDlg;
    if (!dialog->initWithLevel(sceneIndex, levelIndex, shopDelegate, delegate)) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

MXRankDlg::~MXRankDlg() = default;

bool MXRankDlg::initWithLevel(int sceneIndex, int levelIndex, MXShopLayerDelegate* shopDelegate,
                              MXRankDlgDelegate* delegate) {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    m_sceneIndex = sceneIndex;
    m_levelIndex = levelIndex;
    m_shopDelegate = shopDelegate;
    m_delegate = delegate;
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("shop/phb.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2 + kBodyRise));
    addChild(m_bodySprite);
    const engine::Size body = m_bodySprite->getContentSize();

    // The title with an arrow on each side of its text, and the level at the left, none over
    // another: a long title or level text gets a smaller font.
    const float headerY = body.height - kTitleDrop;
    // The starting value is the body's centre, so the level text still gets a sensible width when
    // the title or the left arrow could not be made.
    float arrowsLeft = body.width / 2; // left edge of the left arrow
    if (engine::Label* title =
            engine::Label::create(localText("ranking list"), kFont, kTitleFontSize, kTitleBox,
                                  engine::TextHAlignment::Center, engine::TextVAlignment::Center)) {
        title->shrinkToFit(kSmallestHeaderSize, 1);
        title->setPosition(engine::Vec2(body.width / 2, headerY));
        m_bodySprite->addChild(title, 2);
        // The arrows follow the text, not the 200 point box, so a short title keeps them close.
        // With text 100 wide and an unscaled arrow 40 wide, the offset is 50 + 8 + 20 = 78 from
        // the centre.
        const float textHalf = std::min(title->getTextSize().width, kTitleBox.width) / 2;
        for (int side = -1; side <= 1; side += 2) {
            if (engine::Sprite* arrow = engine::Sprite::create("lobby/cj_left_1.png")) {
                const engine::Size size = arrow->getContentSize();
                // Arrows are only ever scaled down: one 88 high gets 0.5, one 30 high keeps 1.
                const float scale = std::min(1.0f, kHeaderBandHeight / size.height);
                arrow->setScale(scale);
                // One picture serves both sides. Side -1 gives a positive scale and side 1 a
                // negative one, which mirrors the right arrow; this must follow setScale, which
                // would overwrite it.
                arrow->setScaleX(static_cast<float>(-side) * scale);
                const float offset = textHalf + kDecorationGap + size.width * scale / 2;
                arrow->setPosition(
                    engine::Vec2(body.width / 2 + static_cast<float>(side) * offset, headerY));
                m_bodySprite->addChild(arrow, 2);
                if (side < 0) {
                    // With a body 480 wide and the numbers above, the edge is 240 - 78 - 20 = 142.
                    // The level box then becomes 142 - 8 - 36 = 98 wide; the clamp below keeps it
                    // from going negative or past 160.
                    arrowsLeft = body.width / 2 - offset - size.width * scale / 2;
                }
            }
        }
    }
    if (engine::Label* level = engine::Label::create(
            localText("Level") + " " + MXUtility::getStageLevelTitle(sceneIndex, levelIndex), kFont,
            kLevelLabelSize,
            engine::Size(
                std::clamp(arrowsLeft - kLevelGap - kLevelLabelLeft, 0.0f, kLevelBox.width),
                kLevelBox.height),
            engine::TextHAlignment::Left, engine::TextVAlignment::Center)) {
        level->shrinkToFit(kSmallestHeaderSize, 1);
        level->setAnchorPoint(engine::Vec2(0, 0.5f));
        level->setPosition(engine::Vec2(kLevelLabelLeft, headerY));
        m_bodySprite->addChild(level, 2);
    }

    engine::MenuItem* start = engine::MenuItemImage::create(
        "shop/start_1.png", "shop/start_2.png", this, engine::menu_selector(&MXRankDlg::OnStart));
    engine::MenuItem* back = engine::MenuItemImage::create(
        "shop/back_1.png", "shop/back_2.png", this, engine::menu_selector(&MXRankDlg::OnBack));
    // Both buttons must exist before they are captioned and put in the menu; a missing one fails
    // the whole dialog.
    if (start == nullptr || back == nullptr) {
        return false;
    }
    addCaption(start, localText("Start"), kStartCaptionSize);
    addCaption(back, localText("Back"), kButtonCaptionSize);
    start->setPosition(kStartAt);
    back->setPosition(kBackAt);
    engine::Menu* menu = engine::Menu::createWithArray({start, back});
    // The menu sits at the dialog's origin and is not a child of the body, so kStartAt and kBackAt
    // are unaffected by kBodyRise.
    menu->setPosition(engine::Vec2());
    addChild(menu, 2);

    m_rankLayer = MXRankLayer::create(sceneIndex, levelIndex);
    if (m_rankLayer == nullptr) {
        return false;
    }
    m_rankLayer->setPosition(engine::Vec2());
    // As a child of the body, the list moves with the background; its order of 1 keeps it below
    // the header texts at 2.
    m_bodySprite->addChild(m_rankLayer, 1);
    // This comes after the last step that can return false, so a dialog that fails to build does
    // not leave the banner showing.
    DDAD::showAD(true);
    return true;
}

void MXRankDlg::OnBack(engine::Ref*) {
    if (m_closing) {
        return;
    }
    // Set before anything else happens, so a second tap or the back key cannot report or close
    // twice.
    m_closing = true;
    engine::Sound::current().playEffect(kButtonSound);
    if (m_delegate != nullptr) {
        m_delegate->dialogWillCloseWithButton(this, kMXRankDlgButtonBack);
    }
    DDAD::showAD(false);
    close();
}

void MXRankDlg::OnStart(engine::Ref*) {
    if (m_closing) {
        return;
    }
    m_closing = true;
    engine::Sound::current().playEffect(kButtonSound);
    // The garage is queued before this dialog closes. No button is reported and the banner is not
    // hidden on this path; the delegate current at the tap goes to the garage instead.
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(m_sceneIndex, m_levelIndex, 1, 0, m_shopDelegate, m_delegate), 0);
    close();
}
