#include "CNCommon.h"

#include "CNAnimation.h"

#include "BKDataStage.h"
#include "MXUtility.h"

#include "engine/UserDefault.h"

#include <cstdio>
#include <string>

static_assert(kCNSceneAmount == kBKSceneCount);

namespace {

/// Version of the first-launch archive; 0 (absent) means it has not been written yet.
constexpr const char* kArchiveVersionKey = "mxArchiveVersion";
constexpr int kArchiveVersion = 1;
/// Scene 0 opens with this many levels in a row.
constexpr int kFirstOpenLevels = 10;

std::string format(const char* pattern, int a) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string levelKey(int scene, int level, const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "level%d%02d%s", scene, level, what);
    return text;
}

void fillSceneTable() {
    for (int i = 0; i < kCNSceneAmount; ++i) {
        BKDataStage& stage = g_bkAloneScene[i];
        stage.ground = format("scene/scene%d_ground.png", i);
        stage.road = format("scene/scene%d_road.png", i);
        stage.rail = format("scene/scene%d_rail.png", i);
        stage.background2 = format("scene/scene%d_bg2.png", i);
        stage.background3 = format("scene/scene%d_bg3.png", i);
        stage.backgroundInfinity = format("scene/scene%d_bginfinity.jpg", i);
    }
}

void writeFirstLaunchArchive() {
    engine::UserDefault* settings = engine::UserDefault::sharedUserDefault();
    if (settings->getIntegerForKey(kArchiveVersionKey, 0) > 0) {
        return;
    }
    for (int s = 0; s < kCNSceneAmount; ++s) {
        for (int l = 0; l < kCNLevelAmount[s]; ++l) {
            settings->setBoolForKey(levelKey(s, l, "Lock").c_str(), true);
            settings->setIntegerForKey(levelKey(s, l, "Time").c_str(), kCNNoBestTime);
            settings->setIntegerForKey(levelKey(s, l, "Star").c_str(), 0);
            settings->setStringForKey(levelKey(s, l, "Video").c_str(), "");
            settings->setBoolForKey(levelKey(s, l, "IsFirstPlay").c_str(), true);
            settings->setBoolForKey(levelKey(s, l, "IsBreadRecord").c_str(), true);
        }
        settings->setIntegerForKey(format("scene%dCurrentLevel", s).c_str(), 0);
    }
    settings->setIntegerForKey("sceneCurrentStage", 0);
    for (int l = 0; l < kFirstOpenLevels; ++l) {
        settings->setBoolForKey(levelKey(0, l, "Lock").c_str(), false);
    }
    // Odd indices are the special levels (in scene 0 from level 11 on), open from the start.
    for (int s = 0; s < kCNSceneAmount; ++s) {
        for (int l = 1; l < kCNLevelAmount[s]; l += 2) {
            settings->setBoolForKey(levelKey(s, l, "Lock").c_str(), false);
        }
    }
    // The version goes in with the same flush as the values, so an interrupted first launch
    // writes the whole archive again next time.
    settings->setIntegerForKey(kArchiveVersionKey, kArchiveVersion);
    settings->flush();
}

} // namespace

void CNInitData() {
    MXUtility::setResourceDirectory(false);

    CNLoadAnimation();

    fillSceneTable();
    writeFirstLaunchArchive();
}
