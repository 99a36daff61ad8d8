/*
 * Compares RankingAnswer::write, byte for byte, with the same JSON document built through the
 * general JsonWriter. throughWriter is the reference, and each case hands one page and one set of
 * places to both. The inputs aim at the spots where two writers could part ways: escaped
 * characters, long nicks, integer limits and absent optional values.
 */
#include "RankingAnswer.h"

#include "JsonWriter.h"
#include "LevelTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using server::RankEntry;
using server::RankingAnswer;
using server::RankingPage;
using namespace std::string_view_literals;

// The same document written member by member with the general writer (escapes and number forms
// included): the one-pass answer must give exactly these bytes.
std::string throughWriter(const RankingPage& ranking,
                          const server::LevelPlaceCache::Places& places) {
    std::string json;
    server::JsonWriter out(json);
    out.beginObject();
    // Bytes are compared, not parsed values, so the order of the members here is part of what is
    // checked.
    out.key("HAS_MORE").value(ranking.hasMore);
    out.key("ME").beginObject();
    // A player without an entry is written with time 0 and rank 0; the ME object itself is still
    // there.
    out.key("COINSGEMS").secondsValue(ranking.me ? ranking.me->micros : 0);
    out.key("RANK").value(ranking.me ? ranking.me->rank : std::int64_t{0});
    out.endObject();
    out.key("RANK100").beginArray();
    for (const RankEntry& entry : ranking.entries) {
        out.beginObject();
        out.key("COINSGEMS").secondsValue(entry.micros);
        out.key("RANK").value(entry.rank);
        out.key("UID").value(entry.userId);
        out.key("USER_GAMEINFO").beginObject();
        out.key("NICKNAME").value(entry.nick);
        out.key("UID").value(entry.userId);
        out.endObject();
        out.endObject();
    }
    out.endArray();
    // `places` needs an element for each of the kGroups groups, in the order of kGroupMembers.
    for (std::size_t i = 0; i < RankingAnswer::kGroups; ++i) {
        const std::optional<RankEntry>& place = places[i];
        out.key(RankingAnswer::kGroupMembers[i]).beginObject();
        // An unheld place gets kNoTimeMicros and user id 0, unlike ME above, where a missing time
        // is 0.
        out.key("COINSGEMS")
            .secondsValue(place ? place->micros : server::LevelTable::kNoTimeMicros);
        out.key("UID").value(place ? place->userId : 0);
        out.endObject();
    }
    out.key("RESULT").beginObject();
    out.key("MSG").value("");
    out.key("STATUS").value(std::int64_t{1});
    out.endObject();
    out.endObject();
    return json;
}

TEST(RankingAnswer, WritesTheSameBytesAsTheGeneralWriter) {
    // The limits give the longest numbers: 19 digits, plus a minus sign for the lowest, whose
    // positive counterpart does not fit in 64 bits.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t low = std::numeric_limits<std::int64_t>::min();
    // Nicks with every kind of byte an escape or the buffer's size depends on.
    const std::string nicks[] = {"",
                                 "Rider 7",
                                 "quote \" and \\ back",
                                 std::string("nul \0 tab \t del \x7F end"sv),
                                 "\x01\x1f\x20",
                                 "Ünïcødé 🏍",
                                 std::string(128, '"'),
                                 std::string(300, 'x')};
    // One empty optional per group, so each takes the no-time branch.
    const server::LevelPlaceCache::Places noPlaces(RankingAnswer::kGroups);
    // The gap lies between two held places, which shows that a missing one does not shift its
    // neighbours.
    const server::LevelPlaceCache::Places places = {RankEntry{31, "", 61250000, 200}, std::nullopt,
                                                    RankEntry{big, "", big, 500}};
    const server::LevelPlaceCache::Places extremes = {
        RankEntry{low, "", low, 200}, RankEntry{0, "", 0, 300}, RankEntry{-1, "", -1, 500}};
    struct Case {
        const char* name;
        RankingPage page;
        const server::LevelPlaceCache::Places* places;
    };
    RankingPage full;
    for (std::size_t i = 0; i < std::size(nicks); ++i) {
        const auto n = static_cast<std::int64_t>(i);
        // Fields are user id, nick, micros and rank. For i = 3 that is 1003, the NUL nick, 3000030
        // and 4; the time 3.000030 s has zeros at the front of its fraction, which must not get
        // lost.
        full.entries.push_back({1000 + n, nicks[i], 1000000 * n + 10 * n, n + 1});
    }
    full.hasMore = true;
    full.me = full.entries[3];
    RankingPage extreme;
    extreme.entries = {{big, "a", big, big}, {low, "b", low, low}, {0, "c", 0, 0}};
    extreme.me = RankEntry{low, "", low, low};
    const Case cases[] = {
        {"empty page, no time, no places", RankingPage{}, &noPlaces},
        {"one entry that is the player",
         RankingPage{{{5, "Me", 8780000, 1}}, false, RankEntry{5, "Me", 8780000, 1}}, &places},
        {"a full page of odd nicks", full, &places},
        {"extreme numbers", extreme, &extremes},
    };
    for (const Case& c : cases) {
        // The case name is printed on failure, since the nicks themselves are hard to read in a
        // log.
        EXPECT_EQ(RankingAnswer::write(c.page, *c.places), throughWriter(c.page, *c.places))
            << c.name;
    }
}

} // namespace
