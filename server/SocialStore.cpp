/*
 * Keeps members, friendships, invites and app requests in SQL tables, reached through the one
 * database reference the store is given. Callers see social ids as text while the tables hold row
 * ids, so accountIdOf and socialIdOf convert at the boundary. The token hash and expiry that login
 * writes are what authenticate later compares. A friendship is stored once per direction by
 * addFriend, which lets friendsOf and friendsAmong search by account_id alone, and sendRequest
 * delivers only to the ids friendsAmong returns.
 */
#include "SocialStore.h"

#include "GameStore.h"

#include <charconv>

namespace server {

namespace {

// Every query passed here must select id, name and friend_code first and in that order; further
// columns are ignored, so authenticate can append its token columns. A NULL name or code becomes
// empty text.
std::vector<SocialAccount> accounts(const SqlResult& result) {
    std::vector<SocialAccount> list;
    for (const SqlRow& row : result.rows) {
        std::int64_t id = columnInt(row[0]);
        list.push_back({id, SocialStore::socialIdOf(id), row[1].value_or(""), row[2].value_or("")});
    }
    return list;
}

} // namespace

std::optional<std::int64_t> SocialStore::accountIdOf(const std::string& socialId) {
    std::int64_t value = 0;
    auto [end, code] = std::from_chars(socialId.data(), socialId.data() + socialId.size(), value);
    // Only the exact text socialIdOf would produce is accepted. "100000000042" gives 42, while
    // "100000000000" fails because row ids start above zero. Trailing characters leave `end` short
    // of the text's end, and too large a number sets `code`. Converting back catches leading
    // zeros, which from_chars would accept, so one member can't be named by two different texts.
    if (socialId.empty() || socialId[0] == '-' || code != std::errc() ||
        end != socialId.data() + socialId.size() || value <= kSocialIdBase ||
        socialIdOf(value - kSocialIdBase) != socialId) {
        return std::nullopt;
    }
    return value - kSocialIdBase;
}

std::string SocialStore::socialIdOf(std::int64_t accountId) {
    return std::to_string(kSocialIdBase + accountId);
}

SocialAccount SocialStore::login(const std::string& deviceId, const std::string& name,
                                 const std::string& tokenHash, std::int64_t expires,
                                 const std::string& friendCode, std::int64_t now) {
    Transaction transaction(m_db, true);
    // One statement covers both new and known devices. On a conflict only the token columns
    // change, so a returning member keeps the stored name and friend code and the `friendCode`
    // passed in goes unused. Replacing the hash also ends the device's previous token.
    SqlResult row = m_db.run(
        "INSERT INTO social_accounts (device_id, name, token_hash, token_expires, friend_code, "
        "created_at) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (device_id) DO UPDATE SET "
        "token_hash = excluded.token_hash, token_expires = excluded.token_expires "
        "RETURNING id, name, friend_code",
        {deviceId, name, tokenHash, expires, friendCode, now});
    if (row.rows.empty()) {
        throw DatabaseError("social login returned no member");
    }
    SocialAccount account = accounts(row).front();
    // The upsert leaves an existing name alone, so a rename is applied here. An empty `name` means
    // no change, and a freshly inserted member already matches and skips the second write.
    if (!name.empty() && account.name != name) {
        m_db.run("UPDATE social_accounts SET name = $2 WHERE id = $1", {account.id, name});
        account.name = name;
    } else if (account.name.empty()) {
        // The default name contains the row id, which is known only after the insert: row 42
        // becomes "Rider 42".
        account.name = "Rider " + std::to_string(account.id);
        m_db.run("UPDATE social_accounts SET name = $2 WHERE id = $1", {account.id, account.name});
    }
    transaction.commit();
    return account;
}

std::optional<SocialAccount> SocialStore::authenticate(const std::string& socialId,
                                                       const std::string& tokenHash,
                                                       std::int64_t now) {
    std::optional<std::int64_t> id = accountIdOf(socialId);
    if (!id) {
        return std::nullopt;
    }
    SqlResult row = m_db.run("SELECT id, name, friend_code, token_hash, token_expires FROM "
                             "social_accounts WHERE id = $1",
                             {*id});
    // The expiry second itself still counts: a token with expiry 1000 is accepted at 1000 and
    // refused at 1001.
    if (row.rows.empty() || row.rows[0][3].value_or("") != tokenHash ||
        columnInt(row.rows[0][4]) < now) {
        return std::nullopt;
    }
    return accounts(row).front();
}

AddFriendOutcome SocialStore::addFriend(std::int64_t accountId, const std::string& code,
                                        std::int64_t now, SocialAccount& other) {
    Transaction transaction(m_db, true);
    SqlResult found = m_db.run(
        "SELECT id, name, friend_code FROM social_accounts WHERE friend_code = $1", {code});
    if (found.rows.empty()) {
        return AddFriendOutcome::UnknownCode;
    }
    // `other` is filled from here on, so the caller may use it for every outcome except
    // UnknownCode.
    other = accounts(found).front();
    if (other.id == accountId) {
        return AddFriendOutcome::OwnCode;
    }
    if (m_db.dialect() == SqlDialect::Postgres) {
        // Two members adding each other at the same moment must meet: each locks both accounts
        // (in id order, so they queue rather than deadlock) before looking for the other's
        // invite, and the second then sees the first's. SQLite's writers already take turns.
        m_db.run("SELECT id FROM social_accounts WHERE id IN ($1, $2) ORDER BY id FOR UPDATE",
                 {accountId, other.id});
    }
    if (!m_db.run("SELECT 1 FROM social_friends WHERE account_id = $1 AND friend_id = $2",
                  {accountId, other.id})
             .rows.empty()) {
        return AddFriendOutcome::AlreadyFriends;
    }
    // Deleting the opposite invite both tests for it and uses it up: a changed row means the other
    // member had already added this one.
    SqlResult invited = m_db.run("DELETE FROM social_invites WHERE from_id = $1 AND to_id = $2",
                                 {other.id, accountId});
    AddFriendOutcome outcome = AddFriendOutcome::Invited;
    if (invited.changedRows > 0) {
        // Writes one row per direction: when 5 adds 9, the rows are (5, 9) and (9, 5). With only
        // one of them, the friendship would be missing from the other member's list.
        for (auto [from, to] : {std::pair{accountId, other.id}, std::pair{other.id, accountId}}) {
            m_db.run("INSERT INTO social_friends (account_id, friend_id, since) VALUES ($1, $2, "
                     "$3) ON CONFLICT DO NOTHING",
                     {from, to, now});
        }
        // Both may already play: they become game friends at once, without a new binding.
        GameStore(m_db).befriendBySocialIds(socialIdOf(accountId), socialIdOf(other.id), now);
        outcome = AddFriendOutcome::Befriended;
    } else {
        // An invite that conflicts with a stored one leaves that row and its created_at as they
        // were, so adding the same code again is harmless.
        m_db.run("INSERT INTO social_invites (from_id, to_id, created_at) VALUES ($1, $2, $3) "
                 "ON CONFLICT DO NOTHING",
                 {accountId, other.id, now});
    }
    transaction.commit();
    return outcome;
}

std::vector<SocialAccount> SocialStore::friendsOf(std::int64_t accountId) {
    return accounts(m_db.run("SELECT a.id, a.name, a.friend_code FROM social_friends f JOIN "
                             "social_accounts a ON a.id = f.friend_id WHERE f.account_id = $1 "
                             "ORDER BY a.name, a.id",
                             {accountId}));
}

// Reads the invites that addFriend left unanswered, oldest first, with the row id settling equal
// times.
std::vector<SocialAccount> SocialStore::invitesTo(std::int64_t accountId) {
    return accounts(m_db.run("SELECT a.id, a.name, a.friend_code FROM social_invites i JOIN "
                             "social_accounts a ON a.id = i.from_id WHERE i.to_id = $1 "
                             "ORDER BY i.created_at, a.id",
                             {accountId}));
}

std::vector<std::string> SocialStore::friendsAmong(std::int64_t accountId,
                                                   const std::vector<std::string>& socialIds) {
    // The account takes the first slot, so `params` always holds one entry more than the ids
    // collected.
    std::vector<SqlValue> params{accountId};
    for (const std::string& socialId : socialIds) {
        if (std::optional<std::int64_t> id = accountIdOf(socialId)) {
            params.emplace_back(*id);
        }
        // Stops once kMaxIdsPerLookup valid ids are held, since the account is the extra entry;
        // later ids are dropped without an error. Texts that are not social ids don't use up the
        // limit.
        if (params.size() > GameStore::kMaxIdsPerLookup) {
            break;
        }
    }
    std::vector<std::string> result;
    // Only the account is present, so there is nobody to look up and the IN list would be empty.
    if (params.size() == 1) {
        return result;
    }
    // The id placeholders start at 2 because $1 is the account. Results come back in row id order,
    // not in the order the caller gave.
    SqlResult found = m_db.run("SELECT friend_id FROM social_friends WHERE account_id = $1 AND "
                               "friend_id IN (" +
                                   placeholders(2, params.size() - 1) + ") ORDER BY friend_id",
                               params);
    for (const SqlRow& row : found.rows) {
        result.push_back(socialIdOf(columnInt(row[0])));
    }
    return result;
}

std::vector<std::string> SocialStore::sendRequest(std::int64_t accountId,
                                                  const std::vector<std::string>& toSocialIds,
                                                  const std::string& message,
                                                  const std::string& data, std::int64_t now) {
    // Filtering comes first, so strangers and malformed ids get no request, and the returned list
    // tells the caller who was reached.
    std::vector<std::string> reached = friendsAmong(accountId, toSocialIds);
    Transaction transaction(m_db, true);
    for (const std::string& socialId : reached) {
        // Dereferencing accountIdOf is sound here because friendsAmong built each of these texts
        // with socialIdOf. All inserts share one commit, so a failure partway doesn't commit a
        // request for only some friends.
        m_db.run("INSERT INTO social_requests (from_id, to_id, message, data, created_at) "
                 "VALUES ($1, $2, $3, $4, $5)",
                 {accountId, *accountIdOf(socialId), message, data, now});
    }
    transaction.commit();
    return reached;
}

std::vector<SocialRequest> SocialStore::requestsTo(std::int64_t accountId, std::size_t limit) {
    // The sender's name is joined in at read time, so a request shows the current name even if the
    // sender was renamed after sending it.
    SqlResult rows = m_db.run(
        "SELECT r.id, r.from_id, a.name, r.message, r.data, r.created_at FROM social_requests r "
        "JOIN social_accounts a ON a.id = r.from_id WHERE r.to_id = $1 ORDER BY r.id LIMIT $2",
        {accountId, static_cast<std::int64_t>(limit)});
    std::vector<SocialRequest> list;
    for (const SqlRow& row : rows.rows) {
        list.push_back({columnInt(row[0]), socialIdOf(columnInt(row[1])), row[2].value_or(""),
                        row[3].value_or(""), row[4].value_or(""), columnInt(row[5])});
    }
    return list;
}

std::int64_t SocialStore::deleteRequests(std::int64_t accountId,
                                         const std::vector<std::int64_t>& ids) {
    if (ids.empty()) {
        return 0;
    }
    std::vector<SqlValue> params{accountId};
    params.insert(params.end(), ids.begin(), ids.end());
    // Matching to_id as well means ids of requests addressed to others are neither deleted nor
    // counted: of three ids with one belonging to someone else, at most 2 is returned.
    return m_db
        .run("DELETE FROM social_requests WHERE to_id = $1 AND id IN (" +
                 placeholders(2, ids.size()) + ")",
             params)
        .changedRows;
}

} // namespace server
