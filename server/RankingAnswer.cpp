/*
 * Builds the answer text by advancing one write pointer through a string already sized to an upper
 * bound. The put helpers each write at the pointer and return the position just past their last
 * byte, so every call's result must be carried into the next. None of them is told where the
 * buffer ends: the bound summed up at the start of the write is what keeps them inside it.
 * Whatever is added to the output therefore has to be added to that sum as well.
 */
#include "RankingAnswer.h"

#include "LevelTable.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace server {

namespace {

// Room for any 64-bit integer, or any time in seconds with its six decimals and sign, in bytes.
constexpr std::size_t kNumberBytes = 24;
// A string byte escaped takes at most this many bytes ("\u001f").
constexpr std::size_t kEscapedByteBytes = 6;

// The fixed texts, in the order they are written.
constexpr char kOpen[] = "{\"HAS_MORE\":";
constexpr char kMe[] = ",\"ME\":{\"COINSGEMS\":";
constexpr char kRank[] = ",\"RANK\":";
// The leading brace closes the ME object.
constexpr char kPageOpen[] = "},\"RANK100\":[";
constexpr char kEntryOpen[] = "{\"COINSGEMS\":";
constexpr char kUid[] = ",\"UID\":";
constexpr char kNick[] = ",\"USER_GAMEINFO\":{\"NICKNAME\":";
constexpr char kEntryClose[] = "}}";
constexpr char kPlaceOpen[] = ":{\"COINSGEMS\":";
constexpr char kClose[] = ",\"RESULT\":{\"MSG\":\"\",\"STATUS\":1}}";

// N counts the terminating zero of the literal, which is never written.
template <std::size_t N> constexpr std::size_t length(const char (&)[N]) {
    return N - 1;
}

template <std::size_t N> char* put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The conversion result goes unchecked because the longest value, -9223372036854775808, takes 20
// characters.
char* putInt(char* at, std::int64_t number) {
    return std::to_chars(at, at + kNumberBytes, number).ptr;
}

// A time of `micros` whole microseconds in seconds, as `JsonWriter::secondsValue` writes it:
// six decimals with the trailing zeros cut down to one ("61.25", "0.0").
char* putSeconds(char* at, std::int64_t micros) {
    static constexpr std::uint64_t kMicrosPerSecond = 1000000;
    // Unsigned, so the most negative count has a magnitude too.
    std::uint64_t magnitude = static_cast<std::uint64_t>(micros);
    if (micros < 0) {
        *at++ = '-';
        magnitude = ~magnitude + 1;
    }
    // At most 13 digits come out here, so with sign, point and six decimals the text stays within
    // 21 bytes.
    at = std::to_chars(at, at + kNumberBytes, magnitude / kMicrosPerSecond).ptr;
    *at++ = '.';
    std::uint64_t fraction = magnitude % kMicrosPerSecond;
    char* const first = at;
    // The unit runs from 100000 down to 1, which keeps leading zeros: for 61250000 the fraction
    // 250000 gives "250000", and 50000 would give "050000".
    for (std::uint64_t unit = kMicrosPerSecond / 10; unit > 0; unit /= 10) {
        *at++ = static_cast<char>('0' + fraction / unit);
        fraction %= unit;
    }
    // The first decimal always stays, so "250000" becomes "25" and "000000" becomes "0".
    while (at - 1 > first && at[-1] == '0') {
        --at;
    }
    return at;
}

// A quoted JSON string with the escapes of `JsonWriter::value`: quote and backslash behind a
// backslash, other control bytes and DEL as "\u00xx", everything else as it is.
char* putString(char* at, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // bytes without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            *at++ = '\\';
            *at++ = c;
        } else if (byte < 0x20 || byte == 0x7F) {
            at = put(at, "\\u00");
            *at++ = kHex[byte >> 4];
            *at++ = kHex[byte & 0x0F];
        } else {
            *at++ = c;
        }
    }
    *at++ = '"';
    return at;
}

} // namespace

std::string RankingAnswer::write(const RankingPage& ranking,
                                 const LevelPlaceCache::Places& places) {
    constexpr std::size_t kFixedBytes = length(kOpen) + length("false") + length(kMe) +
                                        length(kRank) + length(kPageOpen) + length("]") +
                                        length(kClose) + 2 * kNumberBytes;
    // Four numbers: the time, the rank and the user id twice, once in the entry and once inside
    // USER_GAMEINFO. The comma is counted for the first entry too, one byte to spare.
    constexpr std::size_t kEntryBytes = length(",") + length(kEntryOpen) + length(kRank) +
                                        2 * length(kUid) + length(kNick) + length("\"\"") +
                                        length(kEntryClose) + 4 * kNumberBytes;
    constexpr std::size_t kPlaceBytes =
        length(",\"\"") + length(kPlaceOpen) + length(kUid) + length("}") + 2 * kNumberBytes;
    std::size_t bound = kFixedBytes;
    for (const RankEntry& entry : ranking.entries) {
        // Assumes every nickname byte is escaped: a 10-byte name reserves 60 bytes.
        bound += kEntryBytes + kEscapedByteBytes * entry.nick.size();
    }
    for (const char* member : kGroupMembers) {
        bound += kPlaceBytes + std::char_traits<char>::length(member);
    }
    // Given its full size, not just reserved, since the bytes are written through the data
    // pointer.
    std::string json(bound, '\0');
    char* at = json.data();

    at = put(at, kOpen);
    at = ranking.hasMore ? put(at, "true") : put(at, "false");
    at = put(at, kMe);
    // A player without an entry reads as time "0.0" and rank 0.
    at = putSeconds(at, ranking.me ? ranking.me->micros : 0);
    at = put(at, kRank);
    at = putInt(at, ranking.me ? ranking.me->rank : 0);
    at = put(at, kPageOpen);
    bool first = true;
    for (const RankEntry& entry : ranking.entries) {
        if (!first) {
            *at++ = ',';
        }
        first = false;
        at = put(at, kEntryOpen);
        at = putSeconds(at, entry.micros);
        at = put(at, kRank);
        at = putInt(at, entry.rank);
        at = put(at, kUid);
        at = putInt(at, entry.userId);
        at = put(at, kNick);
        at = putString(at, entry.nick);
        at = put(at, kUid);
        at = putInt(at, entry.userId);
        at = put(at, kEntryClose);
    }
    *at++ = ']';
    for (std::size_t i = 0; i < kGroups; ++i) {
        // A list shorter than the groups counts as places nobody holds, written as "1024.0" with
        // user id 0.
        const std::optional<RankEntry>* place = i < places.size() ? &places[i] : nullptr;
        const bool held = place && place->has_value();
        at = put(at, ",\"");
        at = put(at, std::string_view(kGroupMembers[i]));
        *at++ = '"';
        at = put(at, kPlaceOpen);
        at = putSeconds(at, held ? (*place)->micros : LevelTable::kNoTimeMicros);
        at = put(at, kUid);
        at = putInt(at, held ? (*place)->userId : 0);
        *at++ = '}';
    }
    at = put(at, kClose);
    // Cuts off the unused part of the bound; without it the answer would end in zero bytes.
    json.resize(static_cast<std::size_t>(at - json.data()));
    return json;
}

} // namespace server
