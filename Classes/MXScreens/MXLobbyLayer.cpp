/*
 * Builds the lobby: a top bar of buttons, the stage pages with their dots, and the notices for
 * life requests and new skips. init creates and places the nodes; afterwards notifications and
 * timers change them. The refresh observer lasts as long as the layer, while the other observers
 * come and go with onEnter and onExit. Account callbacks leave the nodes alone and schedule
 * methods that update them. Being connected decides whether the account button starts a login or
 * opens the requests.
 */
#include "MXLobbyLayer.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDefaults.h"
#include "BKDialog.h"
#include "BKSkipPlusDlg.h"
#include "DDFacebook.h"
#include "DDSharers.h"
#include "MXASLivesDlg.h"
#include "MXApplication.h"
#include "MXFriendCodeDlg.h"
#include "MXNoMoreLifeDlg.h"
#include "MXSettingView.h"
#include "MXShopLayer.h"
#include "MXStageLayer.h"
#include "MXUtility.h"
#include "SHBadgeNumber.h"
#include "SHBgLayer.h"
#include "SHDialogQueue.h"
#include "SHIndicator.h"
#include "SHLanguages.h"
#include "SHPlatform.h"
#include "SHUtility.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

#include <cstdio>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr const char* kLifeAsNotification = "NOTIFICATION_LIFEAS";
constexpr float kTopBarDrop = 27; // top-bar centre line below the design area's top
constexpr int kTopBarItems = 5;
constexpr engine::Size kAvatarBox{40, 40};
constexpr float kAvatarX = 24;
constexpr engine::Size kNickBox{76, 16};
constexpr float kNickX = 6;
constexpr float kNickRise = 12;
constexpr float kLifeIconY = 18;
constexpr float kCountdownInset = 32;
constexpr float kBikeBoxHeight = 44;
// Keeps a 100 : 60 shape at the height of 44, which makes the box about 73.3 points wide.
constexpr float kBikeBoxWidth = 100.0f / 60.0f * 44.0f;
constexpr float kBikeInsetX = 7;
constexpr float kBikeRise = 14;
constexpr float kFacebookCaptionShift = 18;
constexpr float kFacebookCaptionSize = 12;
constexpr float kSmallestFacebookCaptionSize = 8;
constexpr float kFacebookCaptionInset = 3; // the item picture's frame line, at its right edge
constexpr float kIndicatorY = 10;
constexpr float kTitleY = 245;
constexpr float kBadgeRightOfMid = 110;
constexpr float kBadgeDrop = 10;
constexpr float kLightInterval = 0.5f;     // s
constexpr float kCountdownInterval = 1.0f; // s
constexpr float kFriendCodeFontSize = 12;
constexpr float kFriendCodeInset = 48; // link centre from the right edge, by the page dots

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

std::string localFile(const char* path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}

engine::UserDefault* settings() {
    return engine::UserDefault::sharedUserDefault();
}

std::string livesText() {
    // The two bytes are the multiplication sign in UTF-8, so five lives read "×5".
    return "\xC3\x97" + std::to_string(BKDataGame::shareGame()->lives);
}

// An unknown rider gives an empty name, which setSpriteImage takes as a reason to leave the sprite
// alone.
std::string avatarImage() {
    const BKDataCharacter* rider =
        BKDataShare::shareData()->getCharacter(BKDataGame::shareGame()->characterID);
    return rider != nullptr ? rider->avatarImage : std::string();
}

std::string bikeImage() {
    const BKDataMoto* moto = BKDataShare::shareData()->getMoto(BKDataGame::shareGame()->motoID);
    return moto != nullptr ? moto->shopImage : std::string();
}
} // namespace

// The background is added first, so the lobby draws over it. The scene is returned even when one
// of the two can't be created.
engine::Scene* MXLobbyLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    SHUI::SHBgLayer* background = SHUI::SHBgLayer::create("lobby/bg.png");
    if (background != nullptr) {
        scene->addChild(background);
        if (engine::Sprite* top = engine::Sprite::create("lobby/dt_db.png")) {
            const engine::Size size = background->getContentSize();
            top->setAnchorPoint(engine::Vec2(0.5f, 1));
            top->setPosition(engine::Vec2(size.width / 2, size.height));
            const float width = top->getContentSize().width;
            // Avoids dividing by zero. A strip 480 wide in a 960 wide window is scaled by 2, in
            // height as well, and hangs from the top edge by its anchor.
            if (width > 0) {
                top->setScale(engine::Director::getInstance()->getWinSize().width / width);
            }
            background->addChild(top);
        }
    }
    if (MXLobbyLayer* lobby = create()) {
        scene->addChild(lobby);
    }
    return scene;
}

MXLobbyLayer* MXLobbyLayer::create() {
    auto* layer = new MXLobbyLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXLobbyLayer::MXLobbyLayer() : MXFacebookBinding(kAvatarKey) {}

MXLobbyLayer::~MXLobbyLayer() {
    // onExit leaves the refresh observer from init in place, so it ends here; otherwise a
    // notification could reach a destroyed layer.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Gives minutes and seconds with at least two digits each: 65 becomes "01:05", 600 becomes "10:00"
// and 6000 becomes "100:00". Negative input counts as 0.
std::string MXLobbyLayer::formatlastTime(int seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    const int m = seconds / 60;
    const int r = seconds % 60;
    // 599 seconds are 9:59, the last value whose minutes need a leading zero.
    const std::string minutes = seconds > 599 ? std::to_string(m) : "0" + std::to_string(m);
    const std::string rest = r > 9 ? std::to_string(r) : "0" + std::to_string(r);
    return minutes + ":" + rest;
}

bool MXLobbyLayer::init() {
    if (!SHUI::SHKeyPadLayer::init()) {
        return false;
    }
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    SHSupports::SHUtility::scaleLayerToMiddleBottom(this, d);

    m_avatarItem = engine::MenuItemImage::create("lobby/tx_1.png", "lobby/tx_2.png", this,
                                                 engine::menu_selector(&MXLobbyLayer::clickAvatar));
    m_lifeItem = engine::MenuItemImage::create("lobby/lifebar1.png", "lobby/lifebar2.png", this,
                                               engine::menu_selector(&MXLobbyLayer::clickLife));
    m_motoItem = engine::MenuItemImage::create("lobby/motobar1.png", "lobby/motobar2.png", this,
                                               engine::menu_selector(&MXLobbyLayer::clickMoto));
    m_facebookItem =
        engine::MenuItemImage::create("lobby/facebook1.png", "lobby/facebook2.png", this,
                                      engine::menu_selector(&MXLobbyLayer::clickFacebook));
    m_settingItem =
        engine::MenuItemImage::create("lobby/set1.png", "lobby/set2.png", this,
                                      engine::menu_selector(&MXLobbyLayer::clickSetting));
    // The order in this array is the order on the bar from left to right.
    engine::MenuItemImage* items[kTopBarItems] = {m_avatarItem, m_lifeItem, m_motoItem,
                                                  m_facebookItem, m_settingItem};
    float widths = 0;
    for (engine::MenuItemImage* item : items) {
        // Later methods use these items without testing them, so a single missing one makes the
        // whole lobby fail.
        if (item == nullptr) {
            return false;
        }
        widths += item->getContentSize().width;
    }
    // Five items leave six equal gaps, counting both edges: items 420 points wide in total on a
    // width of 480 give gaps of 10.
    const float gap = (d.width - widths) / (kTopBarItems + 1);
    const float y = d.height - kTopBarDrop;
    float x = items[0]->getContentSize().width / 2 + gap;
    items[0]->setPosition(engine::Vec2(x, y));
    for (int i = 1; i < kTopBarItems - 1; ++i) {
        // Steps from centre to centre: half the previous item, a gap, half this item. Widths of 60
        // and 100 with a gap of 10 move x by 90.
        x += items[i - 1]->getContentSize().width / 2 + gap + items[i]->getContentSize().width / 2;
        items[i]->setPosition(engine::Vec2(x, y));
    }
    // Set from the right edge, which is the same place the loop would reach, since widths and gaps
    // add up to the full width.
    m_settingItem->setPosition(
        engine::Vec2(d.width - m_settingItem->getContentSize().width / 2 - gap, y));
    engine::Menu* menu = engine::Menu::createWithArray(
        {m_avatarItem, m_lifeItem, m_motoItem, m_facebookItem, m_settingItem});
    // With the menu at the origin, item positions are plain design coordinates, which m_light
    // relies on when it copies one.
    menu->setPosition(engine::Vec2());
    addChild(menu, 1);

    // Avatar
    m_avatarSprite = engine::Sprite::create(avatarImage());
    // Covers a rider picture that can't be loaded. If this one is missing too, the button simply
    // has no face on it.
    if (m_avatarSprite == nullptr) {
        m_avatarSprite = engine::Sprite::create("lobby/touxiang.png");
    }
    if (m_avatarSprite != nullptr) {
        m_avatarSprite->setPosition(
            engine::Vec2(kAvatarX, m_avatarItem->getContentSize().height / 2 + 1));
        MXUtility::scaleNode(m_avatarSprite, kAvatarBox);
        m_avatarItem->addChild(m_avatarSprite);
    }

    // Lives
    const engine::Size lifeSize = m_lifeItem->getContentSize();
    m_nickLabel =
        engine::Label::create(BKDataGame::shareGame()->nick, kFont, 12, kNickBox,
                              engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    m_lifeIcon = engine::Sprite::create("lobby/littlelife.png");
    m_livesLabel = engine::Label::create(livesText(), kFont, 12);
    m_countdownLabel = engine::Label::create("00:00", kFont, 11);
    // updateLifeCountDown, refresh and ChangeFacebookUI use these labels without null tests, so
    // init must not succeed without them.
    if (m_nickLabel == nullptr || m_lifeIcon == nullptr || m_livesLabel == nullptr ||
        m_countdownLabel == nullptr) {
        return false;
    }
    m_nickLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_nickLabel->setPosition(engine::Vec2(kNickX, lifeSize.height / 2 + kNickRise));
    m_lifeItem->addChild(m_nickLabel);
    m_lifeIcon->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_lifeIcon->setPosition(engine::Vec2(kNickX, kLifeIconY));
    m_lifeItem->addChild(m_lifeIcon);
    m_livesLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Begins where the icon ends, using its scaled width: an icon 16 points wide puts the text at
    // x = 22.
    m_livesLabel->setPosition(engine::Vec2(
        kNickX + m_lifeIcon->getContentSize().width * m_lifeIcon->getScaleX(), kLifeIconY));
    m_lifeItem->addChild(m_livesLabel);
    // Anchored at its right end, so a longer text such as "100:00" grows to the left and keeps its
    // distance from the edge.
    m_countdownLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_countdownLabel->setPosition(engine::Vec2(lifeSize.width - kCountdownInset, kLifeIconY));
    m_lifeItem->addChild(m_countdownLabel);

    // Bike
    m_motoSprite = engine::Sprite::create(bikeImage());
    if (m_motoSprite != nullptr) {
        // Called although the picture is already loaded, because this is what scales and places
        // the bike. It recognises the bike by comparing with m_motoSprite, which must therefore be
        // set first.
        setSpriteImage(m_motoSprite, bikeImage(), engine::Size(kBikeBoxWidth, kBikeBoxHeight));
        m_motoItem->addChild(m_motoSprite);
    }

    // Social caption
    const engine::Size fbSize = m_facebookItem->getContentSize();
    // Centred where the item's picture leaves room right of its icon, and no wider than that
    // room: a longer caption gets a smaller font.
    const float captionWidth =
        2 * (fbSize.width / 2 - kFacebookCaptionShift - kFacebookCaptionInset);
    // For an item 100 points wide the box is 2 × (50 − 18 − 3) = 58. Centred at 68, it covers 39
    // to 97 and ends 3 points before the edge.
    m_facebookLabel = engine::Label::create(
        "", kFont, kFacebookCaptionSize, engine::Size(captionWidth, fbSize.height),
        engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (m_facebookLabel != nullptr) {
        // Set through the helper and not in create, so that a long translation is shrunk to the
        // box.
        setFacebookCaption(localText("Facebook"));
        m_facebookLabel->setPosition(
            engine::Vec2(fbSize.width / 2 + kFacebookCaptionShift, fbSize.height / 2));
        m_facebookItem->addChild(m_facebookLabel, 3);
    }

    // Stages
    m_stageLayer = MXStageLayer::create();
    if (m_stageLayer == nullptr) {
        return false;
    }
    addChild(m_stageLayer, 1);
    // Needs the page count, so the stage layer has to exist by now. The dots are optional: without
    // them the pages have no indicator delegate.
    m_indicator = SHUI::SHIndicator::create("lobby/dian2.png", "lobby/dian1.png",
                                            m_stageLayer->getPagesNumber(), 0, 5.0f);
    if (m_indicator != nullptr) {
        m_indicator->setPosition(engine::Vec2(d.width / 2, kIndicatorY));
        addChild(m_indicator, 1);
        m_stageLayer->setIndicatorDelegate(m_indicator);
    }
    m_titleSprite = engine::Sprite::create(localFile("lobby/stageselect.png"));
    if (m_titleSprite != nullptr) {
        m_titleSprite->setPosition(engine::Vec2(d.width / 2, kTitleY));
        addChild(m_titleSprite, 1);
    }

    m_light = engine::Sprite::create("lobby/message3.png");
    if (m_light != nullptr) {
        // Lies exactly over the account button and, at order 2, above the menu at order 1. It
        // stays hidden until ShowASLife.
        m_light->setPosition(m_facebookItem->getPosition());
        m_light->setVisible(false);
        addChild(m_light, 2);
    }
    // Has to follow the creation of the account item, its caption and the nick label, all of which
    // it changes. A player who is already connected thus starts with the message button.
    if (isConnected()) {
        switchToMessageMode();
    }
    m_badge =
        SHUI::SHBadgeNumber::create("lobby/ts_db.png", 0, kFont, 14, engine::Color3B::white(), 99);
    if (m_badge != nullptr) {
        m_badge->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_badge->setPosition(engine::Vec2(d.width / 2 + kBadgeRightOfMid, d.height - kBadgeDrop));
        m_badge->setVisible(false);
        addChild(m_badge, 3);
    }

    // Friend codes: a small link at the bottom right, shown where the host's network uses them.
    if (DDFacebook::supportsFriendCodes()) {
        // A missing label or item only leaves out the link; the lobby still opens.
        if (engine::Label* code =
                engine::Label::create(localText("Friend code"), kFont, kFriendCodeFontSize)) {
            engine::MenuItemLabel* item = engine::MenuItemLabel::create(
                code, this, engine::menu_selector(&MXLobbyLayer::clickFriendCode));
            if (item != nullptr) {
                item->setPosition(engine::Vec2(d.width - kFriendCodeInset, kIndicatorY));
                // Joins the top bar's menu, whose origin position lets the link use design
                // coordinates as well.
                menu->addChild(item);
            }
        }
    }

    // Fills the labels at once; the timer's first tick comes a second later, and until then the
    // placeholder "00:00" would show.
    updateLifeCountDown(0);
    schedule(engine::schedule_selector(&MXLobbyLayer::updateLifeCountDown), kCountdownInterval);
    // Registered here and not in onEnter, so that changes are also taken over while the lobby is
    // off the stage.
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&MXLobbyLayer::refresh), BKDataShare::kRefreshNotification,
        nullptr);
    return true;
}

void MXLobbyLayer::setSpriteImage(engine::Sprite* sprite, const std::string& image,
                                  engine::Size box) {
    // An empty name means there is nothing new to show, so picture, scale and position all stay.
    if (sprite == nullptr || image.empty()) {
        return;
    }
    // If loading fails, the old texture stays and is merely fitted to the box again.
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image)) {
        sprite->setTexture(texture);
        sprite->setTextureRect({{0, 0}, texture->getContentSize()});
    }
    // Undoes the scale of the previous picture before the new one is fitted.
    sprite->setScale(1);
    MXUtility::scaleNode(sprite, box);
    // Only the bike is placed here; callers place the avatar themselves. The offset grows with the
    // scale: a 120 × 50 item and a scale of 0.5 give x = 30 + 7 = 37 and y = 12.5 + 14 = 26.5.
    if (sprite == m_motoSprite) {
        const engine::Size item = m_motoItem->getContentSize();
        const float scale = sprite->getScaleX();
        sprite->setPosition(engine::Vec2(item.width * scale / 2 + kBikeInsetX,
                                         item.height * scale / 2 + kBikeRise));
    }
}

void MXLobbyLayer::setFacebookCaption(const std::string& text) {
    // Starts from the full size again, since the previous caption may have been shrunk. Callers
    // make sure that m_facebookLabel exists.
    m_facebookLabel->setFontSize(kFacebookCaptionSize);
    m_facebookLabel->setString(text);
    m_facebookLabel->shrinkToFit(kSmallestFacebookCaptionSize, 1);
}

// Turns the login button into the message button. It runs from init for a connected player, and
// from uploadFaceBookDidFinishUI after a login.
void MXLobbyLayer::switchToMessageMode() {
    m_facebookItem->setNormalImage(engine::Sprite::create(localFile("lobby/message1.png")));
    m_facebookItem->setSelectedImage(engine::Sprite::create(localFile("lobby/message2.png")));
    m_facebookItem->setDisabledImage(engine::Sprite::create(localFile("lobby/message4.png")));
    if (m_facebookLabel != nullptr) {
        setFacebookCaption(localText("Message"));
    }
    const std::string nick = settings()->getStringForKey(kNickKey, "");
    // Without a stored name the label keeps the one it was created with.
    if (!nick.empty() && m_nickLabel != nullptr) {
        m_nickLabel->setString(nick);
    }
    // There is nothing to open yet; ShowASLife enables the button once requests or gifts have come
    // in.
    m_facebookItem->setEnabled(false);
}

void MXLobbyLayer::onEnter() {
    SHUI::SHKeyPadLayer::onEnter();
    if (MXApplication* application = MXApplication::sharedApplication()) {
        application->showMessageBoxInUIThread(0);
    }
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Every observer added in this method has its removal in onExit. A new one needs the same
    // pair, or it would be registered again on each entry.
    centre->addObserver(this, engine::callfuncO_selector(&MXLobbyLayer::ShowASLife),
                        kLifeAsNotification, nullptr);
    centre->addObserver(this, engine::callfuncO_selector(&MXLobbyLayer::UnShowASLife),
                        kLifeEndNotification, nullptr);
    centre->addObserver(this, engine::callfuncO_selector(&MXLobbyLayer::ChangeFacebookUI),
                        kLoggedInNotification, nullptr);
    centre->addObserver(this, engine::callfuncO_selector(&MXLobbyLayer::skipsChanged),
                        BKDataShare::kChangedSkipsNotification, nullptr);
    // Called by hand because skips added while the lobby was off the stage had no observer here to
    // report them.
    skipsChanged(nullptr);
    // A player who connects later gets the schedule from uploadFaceBookDidFinishUI instead.
    if (isConnected()) {
        BKDataShare::shareData()->StartLifeSchedule();
    }
}

void MXLobbyLayer::onEnterTransitionDidFinish() {
    SHUI::SHKeyPadLayer::onEnterTransitionDidFinish();
    engine::Sound& sound = engine::Sound::current();
    // Without a stored setting music counts as on. The second test keeps a tune that is already
    // playing from starting over.
    if (settings()->getBoolForKey(MXSettingView::kMusicKey, true) &&
        !sound.isBackgroundMusicPlaying()) {
        sound.playBackgroundMusic(kBackgroundMusic, true);
    }
}

void MXLobbyLayer::onExit() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Removes by name just what onEnter added. The refresh observer is left alone and goes on
    // working off the stage.
    centre->removeObserver(this, kLifeAsNotification);
    centre->removeObserver(this, kLifeEndNotification);
    centre->removeObserver(this, kLoggedInNotification);
    centre->removeObserver(this, BKDataShare::kChangedSkipsNotification);
    SHUI::SHKeyPadLayer::onExit();
    // Counterpart of the start in onEnter, under the same condition.
    if (isConnected()) {
        BKDataShare::shareData()->StopLifeSchedule();
    }
}

void MXLobbyLayer::keyBackClicked() {
    DDSharers::showExitConfirmDlg();
}

void MXLobbyLayer::clickAvatar(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    // The same call as in clickMoto except for the fourth argument, which is 1 here and 0 there.
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(0, 0, 0, 1, nullptr, nullptr), 0);
}

void MXLobbyLayer::clickMoto(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        MXShopLayer::create(0, 0, 0, 0, nullptr, nullptr), 0);
}

void MXLobbyLayer::clickLife(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(MXNoMoreLifeDlg::create(), 0);
}

void MXLobbyLayer::clickSetting(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(MXSettingView::create(), 0);
}

void MXLobbyLayer::clickFriendCode(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    SHUI::SHDialogQueue::shareQueue()->insertDialog(MXFriendCodeDlg::create(), 0);
}

// One button with two jobs. A connected player gets the requests dialog, but only while
// m_hasRequests is set, and the early return keeps the login from starting again. Anyone else goes
// on to connectAccount.
void MXLobbyLayer::clickFacebook(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    if (isConnected()) {
        if (m_hasRequests) {
            SHUI::SHDialogQueue::shareQueue()->addDialog(MXASLivesDlg::create());
        }
        return;
    }
    connectAccount();
}

// Reads the remaining time afresh on each tick and ignores the elapsed time it is given, so missed
// ticks cause no drift and init can pass 0.
void MXLobbyLayer::updateLifeCountDown(float) {
    const int seconds = BKDataShare::shareData()->getLastTimeOfLifeCountdown();
    const BKDataGame* game = BKDataGame::shareGame();
    // Below the full number of lives 125 seconds show as "02:05"; at or above it the word for full
    // replaces the time.
    m_countdownLabel->setString(game->lives < BKDefaults::fullLives ? formatlastTime(seconds)
                                                                    : localText("Full"));
    m_livesLabel->setString(livesText());
}

// Takes over a changed rider, bike or number of lives. The countdown text isn't touched and
// follows with the next one-second tick.
void MXLobbyLayer::refresh(engine::Ref*) {
    setSpriteImage(m_avatarSprite, avatarImage(), kAvatarBox);
    if (m_avatarSprite != nullptr) {
        // setSpriteImage places only the bike, so the avatar gets the same position as in init
        // here.
        m_avatarSprite->setPosition(
            engine::Vec2(kAvatarX, m_avatarItem->getContentSize().height / 2 + 1));
    }
    m_livesLabel->setString(livesText());
    setSpriteImage(m_motoSprite, bikeImage(), engine::Size(kBikeBoxWidth, kBikeBoxHeight));
}

void MXLobbyLayer::skipsChanged(engine::Ref*) {
    BKDataShare* share = BKDataShare::shareData();
    const unsigned added = share->getIncrementSkip();
    // Ends the calls that bring no news, such as the one onEnter makes on every entry.
    if (added == 0) {
        return;
    }
    // The dialog gets the stored count first and then the increase.
    SHUI::SHDialogQueue::shareQueue()->addDialog(BKSkipPlusDlg::create(
        settings()->getIntegerForKey(BKDataShare::kSkipCountKey, 0), static_cast<int>(added)));
    // Cleared once the dialog is queued, or the next entry or notification would announce the same
    // skips again.
    share->setIncrementSkip(0);
}

void MXLobbyLayer::ShowASLife(engine::Ref*) {
    const BKDataShare* share = BKDataShare::shareData();
    // Gifts come before requests and the two aren't added up: 2 gifts and 5 requests show 2, while
    // no gifts and 5 requests show 5.
    const std::size_t n = !share->getLifeGifts().friends.empty()
                              ? share->getLifeGifts().friends.size()
                              : share->getLifeAsks().friends.size();
    // With both lists empty nothing changes, not even a notice already on show; taking it away is
    // left to UnShowASLife.
    if (n == 0) {
        return;
    }
    m_hasRequests = true;
    // The light flips every half second, so a full blink takes one second.
    schedule(engine::schedule_selector(&MXLobbyLayer::ShowLight), kLightInterval);
    if (m_light != nullptr) {
        m_light->setVisible(true);
    }
    // Undoes the disabling in switchToMessageMode, so that clickFacebook can open the requests.
    m_facebookItem->setEnabled(true);
    if (m_badge != nullptr) {
        m_badge->setNumber(static_cast<int>(n));
        m_badge->setVisible(true);
    }
}

void MXLobbyLayer::ShowLight(float) {
    m_lightState = !m_lightState;
    if (m_light != nullptr) {
        // Flips what is on screen now, so after ShowASLife has shown the light the first tick
        // hides it.
        m_light->setVisible(!m_light->isVisible());
    }
}

void MXLobbyLayer::UnShowASLife(engine::Ref*) {
    // The timer has to end along with the light, since its next tick would turn a hidden light on
    // again.
    unschedule(engine::schedule_selector(&MXLobbyLayer::ShowLight));
    if (m_light != nullptr) {
        m_light->setVisible(false);
    }
    // From here clickFacebook opens no requests dialog until ShowASLife sets the flag again.
    m_hasRequests = false;
    if (m_badge != nullptr) {
        m_badge->setVisible(false);
    }
    m_facebookItem->setEnabled(false);
}

// Takes the name from the settings, not from the game data; an empty entry leaves the label as it
// is.
void MXLobbyLayer::ChangeFacebookUI(engine::Ref*) {
    const std::string nick = settings()->getStringForKey(kNickKey, "");
    if (!nick.empty()) {
        m_nickLabel->setString(nick);
    }
}

void MXLobbyLayer::ChangeFacebookUIOnce(float) {
    ChangeFacebookUI(nullptr);
}

void MXLobbyLayer::accountLoggedIn(const std::string& name, const std::string& pictureUrl) {
    BKDataGame* game = BKDataGame::shareGame();
    game->nick = name;
    game->flush();
    m_pictureUrl = pictureUrl;
    // A delay of 0 means the next scheduler tick. Only data is written in this callback, and the
    // label is changed there.
    scheduleOnce(engine::schedule_selector(&MXLobbyLayer::ChangeFacebookUIOnce), 0);
}

void MXLobbyLayer::accountBindingDidFinish() {
    // The work on nodes waits for the scheduler, as with the failure case in
    // accountBindingDidFail.
    scheduleOnce(engine::schedule_selector(&MXLobbyLayer::uploadFaceBookDidFinishUI), 0);
}

void MXLobbyLayer::accountBindingDidFail() {
    scheduleOnce(engine::schedule_selector(&MXLobbyLayer::fbLoginDidFailedUI), 0);
}

void MXLobbyLayer::uploadFaceBookDidFinishUI(float) {
    MXUtility::hideActivity();
    markConnected();
    // onEnter skipped this because the player wasn't connected then, so it is made up for here.
    BKDataShare::shareData()->StartLifeSchedule();
    // Leaves the button disabled, so a new login is followed by a greyed button until the first
    // life notice arrives.
    switchToMessageMode();
}

// The account button isn't changed, so it still starts a login and the player can try again after
// closing the message.
void MXLobbyLayer::fbLoginDidFailedUI(float) {
    MXUtility::hideActivity();
    SHUI::SHDialogQueue::shareQueue()->insertDialog(
        BKDialog::create(localText("Tips"), localText(kLoginFailedText), kBKDialogMaskClose,
                         nullptr, false),
        0);
}
