#pragma once

#include "GameStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace server {

/// The places of each level's whole ranking that friend rankings report (200, 300, 500), kept
/// for a few seconds: they move slowly, and every ranking read needs them. Each server process
/// keeps its own; a cached place is at most `kMaxAgeSeconds` old.
class LevelPlaceCache {
public:
    /// Longest a cached place is served, in s.
    static constexpr int kMaxAgeSeconds = 5;

    /// The places `places` of `level`, read with `read` when the cached ones are too old.
    std::vector<std::optional<RankEntry>>
    places(std::int64_t level, const std::vector<std::int64_t>& places,
           const std::function<std::optional<RankEntry>(std::int64_t place)>& read);

private:
    struct Entry {
        std::chrono::steady_clock::time_point readAt;
        std::vector<std::optional<RankEntry>> places;
    };
    std::mutex m_mutex;
    std::map<std::int64_t, Entry> m_levels;
};

} // namespace server
