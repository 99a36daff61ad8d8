#pragma once

#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// A game user as friends see them.
struct Player {
    std::int64_t id = 0;
    std::string nick;
};

/// One place of a level's ranking.
struct RankEntry {
    std::int64_t userId = 0;
    std::string nick;
    /// Best time in µs.
    std::int64_t micros = 0;
    /// 1-based place.
    std::int64_t rank = 0;
};

/// One page of the ranking of a player and their friends on one level.
struct RankingPage {
    std::vector<RankEntry> entries;
    bool hasMore = false;
    /// The player's own place; absent while they have no time on the level.
    std::optional<RankEntry> me;
};

/// The game's data in the store: players and their sessions, friends, best times, life asks and
/// gifts. Every operation runs on the connection given at construction, in one transaction where
/// it changes more than one row, and throws `DatabaseError` when the store fails.
class GameStore {
public:
    /// Most ids one statement looks up at once.
    static constexpr std::size_t kMaxIdsPerLookup = 5000;

    explicit GameStore(Database& db) : m_db(db) {}

    /// Finds or creates the player of `deviceId` and makes `sessionHash` their only session.
    /// A new player is named `nick`, or "Rider <id>" when it is empty.
    Player login(const std::string& deviceId, const std::string& nick, const std::string& country,
                 const std::string& lang, const std::string& sessionHash, std::int64_t now);

    /// True when `sessionHash` is the live session of `userId` (used within the last
    /// `idleSeconds`); refreshes its last use.
    bool checkSession(std::int64_t userId, const std::string& sessionHash, std::int64_t now,
                      std::int64_t idleSeconds);

    /// Keeps the push token of the player's device.
    void setPushToken(std::int64_t userId, const std::string& token, const std::string& deviceId,
                      std::int64_t now);

    /// Binds `socialId` to the player (moving it from any earlier player), renames the player
    /// to `nick` when it is not empty, and befriends every player bound to one of
    /// `friendSocialIds`. Returns the players who were not friends before.
    std::vector<Player> bindSocial(std::int64_t userId, const std::string& socialId,
                                   const std::string& nick, double expires,
                                   const std::vector<std::string>& friendSocialIds,
                                   std::int64_t now);

    /// Befriends the players bound to two social ids, when both are bound.
    void befriendBySocialIds(const std::string& a, const std::string& b, std::int64_t now);

    /// Books a life request to each friend bound to one of `socialIds`; returns how many.
    std::int64_t askLife(std::int64_t userId, const std::vector<std::string>& socialIds,
                         std::int64_t now);

    /// True when every id in `ids` is a friend of the player.
    bool areFriends(std::int64_t userId, const std::vector<std::int64_t>& ids);

    /// Books a life gift from the player to each of `friendIds` (all friends) and settles their
    /// requests to the player.
    void giveLife(std::int64_t userId, const std::vector<std::int64_t>& friendIds,
                  std::int64_t now);

    /// Takes the gifts of `fromIds` to the player; returns how many there were.
    std::int64_t acceptLives(std::int64_t userId, const std::vector<std::int64_t>& fromIds);

    /// Friends waiting for a life from the player, oldest first.
    std::vector<Player> lifeAsksTo(std::int64_t userId, std::size_t limit);

    /// Friends whose gifts wait for the player, oldest first.
    std::vector<Player> lifeGiftsTo(std::int64_t userId, std::size_t limit);

    /// Keeps `micros` as the player's best time on `level` when it is their first or better
    /// than the one kept; true when it was stored.
    bool uploadScore(std::int64_t userId, std::int64_t level, std::int64_t micros,
                     std::int64_t now);

    /// Page `page` (0-based, `pageSize` entries) of the ranking of the player and their friends
    /// on `level`, read with the player's session in one statement, so a ranking read costs one
    /// trip to the store: nullopt when the session is refused (as `checkSession` decides).
    std::optional<RankingPage> friendRankingInSession(std::int64_t userId,
                                                      const std::string& sessionHash,
                                                      std::int64_t now, std::int64_t idleSeconds,
                                                      std::int64_t level, std::int64_t page,
                                                      std::int64_t pageSize);
    /// The one read of `friendRankingInSession` (shared with other threads' reads)...
    SqlResult friendRankingRead(std::int64_t userId, const std::string& sessionHash,
                                std::int64_t level);
    /// ... its statement (read-only, no transaction of its own) ...
    static std::string_view friendRankingStatement(SqlDialect dialect);
    /// ... its values ...
    static std::vector<SqlValue>
    friendRankingValues(std::int64_t userId, const std::string& sessionHash, std::int64_t level);
    /// ... and the ranking page from its rows, as `friendRankingInSession` gives it (the
    /// session's last use is updated here when it is due; the rows' nicks move into the page).
    std::optional<RankingPage> friendRankingFromRows(SqlResult& rows, std::int64_t userId,
                                                     const std::string& sessionHash,
                                                     std::int64_t now, std::int64_t idleSeconds,
                                                     std::int64_t page, std::int64_t pageSize);

    /// The entry at 1-based `place` of the whole ranking of `level`, if that many have a time.
    std::optional<RankEntry> placeOfLevel(std::int64_t level, std::int64_t place);

    /// A cheap statement that proves the store answers.
    void ping();

private:
    // The session's idle rule, once its row was found with `lastSeen`: false when it ended,
    // else its last use is written when that is due.
    bool keepSessionAlive(std::int64_t userId, const std::string& sessionHash,
                          std::int64_t lastSeen, std::int64_t now, std::int64_t idleSeconds);

    // Before a transaction changes friendships or nicks: on PostgreSQL it waits for the uploads
    // in flight and holds back new ones until it ends, so each sees the other's change in the
    // circles' times (taken before any row lock, so two such transactions queue, never
    // deadlock). SQLite has one writer at a time already.
    void lockCircles();

    Database& m_db;
};

/// "$first, $first+1, ..." for `count` parameters: the statement text depends only on how many
/// values there are, never on the values themselves.
std::string placeholders(std::size_t first, std::size_t count);

/// The integer in a result column (0 for NULL or garbage).
std::int64_t columnInt(const std::optional<std::string>& column);

} // namespace server
