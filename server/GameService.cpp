/*
 * Answers the game's calls, from login and social binding to lives, rankings and score uploads.
 * `handle` finds the path in `kEndpoints`, wraps the form in a `Call`, lets `admit` identify the
 * player and runs the handler, which reads its parameters, stops if `call.ok()` is false and then
 * goes to the store. `rankingLater` is a second way in for the ranking call, with no thread
 * waiting for its main read where the pool shares reads. Both ways end in `rankingAnswer`, whose
 * place cache `m_places` is also told of new times by `uploadScore`, so the two must stay in step.
 */
#include "GameService.h"

#include "GameStore.h"
#include "LevelTable.h"
#include "RankingAnswer.h"
#include "Secrets.h"
#include "SocialStore.h"

#include <cmath>
#include <limits>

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
// Highest number an "lv" parameter may carry (levels are numbered below it).
constexpr std::uint64_t kMaxLevelNumber = 99999;

constexpr const char* kSessionRefused = "session ended or unknown: log in again";
constexpr const char* kNotUserIds = "fuids must list game user ids";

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

Answer friendsAnswer(const std::vector<Player>& players) {
    Answer answer = Answer::success();
    answer.body["FRIENDS"] = friendsJson(players);
    return answer;
}

// Accepts the same characters and length as `FormData::idList` does for an element, so a player's
// own social id and the listed ids of friends follow one rule.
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

// Cuts before the lead byte of the first character too many, so a multi-byte character is never
// split. "añb" is the bytes 61 C3 B1 62: cut to 2 characters, the third lead byte is found at
// index 3 and the first three bytes are kept. Code points are counted, so a separate accent mark
// counts as one.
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

// Both `handles` and `handle` look paths up here. The rule tells `admit` how far to go: `None`
// reads no session, as login has none yet; `Before` has the session checked before the handler
// runs; `ByEndpoint` fills in the user and the hash but leaves the check to the handler, which
// must then make it on each of its paths.
const GameService::Endpoint GameService::kEndpoints[] = {
    {"/user/login/v1.0", &GameService::login, SessionCheck::None},
    {"/user/iospush/create/v1.0", &GameService::uploadToken, SessionCheck::Before},
    {"/friend/bind/facebook/v1.0", &GameService::bindSocial, SessionCheck::Before},
    {"/friend/asklife/v1.0", &GameService::askLife, SessionCheck::Before},
    {"/friend/givelife/v1.0", &GameService::giveLife, SessionCheck::Before},
    {"/friend/givelife/accept/v1.0", &GameService::acceptLives, SessionCheck::Before},
    {"/friend/asklife/received/v1.0", &GameService::lifeAsks, SessionCheck::Before},
    {"/friend/givelife/list/v1.0", &GameService::lifeGifts, SessionCheck::Before},
    // The hot read: its session is checked in the ranking's own statement.
    {"/ranking/level/friend/v1.0", &GameService::ranking, SessionCheck::ByEndpoint},
    {"/ranking/upload/levelscore/v1.0", &GameService::uploadScore, SessionCheck::Before},
};

// `DatabasePool` cannot be copied, so the service refers to the caller's pool, which must outlive
// it.
GameService::GameService(const ServerConfig& config, DatabasePool& pool, Clock clock)
    : m_config(config), m_pool(pool), m_clock(std::move(clock)),
      m_places({std::begin(RankingAnswer::kGroupPlaces), std::end(RankingAnswer::kGroupPlaces)}) {}

bool GameService::handles(const std::string& path) {
    return findRoute(kEndpoints, path) != nullptr;
}

Answer GameService::handle(const std::string& path, const FormData& form) {
    const Endpoint* found = findRoute(kEndpoints, path);
    if (!found) {
        return Answer::failure("unknown endpoint", 404);
    }
    // The clock is read once, so the steps of a call work with the same time. A `DatabaseError`
    // from the session check or from a handler becomes an answer here, which is why the handlers
    // have no catch of their own.
    try {
        Call call(form, m_pool, m_clock());
        if (std::optional<Answer> refusal = admit(call, found->rule)) {
            return std::move(*refusal);
        }
        return (this->*found->handler)(call);
    } catch (const DatabaseError& failure) {
        return ServiceCall::storeFailed(path, failure);
    }
}

// Returns the answer that refuses the call, or nothing when it may go on. After that a handler can
// rely on `userId` and `sessionHash`, unless the rule is `None`.
std::optional<Answer> GameService::admit(Call& call, SessionCheck rule) {
    if (rule == SessionCheck::None) {
        return std::nullopt;
    }
    const std::uint64_t userId = call.unsignedNumber("userid", kMaxUserId);
    const std::string_view sessionId = call.textView("sessionid", kMaxSessionIdBytes, true);
    if (!call.ok()) {
        return call.refusal();
    }
    if (userId == 0 || sessionId.empty()) {
        return Answer::failure("not logged in: log in first");
    }
    // Both are set before the check because `sessionIsLive` reads them from the call. The store is
    // asked with the digest of the session id, the same form in which `login` hands it over.
    call.userId = static_cast<std::int64_t>(userId);
    call.sessionHash = Secrets::digest(sessionId);
    if (rule == SessionCheck::Before && !sessionIsLive(call)) {
        return Answer::failure(kSessionRefused);
    }
    return std::nullopt;
}

bool GameService::sessionIsLive(Call& call) {
    return GameStore(call.db()).checkSession(call.userId, call.sessionHash, call.now(),
                                             m_config.sessionIdleSeconds);
}

Answer GameService::login(Call& call) {
    const std::string deviceId = call.text("deviceid", kMaxDeviceIdBytes, false);
    const std::string mac = call.text("mac", kMaxDeviceIdBytes, false);
    const std::string nick = call.text("nickname", kMaxNickBytes, false);
    const std::string country = call.text("country", kMaxShortTextBytes, false);
    const std::string lang = call.text("lang", kMaxShortTextBytes, false);
    const std::string version = call.text("version", kMaxShortTextBytes, false);
    if (!call.ok()) {
        return call.refusal();
    }
    // `mac` stands in for a device id that is absent or empty; a login with neither is refused.
    const std::string& device = !deviceId.empty() ? deviceId : mac;
    if (device.empty()) {
        return Answer::failure("missing parameter deviceid");
    }
    std::optional<std::string> sessionId = Secrets::randomHex(kSessionIdBytes);
    if (!sessionId) {
        return Answer::failure("the server cannot make a session now, try again later", 503);
    }
    Player player =
        GameStore(call.db()).login(device, clipCharacters(nick, kNickCharacters), country, lang,
                                   Secrets::digest(*sessionId), call.now());
    Answer answer = Answer::success();
    answer.body["SESSION_ID"] = *sessionId;
    answer.body["SYS_LIFETIME_CONF"] = m_config.secondsPerLife;
    answer.body["USER_GAMEINFO"] = playerJson(player);
    answer.body["SYS_CHARTBOOST_CONF"]["STAND_ALONE_NUM"] = m_config.adSwitches;
    answer.body["SYS_CHARTBOOST_CONF"]["STAND_ALONE_TIME"] = m_config.adFrozenSeconds;
    Json::Value& versionInfo = answer.body["SYS_APP_VERSION_INFO"];
    // An empty setting switches its test off. With minimum 1.2 and latest 1.5, version 1.1 sets
    // both flags, 1.3 sets `NEED_UP` alone and 1.5 sets neither. `forced` feeds into `newer`, so a
    // forced update is flagged even when no latest version is set.
    bool forced =
        !m_config.minimumVersion.empty() && compareVersions(version, m_config.minimumVersion) < 0;
    bool newer = forced || (!m_config.latestVersion.empty() &&
                            compareVersions(version, m_config.latestVersion) < 0);
    versionInfo["NEED_UP"] = newer;
    versionInfo["FUP"] = forced;
    versionInfo["VERSION"] =
        m_config.latestVersion.empty() ? m_config.minimumVersion : m_config.latestVersion;
    versionInfo["DL_URL"] = m_config.downloadUrl;
    versionInfo["DEVICE_TYPE"] = kDeviceTypePhone;
    return answer;
}

Answer GameService::uploadToken(Call& call) {
    const std::string token = call.text("token", kMaxTokenBytes, true);
    const std::string deviceId = call.text("deviceid", kMaxDeviceIdBytes, false);
    if (!call.ok()) {
        return call.refusal();
    }
    // `FormData` refuses a required parameter when it is absent, not when it is empty, so that
    // case is tested here.
    if (token.empty()) {
        return Answer::failure("empty parameter token");
    }
    GameStore(call.db()).setPushToken(call.userId, token, deviceId, call.now());
    return Answer::success();
}

// The social id and the settings choose between three cases. A member of the desktop network is
// proved by the token, and the friends come from the store; another id is taken with the client's
// own list when `acceptUnverifiedSocial` is set, and refused when it is not. Nothing is bound
// until one of the first two cases has filled `friends`.
Answer GameService::bindSocial(Call& call) {
    const std::string socialId = call.text("facebookuid", kMaxShortTextBytes, true);
    const std::string token = call.text("accesstoken", kMaxTokenBytes, true);
    const double expires = call.realNumber("expirationdate");
    const std::vector<std::string> friendIds = call.idList("fbuids", kMaxFriendIds);
    const std::string nick = call.text("nickname", kMaxNickBytes, false);
    if (!call.ok()) {
        return call.refusal();
    }
    if (!isSocialId(socialId)) {
        return Answer::failure("facebookuid is not a social id");
    }
    SocialStore social(call.db());
    std::vector<std::string> friends;
    if (SocialStore::accountIdOf(socialId)) {
        // One of the desktop network's own members: the token proves it, and only friends both
        // sides added count, whatever the client lists.
        std::optional<SocialAccount> account =
            social.authenticate(socialId, Secrets::digest(token), call.now());
        if (!account) {
            return Answer::failure("the social login is not valid: log in to it again");
        }
        friends = social.friendsAmong(account->id, friendIds);
    } else if (m_config.acceptUnverifiedSocial) {
        for (const std::string& id : friendIds) {
            // Members of the desktop network are befriended only by each other.
            if (!SocialStore::accountIdOf(id)) {
                friends.push_back(id);
            }
        }
    } else {
        return Answer::failure("this server cannot verify that social account");
    }
    std::vector<Player> added = GameStore(call.db()).bindSocial(
        call.userId, socialId, clipCharacters(nick, kNickCharacters),
        std::isfinite(expires) ? expires : 0.0, friends, call.now());
    Answer answer = Answer::success();
    answer.body["NEW_FRIENDS"] = friendsJson(added);
    return answer;
}

// Takes social ids, unlike `giveLife` and `acceptLives`, which take the game's own user ids. The
// number in the answer is the store's count, not the length of the list sent.
Answer GameService::askLife(Call& call) {
    const std::vector<std::string> socialIds = call.idList("fbuids", kMaxFriendIds);
    if (!call.ok()) {
        return call.refusal();
    }
    std::int64_t asked = GameStore(call.db()).askLife(call.userId, socialIds, call.now());
    return Answer::success("asked " + std::to_string(asked) + " friends");
}

Answer GameService::giveLife(Call& call) {
    const std::vector<std::int64_t> friendIds =
        call.numberList("fuids", kMaxFriendIds, kMaxUserId, kNotUserIds);
    if (!call.ok()) {
        return call.refusal();
    }
    GameStore store(call.db());
    // The list is judged as a whole before anything is written: when `areFriends` says no, the
    // call ends here and nobody on the list gets a life.
    if (!store.areFriends(call.userId, friendIds)) {
        return Answer::failure("lives can be given only to friends");
    }
    store.giveLife(call.userId, friendIds, call.now());
    return Answer::success();
}

Answer GameService::acceptLives(Call& call) {
    const std::vector<std::int64_t> fromIds =
        call.numberList("fuids", kMaxFriendIds, kMaxUserId, kNotUserIds);
    if (!call.ok()) {
        return call.refusal();
    }
    std::int64_t accepted = GameStore(call.db()).acceptLives(call.userId, fromIds);
    Answer answer = Answer::success();
    // Carries the number of lives the store accepted, not a yes or no.
    answer.body["SUCCESS"] = static_cast<Json::Int64>(accepted);
    return answer;
}

Answer GameService::lifeAsks(Call& call) {
    return friendsAnswer(GameStore(call.db()).lifeAsksTo(call.userId, kMaxListedFriends));
}

Answer GameService::lifeGifts(Call& call) {
    return friendsAnswer(GameStore(call.db()).lifeGiftsTo(call.userId, kMaxListedFriends));
}

// With good parameters, one read both checks the session and fetches the rows: the session hash
// goes along with the level, and `rankingAnswer` refuses the call when the rows yield no page.
Answer GameService::ranking(Call& call) {
    std::int64_t level = 0;
    std::int64_t page = 0;
    if (!rankingParameters(call, level, page)) {
        // A refused session is reported before a bad parameter, as for every other call.
        if (!sessionIsLive(call)) {
            return Answer::failure(kSessionRefused);
        }
        // `rankingParameters` fails in two ways: with `call.ok()` false a parameter could not be
        // read; with it true the number was read but belongs to no level.
        return call.ok() ? Answer::failure("lv names no level") : call.refusal();
    }
    SqlResult rows = GameStore(call.db()).friendRankingRead(call.userId, call.sessionHash, level);
    return rankingAnswer(call, level, page, rows);
}

bool GameService::rankingParameters(Call& call, std::int64_t& level, std::int64_t& page) {
    level = static_cast<std::int64_t>(call.unsignedNumber("lv", kMaxLevelNumber));
    page = static_cast<std::int64_t>(call.unsignedNumber("page", kMaxRankingPage));
    return call.ok() && LevelTable::isLevel(level);
}

// True means that `done` gets the answer, perhaps before this returns; false means it was not
// called and the caller must take the call to `handle`. The callback uses `this`, so the service
// must still exist when the read finishes.
bool GameService::rankingLater(const FormData& form, std::function<void(Answer&&)> done) {
    static const std::string kPath = "/ranking/level/friend/v1.0";
    const std::int64_t now = m_clock();
    Call call(form, m_pool, now);
    if (std::optional<Answer> refusal = admit(call, SessionCheck::ByEndpoint)) {
        done(std::move(*refusal));
        return true;
    }
    std::int64_t level = 0;
    std::int64_t page = 0;
    if (!rankingParameters(call, level, page)) {
        // Its session is checked on its own first: a call for the synchronous way.
        return false;
    }
    const std::int64_t userId = call.userId;
    // Built before the callback, whose capture moves the session hash out of `call`. The callback
    // may run on a pool thread when `form` and `call` are gone, so it holds its own copy of what
    // it needs. `now` goes along too, so the session is judged by the time the call came in.
    std::vector<SqlValue> values = GameStore::friendRankingValues(userId, call.sessionHash, level);
    m_pool.readLater(GameStore::friendRankingStatement(m_pool.dialect()), std::move(values),
                     [this, userId, hash = std::move(call.sessionHash), now, level, page,
                      done = std::move(done)](SqlResult& rows, const std::string* failure) {
                         if (failure) {
                             done(ServiceCall::storeFailed(kPath, DatabaseError(*failure)));
                             return;
                         }
                         // `rankingAnswer` reads no parameters, so an empty form will do for the
                         // second `Call`.
                         static const FormData kNoForm{};
                         // Finishing the answer can go to the store again for places, and `handle`
                         // is not there to turn a `DatabaseError` into an answer on this thread.
                         try {
                             Call finishing(kNoForm, m_pool, now);
                             finishing.userId = userId;
                             finishing.sessionHash = hash;
                             done(rankingAnswer(finishing, level, page, rows));
                         } catch (const DatabaseError& error) {
                             done(ServiceCall::storeFailed(kPath, error));
                         }
                     });
    return true;
}

Answer GameService::rankingAnswer(Call& call, std::int64_t level, std::int64_t page,
                                  SqlResult& rows) {
    GameStore store(call.db());
    std::optional<RankingPage> ranking =
        store.friendRankingFromRows(rows, call.userId, call.sessionHash, call.now(),
                                    m_config.sessionIdleSeconds, page, m_config.rankingPageSize);
    if (!ranking) {
        return Answer::failure(kSessionRefused);
    }
    // The lambda lets the cache fetch a place from the store. It refers to the local `store`, so
    // it must not be called after this method returns.
    LevelPlaceCache::Places places = m_places.places(
        level, [&store, level](std::int64_t place) { return store.placeOfLevel(level, place); });

    return Answer::writtenSuccess(RankingAnswer::write(*ranking, places));
}

Answer GameService::uploadScore(Call& call) {
    const auto level = static_cast<std::int64_t>(call.unsignedNumber("lv", kMaxLevelNumber));
    const double score = call.realNumber("score");
    if (!call.ok()) {
        return call.refusal();
    }
    if (!LevelTable::isLevel(level)) {
        return Answer::failure("lv names no level");
    }
    // Tested before the conversion, so the product given to `llround` is positive and bounded.
    if (score <= 0 || score >= seconds(LevelTable::kNoTimeMicros)) {
        return Answer::failure("score is not a time of a finished run");
    }
    // Rounds to the nearest microsecond: 61.25 seconds becomes 61250000. A plain cast would cut
    // down a product that falls a hair short of a whole number and lose a microsecond. A time
    // equal to the floor below is accepted.
    const auto micros =
        static_cast<std::int64_t>(std::llround(score * LevelTable::kMicrosPerSecond));
    if (micros <
        LevelTable::floorMicros(level, m_config.scoreFloorFraction, m_config.levelFloors)) {
        return Answer::failure("score is faster than this level can be ridden");
    }
    bool stored = GameStore(call.db()).uploadScore(call.userId, level, micros, call.now());
    // When the store keeps an earlier, better time, the cache is left alone and the client still
    // gets a success, with a different message.
    if (stored) {
        // Before the answer leaves: a ranking read after it must see the new time.
        m_places.timeStored(level, call.userId, micros);
    }
    return Answer::success(stored ? "stored" : "a better time is kept");
}

} // namespace server
