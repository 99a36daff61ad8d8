#include "BKDataShare.h"

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataSend.h"
#include "BKDefaults.h"
#include "BKEpochSetting.h"
#include "DDApplication.h"
#include "MXInfo.h"
#include "SHAssert.h"
#include "SHLanguages.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Platform.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

BKDataShare* g_share = nullptr;

/// Life period while scene 1 is still locked, in seconds.
constexpr int kSecondsPerLifeBeforeScene1 = 300;
/// Margin added to the planned full-lives and skip reminders, in seconds.
constexpr int kNotificationMargin = 60;
/// Period of the life timer, in seconds.
constexpr float kLifeTimerInterval = 1.0f;
/// Period of the skip timer, in seconds.
constexpr float kSkipTimerInterval = 30.0f;
/// Period of the friends' lives poll, in seconds.
constexpr float kPollInterval = static_cast<float>(BKDefaults::secondsPolling);
/// The lives-received poll runs this long after the life-requests poll, in seconds.
constexpr float kPollGiftsDelay = 10.0f;
constexpr const char* kPollAsksKey = "CheckHaveLifeAsk";
constexpr const char* kPollGiftsKey = "CheckHaveLifeRcv";
/// Server level numbers: (scene + 1) × 1000 + (level + 1).
constexpr unsigned kLevelNumberSceneFactor = 1000;
/// Largest magnitude of a stored moment taken at face value, in seconds (far past any clock,
/// well inside a double's exact integers); anything beyond is damage.
constexpr double kLargestSeconds = 1e15;

engine::UserDefault* settings() {
    return engine::UserDefault::sharedUserDefault();
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

/// The clock in whole seconds since the epoch.
long long nowSeconds() {
    const double now = engine::Platform::current().now();
    if (!std::isfinite(now)) {
        return 0;
    }
    return static_cast<long long>(std::floor(std::clamp(now, -kLargestSeconds, kLargestSeconds)));
}

void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

std::string uploadedScoreKey(unsigned scene, unsigned level) {
    char key[64];
    std::snprintf(key, sizeof key, BKDataShare::kUploadedScoreKeyFormat, scene, level);
    return key;
}

std::string imagePath(const char* pattern, unsigned id) {
    char path[96];
    std::snprintf(path, sizeof path, pattern, id);
    return path;
}

std::string localised(const char* key) {
    return SHLanguages::curLanguages()->valueForString(key);
}

/// Ids walk the ascending list; stop early once a larger id has gone by.
template <typename Record> const Record* findById(const std::vector<Record>& records, unsigned id) {
    for (const Record& record : records) {
        if (record.id == id) {
            return &record;
        }
        if (record.id > id) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

BKDataShare::BKDataShare()
    : m_rankInterface(BKInterfaceRank::create()), m_loginInterface(BKInterfaceLogin::create()),
      m_uploadInterface(BKInterfaceUpload::create()), m_lifeInterface(BKInterfaceLife::create()) {
    m_rankInterface->setDelegate(this);
    m_loginInterface->setDelegate(this);
    m_uploadInterface->setDelegate(this);
    m_lifeInterface->setDelegate(this);
}

BKDataShare::~BKDataShare() {
    // The interfaces may outlive us in an autorelease pool: nothing may report to us after.
    m_rankInterface->setDelegate(nullptr);
    m_loginInterface->setDelegate(nullptr);
    m_uploadInterface->setDelegate(nullptr);
    m_lifeInterface->setDelegate(nullptr);
}

BKDataShare* BKDataShare::shareData() {
    if (g_share == nullptr) {
        g_share = new BKDataShare;
        g_share->initLocalMapping();
        // The timers run for the whole run.
        g_share->scheduleUpdateLife();
        g_share->scheduleUpdateSkip();
        DDApplication::setDeviceTokenHandler(
            [](const std::string& token) { shareData()->setDeviceToken(token); });
    }
    return g_share;
}

void BKDataShare::purgeShareData() {
    if (g_share != nullptr) {
        DDApplication::setDeviceTokenHandler({});
        scheduler()->unscheduleAllForTarget(g_share);
        g_share->release();
        g_share = nullptr;
    }
}

void BKDataShare::initLocalMapping() {
    SH_ASSERT(m_motos.empty());
    for (unsigned id = 1; id <= BKDefaults::kMotoCount; ++id) {
        BKDataMoto moto;
        mapMoto(id, moto);
        m_motos.push_back(moto);
    }
    SH_ASSERT(m_characters.empty());
    for (unsigned id = 1; id <= BKDefaults::kRoleCount; ++id) {
        BKDataCharacter character;
        mapCharacter(id, character);
        m_characters.push_back(character);
    }
}

void BKDataShare::mapMoto(unsigned id, BKDataMoto& moto) const {
    if (!SH_ASSERT(id >= 1 && id <= BKDefaults::kMotoCount)) {
        return;
    }
    const std::size_t row = id - 1;
    moto.id = id;
    for (std::size_t i = 0; i < BKDefaults::kMotoCfgCount; ++i) {
        moto.cfg[i] = BKDefaults::cfgMoto[row][i];
    }
    moto.name = localised(BKDefaults::nameMoto[row]);
    moto.shopImage = imagePath("mt/moto%u_shop.png", id);
    moto.description = localised(BKDefaults::descriptionMoto[row]);
    moto.wheelImage = imagePath("moto/moto%u_wheel.png", id);
    moto.backForkImage = imagePath("moto/moto%u_backFork.png", id);
    moto.frontForkImage = imagePath("moto/moto%u_frontFork.png", id);
    moto.chassisImage = imagePath("moto/moto%u_chassis.png", id);
}

void BKDataShare::mapCharacter(unsigned id, BKDataCharacter& character) const {
    if (!SH_ASSERT(id >= 1 && id <= BKDefaults::kRoleCount)) {
        return;
    }
    character.id = id;
    character.avatarImage = imagePath("avatar/tx_p%u_1.png", id);
    character.bodyImage = imagePath("role/role%u_body.png", id);
    character.name = localised(BKDefaults::nameRole[id - 1]);
    character.picture = imagePath("character/p%u_1.png", id);
    character.secondPicture = character.picture;
}

const BKDataMoto* BKDataShare::getMoto(unsigned id) const {
    return findById(m_motos, id);
}

const BKDataCharacter* BKDataShare::getCharacter(unsigned id) const {
    return findById(m_characters, id);
}

// -- Lives -------------------------------------------------------------------------------------

int BKDataShare::getSecondsPerLife() const {
    if (!MXInfo::isSceneUnlocked(1)) {
        return kSecondsPerLifeBeforeScene1;
    }
    const int stored = settings()->getIntegerForKey(kSecondsPerLifeKey, BKDefaults::secondsPerLife);
    // A damaged value must not stop the refill (or divide by zero).
    return stored > 0 ? stored : BKDefaults::secondsPerLife;
}

long long BKDataShare::countdownStart() const {
    const double stored = settings()->getDoubleForKey(kLifeCountdownKey, 0);
    if (!std::isfinite(stored) || std::fabs(stored) > kLargestSeconds) {
        return 0;
    }
    return static_cast<long long>(std::floor(stored));
}

void BKDataShare::setCountdownStart(long long seconds) {
    settings()->setDoubleForKey(kLifeCountdownKey, static_cast<double>(seconds));
    settings()->flush();
}

void BKDataShare::lifeUpdate(float /*dt*/) {
    BKDataGame* game = BKDataGame::shareGame();
    if (game->lives >= BKDefaults::fullLives) {
        return;
    }
    const long long now = nowSeconds();
    long long start = countdownStart();
    if (start == 0) {
        start = now;
        setCountdownStart(start);
    }
    const long long elapsed = now - start;
    // A clock set back waits until it passes the countdown's start again.
    if (elapsed < 0) {
        return;
    }
    const long long period = getSecondsPerLife();
    const long long earned = elapsed / period;
    if (earned == 0) {
        return;
    }
    if (game->lives + earned < BKDefaults::fullLives) {
        game->lives += static_cast<unsigned>(earned);
        setCountdownStart(now - elapsed % period);
    } else {
        game->lives = BKDefaults::fullLives;
    }
    game->flush();
    sendLifeFullNotification(game->lives);
    post(kRefreshNotification);
}

void BKDataShare::scheduleUpdateLife() {
    scheduler()->scheduleSelector(engine::schedule_selector(&BKDataShare::lifeUpdate), this,
                                  kLifeTimerInterval, false);
}

void BKDataShare::unScheduleUpdateLife() {
    scheduler()->unscheduleSelector(engine::schedule_selector(&BKDataShare::lifeUpdate), this);
}

int BKDataShare::getLastTimeOfLifeCountdown() {
    const unsigned lives = BKDataGame::shareGame()->lives;
    if (lives >= BKDefaults::fullLives) {
        return 0;
    }
    const long long now = nowSeconds();
    long long start = countdownStart();
    if (start == 0) {
        start = now;
        setCountdownStart(start);
    }
    const long long elapsed = now - start;
    const long long period = getSecondsPerLife();
    if (elapsed < 0) {
        return static_cast<int>(std::min<long long>(period - elapsed, INT_MAX));
    }
    const long long rest = elapsed % period;
    if (rest != 0) {
        return static_cast<int>(period - rest);
    }
    // A countdown that starts this very second has its whole period ahead. A whole period
    // that has passed before the timer ran: the last missing life is as good as here,
    // otherwise the next one starts its period.
    if (elapsed == 0 || lives != BKDefaults::fullLives - 1) {
        return static_cast<int>(period);
    }
    return 0;
}

void BKDataShare::lifeReduce(unsigned lives) {
    BKDataGame* game = BKDataGame::shareGame();
    if (game->lives == 0) {
        return;
    }
    lives = std::min(lives, game->lives);
    if (game->lives >= BKDefaults::fullLives && game->lives - lives < BKDefaults::fullLives) {
        // The refill countdown starts when the player drops below full.
        setCountdownStart(nowSeconds());
    }
    game->lives -= lives;
    game->flush();
    sendLifeFullNotification(game->lives);
    post(kRefreshNotification);
}

void BKDataShare::lifeIncrease(unsigned lives) {
    BKDataGame* game = BKDataGame::shareGame();
    // Gifts may pass the full count, but never wrap the counter.
    game->lives = lives > UINT_MAX - game->lives ? UINT_MAX : game->lives + lives;
    game->flush();
    sendLifeFullNotification(game->lives);
    post(kRefreshNotification);
}
void BKDataShare::sendLifeFullNotification(unsigned lives) {
    if (lives >= BKDefaults::fullLives) {
        DDApplication::cancelLocalNotification(kLifeNotificationId);
        return;
    }
    if (!settings()->isOpen()) {
        return; // the pace would be the default one, not the player's
    }
    // The part of the running countdown that has already passed is not taken off.
    const int seconds =
        getSecondsPerLife() * static_cast<int>(BKDefaults::fullLives - lives) + kNotificationMargin;
    DDApplication::setLocalNotification(
        localised("Your Life has been refilled! let's start to play!"), kLifeNotificationId,
        seconds, 1);
}

// -- Skips -------------------------------------------------------------------------------------

int BKDataShare::getSkips() const {
    return settings()->getIntegerForKey(kSkipCountKey, 0);
}

void BKDataShare::setSkips(int skips) {
    if (skips == getSkips()) {
        return;
    }
    settings()->setIntegerForKey(kSkipCountKey, skips);
    settings()->flush();
}

long long BKDataShare::lastSkipGrant() const {
    return BKEpochSetting::read(kSkipSecondsKey, 0);
}

void BKDataShare::skipUpdate(float /*dt*/) {
    const long long last = lastSkipGrant();
    // Not seeded yet: the first launch seeds it with its own time and the first skip.
    if (last == 0) {
        return;
    }
    const long long now = nowSeconds();
    const long long elapsed = now - last;
    if (elapsed < 0) {
        // The clock went back past the last grant: nothing is granted for negative time, and
        // the week restarts at the present clock, so a clock that was once far ahead does not
        // hold the skips back until it is reached again.
        BKEpochSetting::write(kSkipSecondsKey, now);
        settings()->flush();
        updateNotification();
        return;
    }
    const long long weeks = elapsed / BKDefaults::secondsPerSkip;
    if (weeks <= 0) {
        return;
    }
    // The grant time moves on even at the maximum: weeks spent there earn nothing.
    BKEpochSetting::write(kSkipSecondsKey, now - elapsed % BKDefaults::secondsPerSkip);
    settings()->flush();
    const int before = getSkips();
    if (before < BKDefaults::maxSkips) {
        increaseSkips(static_cast<int>(std::min<long long>(weeks, BKDefaults::maxSkips)), false);
        m_incrementSkip = static_cast<unsigned>(std::max(getSkips() - before, 0));
        post(kChangedSkipsNotification);
    }
}

void BKDataShare::scheduleUpdateSkip() {
    skipUpdate(0);
    scheduler()->scheduleSelector(engine::schedule_selector(&BKDataShare::skipUpdate), this,
                                  kSkipTimerInterval, false);
}

void BKDataShare::unScheduleUpdateSkip() {
    scheduler()->unscheduleSelector(engine::schedule_selector(&BKDataShare::skipUpdate), this);
}

void BKDataShare::increaseSkips(int skips, bool aboveMaximum) {
    const long long current = getSkips();
    long long count = current + std::max(skips, 0);
    if (count > BKDefaults::maxSkips && !aboveMaximum) {
        count = BKDefaults::maxSkips;
    }
    setSkips(static_cast<int>(std::min<long long>(count, INT_MAX)));
    updateNotification();
}

void BKDataShare::decreaseSkips(int skips) {
    const int current = getSkips();
    if (skips >= 0 && skips <= current) {
        setSkips(current - skips);
    }
    updateNotification();
}

void BKDataShare::updateNotification() {
    if (getSkips() >= BKDefaults::maxSkips) {
        DDApplication::cancelLocalNotification(kSkipNotificationId);
        return;
    }
    if (!settings()->isOpen()) {
        return; // the skip timer would be the default one, out of step with the stored one
    }
    const long long sinceGrant = nowSeconds() - lastSkipGrant();
    // A clock that jumped ahead of the timer's last run would give a moment in the past.
    const long long seconds = std::clamp<long long>(
        BKDefaults::secondsPerSkip + kNotificationMargin - sinceGrant, 0, INT_MAX);
    DDApplication::setLocalNotification(localised("You have just earned a Skip"),
                                        kSkipNotificationId, static_cast<int>(seconds), 1);
}

// -- Friends' lives poll -----------------------------------------------------------------------

void BKDataShare::StartLifeSchedule() {
    if (m_isPlayingGame) {
        return;
    }
    CheckHaveLifeAsk();
    CheckHaveLifeRcv();
    // Scheduling a running poll again only sets its intervals.
    scheduler()->schedule([this](float) { CheckHaveLifeAsk(); }, this, kPollAsksKey, kPollInterval,
                          engine::kRepeatForever, 0, false);
    scheduler()->schedule([this](float) { CheckHaveLifeRcv(); }, this, kPollGiftsKey, kPollInterval,
                          engine::kRepeatForever, kPollGiftsDelay, false);
}

void BKDataShare::StopLifeSchedule() {
    scheduler()->unschedule(kPollAsksKey, this);
    scheduler()->unschedule(kPollGiftsKey, this);
}

void BKDataShare::CheckHaveLifeAsk() {
    BKDataSend send;
    send.fillData();
    m_lifeInterface->setDelegate(this);
    m_lifeInterface->lifeRequests(send);
}

void BKDataShare::CheckHaveLifeRcv() {
    BKDataSend send;
    send.fillData();
    m_lifeInterface->setDelegate(this);
    m_lifeInterface->lifeReceives(send);
}

void BKDataShare::lifeRequestsDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface*) {
    if (record.status != 1) {
        return;
    }
    m_lifeAsks = record;
    if (!m_lifeAsks.friends.empty()) {
        StopLifeSchedule();
        post(kLifeAsNotification);
    }
}

void BKDataShare::lifeReceivesDidFinish(const BKDataRcvLifeAsk& record, BKNetInterface*) {
    if (record.status != 1) {
        return;
    }
    m_lifeGifts = record;
    if (!m_lifeGifts.friends.empty()) {
        StopLifeSchedule();
        post(kLifeAsNotification);
    }
}

// -- Login ---------------------------------------------------------------------------------------

bool BKDataShare::isNeedLogin() {
    return BKDataGame::shareGame()->uid == BKDefaults::uid;
}

void BKDataShare::login() {
    if (m_loggingIn) {
        return;
    }
    m_loginProgress = 0;
    m_loggingIn = true;
    BKDataSendLogin send;
    send.fillData();
    m_loginInterface->login(send);
}

void BKDataShare::loginProgressDidChanged(double progress, BKNetInterface*) {
    m_loginProgress = progress;
}

void BKDataShare::loginDidFinished(const BKDataRcvLogin& record, BKNetInterface*) {
    // Taken first, so the token upload below already carries the new session.
    m_loginInfo = record;
    if (record.status == 1) {
        BKDataGame* game = BKDataGame::shareGame();
        if (record.gameInfo.uid != game->uid || record.gameInfo.nick != game->nick) {
            game->uid = record.gameInfo.uid;
            game->nick = record.gameInfo.nick;
            game->flush();
        }

        engine::UserDefault* store = settings();
        const int stored = store->getIntegerForKey(kSecondsPerLifeKey, BKDefaults::secondsPerLife);
        // A period that the stored integer cannot hold is no period.
        if (record.secondsPerLife != 0 && record.secondsPerLife <= INT_MAX &&
            static_cast<int>(record.secondsPerLife) != stored) {
            store->setIntegerForKey(kSecondsPerLifeKey, static_cast<int>(record.secondsPerLife));
            store->flush();
            if (game->lives < BKDefaults::fullLives) {
                sendLifeFullNotification(game->lives);
            }
        }

        BKDataChartboost* pacing = BKDataChartboost::shareChartboost();
        if (record.chartboost.switches != pacing->switches ||
            record.chartboost.frozenSwitches != pacing->frozenSwitches) {
            pacing->switches = record.chartboost.switches;
            pacing->frozenSwitches = record.chartboost.frozenSwitches;
            pacing->flush();
        }

        uploadToken();
    }
    m_loggingIn = false;
    engine::NotificationCenter::getInstance()->postNotification(kNotificationLoggedIn,
                                                                &m_loginInfo);
}

// -- Device token --------------------------------------------------------------------------------

void BKDataShare::setDeviceToken(const std::string& token) {
    m_deviceToken = token;
    uploadToken();
}

void BKDataShare::uploadToken() {
    if (m_deviceToken.empty() || m_tokenUploadResult.status == 1 || isNeedLogin()) {
        return;
    }
    BKDataSendUploadToken send;
    send.fillData();
    m_uploadInterface->uploadToken(send);
}

void BKDataShare::uploadTokenDidFinish(const BKDataRcv& record, BKNetInterface*) {
    m_tokenUploadResult = record;
}

// -- Score upload --------------------------------------------------------------------------------

float BKDataShare::getUploadedScore(unsigned scene, unsigned level) {
    return settings()->getFloatForKey(uploadedScoreKey(scene, level).c_str(), 0);
}

void BKDataShare::uploadScore(unsigned scene, unsigned level, float seconds) {
    const float uploaded = getUploadedScore(scene, level);
    if (uploaded != 0 && !(uploaded > seconds)) {
        return;
    }
    engine::RefPtr<BKDataSendScore> send(new BKDataSendScore);
    send->release(); // the RefPtr holds the only reference
    send->fillData();
    send->lv = (scene + 1) * kLevelNumberSceneFactor + (level + 1);
    send->score = seconds;
    // The answer finds the time it was for here.
    m_rankInterface->setUserInfo(send.get());
    m_rankInterface->setDelegate(this);
    m_rankInterface->uploadScore(*send);
}

void BKDataShare::uploadScoreDidFinished(const BKDataRcv& record, BKNetInterface* interface) {
    BKNetInterface* from = interface != nullptr ? interface : m_rankInterface.get();
    const auto* sent = dynamic_cast<const BKDataSendScore*>(from->getUserInfo());
    if (record.status != 1 || sent == nullptr) {
        return;
    }
    const unsigned scene = sent->lv / kLevelNumberSceneFactor - 1;
    const unsigned level = sent->lv % kLevelNumberSceneFactor - 1;
    settings()->setFloatForKey(uploadedScoreKey(scene, level).c_str(), sent->score);
    settings()->flush();
}
