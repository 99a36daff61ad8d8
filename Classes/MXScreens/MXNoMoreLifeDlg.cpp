/*
 * Offers the player more lives in one of two ways chosen when the dialog is built: sharing the app
 * on WeChat, or asking friends through the connected social account. The button leads to a share
 * or a friend request, and the outcome comes back through delegate callbacks. Those callbacks keep
 * what they need and schedule a zero-delay selector, which does the interface work on a later
 * scheduler tick. A failed login or friend request queues a dialog whose button 1 starts the same
 * action again. While the player has no lives, a one-second timer refreshes the countdown until a
 * life arrives.
 */
#include "MXNoMoreLifeDlg.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDefaults.h"
#include "BKDialog.h"
#include "BKInterfaceLife.h"
#include "DDWeixin.h"
#include "MXLobbyLayer.h"
#include "MXScreenTexts.h"
#include "MXUtility.h"
#include "SHDialogQueue.h"
#include "SHLanguages.h"
#include "SHPlatform.h"
#include "VelorakBuildSettings.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

#include <cstdio>

namespace {
constexpr const char* kButtonSound = "button.mp3";
constexpr const char* kFont = "Helvetica-Bold";
constexpr float kAskCaptionSize = 15;
constexpr float kSmallestCaptionSize = 10;
constexpr float kAskCaptionBoxHeight = 50;
constexpr float kCaptionGap = 6; // between the caption and the icon or the button's edge
constexpr engine::Vec2 kTitleRise{3, 120};
// This text and the one below are also the keys given to localText, so rewording either one means
// changing the language tables too.
constexpr const char* kAskMessage = "I'm out of lives, could you please send me one?";
constexpr const char* kSendFailed = "Send request failed, please retry.";

std::string localText(const std::string& key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

/// Fills a count into a localised text written with "%u".
std::string withCount(const std::string& key, unsigned count) {
    return MXScreenTexts::fillCount(localText(key), count);
}
} // namespace

// A failed init releases the half-built dialog here, which runs the destructor; the destructor
// therefore has to cope with m_lifeInterface still being null.
MXNoMoreLifeDlg* MXNoMoreLifeDlg::create() {
    auto* dialog = new MXNoMoreLifeDlg;
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    return engine::autoreleased(dialog);
}

MXNoMoreLifeDlg::MXNoMoreLifeDlg() : MXFacebookBinding(kAvatarKey) {}

// Both the WeChat bridge and the life interface may hold this dialog as a delegate, so each is
// detached before the object goes; a late reply would otherwise call into freed memory.
MXNoMoreLifeDlg::~MXNoMoreLifeDlg() {
    DDWeixin::forgetDelegate(this);
    if (m_lifeInterface) {
        m_lifeInterface->setDelegate(nullptr);
    }
}

// Joins the localised label and the time with two spaces: 75 seconds gives the label followed by
// 01:15. A translation too long for the buffer is cut off, not overrun, because snprintf is
// bounded.
std::string MXNoMoreLifeDlg::countdownText(int seconds) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s  %s", localText("Next Life").c_str(),
                  MXLobbyLayer::formatlastTime(seconds).c_str());
    return buffer;
}

// Lives are read once here, and that value settles the title, the layout and whether the timer
// runs.
bool MXNoMoreLifeDlg::init() {
    const bool hasLife = BKDataGame::shareGame()->lives >= 1;
    if (!initWithTitlePicture(hasLife ? "lobby/getlives.png" : "lobby/nomore.png", kTitleRise)) {
        return false;
    }
    // WeChat mode needs the app installed, timeline support and Chinese as the current language.
    // The choice is kept in a member so that the invitation, icon, caption and button action all
    // agree for the dialog's lifetime.
    m_weixinMode = DDWeixin::isInstalled() && DDWeixin::isTimeLineSupported() &&
                   SHLanguages::curLanguages()->getLanguageType() == SHLanguages::kChinese;
    m_lifeInterface = BKInterfaceLife::create();
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    const float w = d.width / 2;
    const float h = d.height / 2;
    if (engine::Sprite* plus = engine::Sprite::create("lobby/jialife.png")) {
        plus->setPosition(engine::Vec2(w, h + 70));
        addChild(plus, 1);
    }
    const std::string invitation =
        m_weixinMode ? withCount("Share Velorak to your WeChat Moments to get %u extra life!",
                                 BKDefaults::weixinPlusLives)
                     : localText("Ask your friends to send you lives!");
    m_textLabel =
        engine::Label::create(invitation, kFont, 16, engine::Size(290, 60),
                              engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    m_timeBar = engine::Sprite::create("lobby/timebar.png");
    m_countdownLabel = engine::Label::create(
        countdownText(BKDataShare::shareData()->getLastTimeOfLifeCountdown()), kFont, 16,
        engine::Size(200, 50), engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    // The timer and showLivesArrived use these three without null checks, so init must fail here
    // if one is missing.
    if (m_textLabel == nullptr || m_timeBar == nullptr || m_countdownLabel == nullptr) {
        return false;
    }
    m_textLabel->setColor(engine::Color3B::black());
    m_textLabel->setPosition(engine::Vec2(w, h + 20));
    addChild(m_textLabel, 1);
    m_timeBar->setPosition(engine::Vec2(w, h - 30));
    addChild(m_timeBar, 1);
    m_countdownLabel->setColor(engine::Color3B::black());
    m_countdownLabel->setPosition(engine::Vec2(w, h - 30));
    addChild(m_countdownLabel, 2);
    // With a life in hand there is nothing to count down: the bar and time are hidden and the
    // invitation drops from h + 20 to the centre. showLivesArrived must produce the same layout.
    if (hasLife) {
        m_countdownLabel->setVisible(false);
        m_timeBar->setVisible(false);
        m_textLabel->setPosition(engine::Vec2(w, h));
    }

    engine::MenuItem* ask =
        engine::MenuItemImage::create("lobby/anniu1.png", "lobby/anniu2.png", this,
                                      engine::menu_selector(&MXNoMoreLifeDlg::OnConnect));
    engine::MenuItem* close = createCloseButton(engine::menu_selector(&MXNoMoreLifeDlg::OnClose));
    if (ask == nullptr || close == nullptr) {
        return false;
    }
    ask->setPosition(engine::Vec2(w - 80, h - 90));
    engine::Menu* menu = engine::Menu::createWithArray({ask, close});
    menu->setPosition(engine::Vec2());
    // Without an icon the caption starts at the button's left edge plus the gap. For example, a
    // button 150 wide centred at x = 80 with an icon 30 wide centred at 40 gives a left edge of
    // 61, a right edge of 149, and so a box 88 wide centred at 105.
    addChild(menu, 1);
    // The caption fills the button right of its icon, on one line.
    float captionLeft = ask->getPosition().x - ask->getContentSize().width / 2 + kCaptionGap;
    if (engine::Sprite* icon =
            engine::Sprite::create(m_weixinMode ? "lobby/weixin.png" : "lobby/faceicon.png")) {
        icon->setPosition(engine::Vec2(w - 120, h - 90));
        addChild(icon, 2);
        captionLeft = icon->getPosition().x + icon->getContentSize().width / 2 + kCaptionGap;
    }
    const float captionRight = ask->getPosition().x + ask->getContentSize().width / 2 - kCaptionGap;
    if (engine::Label* caption = engine::Label::create(
            localText(m_weixinMode ? "分享到微信" : "Ask friends"), kFont, kAskCaptionSize,
            engine::Size(captionRight - captionLeft, kAskCaptionBoxHeight),
            engine::TextHAlignment::Center, engine::TextVAlignment::Center)) {
        caption->shrinkToFit(kSmallestCaptionSize, 1);
        caption->setPosition(engine::Vec2((captionLeft + captionRight) / 2, h - 90));
        addChild(caption, 2);
    }
    if (!hasLife) {
        schedule(engine::schedule_selector(&MXNoMoreLifeDlg::updateLifeCountDown), 1.0f);
    }
    return true;
}

void MXNoMoreLifeDlg::showLivesArrived() {
    const engine::Size d = SHPlatform::sharedPlatform()->getDeviceSize();
    m_countdownLabel->setVisible(false);
    m_timeBar->setVisible(false);
    m_textLabel->setPosition(engine::Vec2(d.width / 2, d.height / 2));
    setTitlePicture("lobby/getlives.png");
}

// The countdown's visibility doubles as a "not switched yet" flag, so the layout changes on the
// first tick that finds a life and later ticks leave it alone.
void MXNoMoreLifeDlg::updateLifeCountDown(float) {
    if (BKDataGame::shareGame()->lives >= 1) {
        if (m_countdownLabel->isVisible()) {
            showLivesArrived();
        }
        return;
    }
    m_countdownLabel->setString(
        countdownText(BKDataShare::shareData()->getLastTimeOfLifeCountdown()));
}

// Also called without a sender to retry after a failure, so it must not depend on which item was
// tapped.
void MXNoMoreLifeDlg::OnConnect(engine::Ref*) {
    if (m_weixinMode) {
        DDWeixin::shareAppLink(this, localText("Velorak"),
                               localText("Velorak is awesome, do you want to try it now?"),
                               velorak::settings::kStorePageUrl, DDWeixin::kSceneTimeline);
        return;
    }
    askFriendsOrConnect(localText(kAskMessage));
}

void MXNoMoreLifeDlg::OnClose(engine::Ref*) {
    engine::Sound::current().playEffect(kButtonSound);
    closeDlg();
}

// The flag makes closing a one-time step: a second tap during the close returns before close() can
// run again.
void MXNoMoreLifeDlg::closeDlg() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    MXUtility::hideActivity();
    close();
}

// markConnected runs at once, while ChangeShareUI waits for the scheduler, so the account is
// already marked when the follow-up request goes out.
void MXNoMoreLifeDlg::accountBindingDidFinish() {
    scheduleOnce(engine::schedule_selector(&MXNoMoreLifeDlg::ChangeShareUI), 0);
    markConnected();
}

void MXNoMoreLifeDlg::accountBindingDidFail() {
    scheduleOnce(engine::schedule_selector(&MXNoMoreLifeDlg::showLoginErrorDialog), 0);
}

// Carries on with what the player first tapped: once listeners have heard of the login, the friend
// request is sent without a second tap.
void MXNoMoreLifeDlg::ChangeShareUI(float) {
    engine::NotificationCenter::getInstance()->postNotification(kLoggedInNotification);
    BKDataShare::shareData()->StartLifeSchedule();
    askFriends(localText(kAskMessage));
}

// The result is the list of chosen friends in text form; "[]" means nobody was picked, so no
// request goes to the server.
void MXNoMoreLifeDlg::fbSendRequstDidFinish(const std::string& result) {
    if (result == "[]") {
        scheduleOnce(engine::schedule_selector(&MXNoMoreLifeDlg::showNoFriendDialog), 0);
        return;
    }
    BKDataSendAskLife send;
    send.fillData();
    // Set after fillData, so the chosen friends stand whatever fillData writes.
    send.uids = result;
    m_lifeInterface->setDelegate(this);
    m_lifeInterface->askLife(send);
}

void MXNoMoreLifeDlg::fbSendRequstDidFailed(const std::string&) {
    scheduleOnce(engine::schedule_selector(&MXNoMoreLifeDlg::showSendErrorDialog), 0);
}

// Only status 1 counts as sent; any other value leads to the error dialog with its retry.
void MXNoMoreLifeDlg::askLifeDidFinish(const BKDataRcv& record, BKNetInterface*) {
    scheduleOnce(record.status == 1
                     ? engine::schedule_selector(&MXNoMoreLifeDlg::showSentDialog)
                     : engine::schedule_selector(&MXNoMoreLifeDlg::showSendErrorDialog),
                 0);
}

// With remember set, the dialog is recorded before it is queued, so dialogWillCloseWithButton can
// recognise it. Only the latest one is kept; closing any other dialog triggers no retry.
void MXNoMoreLifeDlg::insertDialog(const std::string& title, const std::string& message,
                                   unsigned buttons, bool remember) {
    MXUtility::hideActivity();
    BKDialog* dialog = BKDialog::create(title, message, buttons, this, false);
    if (remember) {
        m_retryDialog = dialog;
    }
    SHUI::SHDialogQueue::shareQueue()->insertDialog(dialog, 0);
}

void MXNoMoreLifeDlg::showNoFriendDialog(float) {
    insertDialog("您没有选择好友", "请至少选择一名好友", kBKDialogMaskOK, false);
}

void MXNoMoreLifeDlg::showSentDialog(float) {
    insertDialog(localText("Tips"), localText("Request has been sent"), kBKDialogMaskOK, false);
}

void MXNoMoreLifeDlg::showSendErrorDialog(float) {
    insertDialog(localText("Tips"), localText(kSendFailed), kBKDialogMaskOK | kBKDialogMaskClose,
                 true);
}

void MXNoMoreLifeDlg::showLoginErrorDialog(float) {
    insertDialog(localText("Tips"), localText(kLoginFailedText),
                 kBKDialogMaskOK | kBKDialogMaskClose, true);
}

void MXNoMoreLifeDlg::dialogWillCloseWithButton(SHUI::SHDialogBase* dialog, int button) {
    if (dialog == m_retryDialog) {
        // Cleared before OnConnect, so that a new failure can record its own dialog without having
        // it wiped here.
        m_retryDialog = nullptr;
        if (button == 1) {
            OnConnect();
        }
    }
}

// Only stores the outcome for shareAppLinkDidFinishedUI. An error without text gets the general
// failure message; on success the old message stays, which is harmless because the code is checked
// first.
void MXNoMoreLifeDlg::shareAppLinkDidFinished(int errorCode, const std::string& message) {
    m_weixinCode = errorCode;
    if (errorCode != 0) {
        m_weixinMessage = message.empty() ? localText(kSendFailed) : message;
    }
    scheduleOnce(engine::schedule_selector(&MXNoMoreLifeDlg::shareAppLinkDidFinishedUI), 0);
}

void MXNoMoreLifeDlg::shareAppLinkDidFinishedUI(float) {
    if (m_weixinCode != 0) {
        if (!m_weixinMessage.empty()) {
            MXUtility::alert(localText("Tips"), m_weixinMessage, kBKDialogMaskOK, nullptr, 0,
                             false);
        }
        return;
    }
    // The bonus is granted only below full lives, and the check comes before the increase. At full
    // lives the share is merely acknowledged and the count stays as it is.
    if (BKDataGame::shareGame()->lives < BKDefaults::fullLives) {
        BKDataShare::shareData()->lifeIncrease(BKDefaults::weixinPlusLives);
        MXUtility::alert(localText("Tips"),
                         withCount("You have got %u lives", BKDefaults::weixinPlusLives),
                         kBKDialogMaskOK, nullptr, 0, false);
    } else {
        MXUtility::alert(localText("Tips"), localText("Request has been sent"), kBKDialogMaskOK,
                         nullptr, 0, false);
    }
}
