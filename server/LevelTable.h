#pragma once

#include <cstdint>
#include <map>

namespace server {

/// The game's levels as the server numbers them, (scene + 1) × 1000 + (level + 1), and the
/// fastest time the server believes for each.
class LevelTable {
public:
    /// Best times are kept in whole microseconds.
    static constexpr std::int64_t kMicrosPerSecond = 1000000;
    /// The game's "no time recorded" value, 61440 frames = 1024 s; no real time reaches it.
    static constexpr std::int64_t kNoTimeMicros = 1024 * kMicrosPerSecond;

    /// True when `lv` names one of the game's levels.
    static bool isLevel(std::int64_t lv);

    /// The three-star limit of a level, in s (0 for an unknown level).
    static double threeStarSeconds(std::int64_t lv);

    /// The fastest time accepted for `lv`, in µs: `overrides` when it names the level, else
    /// `fraction` of the level's three-star limit.
    static std::int64_t floorMicros(std::int64_t lv, double fraction,
                                    const std::map<std::int64_t, double>& overrides);
};

} // namespace server
