#include "LevelTable.h"

// The level counts and star limits are the game's own tables: compiled in, not linked, so the
// server never disagrees with the game about which levels exist.
#include "CNCommon.h"
#include "MXLevelStarInfoTable.h"

#include <cmath>

namespace server {

bool LevelTable::isLevel(std::int64_t lv) {
    if (lv < 1000) {
        return false;
    }
    std::int64_t scene = lv / 1000 - 1;
    std::int64_t level = lv % 1000 - 1;
    return scene >= 0 && scene < kCNSceneAmount && level >= 0 && level < kCNLevelAmount[scene];
}

double LevelTable::threeStarSeconds(std::int64_t lv) {
    if (!isLevel(lv)) {
        return 0;
    }
    return MXLevelStarInfoFor(static_cast<int>(lv / 1000 - 1), static_cast<int>(lv % 1000 - 1))
        .threeStars;
}

std::int64_t LevelTable::floorMicros(std::int64_t lv, double fraction,
                                     const std::map<std::int64_t, double>& overrides) {
    auto it = overrides.find(lv);
    double seconds = it != overrides.end() ? it->second : threeStarSeconds(lv) * fraction;
    return static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond));
}

} // namespace server
