/*
 * Turns the game's operations on players, sessions, friendships, life asks and gifts, and best
 * times into SQL on one connection. Callers pass in the current time and a digest of the session
 * id, so nothing here reads a clock. A login writes the session row that checkSession and the
 * friend ranking later test, both applying the idle rule through keepSessionAlive. The friend
 * ranking is split into a statement, its values and a step that builds the page from the rows, so
 * the read can also run apart from the rest. A friendship is stored as two rows, one in each
 * direction.
 */
#include "GameStore.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace server {

namespace {

// A session's last use is written at most this often (or a tenth of the idle time, when that is
// shorter), so a player's reads stay reads: an idle time of days needs no second-exact last use.
constexpr std::int64_t kSessionTouchSeconds = 3600;

// Expects the id in column 0 and the nick in column 1, so a SELECT passed in must list them in
// that order. A NULL nick becomes an empty one.
std::vector<Player> players(const SqlResult& result) {
    std::vector<Player> list;
    list.reserve(result.rows.size());
    for (const SqlRow& row : result.rows) {
        list.push_back({columnInt(row[0]), row[1].value_or("")});
    }
    return list;
}

} // namespace

// For example, placeholders(2, 3) gives "$2,$3,$4"; callers here start at 2 because $1 holds the
// user id. A count of 0 gives an empty text, and PostgreSQL rejects an empty IN list, so callers
// must rule that out first.
std::string placeholders(std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += ",";
        }
        text += "$" + std::to_string(first + i);
    }
    return text;
}

std::int64_t columnInt(const std::optional<std::string>& column) {
    if (!column) {
        return 0;
    }
    // from_chars leaves the value untouched when the text has no leading number or one too large
    // for 64 bits, so this 0 is what such a column yields.
    std::int64_t value = 0;
    std::from_chars(column->data(), column->data() + column->size(), value);
    return value;
}

Player GameStore::login(const std::string& deviceId, const std::string& nick,
                        const std::string& country, const std::string& lang,
                        const std::string& sessionHash, std::int64_t now) {
    Transaction transaction(m_db, true);
    // For a known device the conflict clause leaves out nick and created_at, so a returning player
    // keeps both. RETURNING then gives the stored nick, not the one passed in.
    SqlResult user = m_db.run(
        "INSERT INTO users (device_id, nick, country, lang, created_at, last_login) "
        "VALUES ($1, $2, $3, $4, $5, $5) "
        "ON CONFLICT (device_id) DO UPDATE SET country = excluded.country, lang = excluded.lang, "
        "last_login = excluded.last_login RETURNING id, nick",
        {deviceId, nick, country, lang, now});
    if (user.rows.empty()) {
        throw DatabaseError("login returned no player");
    }
    Player player{columnInt(user.rows[0][0]), user.rows[0][1].value_or("")};
    // The fallback name needs the id, which is known only once the row is in: player 42 becomes
    // "Rider 42". A returning player whose stored nick is empty is named here too.
    if (player.nick.empty()) {
        player.nick = "Rider " + std::to_string(player.id);
        m_db.run("UPDATE users SET nick = $2 WHERE id = $1", {player.id, player.nick});
    }
    // The conflict on user_id keeps one session per player: the new digest overwrites the old one,
    // so calls with the earlier session id fail the comparison in checkSession.
    m_db.run("INSERT INTO sessions (user_id, token_hash, last_seen) VALUES ($1, $2, $3) "
             "ON CONFLICT (user_id) DO UPDATE SET token_hash = excluded.token_hash, "
             "last_seen = excluded.last_seen",
             {player.id, sessionHash, now});
    transaction.commit();
    return player;
}

bool GameStore::checkSession(std::int64_t userId, const std::string& sessionHash, std::int64_t now,
                             std::int64_t idleSeconds) {
    SqlResult session =
        m_db.run("SELECT token_hash, last_seen FROM sessions WHERE user_id = $1", {userId});
    // No row means the player has no session; a NULL digest is refused the same way, before it
    // could be dereferenced below.
    if (session.rows.empty() || !session.rows[0][0]) {
        return false;
    }
    // Hashes of equal length: comparing them leaks nothing about the session id itself.
    if (*session.rows[0][0] != sessionHash) {
        return false;
    }
    return keepSessionAlive(userId, sessionHash, columnInt(session.rows[0][1]), now, idleSeconds);
}

bool GameStore::keepSessionAlive(std::int64_t userId, const std::string& sessionHash,
                                 std::int64_t lastSeen, std::int64_t now,
                                 std::int64_t idleSeconds) {
    // The limit itself still counts as live: with an idle time of 600 s, a session last used 600 s
    // ago passes and one of 601 s is refused.
    if (now - lastSeen > idleSeconds) {
        return false;
    }
    // With an idle time of 86400 s the tenth is 8640, so the 3600 s cap decides; with 6000 s the
    // write comes after 600 s. Below 10 s the integer division gives 0, and a session whose last
    // use isn't in the future is written on each check.
    if (now - lastSeen >= std::min(kSessionTouchSeconds, idleSeconds / 10)) {
        // Matching the digest as well keeps this from refreshing a session that a new login has
        // put in place since the row was read.
        m_db.run("UPDATE sessions SET last_seen = $3 WHERE user_id = $1 AND token_hash = $2",
                 {userId, sessionHash, now});
    }
    return true;
}

// Keeps one row per player, so a token from a second device replaces the first device's token and
// device id together.
void GameStore::setPushToken(std::int64_t userId, const std::string& token,
                             const std::string& deviceId, std::int64_t now) {
    m_db.run("INSERT INTO push_tokens (user_id, token, device_id, updated_at) "
             "VALUES ($1, $2, $3, $4) ON CONFLICT (user_id) DO UPDATE SET token = excluded.token, "
             "device_id = excluded.device_id, updated_at = excluded.updated_at",
             {userId, token, deviceId, now});
}

std::vector<Player> GameStore::bindSocial(std::int64_t userId, const std::string& socialId,
                                          const std::string& nick, double expires,
                                          const std::vector<std::string>& friendSocialIds,
                                          std::int64_t now) {
    Transaction transaction(m_db, true);
    lockCircles();
    // The insert below resolves conflicts on user_id only, so another player's binding of this
    // social id has to be removed first for the id to move over.
    m_db.run("DELETE FROM social_bindings WHERE social_id = $1 AND user_id <> $2",
             {socialId, userId});
    m_db.run("INSERT INTO social_bindings (user_id, social_id, nick, expires_at, bound_at) "
             "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (user_id) DO UPDATE SET "
             "social_id = excluded.social_id, nick = excluded.nick, "
             "expires_at = excluded.expires_at, bound_at = excluded.bound_at",
             {userId, socialId, nick, expires, now});
    // An empty nick leaves the player's name alone, and the comparison in the statement avoids
    // rewriting a row that already has this name.
    if (!nick.empty()) {
        m_db.run("UPDATE users SET nick = $2 WHERE id = $1 AND nick <> $2", {userId, nick});
    }
    std::vector<Player> added;
    // Looks the ids up in batches to keep each statement within the limit: 12000 ids run as 5000,
    // 5000 and 2000. An empty list runs no lookup at all.
    for (std::size_t start = 0; start < friendSocialIds.size(); start += kMaxIdsPerLookup) {
        std::size_t count = std::min(kMaxIdsPerLookup, friendSocialIds.size() - start);
        std::vector<SqlValue> params{userId};
        for (std::size_t i = 0; i < count; ++i) {
            params.emplace_back(friendSocialIds[start + i]);
        }
        SqlResult found = m_db.run("SELECT u.id, u.nick FROM social_bindings b JOIN users u ON "
                                   "u.id = b.user_id WHERE b.user_id <> $1 AND b.social_id IN (" +
                                       placeholders(2, count) + ") ORDER BY u.id",
                                   params);
        for (Player& other : players(found)) {
            // Only this direction's insert tells whether the friendship is new. A friend found
            // again in a later batch changes no row, so nobody is returned twice.
            SqlResult inserted =
                m_db.run("INSERT INTO friends (user_id, friend_id, since) VALUES ($1, $2, $3) "
                         "ON CONFLICT DO NOTHING",
                         {userId, other.id, now});
            // The same values with $1 and $2 swapped store the reverse direction, so the friend's
            // own lookups and rankings find the player too.
            m_db.run("INSERT INTO friends (user_id, friend_id, since) VALUES ($2, $1, $3) "
                     "ON CONFLICT DO NOTHING",
                     {userId, other.id, now});
            if (inserted.changedRows > 0) {
                added.push_back(std::move(other));
            }
        }
    }
    transaction.commit();
    return added;
}

void GameStore::befriendBySocialIds(const std::string& a, const std::string& b, std::int64_t now) {
    // The two lookups are joined without a link between them, so a row comes back only when both
    // ids are bound; one unbound id leaves the result empty.
    SqlResult found =
        m_db.run("SELECT x.user_id, y.user_id FROM social_bindings x, social_bindings y "
                 "WHERE x.social_id = $1 AND y.social_id = $2",
                 {a, b});
    if (found.rows.empty()) {
        return;
    }
    std::int64_t first = columnInt(found.rows[0][0]);
    std::int64_t second = columnInt(found.rows[0][1]);
    // Both ids can lead to one player, for instance when they are equal, and a player must not
    // become their own friend.
    if (first == second) {
        return;
    }
    lockCircles();
    for (auto [from, to] : {std::pair{first, second}, std::pair{second, first}}) {
        m_db.run("INSERT INTO friends (user_id, friend_id, since) VALUES ($1, $2, $3) "
                 "ON CONFLICT DO NOTHING",
                 {from, to, now});
    }
}

// Ids that are unbound or belong to someone who isn't a friend drop out in the join without an
// error, so the result can be smaller than the list passed in.
std::int64_t GameStore::askLife(std::int64_t userId, const std::vector<std::string>& socialIds,
                                std::int64_t now) {
    if (socialIds.empty()) {
        return 0;
    }
    std::vector<SqlValue> params{userId};
    // Ids beyond the first 5000 are ignored here, unlike in bindSocial, which goes through its
    // whole list in batches.
    std::size_t count = std::min(kMaxIdsPerLookup, socialIds.size());
    for (std::size_t i = 0; i < count; ++i) {
        params.emplace_back(socialIds[i]);
    }
    Transaction transaction(m_db, true);
    SqlResult found = m_db.run("SELECT b.user_id FROM social_bindings b JOIN friends f ON "
                               "f.friend_id = b.user_id AND f.user_id = $1 WHERE b.social_id IN (" +
                                   placeholders(2, count) + ")",
                               params);
    for (const SqlRow& row : found.rows) {
        // Asking the same friend again renews the time of the one pending request instead of
        // adding another. It moves back in the order of lifeAsksTo, yet still counts in the
        // result.
        m_db.run("INSERT INTO life_asks (from_user, to_user, created_at) VALUES ($1, $2, $3) "
                 "ON CONFLICT (from_user, to_user) DO UPDATE SET created_at = excluded.created_at",
                 {userId, columnInt(row[0]), now});
    }
    transaction.commit();
    return static_cast<std::int64_t>(found.rows.size());
}

// Compares the number of friend rows with the number of ids, so the ids must be distinct: {7, 7}
// finds one row against a size of 2 and gives false. An empty list is true, and a list over the
// lookup limit is refused without asking the store.
bool GameStore::areFriends(std::int64_t userId, const std::vector<std::int64_t>& ids) {
    if (ids.empty()) {
        return true;
    }
    if (ids.size() > kMaxIdsPerLookup) {
        return false;
    }
    std::vector<SqlValue> params{userId};
    params.insert(params.end(), ids.begin(), ids.end());
    SqlResult found =
        m_db.run("SELECT COUNT(*) FROM friends WHERE user_id = $1 AND friend_id IN (" +
                     placeholders(2, ids.size()) + ")",
                 params);
    return !found.rows.empty() &&
           columnInt(found.rows[0][0]) == static_cast<std::int64_t>(ids.size());
}

// Doesn't check friendship itself; the caller has to establish it first, as areFriends does.
void GameStore::giveLife(std::int64_t userId, const std::vector<std::int64_t>& friendIds,
                         std::int64_t now) {
    Transaction transaction(m_db, true);
    for (std::int64_t friendId : friendIds) {
        // A gift still waiting for this friend stays as it is, with its first time, so giving
        // twice before it is accepted leaves one gift.
        m_db.run("INSERT INTO life_gifts (from_user, to_user, created_at) VALUES ($1, $2, $3) "
                 "ON CONFLICT DO NOTHING",
                 {userId, friendId, now});
        // The roles are reversed here: the request being settled went from the friend ($2) to the
        // player ($1).
        m_db.run("DELETE FROM life_asks WHERE from_user = $2 AND to_user = $1", {userId, friendId});
    }
    transaction.commit();
}

std::int64_t GameStore::acceptLives(std::int64_t userId, const std::vector<std::int64_t>& fromIds) {
    if (fromIds.empty()) {
        return 0;
    }
    std::vector<SqlValue> params{userId};
    params.insert(params.end(), fromIds.begin(), fromIds.end());
    // Deleting and counting in one statement means a gift is counted once: a repeated call with
    // the same ids finds no rows and returns 0.
    SqlResult deleted = m_db.run("DELETE FROM life_gifts WHERE to_user = $1 AND from_user IN (" +
                                     placeholders(2, fromIds.size()) + ")",
                                 params);
    return deleted.changedRows;
}

// The user id breaks ties between equal times, so the order, and the cut made by the limit, is the
// same on every call.
std::vector<Player> GameStore::lifeAsksTo(std::int64_t userId, std::size_t limit) {
    return players(m_db.run("SELECT u.id, u.nick FROM life_asks a JOIN users u ON u.id = "
                            "a.from_user WHERE a.to_user = $1 ORDER BY a.created_at, u.id LIMIT $2",
                            {userId, static_cast<std::int64_t>(limit)}));
}

// Reading leaves the gifts in place; they go only when acceptLives deletes them.
std::vector<Player> GameStore::lifeGiftsTo(std::int64_t userId, std::size_t limit) {
    return players(m_db.run("SELECT u.id, u.nick FROM life_gifts g JOIN users u ON u.id = "
                            "g.from_user WHERE g.to_user = $1 ORDER BY g.created_at, u.id LIMIT $2",
                            {userId, static_cast<std::int64_t>(limit)}));
}

bool GameStore::uploadScore(std::int64_t userId, std::int64_t level, std::int64_t micros,
                            std::int64_t now) {
    // One statement: two uploads racing for the same player and level still keep the better.
    SqlResult result =
        m_db.run("INSERT INTO scores (user_id, level, micros, updated_at) VALUES ($1, $2, $3, $4) "
                 "ON CONFLICT (user_id, level) DO UPDATE SET micros = excluded.micros, "
                 "updated_at = excluded.updated_at WHERE excluded.micros < scores.micros",
                 {userId, level, micros, now});
    return result.changedRows > 0;
}

// Both variants take $1 as the level, $2 as the user id and $3 as the session digest, and return
// the same three columns. On SQLite the player's id is added to the friends' ids by UNION ALL,
// which removes no duplicates, so the friend_id <> $2 condition keeps the player from being listed
// twice.
std::string_view GameStore::friendRankingStatement(SqlDialect dialect) {
    // The session's row (user id NULL, its last use in the third column), then the best times
    // of the player and their friends (user id, nick, time: three columns, no NULL to send or
    // skip in each). PostgreSQL keeps them together per player and level in circle_times (see
    // the schema): one range of one index. On SQLite the player and their friends drive the join: a
    // ranking costs one look-up per friend, however many players have a time on the level (CROSS
    // JOIN keeps SQLite from turning the order round). Nothing in either needs a temporary table
    // (no UNION, no ORDER BY): a circle is at most a few thousand players, sorted here. Without the
    // session the times are dropped unread.
    return dialect == SqlDialect::Postgres
               ? "SELECT NULL, NULL, last_seen FROM sessions WHERE user_id = $2 AND token_hash = "
                 "$3 UNION ALL SELECT user_id, nick, micros FROM circle_times WHERE owner_id = $2 "
                 "AND level = $1"
               : "SELECT NULL, NULL, last_seen FROM sessions WHERE user_id = $2 AND token_hash = "
                 "$3 UNION ALL SELECT s.user_id, u.nick, s.micros FROM (SELECT "
                 "CAST($2 AS BIGINT) AS id UNION ALL SELECT friend_id FROM friends WHERE user_id = "
                 "$2 AND friend_id <> $2) c CROSS JOIN scores s JOIN users u ON u.id = s.user_id "
                 "WHERE s.user_id = c.id AND s.level = $1";
}

// The order must match the statement's $1 to $3, and the assignments in friendRankingRead must
// follow it too.
std::vector<SqlValue> GameStore::friendRankingValues(std::int64_t userId,
                                                     const std::string& sessionHash,
                                                     std::int64_t level) {
    return {level, userId, sessionHash};
}

SqlResult GameStore::friendRankingRead(std::int64_t userId, const std::string& sessionHash,
                                       std::int64_t level) {
    // The values live on with the thread: the session hash is copied into a text that already
    // has room, and the list is not made again for every read (the statement is done with them
    // when `read` returns).
    thread_local std::vector<SqlValue> params(3);
    params[0] = level;
    params[1] = userId;
    params[2] = sessionHash;
    return m_db.read(friendRankingStatement(m_db.dialect()), params);
}

std::optional<RankingPage>
GameStore::friendRankingInSession(std::int64_t userId, const std::string& sessionHash,
                                  std::int64_t now, std::int64_t idleSeconds, std::int64_t level,
                                  std::int64_t page, std::int64_t pageSize) {
    SqlResult rows = friendRankingRead(userId, sessionHash, level);
    return friendRankingFromRows(rows, userId, sessionHash, now, idleSeconds, page, pageSize);
}

// Tells the session's row from the times by its NULL user id, then checks the session before
// building anything of the page. The rows must stay in place during the call, because the sorted
// list points into them.
std::optional<RankingPage> GameStore::friendRankingFromRows(
    SqlResult& rows, std::int64_t userId, const std::string& sessionHash, std::int64_t now,
    std::int64_t idleSeconds, std::int64_t page, std::int64_t pageSize) {
    struct Time {
        std::int64_t userId;
        std::int64_t micros;
        SqlRow* row;
    };
    std::optional<std::int64_t> lastSeen;
    // Kept by the thread with its room, like the values.
    thread_local std::vector<Time> times;
    times.clear();
    times.reserve(rows.rows.size());
    for (SqlRow& row : rows.rows) {
        if (!row[0]) {
            lastSeen = columnInt(row[2]);
        } else {
            times.push_back({columnInt(row[0]), columnInt(row[2]), &row});
        }
    }
    // No session row means an unknown player or a different digest; a row that was found can still
    // have run out of idle time.
    if (!lastSeen || !keepSessionAlive(userId, sessionHash, *lastSeen, now, idleSeconds)) {
        return std::nullopt;
    }
    // Equal times are ordered by user id, so places don't shift between page reads of the same
    // data, and no two players share a place.
    std::sort(times.begin(), times.end(), [](const Time& a, const Time& b) {
        return a.micros != b.micros ? a.micros < b.micros : a.userId < b.userId;
    });
    RankingPage ranking;
    const std::int64_t first = page * pageSize;
    const auto total = static_cast<std::int64_t>(times.size());
    // With 45 times and 20 per page, page 2 starts at 40 and reserves 5; page 3 starts at 60,
    // where 45 - 60 is negative and the clamp makes it 0.
    ranking.entries.reserve(
        static_cast<std::size_t>(std::clamp<std::int64_t>(total - first, 0, pageSize)));
    // Runs over all the times, not just the page, because the player's own place is wanted even
    // when it lies on another page.
    for (std::int64_t i = 0; i < total; ++i) {
        const Time& time = times[static_cast<std::size_t>(i)];
        const bool onPage = i >= first && i < first + pageSize;
        if (!onPage && time.userId != userId) {
            continue;
        }
        // The rows are this read's own: their nicks move into the page.
        SqlRow::Column& nick = (*time.row)[1];
        RankEntry entry{time.userId, nick ? std::move(*nick) : std::string(), time.micros, i + 1};
        // This copy has to come before the move below, which would otherwise leave the player's
        // own entry without its nick.
        if (entry.userId == userId) {
            ranking.me = entry;
        }
        if (onPage) {
            ranking.entries.push_back(std::move(entry));
        }
    }
    // In the same example, page 1 ends at 40 and more follows, while page 2 would end at 60 and is
    // the last.
    ranking.hasMore = total > first + pageSize;
    return ranking;
}

// The place must be at least 1, since it is turned into a 0-based offset. Ties are ordered as in
// the friend ranking, and the nick of the returned entry stays empty.
std::optional<RankEntry> GameStore::placeOfLevel(std::int64_t level, std::int64_t place) {
    SqlResult row = m_db.run("SELECT s.user_id, s.micros FROM scores s WHERE s.level = $1 "
                             "ORDER BY s.micros, s.user_id LIMIT 1 OFFSET $2",
                             {level, place - 1});
    if (row.rows.empty()) {
        return std::nullopt;
    }
    return RankEntry{columnInt(row.rows[0][0]), "", columnInt(row.rows[0][1]), place};
}

// PostgreSQL accepts this lock only inside a transaction and holds it until that ends. The mode
// blocks other writers and other holders of the same lock, while plain reads of the table go on.
void GameStore::lockCircles() {
    if (m_db.dialect() == SqlDialect::Postgres) {
        m_db.run("LOCK TABLE circle_times IN SHARE ROW EXCLUSIVE MODE");
    }
}

// The result is ignored: a store that doesn't answer shows only as the exception from the call.
void GameStore::ping() {
    m_db.run("SELECT 1");
}

} // namespace server
