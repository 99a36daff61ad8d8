/*
 * Keeps the player's level progress and the pacing of interstitial ads in the key-value settings
 * store. Per-level values live under keys built from scene, level and a suffix, so nothing is
 * cached here and each getter reads the store again. Setters write the value and then flush,
 * unless a batch is open; a shared counter of open batches decides that, and the batch that brings
 * it back to zero does the flush for all of them. Level and scene indices are checked first, but a
 * failed check does not by itself stop the operation.
 */
#include "MXInfo.h"

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDataShare.h"
#include "BKDefaults.h"
#include "CNCommon.h"
#include "DDSpread.h"
#include "SHAssert.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <cstdio>

namespace {

constexpr const char* kSceneIndexKey = "sceneCurrentStage";
constexpr const char* kAdCountKey = "aloneEnterCount";
constexpr const char* kAdTimeKey = "aloneEnterTime";
/// Last level of scene 0's opening run, and the last level of its normal track.
constexpr int kSceneZeroOpeningLast = 9;
constexpr int kSceneZeroLastNormal = 38;

/// Open batches; setters flush only when there are none.
int g_openBatches = 0;

engine::UserDefault* settings() {
    return engine::UserDefault::sharedUserDefault();
}

// Every write in this class must end here or in a batch; a value set without either stays
// unflushed until some later flush.
void flushUnlessBatched() {
    if (g_openBatches == 0) {
        settings()->flush();
    }
}

bool isSceneInRange(int s) {
    return s >= 0 && s < kCNSceneAmount;
}

/// Reports an out-of-range scene under the calling operation's name.
void checkScene(int s, const char* function, int line) {
    SHSupports::SHAssert::check(isSceneInRange(s), __FILE__, function, line);
}

// The scene is tested again before the table is read, because a failed check returns and the index
// would fall outside kCNLevelAmount.
void checkLevel(int s, int l, const char* function, int line) {
    checkScene(s, function, line);
    // With a bad scene there is no level count to check against; that box is already shown.
    if (isSceneInRange(s)) {
        SHSupports::SHAssert::check(l >= 0 && l < kCNLevelAmount[s], __FILE__, function, line);
    }
}

std::string sceneKey(int s) {
    char key[64];
    std::snprintf(key, sizeof key, "scene%dCurrentLevel", s);
    return key;
}

void setBool(const std::string& key, bool value) {
    settings()->setBoolForKey(key.c_str(), value);
    flushUnlessBatched();
}

void setInteger(const std::string& key, int value) {
    settings()->setIntegerForKey(key.c_str(), value);
    flushUnlessBatched();
}

} // namespace

// Batches may nest, since only the count matters.
MXInfo::Batch::Batch(Flush flush) : m_flush(flush) {
    ++g_openBatches;
}

// Only the batch that brings the count to 0 flushes, and its own mode applies: an inner Now batch
// inside an outer InBackground one flushes nothing itself, and the whole set goes out in the
// background.
MXInfo::Batch::~Batch() {
    if (--g_openBatches == 0) {
        if (m_flush == Flush::InBackground) {
            settings()->flushInBackground();
        } else {
            settings()->flush();
        }
    }
}

bool MXInfo::waitUntilStored() {
    return settings()->waitForFlush();
}

// These are macros so that __func__ and __LINE__ name the calling method and not a shared helper.
#define MX_CHECK_SCENE(s) checkScene(s, __func__, __LINE__)
#define MX_CHECK_LEVEL(s, l) checkLevel(s, l, __func__, __LINE__)

// Scene 1, level 5 with "Star" gives "level105Star". Saved progress is found by this exact text,
// so changing the format would lose sight of values already stored.
std::string MXInfo::levelKey(int s, int l, const char* what) {
    char key[96];
    std::snprintf(key, sizeof key, "level%d%02d%s", s, l, what);
    return key;
}

// The stored flag is the inverse of the result: a level is closed only while true is stored under
// its key.
bool MXInfo::isLevelUnlocked(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return !settings()->getBoolForKey(levelKey(s, l, "Lock").c_str(), false);
}

void MXInfo::unlockLevel(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    setBool(levelKey(s, l, "Lock"), false);
}

// Scenes have no lock of their own; level 0's lock stands for the whole scene.
bool MXInfo::isSceneUnlocked(int s) {
    MX_CHECK_SCENE(s);
    return isLevelUnlocked(s, 0);
}

void MXInfo::unlockScene(int s) {
    MX_CHECK_SCENE(s);
    unlockLevel(s, 0);
    if (s == 1) {
        // Lives refill at another pace once scene 1 is open: plan the reminder again.
        const unsigned lives = BKDataGame::shareGame()->lives;
        if (lives < BKDefaults::fullLives) {
            BKDataShare::shareData()->sendLifeFullNotification(lives);
        }
    }
}

// In scene 0, level 9 is still normal and level 11 is special; in other scenes level 1 already is.
bool MXInfo::isSpecialLevel(int s, int l) {
    return l % 2 != 0 && (s != 0 || l > kSceneZeroOpeningLast);
}

// Scene 0 opens its first levels one by one (9 opens 10), then only even ones (10 opens 12, 36
// opens 38), and 38 opens scene 1.
void MXInfo::unlockNextLevel(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    if (!isSceneInRange(s) || isSpecialLevel(s, l)) {
        return;
    }
    if (s == 0) {
        if (l <= kSceneZeroOpeningLast) {
            unlockLevel(0, l + 1);
        } else if (l < kSceneZeroLastNormal) {
            unlockLevel(0, l + 2);
        } else {
            unlockScene(1);
        }
        return;
    }
    // The bound keeps l + 2 inside the scene. With 40 levels, 36 opens 38, while 38 is the last
    // normal level and opens the next scene. After the last scene nothing is left to open.
    if (l < kCNLevelAmount[s] - 2) {
        unlockLevel(s, l + 2);
    } else if (s + 1 < kCNSceneAmount) {
        unlockScene(s + 1);
    }
}

int MXInfo::getStarNumOfLevel(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return settings()->getIntegerForKey(levelKey(s, l, "Star").c_str(), 0);
}

void MXInfo::setStarNumOfLevel(int s, int l, int stars) {
    MX_CHECK_LEVEL(s, l);
    setInteger(levelKey(s, l, "Star"), stars);
}

int MXInfo::getBestTimeOfLevel(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return settings()->getIntegerForKey(levelKey(s, l, "Time").c_str(), 0);
}

void MXInfo::setBestTimeOfLevel(int s, int l, int frames) {
    MX_CHECK_LEVEL(s, l);
    setInteger(levelKey(s, l, "Time"), frames);
}

std::string MXInfo::getAloneVideoStr(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return settings()->getStringForKey(levelKey(s, l, "Video").c_str(), "");
}

void MXInfo::setAloneVideoStr(int s, int l, const std::string& recording) {
    MX_CHECK_LEVEL(s, l);
    settings()->setStringForKey(levelKey(s, l, "Video").c_str(), recording);
    flushUnlessBatched();
}

// A missing key reads as false, so a level counts as new only when true has been stored for it.
bool MXInfo::isFirstPlay(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return settings()->getBoolForKey(levelKey(s, l, "IsFirstPlay").c_str(), false);
}

void MXInfo::setIsFirstPlay(int s, int l, bool firstPlay) {
    MX_CHECK_LEVEL(s, l);
    setBool(levelKey(s, l, "IsFirstPlay"), firstPlay);
}

// Getter and setter must use the same key text, spelled exactly as it is in the stored data.
bool MXInfo::isBreakRecord(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    return settings()->getBoolForKey(levelKey(s, l, "IsBreadRecord").c_str(), false);
}

void MXInfo::setIsBreakRecord(int s, int l, bool breakRecord) {
    MX_CHECK_LEVEL(s, l);
    setBool(levelKey(s, l, "IsBreadRecord"), breakRecord);
}

int MXInfo::getLevelIndexOfScene(int s) {
    MX_CHECK_SCENE(s);
    return settings()->getIntegerForKey(sceneKey(s).c_str(), 0);
}

void MXInfo::setLevelIndexOfScene(int s, int l) {
    MX_CHECK_LEVEL(s, l);
    setInteger(sceneKey(s), l);
}

int MXInfo::getSceneIndex() {
    return settings()->getIntegerForKey(kSceneIndexKey, 0);
}

void MXInfo::setSceneIndex(int s) {
    MX_CHECK_SCENE(s);
    setInteger(kSceneIndexKey, s);
}

int MXInfo::getCompletedLeveOfScene(int s) {
    MX_CHECK_SCENE(s);
    // Returns before the loop, which would otherwise index the level table with a bad scene.
    if (!isSceneInRange(s)) {
        return 0;
    }
    int completed = 0;
    for (int l = 0; l < kCNLevelAmount[s]; ++l) {
        if (getStarNumOfLevel(s, l) > 0) {
            ++completed;
        }
    }
    return completed;
}

// The call is counted before the decision. While an ad is not yet due or none is cached, the count
// keeps growing, so one can be shown on the first later call that meets all conditions.
void MXInfo::aloneLoadChartBoost() {
    engine::UserDefault* store = settings();
    const int count = store->getIntegerForKey(kAdCountKey, 0) + 1;
    setInteger(kAdCountKey, count);

    const double now = engine::Platform::current().now();
    const BKDataChartboost* pacing = BKDataChartboost::shareChartboost();
    const double lastShown = store->getDoubleForKey(kAdTimeKey, 0.0);
    // A negative stored count must be ruled out before the cast, which would turn it into a huge
    // number. With 3 switches and a 60-second wait, the third call shows an ad after 61 seconds
    // but not after exactly 60.
    if (count >= 0 && static_cast<unsigned>(count) >= pacing->switches &&
        now - lastShown > pacing->frozenSwitches && DDSpread::hasCachedInterstitial()) {
        DDSpread::loadChartBoost();
        // Count and time are both set before the single flush, so they are saved together.
        store->setIntegerForKey(kAdCountKey, 0);
        store->setDoubleForKey(kAdTimeKey, now);
        flushUnlessBatched();
        return;
    }
    if (!DDSpread::hasCachedInterstitial()) {
        DDSpread::cacheInterstitial();
    }
}
