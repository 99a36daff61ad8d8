#pragma once

#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

/// A member of the desktop social network.
struct SocialAccount {
    /// Row id in the store.
    std::int64_t id = 0;
    /// The public id the game sees in "fbuids".
    std::string socialId;
    std::string name;
    /// The short code friends type to add this member.
    std::string friendCode;
};

/// An app request between two members (a life ask or a gift notice).
struct SocialRequest {
    std::int64_t id = 0;
    std::string fromSocialId;
    std::string fromName;
    std::string message;
    std::string data;
    std::int64_t createdAt = 0;
};

/// What adding a friend code did.
enum class AddFriendOutcome {
    UnknownCode,
    OwnCode,
    AlreadyFriends,
    /// The other member has not added this one yet: they now see an invitation.
    Invited,
    /// The other member had invited this one: the two are friends now.
    Befriended,
};

/// The desktop social network's data: members by device, their friends (both sides must add
/// each other) and the app requests between friends.
class SocialStore {
public:
    /// Social ids are this number plus the member's row id, written in decimal.
    static constexpr std::int64_t kSocialIdBase = 100000000000;
    /// Letters of friend codes: no 0/O, 1/I/L, so a code read aloud or from a screen is typed
    /// right.
    static constexpr const char* kFriendCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    /// Characters in a friend code.
    static constexpr std::size_t kFriendCodeLength = 8;

    explicit SocialStore(Database& db) : m_db(db) {}

    /// The row id behind a social id; nullopt for text that is not one of ours.
    static std::optional<std::int64_t> accountIdOf(const std::string& socialId);
    /// The social id of a row id.
    static std::string socialIdOf(std::int64_t accountId);

    /// Signs the device in: finds or creates its member (named `name`, or "Rider <n>" when empty
    /// on creation) and makes `tokenHash` its only access token until `expires`.
    /// `friendCode` is used when a member is created.
    SocialAccount login(const std::string& deviceId, const std::string& name,
                        const std::string& tokenHash, std::int64_t expires,
                        const std::string& friendCode, std::int64_t now);

    /// The member whose social id and token these are, while the token lives.
    std::optional<SocialAccount> authenticate(const std::string& socialId,
                                              const std::string& tokenHash, std::int64_t now);

    /// The member `accountId` adds the member with `code`.
    AddFriendOutcome addFriend(std::int64_t accountId, const std::string& code, std::int64_t now,
                               SocialAccount& other);

    /// The member's friends, by name.
    std::vector<SocialAccount> friendsOf(std::int64_t accountId);
    /// Members who added this one and wait to be added back.
    std::vector<SocialAccount> invitesTo(std::int64_t accountId);
    /// The ids among `socialIds` that are friends of the member.
    std::vector<std::string> friendsAmong(std::int64_t accountId,
                                          const std::vector<std::string>& socialIds);

    /// Sends one request to each friend among `toSocialIds`; returns the social ids reached.
    std::vector<std::string> sendRequest(std::int64_t accountId,
                                         const std::vector<std::string>& toSocialIds,
                                         const std::string& message, const std::string& data,
                                         std::int64_t now);
    /// Requests waiting for the member, oldest first.
    std::vector<SocialRequest> requestsTo(std::int64_t accountId, std::size_t limit);
    /// Deletes the member's own requests among `ids`; returns how many.
    std::int64_t deleteRequests(std::int64_t accountId, const std::vector<std::int64_t>& ids);

private:
    Database& m_db;
};

} // namespace server
