#pragma once

#include "GameStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace server {

/// Some places of each level's whole ranking (for friend rankings: 200, 300, 500), kept for a
/// few seconds: every ranking read needs them, and they move slowly.
///
/// What a reader may see: within this process a time stored (and reported by `timeStored`)
/// before a read began is always in that read's places — an upload drops the level's cached
/// places, and a read that was already under way when a time came in does not put its
/// possibly older places into the cache. Times stored through other server processes reach
/// the places here at most `kMaxAgeSeconds` later.
class LevelPlaceCache {
public:
    /// Longest a cached place is served, in s.
    static constexpr int kMaxAgeSeconds = 5;
    /// The entries at the places, in the order of the places; nullopt where nobody holds one.
    using Places = std::vector<std::optional<RankEntry>>;
    /// Reads the entry at one 1-based place of the level from the store.
    using Reader = std::function<std::optional<RankEntry>(std::int64_t place)>;

    /// Keeps the places `places` (1-based, increasing) of every level.
    explicit LevelPlaceCache(std::vector<std::int64_t> places);

    /// The places of `level`, read with `read` when the cached ones are too old or dropped.
    Places places(std::int64_t level, const Reader& read);

    /// Reports that `micros` is now the best time of `userId` on `level` (stored and committed).
    /// The level's places are dropped unless the time ranks behind the last cached place: then
    /// the player was and stays behind every kept place, and none of them moved.
    void timeStored(std::int64_t level, std::int64_t userId, std::int64_t micros);

private:
    struct Level {
        std::chrono::steady_clock::time_point readAt;
        bool valid = false;
        /// Counts the times stored on the level; a read stores its places only when no time
        /// came in while it was reading.
        std::uint64_t stored = 0;
        Places places;
    };

    const std::vector<std::int64_t> m_placeNumbers;
    std::shared_mutex m_mutex;
    std::map<std::int64_t, Level> m_levels;
};

} // namespace server
