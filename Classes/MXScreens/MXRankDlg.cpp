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

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr float kBodyRise = 20;
constexpr float kTitleFontSize = 16;
constexpr engine::Size kTitleBox{200, 50};
constexpr float kTitleDrop = 22; // title centre below the body's top
constexpr float kButtonCaptionSize = 14;
constexpr float kStartCaptionSize = 20;
constexpr engine::Size kCaptionBox{100, 30};
constexpr engine::Vec2 kStartAt{410, 22}; // design area
constexpr engine::Vec2 kBackAt{70, 22};   // design area
constexpr float kDecorationInset = 14;    // arrows beside the title
constexpr float kLevelLabelSize = 15;
constexpr engine::Size kLevelBox{160, 30};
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

    if (engine::Label* title =
            engine::Label::create(localText("ranking list"), kFont, kTitleFontSize, kTitleBox,
                                  engine::TextHAlignment::Center, engine::TextVAlignment::Center)) {
        title->setPosition(engine::Vec2(body.width / 2, body.height - kTitleDrop));
        m_bodySprite->addChild(title, 2);
        for (int side = -1; side <= 1; side += 2) {
            if (engine::Sprite* arrow = engine::Sprite::create("lobby/cj_left_1.png")) {
                arrow->setPosition(
                    engine::Vec2(body.width / 2 + static_cast<float>(side) *
                                                      (kTitleBox.width / 2 + kDecorationInset),
                                 body.height - kTitleDrop));
                arrow->setScaleX(static_cast<float>(-side));
                m_bodySprite->addChild(arrow, 2);
            }
        }
    }
    if (engine::Label* level = engine::Label::create(
            localText("Level") + " " + MXUtility::getStageLevelTitle(sceneIndex, levelIndex), kFont,
            kLevelLabelSize, kLevelBox, engine::TextHAlignment::Left,
            engine::TextVAlignment::Center)) {
        level->setAnchorPoint(engine::Vec2(0, 0.5f));
        level->setPosition(engine::Vec2(kLevelLabelLeft, body.height - kTitleDrop));
        m_bodySprite->addChild(level, 2);
    }

    engine::MenuItem* start = engine::MenuItemImage::create(
        "shop/start_1.png", "shop/start_2.png", this, engine::menu_selector(&MXRankDlg::OnStart));
    engine::MenuItem* back = engine::MenuItemImage::create(
        "shop/back_1.png", "shop/back_2.png", this, engine::menu_selector(&MXRankDlg::OnBack));
    if (start == nullptr || back == nullptr) {
        return false;
    }
    addCaption(start, localText("Start"), kStartCaptionSize);
    addCaption(back, localText("Back"), kButtonCaptionSize);
    start->setPosition(kStartAt);
    back->setPosition(kBackAt);
    engine::Menu* menu = engine::Menu::createWithArray({start, back});
    menu->setPosition(engine::Vec2());
    addChild(menu, 2);

    m_rankLayer = MXRankLayer::create(sceneIndex, levelIndex);
    if (m_rankLayer == nullptr) {
        return false;
    }
    m_rankLayer->setPosition(engine::Vec2());
    m_bodySprite->addChild(m_rankLayer, 1);
    DDAD::showAD(true);
    return true;
}

void MXRankDlg::OnBack(engine::Ref*) {
    if (m_closing) {
        return;
    }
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
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(m_sceneIndex, m_levelIndex, 1, 0, m_shopDelegate, m_delegate), 0);
    close();
}
