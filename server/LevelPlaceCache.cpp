#include "LevelPlaceCache.h"

namespace server {

std::vector<std::optional<RankEntry>>
LevelPlaceCache::places(std::int64_t level, const std::vector<std::int64_t>& places,
                        const std::function<std::optional<RankEntry>(std::int64_t place)>& read) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        auto found = m_levels.find(level);
        if (found != m_levels.end() && found->second.places.size() == places.size() &&
            now - found->second.readAt < std::chrono::seconds(kMaxAgeSeconds)) {
            return found->second.places;
        }
    }
    // Read outside the lock: two threads may both read a stale level, which costs a read, never
    // a wrong answer.
    std::vector<std::optional<RankEntry>> fresh;
    for (std::int64_t place : places) {
        fresh.push_back(read(place));
    }
    std::lock_guard lock(m_mutex);
    m_levels[level] = Entry{now, fresh};
    return fresh;
}

} // namespace server
