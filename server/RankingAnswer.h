#pragma once

#include "GameStore.h"
#include "LevelPlaceCache.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace server {

/// The JSON document of a friend-ranking answer: "HAS_MORE", "ME", the page as "RANK100", the
/// whole level's places as "RANK200", "RANK300", "RANK500", and "RESULT", members in sorted
/// order as in every other answer. Written in one pass into one buffer sized for the page up
/// front: the hottest answer of the server costs no look-ups of member names, no escaping checks
/// of them and one allocation.
class RankingAnswer {
public:
    /// The places of the level's whole ranking the client groups a far-behind player by, in the
    /// order of `kGroupMembers`.
    static constexpr std::int64_t kGroupPlaces[] = {200, 300, 500};
    /// The members that carry them.
    static constexpr const char* kGroupMembers[] = {"RANK200", "RANK300", "RANK500"};
    /// How many there are.
    static constexpr std::size_t kGroups = std::size(kGroupPlaces);

    /// The answer for `ranking`, with `places` (one per `kGroupPlaces`; a place nobody holds yet
    /// reads as the "no time" ceiling with user id 0, so every real time is ahead of it).
    static std::string write(const RankingPage& ranking, const LevelPlaceCache::Places& places);
};

} // namespace server
