/*
 * Answers the social network's requests: `handle` finds the path in a route table, builds a
 * `Call`, and for member routes checks the social id and access token before the handler runs. The
 * login handler issues that token, so a client calls it first and sends id and token with its
 * later requests. Handlers read their parameters, stop at a refusal, then let `SocialStore` do the
 * work and shape its result as JSON. A `DatabaseError` that escapes a handler becomes a 503 answer
 * in `handle`.
 */
#include "SocialService.h"

#include "GameService.h"
#include "Secrets.h"

#include <limits>

namespace server {

namespace {

// Bytes of randomness in an access token.
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kMaxDeviceIdBytes = 128;
// The byte limit applies when the name is read, the character limit when `login` clips it; one
// character can take several bytes.
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kNameCharacters = 32;
constexpr std::size_t kMaxTokenBytes = 256;
constexpr std::size_t kMaxSocialIdBytes = 64;
constexpr std::size_t kMaxCodeBytes = 64;
constexpr std::size_t kMaxMessageBytes = 1024;
constexpr std::size_t kMaxDataBytes = 4096;
constexpr std::size_t kMaxRecipients = 5000;
// Also sets the size of a delete: `deleteRequests` takes ten times this many ids, 1000, in one
// call.
constexpr std::size_t kMaxListedRequests = 100;
// A new member's friend code is drawn again when it is taken; this many tries are plenty.
constexpr int kFriendCodeTries = 5;

// `withCode` is set for invites alone: the inviter's code is what the member passes to `addFriend`
// to add them back.
Json::Value accountJson(const SocialAccount& account, bool withCode) {
    Json::Value value(Json::objectValue);
    value["SOCIAL_ID"] = account.socialId;
    value["NAME"] = account.name;
    if (withCode) {
        value["FRIEND_CODE"] = account.friendCode;
    }
    return value;
}

// Friend codes are typed by people: case, spaces and dashes do not matter.
std::string normaliseCode(const std::string& code) {
    std::string clean;
    for (char c : code) {
        if (c == ' ' || c == '-') {
            continue;
        }
        // Only ASCII letters change, whatever the locale: "ab-cd 12" becomes "ABCD12".
        clean.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return clean;
}

Answer friendAnswer(const char* message, const char* state, const SocialAccount& other) {
    Answer answer = Answer::success(message);
    answer.body["STATE"] = state;
    answer.body["FRIEND"] = accountJson(other, false);
    return answer;
}

} // namespace

// Paths here lack the common prefix, which `endpoint` strips. A handler may rely on `call.me` only
// under `Caller::Member`, since `handle` fills it for no other rule; `login` is open because its
// caller may have no token yet.
const SocialService::Endpoint SocialService::kEndpoints[] = {
    {"login", &SocialService::login, Caller::Anyone},
    {"friends", &SocialService::friends, Caller::Member},
    {"friends/add", &SocialService::addFriend, Caller::Member},
    {"requests", &SocialService::requests, Caller::Member},
    {"requests/send", &SocialService::sendRequest, Caller::Member},
    {"requests/delete", &SocialService::deleteRequests, Caller::Member},
};

SocialService::SocialService(const ServerConfig& config, DatabasePool& pool, Clock clock)
    : m_config(config), m_pool(pool), m_clock(std::move(clock)) {}

const SocialService::Endpoint* SocialService::endpoint(const std::string& path) {
    const std::string_view prefix = kPrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return nullptr;
    }
    return findRoute(kEndpoints, std::string_view(path).substr(prefix.size()));
}

bool SocialService::handles(const std::string& path) {
    return endpoint(path) != nullptr;
}

Answer SocialService::handle(const std::string& path, const FormData& form) {
    const Endpoint* found = endpoint(path);
    if (!found) {
        return Answer::failure("unknown endpoint", 404);
    }
    try {
        // The clock is read once per request, so the token check and the times handed to the store
        // share one moment.
        Call call(form, m_pool, m_clock());
        if (found->rule == Caller::Member) {
            const std::string socialId = call.text("socialid", kMaxSocialIdBytes, true);
            const std::string token = call.text("accesstoken", kMaxTokenBytes, true);
            if (!call.ok()) {
                return call.refusal();
            }
            // `login` gives the store only the token's digest, so the received token must be
            // hashed the same way to match.
            std::optional<SocialAccount> me =
                SocialStore(call.db()).authenticate(socialId, Secrets::digest(token), call.now());
            if (!me) {
                return Answer::failure("the social login is not valid: log in again");
            }
            call.me = std::move(*me);
        }
        return (this->*found->handler)(call);
    } catch (const DatabaseError& failure) {
        return ServiceCall::storeFailed(path, failure);
    }
}

Answer SocialService::friends(Call& call) {
    SocialStore store(call.db());
    Answer answer = Answer::success();
    answer.body["FRIEND_CODE"] = call.me.friendCode;
    // Set up before the loop so that a member without friends gets an empty array instead of a
    // missing key; `INVITES` is handled alike.
    answer.body["FRIENDS"] = Json::Value(Json::arrayValue);
    for (const SocialAccount& account : store.friendsOf(call.me.id)) {
        answer.body["FRIENDS"].append(accountJson(account, false));
    }
    answer.body["INVITES"] = Json::Value(Json::arrayValue);
    for (const SocialAccount& account : store.invitesTo(call.me.id)) {
        answer.body["INVITES"].append(accountJson(account, true));
    }
    return answer;
}

Answer SocialService::addFriend(Call& call) {
    const std::string code = call.text("code", kMaxCodeBytes, true);
    if (!call.ok()) {
        return call.refusal();
    }
    SocialAccount other;
    // There is no default case: an outcome outside these falls through to the last answer. The
    // state "friends" covers both an existing friendship and one just completed.
    switch (SocialStore(call.db()).addFriend(call.me.id, normaliseCode(code), call.now(), other)) {
    case AddFriendOutcome::UnknownCode:
        return Answer::failure("no player has that friend code");
    case AddFriendOutcome::OwnCode:
        return Answer::failure("that is your own friend code");
    case AddFriendOutcome::AlreadyFriends:
        return friendAnswer("already friends", "friends", other);
    case AddFriendOutcome::Invited:
        return friendAnswer("invited: you are friends once they add you too", "invited", other);
    case AddFriendOutcome::Befriended:
        return friendAnswer("you are friends now", "friends", other);
    }
    return Answer::failure("the friend could not be added");
}

Answer SocialService::sendRequest(Call& call) {
    const std::vector<std::string> to = call.idList("to", kMaxRecipients);
    const std::string message = call.text("message", kMaxMessageBytes, false);
    const std::string data = call.text("data", kMaxDataBytes, false);
    if (!call.ok()) {
        return call.refusal();
    }
    // The answer lists the ids the store returned rather than echoing `to`.
    std::vector<std::string> reached =
        SocialStore(call.db()).sendRequest(call.me.id, to, message, data, call.now());
    Answer answer = Answer::success();
    answer.body["TO"] = Json::Value(Json::arrayValue);
    for (const std::string& id : reached) {
        answer.body["TO"].append(id);
    }
    return answer;
}

Answer SocialService::requests(Call& call) {
    Answer answer = Answer::success();
    answer.body["REQUESTS"] = Json::Value(Json::arrayValue);
    for (const SocialRequest& request :
         SocialStore(call.db()).requestsTo(call.me.id, kMaxListedRequests)) {
        Json::Value item(Json::objectValue);
        item["ID"] = static_cast<Json::Int64>(request.id);
        item["FROM"] = request.fromSocialId;
        item["NAME"] = request.fromName;
        item["MESSAGE"] = request.message;
        item["DATA"] = request.data;
        item["CREATED"] = static_cast<Json::Int64>(request.createdAt);
        answer.body["REQUESTS"].append(std::move(item));
    }
    return answer;
}

Answer SocialService::deleteRequests(Call& call) {
    const std::vector<std::int64_t> ids =
        call.numberList("ids", kMaxListedRequests * 10,
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()),
                        "ids must list request ids");
    if (!call.ok()) {
        return call.refusal();
    }
    Answer answer = Answer::success();
    answer.body["DELETED"] =
        static_cast<Json::Int64>(SocialStore(call.db()).deleteRequests(call.me.id, ids));
    return answer;
}

Answer SocialService::login(Call& call) {
    const std::string deviceId = call.text("deviceid", kMaxDeviceIdBytes, true);
    const std::string name = call.text("name", kMaxNameBytes, false);
    if (!call.ok()) {
        return call.refusal();
    }
    // Refused before a token is made or the store is used.
    if (deviceId.empty()) {
        return Answer::failure("empty parameter deviceid");
    }
    // Made once, outside the retry loop: only the friend code changes between tries. 24 bytes give
    // 48 hex digits, within the `kMaxTokenBytes` that `handle` accepts when the token comes back.
    std::optional<std::string> token = Secrets::randomHex(kTokenBytes);
    if (!token) {
        return Answer::failure("the server cannot make a token now, try again later", 503);
    }
    // With the default lifetime, a login at 1700000000 expires at 1700000000 + 5184000 =
    // 1705184000.
    const std::int64_t expires = call.now() + m_config.socialTokenSeconds;
    Database& db = call.db();
    // The loop has no condition: it leaves by a return or by the rethrow, at the fifth failure at
    // the latest or as soon as the connection is no longer usable.
    for (int attempt = 1;; ++attempt) {
        std::optional<std::string> code =
            Secrets::randomCode(SocialStore::kFriendCodeLength, SocialStore::kFriendCodeAlphabet);
        if (!code) {
            return Answer::failure("the server cannot make a token now, try again later", 503);
        }
        try {
            SocialAccount account =
                SocialStore(db).login(deviceId, clipCharacters(name, kNameCharacters),
                                      Secrets::digest(*token), expires, *code, call.now());
            Answer answer = Answer::success();
            answer.body["SOCIAL_ID"] = account.socialId;
            answer.body["NAME"] = account.name;
            answer.body["FRIEND_CODE"] = account.friendCode;
            // The client must keep this token: the store was given only its digest, from which it
            // cannot be read back.
            answer.body["ACCESS_TOKEN"] = *token;
            // A double holds whole seconds exactly up to 2^53, so the conversion does not round
            // the time.
            answer.body["EXPIRATION_DATE"] = static_cast<double>(expires);
            return answer;
        } catch (const DatabaseError&) {
            // A taken friend code fails the insert; any other failure repeats and is reported.
            if (attempt == kFriendCodeTries || !db.isUsable()) {
                // Caught in `handle`, which logs the failure and answers 503.
                throw;
            }
        }
    }
}

} // namespace server
