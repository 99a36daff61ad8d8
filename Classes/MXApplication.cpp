#include "MXApplication.h"

#include "BKDataGame.h"
#include "BKDefaults.h"
#include "BKEpochSetting.h"
#include "CNCommon.h"
#include "DDAD.h"
#include "DDApplication.h"
#include "DDDictionary.h"
#include "MXBike.h"
#include "MXFirstLayer.h"
#include "MXLevelUILayer.h"
#include "MXRaceLauncher.h"
#include "MXUtility.h"
#include "SHAssert.h"
#include "SHCacheManager.h"
#include "SHLanguages.h"
#include "SHPlatform.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sound.h"
#include "engine/UserDefault.h"

#include <cstdio>
#include <utility>

namespace {

constexpr const char* kSoundSwitchKey = "SANDBOX_SETTING_SOUND";
constexpr const char* kMusicSwitchKey = "SANDBOX_SETTING_MUSIC";
constexpr const char* kSkipSecondsKey = "SANDBOX_SKIP_SECONDS";
constexpr const char* kSkipCountKey = "SANDBOX_SKIP_COUNT";
constexpr const char* kUnsavedSettingsText = "Saved progress cannot be opened";
// The host never uses the trailing value of a local notification; the game always passes 1.
constexpr int kNotificationFlags = 1;

// In the order the game has always loaded them.
constexpr const char* kPreloadedEffectsBeforeMusic[] = {"es_stop.wav", "es_move.wav",
                                                        "es_slow.wav"};
constexpr const char* kPreloadedMusic[] = {"pk_bg.mp3", "main_bg.mp3"};
constexpr const char* kPreloadedEffectsAfterMusic[] = {
    "complete.mp3", "moto_exp.mp3", "start.mp3",  "hs_acc1.mp3", "hs_acc2.mp3", "deacc.mp3",
    "fall.mp3",     "baohu.mp3",    "button.mp3", "upgrade.mp3", "star.wav"};

constexpr const char* kShowMessagesKey = "MXApplication.showMessageBoxInUIThread";

std::string localised(const std::string& text) {
    return SHLanguages::curLanguages()->valueForString(text);
}

} // namespace

MXApplication::MXApplication() : m_receiver(*this) {}

MXApplication::MXApplication(MXLaunchRace race) : m_receiver(*this), m_launchRace(race) {}

MXApplication::~MXApplication() {
    engine::NotificationCenter::getInstance()->removeObserver(&m_receiver,
                                                              DDApplication::kNotification);
    // The director may outlive this object (tests make several); nothing of ours may stay
    // scheduled. The creator's reference keeps the count above zero while the scheduler lets go.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

MXApplication* MXApplication::sharedApplication() {
    return dynamic_cast<MXApplication*>(engine::Application::getInstance());
}

bool MXApplication::applicationDidFinishLaunching() {
    // 1. Ads are loaded now; the banner stays hidden.
    DDAD::loadAD();
    DDAD::showAD(false);

    // 2. The host attached its view already; a missing file is logged, not popped up.
    engine::Director* director = engine::Director::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPopupNotify(false);

    // 3. The design space is 320 points high and as wide as the window's shape.
    director->setDesignResolutionSize(SHPlatform::sharedPlatform()->getDeviceSize());

    // 4.
    engine::Sound& sound = engine::Sound::current();
    for (const char* effect : kPreloadedEffectsBeforeMusic) {
        sound.preloadEffect(effect);
    }
    for (const char* music : kPreloadedMusic) {
        sound.preloadBackgroundMusic(music);
    }
    for (const char* effect : kPreloadedEffectsAfterMusic) {
        sound.preloadEffect(effect);
    }

    // 5.–7.
    CNInitData();
    MXUtility::setResourceDirectory(true);
    SHSupports::SHCacheManager::shareManager()->setCachePath(files->getWritablePath());

    // 8.
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    // 9. The music's own volume is the music switch's business.
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    if (!settings->isOpen()) {
        // Held by another program past the wait, or unreadable: this run goes on with default
        // settings and keeps nothing of them, which the player must hear about once.
        engine::Platform::current().showMessageBox(localised("Notification"),
                                                   localised(kUnsavedSettingsText));
    }
    sound.setEffectsVolume(settings->getBoolForKey(kSoundSwitchKey, true) ? 1.0f : 0.0f);

    // 10.
    runFirstScene();

    // 11.–13.
    seedSkips();
    DDApplication::setLocalNotification(localised("Are you free now? Let's play the Velorak!"),
                                        kOpenAppNotificationId, BKDefaults::secondsOpenApp,
                                        kNotificationFlags);
    engine::NotificationCenter::getInstance()->addObserver(
        &m_receiver, engine::callfuncO_selector(&Receiver::received), DDApplication::kNotification,
        nullptr);
    return true;
}

void MXApplication::runFirstScene() {
    engine::Director* director = engine::Director::getInstance();
    if (!m_launchRace) {
        // The login behind the loading bar, then the lobby.
        director->runWithScene(MXFirstLayer::scene());
        return;
    }
    const MXLaunchRace race = *m_launchRace;
    BKDataGame* game = BKDataGame::shareGame();
    if (race.motoId) {
        game->motoID = *race.motoId;
    }
    if (race.roleId) {
        game->characterID = *race.roleId;
    }
    // The race goes on top at once, so the first frame shows it; the launcher first enters
    // the stage when the race is left.
    director->runWithScene(MXRaceLauncher::scene(race));
    director->pushScene(MXRaceLauncher::raceScene(race));
}

void MXApplication::seedSkips() {
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    // A store that could not be opened says 0 for a timer that may well be running: seeding
    // it now would plan a reminder out of step with the stored one.
    if (!settings->isOpen() || settings->getIntegerForKey(kSkipSecondsKey, 0) != 0) {
        return;
    }
    const auto now = static_cast<long long>(engine::Platform::current().now());
    // The key's integer form until 2038, whole seconds beyond.
    BKEpochSetting::write(kSkipSecondsKey, now);
    settings->setIntegerForKey(kSkipCountKey, BKDefaults::initSkips);
    settings->flush();
    if (BKDefaults::initSkips < BKDefaults::maxSkips) {
        DDApplication::setLocalNotification(localised("You have just earned a Skip"),
                                            kSkipNotificationId, BKDefaults::secondsPerSkip,
                                            kNotificationFlags);
    }
}

void MXApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::Sound& sound = engine::Sound::current();
    if (engine::UserDefault::sharedUserDefault()->getBoolForKey(kMusicSwitchKey, true) &&
        sound.isBackgroundMusicPlaying()) {
        sound.pauseBackgroundMusic();
    }
}

void MXApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    if (engine::UserDefault::sharedUserDefault()->getBoolForKey(kMusicSwitchKey, true)) {
        engine::Sound::current().resumeBackgroundMusic();
    }
}

// -- Host messages ---------------------------------------------------------------------------

void MXApplication::didReceiveNotification(engine::Ref* object) {
    const auto* dictionary = dynamic_cast<const DDDictionary*>(object);
    if (dictionary == nullptr) {
        return;
    }
    const std::optional<std::string> text =
        dictionary->valueForKey(DDApplication::kNotificationContent);
    if (!SH_ASSERT(text.has_value())) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pendingMessages.push_back(*text);
    }
    // During a race the text waits until the lobby enters the stage again.
    if (runningRace() == nullptr) {
        engine::Director::getInstance()->getScheduler()->schedule(
            [this](float dt) { showMessageBoxInUIThread(dt); }, this, kShowMessagesKey, 0, 0, 0,
            false);
    }
}

void MXApplication::showMessageBoxInUIThread(float) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const std::string title = localised("Notification");
    for (const std::string& text : m_pendingMessages) {
        engine::Platform::current().showMessageBox(title, text);
    }
    m_pendingMessages.clear();
}

std::vector<std::string> MXApplication::pendingMessages() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingMessages;
}

// -- The race in play ------------------------------------------------------------------------

MXLevelUILayer* MXApplication::runningRace() {
    // A race scene holds its controller; a pushed watch scene counts as a race too, since the
    // race it was pushed over is still in play under it.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (auto* race = dynamic_cast<MXLevelUILayer*>(child)) {
            return race;
        }
    }
    return nullptr;
}
