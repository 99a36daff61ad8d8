/*
 * Carries the player from start-up through the login to the lobby. Entering the layer starts the
 * login and a per-frame poll that moves the bar; the login notification ends the poll and lets the
 * bar fill. The full bar then leads to the server's answer, which decides between an update dialog
 * and the lobby. The observer flag ties registering and unregistering together, so both can be
 * called repeatedly.
 */
#include "MXFirstLayer.h"

#include "BKDataShare.h"
#include "BKDialog.h"
#include "DDApplication.h"
#include "MXLobbyLayer.h"
#include "MXUtility.h"
#include "SHBgLayer.h"
#include "SHLanguages.h"
#include "SHPlatform.h"
#include "SHUtility.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"

namespace {

constexpr const char* kLoggedInNotification = "NOTIFICATION_LOGGED_IN";
constexpr const char* kBackground = "loading/l_dbg.png";
constexpr int kUpdateDialogTag = 0;

std::string localised(const char* key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

} // namespace

engine::Scene* MXFirstLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (SHUI::SHBgLayer* background = SHUI::SHBgLayer::create(kBackground)) {
        scene->addChild(background, 0);
    }
    if (MXFirstLayer* layer = create()) {
        scene->addChild(layer, 1);
    }
    return scene;
}

MXFirstLayer* MXFirstLayer::create() {
    auto* layer = new MXFirstLayer;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

MXFirstLayer::~MXFirstLayer() {
    // Does nothing when the notification has already arrived, since its handler unregisters first.
    unRegisterLoggedInNotification();
}

bool MXFirstLayer::init() {
    if (!MXLoadingLayer::init()) {
        return false;
    }
    m_designSize = SHPlatform::sharedPlatform()->getDeviceSize();
    SHSupports::SHUtility::scaleLayerToMiddleBottom(this, m_designSize);
    return true;
}

void MXFirstLayer::onEnter() {
    MXLoadingLayer::onEnter();
    login();
}

void MXFirstLayer::login() {
    startProgress();
    // The observer is in place before the login starts, so that an early answer is not missed.
    registerLoggedInNotification();
    BKDataShare::shareData()->login();
    scheduleUpdate();
}

void MXFirstLayer::registerLoggedInNotification() {
    if (m_observing) {
        return;
    }
    m_observing = true;
    engine::NotificationCenter::getInstance()->addObserver(
        this, engine::callfuncO_selector(&MXFirstLayer::didReceiveLoggedInNotification),
        kLoggedInNotification, nullptr);
}

void MXFirstLayer::unRegisterLoggedInNotification() {
    if (!m_observing) {
        return;
    }
    m_observing = false;
    engine::NotificationCenter::getInstance()->removeObserver(this, kLoggedInNotification);
}

void MXFirstLayer::update(float) {
    const double progress = BKDataShare::shareData()->getLoginProgress();
    // The last tenth is kept for the notification: a progress of 0.4 gives 0.4, while 0.95 gives
    // 0.9, so polling alone cannot fill the bar.
    setTarget(progress < kLoginShareOfBar ? progress : kLoginShareOfBar);
}

void MXFirstLayer::didReceiveLoggedInNotification(engine::Ref*) {
    unRegisterLoggedInNotification();
    // The poll has to stop before the target goes to full, or the next frame would pull it back to
    // 0.9 or less.
    unscheduleUpdate();
    setTarget(1.0);
}

void MXFirstLayer::loadingDidFinished() {
    MXLoadingLayer::loadingDidFinished();
    const BKDataRcvLogin& answer = BKDataShare::shareData()->getLoginInfo();
    // Without status 1 the version data is not consulted, so a failed login goes on to the lobby
    // too.
    if (answer.status == 1 && answer.appVersion.needUp) {
        // The dialog opens from a scheduled step of its own and not from inside this callback.
        scheduleOnce(answer.appVersion.fup
                         ? engine::schedule_selector(&MXFirstLayer::ForceUpdateDlgUI)
                         : engine::schedule_selector(&MXFirstLayer::NeedUpdateDlgUI),
                     0);
        return;
    }
    openLobby();
}

void MXFirstLayer::NeedUpdateDlgUI(float) {
    MXUtility::alert(localised("Update"), localised("The new version is released, please update!"),
                     kBKDialogMaskOK | kBKDialogMaskClose, this, kUpdateDialogTag, false);
}

void MXFirstLayer::ForceUpdateDlgUI(float) {
    MXUtility::alert(localised("Update"), localised("The new version is released, please update!"),
                     kBKDialogMaskOK, this, kUpdateDialogTag, false);
}

void MXFirstLayer::dialogWillCloseWithButton(SHUI::SHDialogBase*, int button) {
    const BKDataAppVersion& version = BKDataShare::shareData()->getLoginInfo().appVersion;
    if (button == kBKDialogButtonOK) {
        DDApplication::openURL(version.dlURL, false);
        if (version.fup) {
            // There is no way past a forced update: ask again once this dialog has gone.
            scheduleOnce(engine::schedule_selector(&MXFirstLayer::ForceUpdateDlgUI), 0);
            // Skips openLobby, so this screen stays in place under the repeated dialog.
            return;
        }
    }
    openLobby();
}

void MXFirstLayer::openLobby() {
    engine::Director::getInstance()->replaceScene(lobbyScene());
}

engine::Scene* MXFirstLayer::lobbyScene() {
    return MXLobbyLayer::scene();
}
