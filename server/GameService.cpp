#include "GameService.h"

#include "GameStore.h"
#include "LevelTable.h"
#include "Secrets.h"
#include "SocialStore.h"
#include "StoreFailureLog.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace server {

namespace {

// The game's device type; sent back in the version block.
constexpr int kDeviceTypePhone = 2;
// Bytes of randomness in a session id (written as twice as many hex digits).
constexpr std::size_t kSessionIdBytes = 16;
// Field limits, in bytes of the decoded value.
constexpr std::size_t kMaxDeviceIdBytes = 128;
constexpr std::size_t kMaxNickBytes = 256;
constexpr std::size_t kMaxShortTextBytes = 64;
constexpr std::size_t kMaxSessionIdBytes = 128;
constexpr std::size_t kMaxTokenBytes = 4096;
// Nick names are shown in one table row: longer ones are cut, not refused.
constexpr std::size_t kNickCharacters = 32;
// Most friends' ids one call may list.
constexpr std::size_t kMaxFriendIds = 5000;
// Most entries of a friend list answer.
constexpr std::size_t kMaxListedFriends = 100;
// Highest user id the game can carry (its user id is a signed 32-bit int).
constexpr std::uint64_t kMaxUserId = std::numeric_limits<std::int32_t>::max();
// Highest page of a friend ranking anyone can reach.
constexpr std::uint64_t kMaxRankingPage = 100000;

// The places of the whole ranking the client groups a far-behind player by.
constexpr std::int64_t kGroupPlaces[] = {200, 300, 500};
constexpr const char* kGroupMembers[] = {"RANK200", "RANK300", "RANK500"};

enum class Endpoint {
    Login,
    PushToken,
    BindSocial,
    AskLife,
    GiveLife,
    AcceptLives,
    LifeAsks,
    LifeGifts,
    Ranking,
    UploadScore,
};

const std::map<std::string, Endpoint, std::less<>>& endpoints() {
    static const std::map<std::string, Endpoint, std::less<>> table = {
        {"/user/login/v1.0", Endpoint::Login},
        {"/user/iospush/create/v1.0", Endpoint::PushToken},
        {"/friend/bind/facebook/v1.0", Endpoint::BindSocial},
        {"/friend/asklife/v1.0", Endpoint::AskLife},
        {"/friend/givelife/v1.0", Endpoint::GiveLife},
        {"/friend/givelife/accept/v1.0", Endpoint::AcceptLives},
        {"/friend/asklife/received/v1.0", Endpoint::LifeAsks},
        {"/friend/givelife/list/v1.0", Endpoint::LifeGifts},
        {"/ranking/level/friend/v1.0", Endpoint::Ranking},
        {"/ranking/upload/levelscore/v1.0", Endpoint::UploadScore},
    };
    return table;
}

double seconds(std::int64_t micros) {
    return static_cast<double>(micros) / LevelTable::kMicrosPerSecond;
}

Json::Value playerJson(const Player& player) {
    Json::Value value(Json::objectValue);
    value["UID"] = static_cast<Json::Int64>(player.id);
    value["NICKNAME"] = player.nick;
    return value;
}

Json::Value friendsJson(const std::vector<Player>& players) {
    Json::Value list(Json::arrayValue);
    for (const Player& player : players) {
        list.append(playerJson(player));
    }
    return list;
}

// The user ids of a "fuids" list: decimal numbers within the game's range.
std::optional<std::vector<std::int64_t>> userIds(const std::vector<std::string>& ids,
                                                 std::string& error) {
    std::vector<std::int64_t> result;
    for (const std::string& id : ids) {
        std::uint64_t value = 0;
        auto [end, code] = std::from_chars(id.data(), id.data() + id.size(), value);
        if (code != std::errc() || end != id.data() + id.size() || value == 0 ||
            value > kMaxUserId) {
            error = "fuids must list game user ids";
            return std::nullopt;
        }
        result.push_back(static_cast<std::int64_t>(value));
    }
    return result;
}

bool isSocialId(const std::string& id) {
    if (id.empty() || id.size() > kMaxShortTextBytes) {
        return false;
    }
    for (char c : id) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string clipCharacters(const std::string& text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count lead bytes only; continuation bytes look like 10xxxxxx.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == maxCharacters) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}

GameService::GameService(const ServerConfig& config, DatabasePool& pool, Clock clock)
    : m_config(config), m_pool(pool), m_clock(std::move(clock)) {}

bool GameService::handles(const std::string& path) {
    return endpoints().find(path) != endpoints().end();
}

Answer GameService::handle(const std::string& path, const FormData& form) {
    auto found = endpoints().find(path);
    if (found == endpoints().end()) {
        return Answer::failure("unknown endpoint", 404);
    }
    try {
        if (found->second == Endpoint::Login) {
            return login(form);
        }
        std::string error;
        std::optional<std::uint64_t> userId = form.unsignedNumber("userid", kMaxUserId, error);
        std::optional<std::string> sessionId =
            userId ? form.text("sessionid", kMaxSessionIdBytes, true, error) : std::nullopt;
        if (!userId || !sessionId) {
            return Answer::failure(error);
        }
        if (*userId == 0 || sessionId->empty()) {
            return Answer::failure("not logged in: log in first");
        }
        Caller caller{static_cast<std::int64_t>(*userId)};
        {
            DatabasePool::Lease lease = m_pool.acquire();
            if (!GameStore(lease.db())
                     .checkSession(caller.userId, Secrets::digest(*sessionId), m_clock(),
                                   m_config.sessionIdleSeconds)) {
                return Answer::failure("session ended or unknown: log in again");
            }
        }
        switch (found->second) {
        case Endpoint::PushToken:
            return uploadToken(form, caller);
        case Endpoint::BindSocial:
            return bindSocial(form, caller);
        case Endpoint::AskLife:
            return askLife(form, caller);
        case Endpoint::GiveLife:
            return giveLife(form, caller);
        case Endpoint::AcceptLives:
            return acceptLives(form, caller);
        case Endpoint::LifeAsks:
            return lifeAsks(caller);
        case Endpoint::LifeGifts:
            return lifeGifts(caller);
        case Endpoint::Ranking:
            return ranking(form, caller);
        case Endpoint::UploadScore:
            return uploadScore(form, caller);
        case Endpoint::Login:
            break;
        }
        return Answer::failure("unknown endpoint", 404);
    } catch (const DatabaseError& failure) {
        StoreFailureLog::report(path, failure.what());
        return Answer::failure("the server's store is unavailable, try again later", 503);
    }
}

Answer GameService::login(const FormData& form) {
    std::string error;
    std::optional<std::string> deviceId = form.text("deviceid", kMaxDeviceIdBytes, false, error);
    std::optional<std::string> mac =
        deviceId ? form.text("mac", kMaxDeviceIdBytes, false, error) : std::nullopt;
    std::optional<std::string> nick =
        mac ? form.text("nickname", kMaxNickBytes, false, error) : std::nullopt;
    std::optional<std::string> country =
        nick ? form.text("country", kMaxShortTextBytes, false, error) : std::nullopt;
    std::optional<std::string> lang =
        country ? form.text("lang", kMaxShortTextBytes, false, error) : std::nullopt;
    std::optional<std::string> version =
        lang ? form.text("version", kMaxShortTextBytes, false, error) : std::nullopt;
    if (!version) {
        return Answer::failure(error);
    }
    std::string device = !deviceId->empty() ? *deviceId : *mac;
    if (device.empty()) {
        return Answer::failure("missing parameter deviceid");
    }
    std::optional<std::string> sessionId = Secrets::randomHex(kSessionIdBytes);
    if (!sessionId) {
        return Answer::failure("the server cannot make a session now, try again later", 503);
    }
    Player player;
    {
        DatabasePool::Lease lease = m_pool.acquire();
        player = GameStore(lease.db())
                     .login(device, clipCharacters(*nick, kNickCharacters), *country, *lang,
                            Secrets::digest(*sessionId), m_clock());
    }
    Answer answer = Answer::success();
    answer.body["SESSION_ID"] = *sessionId;
    answer.body["SYS_LIFETIME_CONF"] = m_config.secondsPerLife;
    answer.body["USER_GAMEINFO"] = playerJson(player);
    answer.body["SYS_CHARTBOOST_CONF"]["STAND_ALONE_NUM"] = m_config.adSwitches;
    answer.body["SYS_CHARTBOOST_CONF"]["STAND_ALONE_TIME"] = m_config.adFrozenSeconds;
    Json::Value& versionInfo = answer.body["SYS_APP_VERSION_INFO"];
    bool forced =
        !m_config.minimumVersion.empty() && compareVersions(*version, m_config.minimumVersion) < 0;
    bool newer = forced || (!m_config.latestVersion.empty() &&
                            compareVersions(*version, m_config.latestVersion) < 0);
    versionInfo["NEED_UP"] = newer;
    versionInfo["FUP"] = forced;
    versionInfo["VERSION"] =
        m_config.latestVersion.empty() ? m_config.minimumVersion : m_config.latestVersion;
    versionInfo["DL_URL"] = m_config.downloadUrl;
    versionInfo["DEVICE_TYPE"] = kDeviceTypePhone;
    return answer;
}

Answer GameService::uploadToken(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::string> token = form.text("token", kMaxTokenBytes, true, error);
    std::optional<std::string> deviceId =
        token ? form.text("deviceid", kMaxDeviceIdBytes, false, error) : std::nullopt;
    if (!deviceId) {
        return Answer::failure(error);
    }
    if (token->empty()) {
        return Answer::failure("empty parameter token");
    }
    DatabasePool::Lease lease = m_pool.acquire();
    GameStore(lease.db()).setPushToken(caller.userId, *token, *deviceId, m_clock());
    return Answer::success();
}

Answer GameService::bindSocial(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::string> socialId = form.text("facebookuid", kMaxShortTextBytes, true, error);
    std::optional<std::string> token =
        socialId ? form.text("accesstoken", kMaxTokenBytes, true, error) : std::nullopt;
    std::optional<double> expires = token ? form.realNumber("expirationdate", error) : std::nullopt;
    std::optional<std::vector<std::string>> friendIds =
        expires ? form.idList("fbuids", kMaxFriendIds, error) : std::nullopt;
    std::optional<std::string> nick =
        friendIds ? form.text("nickname", kMaxNickBytes, false, error) : std::nullopt;
    if (!nick) {
        return Answer::failure(error);
    }
    if (!isSocialId(*socialId)) {
        return Answer::failure("facebookuid is not a social id");
    }
    const std::int64_t now = m_clock();
    DatabasePool::Lease lease = m_pool.acquire();
    SocialStore social(lease.db());
    std::vector<std::string> friends;
    if (SocialStore::accountIdOf(*socialId)) {
        // One of the desktop network's own members: the token proves it, and only friends both
        // sides added count, whatever the client lists.
        std::optional<SocialAccount> account =
            social.authenticate(*socialId, Secrets::digest(*token), now);
        if (!account) {
            return Answer::failure("the social login is not valid: log in to it again");
        }
        friends = social.friendsAmong(account->id, *friendIds);
    } else if (m_config.acceptUnverifiedSocial) {
        for (const std::string& id : *friendIds) {
            // Members of the desktop network are befriended only by each other.
            if (!SocialStore::accountIdOf(id)) {
                friends.push_back(id);
            }
        }
    } else {
        return Answer::failure("this server cannot verify that social account");
    }
    std::vector<Player> added =
        GameStore(lease.db())
            .bindSocial(caller.userId, *socialId, clipCharacters(*nick, kNickCharacters),
                        std::isfinite(*expires) ? *expires : 0.0, friends, now);
    Answer answer = Answer::success();
    answer.body["NEW_FRIENDS"] = friendsJson(added);
    return answer;
}

Answer GameService::askLife(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::vector<std::string>> socialIds = form.idList("fbuids", kMaxFriendIds, error);
    if (!socialIds) {
        return Answer::failure(error);
    }
    DatabasePool::Lease lease = m_pool.acquire();
    std::int64_t asked = GameStore(lease.db()).askLife(caller.userId, *socialIds, m_clock());
    return Answer::success("asked " + std::to_string(asked) + " friends");
}

Answer GameService::giveLife(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::vector<std::string>> ids = form.idList("fuids", kMaxFriendIds, error);
    std::optional<std::vector<std::int64_t>> friendIds = ids ? userIds(*ids, error) : std::nullopt;
    if (!friendIds) {
        return Answer::failure(error);
    }
    DatabasePool::Lease lease = m_pool.acquire();
    GameStore store(lease.db());
    if (!store.areFriends(caller.userId, *friendIds)) {
        return Answer::failure("lives can be given only to friends");
    }
    store.giveLife(caller.userId, *friendIds, m_clock());
    return Answer::success();
}

Answer GameService::acceptLives(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::vector<std::string>> ids = form.idList("fuids", kMaxFriendIds, error);
    std::optional<std::vector<std::int64_t>> fromIds = ids ? userIds(*ids, error) : std::nullopt;
    if (!fromIds) {
        return Answer::failure(error);
    }
    DatabasePool::Lease lease = m_pool.acquire();
    std::int64_t accepted = GameStore(lease.db()).acceptLives(caller.userId, *fromIds);
    Answer answer = Answer::success();
    answer.body["SUCCESS"] = static_cast<Json::Int64>(accepted);
    return answer;
}

Answer GameService::lifeAsks(const Caller& caller) {
    DatabasePool::Lease lease = m_pool.acquire();
    Answer answer = Answer::success();
    answer.body["FRIENDS"] =
        friendsJson(GameStore(lease.db()).lifeAsksTo(caller.userId, kMaxListedFriends));
    return answer;
}

Answer GameService::lifeGifts(const Caller& caller) {
    DatabasePool::Lease lease = m_pool.acquire();
    Answer answer = Answer::success();
    answer.body["FRIENDS"] =
        friendsJson(GameStore(lease.db()).lifeGiftsTo(caller.userId, kMaxListedFriends));
    return answer;
}

Answer GameService::ranking(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::uint64_t> lv = form.unsignedNumber("lv", 99999, error);
    std::optional<std::uint64_t> page =
        lv ? form.unsignedNumber("page", kMaxRankingPage, error) : std::nullopt;
    if (!page) {
        return Answer::failure(error);
    }
    const auto level = static_cast<std::int64_t>(*lv);
    if (!LevelTable::isLevel(level)) {
        return Answer::failure("lv names no level");
    }
    DatabasePool::Lease lease = m_pool.acquire();
    GameStore store(lease.db());
    RankingPage ranking = store.friendRanking(
        caller.userId, level, static_cast<std::int64_t>(*page), m_config.rankingPageSize);
    Answer answer = Answer::success();
    answer.body["HAS_MORE"] = ranking.hasMore;
    answer.body["ME"]["RANK"] = static_cast<Json::Int64>(ranking.me ? ranking.me->rank : 0);
    answer.body["ME"]["COINSGEMS"] = ranking.me ? seconds(ranking.me->micros) : 0.0;
    Json::Value list(Json::arrayValue);
    for (const RankEntry& entry : ranking.entries) {
        Json::Value item(Json::objectValue);
        item["UID"] = static_cast<Json::Int64>(entry.userId);
        item["RANK"] = static_cast<Json::Int64>(entry.rank);
        item["COINSGEMS"] = seconds(entry.micros);
        item["USER_GAMEINFO"] = playerJson({entry.userId, entry.nick});
        list.append(item);
    }
    answer.body["RANK100"] = list;
    std::vector<std::optional<RankEntry>> places = m_places.places(
        level, {std::begin(kGroupPlaces), std::end(kGroupPlaces)},
        [&store, level](std::int64_t place) { return store.placeOfLevel(level, place); });
    for (std::size_t i = 0; i < std::size(kGroupPlaces); ++i) {
        // A place nobody holds yet reads as the "no time" ceiling, so every real time is ahead
        // of it and a far-behind player lands in the nearest group.
        const std::optional<RankEntry>& place = places[i];
        Json::Value& group = answer.body[kGroupMembers[i]];
        group["UID"] = static_cast<Json::Int64>(place ? place->userId : 0);
        group["COINSGEMS"] = seconds(place ? place->micros : LevelTable::kNoTimeMicros);
    }
    return answer;
}

Answer GameService::uploadScore(const FormData& form, const Caller& caller) {
    std::string error;
    std::optional<std::uint64_t> lv = form.unsignedNumber("lv", 99999, error);
    std::optional<double> score = lv ? form.realNumber("score", error) : std::nullopt;
    if (!score) {
        return Answer::failure(error);
    }
    const auto level = static_cast<std::int64_t>(*lv);
    if (!LevelTable::isLevel(level)) {
        return Answer::failure("lv names no level");
    }
    if (*score <= 0 || *score >= seconds(LevelTable::kNoTimeMicros)) {
        return Answer::failure("score is not a time of a finished run");
    }
    const auto micros =
        static_cast<std::int64_t>(std::llround(*score * LevelTable::kMicrosPerSecond));
    if (micros <
        LevelTable::floorMicros(level, m_config.scoreFloorFraction, m_config.levelFloors)) {
        return Answer::failure("score is faster than this level can be ridden");
    }
    DatabasePool::Lease lease = m_pool.acquire();
    bool stored = GameStore(lease.db()).uploadScore(caller.userId, level, micros, m_clock());
    return Answer::success(stored ? "stored" : "a better time is kept");
}

} // namespace server
