#include "SocialService.h"

#include "GameService.h"
#include "Secrets.h"
#include "SocialStore.h"
#include "StoreFailureLog.h"

#include <charconv>
#include <set>

namespace server {

namespace {

// Bytes of randomness in an access token.
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kMaxDeviceIdBytes = 128;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kNameCharacters = 32;
constexpr std::size_t kMaxTokenBytes = 256;
constexpr std::size_t kMaxMessageBytes = 1024;
constexpr std::size_t kMaxDataBytes = 4096;
constexpr std::size_t kMaxRecipients = 5000;
constexpr std::size_t kMaxListedRequests = 100;
// A new member's friend code is drawn again when it is taken; this many tries are plenty.
constexpr int kFriendCodeTries = 5;

const std::set<std::string, std::less<>>& calls() {
    static const std::set<std::string, std::less<>> names = {
        "login", "friends", "friends/add", "requests", "requests/send", "requests/delete"};
    return names;
}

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
        clean.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return clean;
}

} // namespace

SocialService::SocialService(const ServerConfig& config, DatabasePool& pool, Clock clock)
    : m_config(config), m_pool(pool), m_clock(std::move(clock)) {}

bool SocialService::handles(const std::string& path) {
    const std::string prefix = kPrefix;
    return path.rfind(prefix, 0) == 0 && calls().count(path.substr(prefix.size())) > 0;
}

Answer SocialService::handle(const std::string& path, const FormData& form) {
    if (!handles(path)) {
        return Answer::failure("unknown endpoint", 404);
    }
    const std::string call = path.substr(std::string(kPrefix).size());
    try {
        if (call == "login") {
            return login(form);
        }
        std::string error;
        std::optional<std::string> socialId = form.text("socialid", 64, true, error);
        std::optional<std::string> token =
            socialId ? form.text("accesstoken", kMaxTokenBytes, true, error) : std::nullopt;
        if (!token) {
            return Answer::failure(error);
        }
        const std::int64_t now = m_clock();
        DatabasePool::Lease lease = m_pool.acquire();
        SocialStore store(lease.db());
        std::optional<SocialAccount> me =
            store.authenticate(*socialId, Secrets::digest(*token), now);
        if (!me) {
            return Answer::failure("the social login is not valid: log in again");
        }
        if (call == "friends") {
            Answer answer = Answer::success();
            answer.body["FRIEND_CODE"] = me->friendCode;
            answer.body["FRIENDS"] = Json::Value(Json::arrayValue);
            for (const SocialAccount& account : store.friendsOf(me->id)) {
                answer.body["FRIENDS"].append(accountJson(account, false));
            }
            answer.body["INVITES"] = Json::Value(Json::arrayValue);
            for (const SocialAccount& account : store.invitesTo(me->id)) {
                answer.body["INVITES"].append(accountJson(account, true));
            }
            return answer;
        }
        if (call == "friends/add") {
            std::optional<std::string> code = form.text("code", 64, true, error);
            if (!code) {
                return Answer::failure(error);
            }
            SocialAccount other;
            switch (store.addFriend(me->id, normaliseCode(*code), now, other)) {
            case AddFriendOutcome::UnknownCode:
                return Answer::failure("no player has that friend code");
            case AddFriendOutcome::OwnCode:
                return Answer::failure("that is your own friend code");
            case AddFriendOutcome::AlreadyFriends: {
                Answer answer = Answer::success("already friends");
                answer.body["STATE"] = "friends";
                answer.body["FRIEND"] = accountJson(other, false);
                return answer;
            }
            case AddFriendOutcome::Invited: {
                Answer answer = Answer::success("invited: you are friends once they add you too");
                answer.body["STATE"] = "invited";
                answer.body["FRIEND"] = accountJson(other, false);
                return answer;
            }
            case AddFriendOutcome::Befriended: {
                Answer answer = Answer::success("you are friends now");
                answer.body["STATE"] = "friends";
                answer.body["FRIEND"] = accountJson(other, false);
                return answer;
            }
            }
        }
        if (call == "requests/send") {
            std::optional<std::vector<std::string>> to = form.idList("to", kMaxRecipients, error);
            std::optional<std::string> message =
                to ? form.text("message", kMaxMessageBytes, false, error) : std::nullopt;
            std::optional<std::string> data =
                message ? form.text("data", kMaxDataBytes, false, error) : std::nullopt;
            if (!data) {
                return Answer::failure(error);
            }
            std::vector<std::string> reached = store.sendRequest(me->id, *to, *message, *data, now);
            Answer answer = Answer::success();
            answer.body["TO"] = Json::Value(Json::arrayValue);
            for (const std::string& id : reached) {
                answer.body["TO"].append(id);
            }
            return answer;
        }
        if (call == "requests") {
            Answer answer = Answer::success();
            answer.body["REQUESTS"] = Json::Value(Json::arrayValue);
            for (const SocialRequest& request : store.requestsTo(me->id, kMaxListedRequests)) {
                Json::Value item(Json::objectValue);
                item["ID"] = static_cast<Json::Int64>(request.id);
                item["FROM"] = request.fromSocialId;
                item["NAME"] = request.fromName;
                item["MESSAGE"] = request.message;
                item["DATA"] = request.data;
                item["CREATED"] = static_cast<Json::Int64>(request.createdAt);
                answer.body["REQUESTS"].append(item);
            }
            return answer;
        }
        // requests/delete
        std::optional<std::vector<std::string>> ids =
            form.idList("ids", kMaxListedRequests * 10, error);
        if (!ids) {
            return Answer::failure(error);
        }
        std::vector<std::int64_t> numbers;
        for (const std::string& id : *ids) {
            std::int64_t value = 0;
            auto [end, code] = std::from_chars(id.data(), id.data() + id.size(), value);
            if (code != std::errc() || end != id.data() + id.size() || value <= 0) {
                return Answer::failure("ids must list request ids");
            }
            numbers.push_back(value);
        }
        Answer answer = Answer::success();
        answer.body["DELETED"] = static_cast<Json::Int64>(store.deleteRequests(me->id, numbers));
        return answer;
    } catch (const DatabaseError& failure) {
        StoreFailureLog::report(path, failure.what());
        return Answer::failure("the server's store is unavailable, try again later", 503);
    }
}

Answer SocialService::login(const FormData& form) {
    std::string error;
    std::optional<std::string> deviceId = form.text("deviceid", kMaxDeviceIdBytes, true, error);
    std::optional<std::string> name =
        deviceId ? form.text("name", kMaxNameBytes, false, error) : std::nullopt;
    if (!name) {
        return Answer::failure(error);
    }
    if (deviceId->empty()) {
        return Answer::failure("empty parameter deviceid");
    }
    std::optional<std::string> token = Secrets::randomHex(kTokenBytes);
    if (!token) {
        return Answer::failure("the server cannot make a token now, try again later", 503);
    }
    const std::int64_t now = m_clock();
    const std::int64_t expires = now + m_config.socialTokenSeconds;
    DatabasePool::Lease lease = m_pool.acquire();
    for (int attempt = 1;; ++attempt) {
        std::optional<std::string> code =
            Secrets::randomCode(SocialStore::kFriendCodeLength, SocialStore::kFriendCodeAlphabet);
        if (!code) {
            return Answer::failure("the server cannot make a token now, try again later", 503);
        }
        try {
            SocialAccount account = SocialStore(lease.db())
                                        .login(*deviceId, clipCharacters(*name, kNameCharacters),
                                               Secrets::digest(*token), expires, *code, now);
            Answer answer = Answer::success();
            answer.body["SOCIAL_ID"] = account.socialId;
            answer.body["NAME"] = account.name;
            answer.body["FRIEND_CODE"] = account.friendCode;
            answer.body["ACCESS_TOKEN"] = *token;
            answer.body["EXPIRATION_DATE"] = static_cast<double>(expires);
            return answer;
        } catch (const DatabaseError&) {
            // A taken friend code fails the insert; any other failure repeats and is reported.
            if (attempt == kFriendCodeTries || !lease.db().isUsable()) {
                throw;
            }
        }
    }
}

} // namespace server
