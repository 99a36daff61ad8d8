#include "LevelPlaceCache.h"

namespace server {

LevelPlaceCache::LevelPlaceCache(std::vector<std::int64_t> places)
    : m_placeNumbers(std::move(places)) {}

LevelPlaceCache::Places LevelPlaceCache::places(std::int64_t level, const Reader& read) {
    const auto now = std::chrono::steady_clock::now();
    {
        // Every ranking read passes here: readers of fresh places share the lock.
        std::shared_lock lock(m_mutex);
        auto found = m_levels.find(level);
        if (found != m_levels.end() && found->second.valid &&
            now - found->second.readAt < std::chrono::seconds(kMaxAgeSeconds)) {
            return found->second.places;
        }
    }
    std::uint64_t storedBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        Level& cached = m_levels[level];
        if (cached.valid && now - cached.readAt < std::chrono::seconds(kMaxAgeSeconds)) {
            return cached.places;
        }
        storedBefore = cached.stored;
    }
    // Read outside the lock: two threads may both read a stale level, which costs a read, never
    // a wrong answer.
    Places fresh;
    fresh.reserve(m_placeNumbers.size());
    for (std::int64_t place : m_placeNumbers) {
        fresh.push_back(read(place));
    }
    std::lock_guard lock(m_mutex);
    Level& cached = m_levels[level];
    if (cached.stored == storedBefore) {
        cached.readAt = now;
        cached.valid = true;
        cached.places = fresh;
    }
    return fresh;
}

void LevelPlaceCache::timeStored(std::int64_t level, std::int64_t userId, std::int64_t micros) {
    std::lock_guard lock(m_mutex);
    auto found = m_levels.find(level);
    if (found == m_levels.end()) {
        // Nothing cached and no read under way: a read registers its level before it reads.
        return;
    }
    Level& cached = found->second;
    // Times only ever improve and nobody's time is removed, so the entry at each place only
    // moves forward: a time behind the last place of any earlier read is behind it now too.
    if (cached.valid && !cached.places.empty() && cached.places.back()) {
        const RankEntry& last = *cached.places.back();
        if (micros > last.micros || (micros == last.micros && userId > last.userId)) {
            return;
        }
    }
    cached.valid = false;
    ++cached.stored;
}

} // namespace server
