#include "LevelPlaceCache.h"

#include <gtest/gtest.h>

namespace {

using server::LevelPlaceCache;
using server::RankEntry;

constexpr std::int64_t kLevel = 1001;

// A level whose places 2 and 3 are held (player id = 10 × place, time = place s), counting
// the store reads.
struct FakeLevel {
    int reads = 0;
    std::int64_t lastHeld = 3;
    std::optional<RankEntry> read(std::int64_t place) {
        ++reads;
        if (place > lastHeld) {
            return std::nullopt;
        }
        return RankEntry{10 * place, "", place * 1'000'000, place};
    }
};

// Which stored times drop the cached places: any time ahead of the last cached place, a tie on
// it from a lower id, any time at all while the last place is empty; a time behind it cannot
// move any place and keeps them.
TEST(LevelPlaceCache, UploadsDropThePlacesTheyMayMove) {
    struct Case {
        std::int64_t lastHeld;
        std::int64_t userId;
        std::int64_t micros;
        bool dropped;
    };
    const Case cases[] = {
        {3, 99, 2'500'000, true},  // ahead of place 3
        {3, 29, 3'000'000, true},  // ties place 3's time, lower id: ahead of it
        {3, 31, 3'000'000, false}, // ties, higher id: behind
        {3, 99, 9'000'000, false}, // far behind
        {2, 99, 9'000'000, true},  // place 3 nobody holds: a new time may take it
    };
    for (const Case& c : cases) {
        LevelPlaceCache cache({2, 3});
        FakeLevel level{0, c.lastHeld};
        auto read = [&level](std::int64_t place) { return level.read(place); };
        LevelPlaceCache::Places first = cache.places(kLevel, read);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0]->userId, 20);
        cache.places(kLevel, read);
        EXPECT_EQ(level.reads, 2) << "cached places are served without a read";
        cache.timeStored(kLevel, c.userId, c.micros);
        cache.timeStored(kLevel + 1, 1, 1); // another level's upload changes nothing here
        cache.places(kLevel, read);
        EXPECT_EQ(level.reads, c.dropped ? 4 : 2) << c.userId << " " << c.micros;
    }
}

// A time stored while a read is under way may be missing from what that read saw: its places
// are answered but not kept, so the next read goes to the store again.
TEST(LevelPlaceCache, ReadOverlappingAnUploadIsNotKept) {
    LevelPlaceCache cache({2, 3});
    FakeLevel level;
    bool uploadDuringRead = true;
    auto read = [&](std::int64_t place) {
        if (uploadDuringRead) {
            uploadDuringRead = false;
            cache.timeStored(kLevel, 7, 500'000);
        }
        return level.read(place);
    };
    EXPECT_EQ(cache.places(kLevel, read).size(), 2u);
    cache.places(kLevel, read);
    EXPECT_EQ(level.reads, 4);
    cache.places(kLevel, read);
    EXPECT_EQ(level.reads, 4);
}

} // namespace
