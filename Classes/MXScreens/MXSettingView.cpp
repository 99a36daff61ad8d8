/*
 * Builds the settings dialog on one body picture and reacts to its buttons. The stored settings
 * are read once, while the dialog is built, to place the two switches; from then on the switches
 * hold the state, and each tap writes it to the user defaults and passes it to the sound engine.
 * Music is really started and stopped, whereas effects keep being played and are silenced through
 * their volume. The title may be missing, but a missing body, button, switch, caption or version
 * label makes creation fail.
 */
#include "MXSettingView.h"

#include "DDApplication.h"
#include "DDSharers.h"
#include "MXScreenTexts.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr float kTitleDrop = 58;  // title centre below the body's top, points
constexpr float kCloseInset = 26; // close button centre from the top-right corner
constexpr float kSwitchLeftOfCentre = 15;
constexpr float kSwitchRowAboveCentre = 14;
constexpr float kCaptionGap = 5;
constexpr float kContactY = 75;
constexpr float kVersionRightInset = 50;
constexpr float kVersionY = 36;
constexpr float kVersionFontSize = 15;

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}

// Builds a two-state switch whose item order gives the index its meaning: 0 is off, 1 is on. The
// click handlers compare the index with 1, so swapping the items would invert both settings.
// Returns null when either picture fails to load.
engine::MenuItemToggle* makeSwitch(MXSettingView* view, engine::SEL_MenuHandler handler, bool on) {
    engine::MenuItem* off = engine::MenuItemImage::create("lobby/xz_1.png", "lobby/xz_1.png");
    engine::MenuItem* onItem = engine::MenuItemImage::create("lobby/xz_2.png", "lobby/xz_2.png");
    if (off == nullptr || onItem == nullptr) {
        return nullptr;
    }
    engine::MenuItemToggle* toggle =
        engine::MenuItemToggle::createWithTarget(view, handler, {off, onItem});
    if (toggle != nullptr) {
        toggle->setSelectedIndex(on ? 1 : 0);
    }
    return toggle;
}

// Wraps one item in a menu of its own. The menu carries the position and the item sits at the
// menu's origin, so the item's anchor point decides to which side of that position it extends.
engine::Menu* menuAt(engine::MenuItem* item, engine::Vec2 position) {
    engine::Menu* menu = engine::Menu::createWithItem(item);
    menu->setPosition(position);
    item->setPosition(engine::Vec2());
    return menu;
}
} // namespace

MXSettingView* MXSettingView::create() {
    auto* view = new MXSettingView;
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    return engine::autoreleased(view);
}

MXSettingView::~MXSettingView() = default;

bool MXSettingView::init() {
    if (!SHUI::SHDialogBase::init()) {
        return false;
    }
    const engine::Size design = SHPlatform::sharedPlatform()->getDeviceSize();
    m_bodySprite = engine::Sprite::create("lobby/sz_db.png");
    if (m_bodySprite == nullptr) {
        return false;
    }
    m_bodySprite->setPosition(engine::Vec2(design.width / 2, design.height / 2));
    addChild(m_bodySprite);
    const engine::Size b = m_bodySprite->getContentSize();

    if (engine::Sprite* title = engine::Sprite::create(localFile("lobby/sz_name.png"))) {
        title->setPosition(engine::Vec2(b.width / 2, b.height - kTitleDrop));
        m_bodySprite->addChild(title);
    }
    engine::MenuItem* close = engine::MenuItemImage::create(
        "lobby/x.png", "lobby/x_1.png", this, engine::menu_selector(&MXSettingView::clickClose));
    if (close == nullptr) {
        return false;
    }
    m_bodySprite->addChild(
        menuAt(close, engine::Vec2(b.width - kCloseInset, b.height - kCloseInset)));

    // With nothing stored yet, both switches start as on.
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    m_musicSwitch = makeSwitch(this, engine::menu_selector(&MXSettingView::clickMusic),
                               settings->getBoolForKey(kMusicKey, true));
    m_soundSwitch = makeSwitch(this, engine::menu_selector(&MXSettingView::clickSound),
                               settings->getBoolForKey(kSoundKey, true));
    engine::Sprite* musicCaption = engine::Sprite::create(localFile("lobby/sz_music.png"));
    engine::Sprite* soundCaption = engine::Sprite::create(localFile("lobby/sz_sound.png"));
    if (m_musicSwitch == nullptr || m_soundSwitch == nullptr || musicCaption == nullptr ||
        soundCaption == nullptr) {
        return false;
    }
    // The two pairs grow outwards from the middle. In a body 400 wide, the music switch ends at
    // 200 - 15 = 185; if it is 60 wide, its caption ends at 185 - 60 - 5 = 120. The sound caption
    // starts at 200, and if it is 50 wide, its switch starts at 255.
    const float rowY = b.height / 2 + kSwitchRowAboveCentre;
    const float musicX = b.width / 2 - kSwitchLeftOfCentre;
    m_musicSwitch->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_bodySprite->addChild(menuAt(m_musicSwitch, engine::Vec2(musicX, rowY)));
    musicCaption->setAnchorPoint(engine::Vec2(1, 0.5f));
    musicCaption->setPosition(
        engine::Vec2(musicX - m_musicSwitch->getContentSize().width - kCaptionGap, rowY));
    m_bodySprite->addChild(musicCaption);
    soundCaption->setAnchorPoint(engine::Vec2(0, 0.5f));
    soundCaption->setPosition(engine::Vec2(b.width / 2, rowY));
    m_bodySprite->addChild(soundCaption);
    m_soundSwitch->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_bodySprite->addChild(menuAt(
        m_soundSwitch,
        engine::Vec2(b.width / 2 + soundCaption->getContentSize().width + kCaptionGap, rowY)));

    engine::MenuItem* contact = engine::MenuItemImage::create(
        localFile("lobby/sz_an_1.png"), localFile("lobby/sz_an_2.png"), this,
        engine::menu_selector(&MXSettingView::clickContact));
    if (contact == nullptr) {
        return false;
    }
    m_bodySprite->addChild(menuAt(contact, engine::Vec2(b.width / 2, kContactY)));

    // The format is a fixed one, and a marker inside the translated word or the version would be
    // shown as it is.
    const std::string version =
        MXScreenTexts::fillTexts("%s %s", {SHLanguages::curLanguages()->valueForString("Version"),
                                           DDApplication::getAppVersion()});
    m_versionLabel = engine::Label::create(version, "Helvetica-Bold", kVersionFontSize);
    if (m_versionLabel == nullptr) {
        return false;
    }
    m_versionLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_versionLabel->setPosition(engine::Vec2(b.width - kVersionRightInset, kVersionY));
    m_bodySprite->addChild(m_versionLabel);
    return true;
}

// Takes the index as the state after the tap, so the toggle has to advance before it calls this
// handler. The setting is flushed before any sound call.
void MXSettingView::clickMusic(engine::Ref*) {
    const bool on = m_musicSwitch->getSelectedIndex() == 1;
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    settings->setBoolForKey(kMusicKey, on);
    settings->flush();
    engine::Sound& sound = engine::Sound::current();
    sound.playEffect(kButtonSound);
    // Switching on starts the lobby track, looped, from this dialog; switching off stops whatever
    // background music is playing.
    if (on) {
        sound.playBackgroundMusic(kMusicFile, true);
    } else if (sound.isBackgroundMusicPlaying()) {
        sound.stopBackgroundMusic();
    }
}

void MXSettingView::clickSound(engine::Ref*) {
    const bool on = m_soundSwitch->getSelectedIndex() == 1;
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    settings->setBoolForKey(kSoundKey, on);
    settings->flush();
    engine::Sound& sound = engine::Sound::current();
    // Only the volume changes here, so code elsewhere can go on calling playEffect without reading
    // the setting.
    sound.setEffectsVolume(on ? 1.0f : 0.0f);
    sound.playEffect(kButtonSound);
}

void MXSettingView::clickContact(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    DDSharers::shareByEmailWithFile();
}

// The sender goes unused, which lets the back key call this with null.
void MXSettingView::clickClose(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    close();
}
