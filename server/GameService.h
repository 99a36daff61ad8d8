#pragma once

#include "Answer.h"
#include "DatabasePool.h"
#include "FormData.h"
#include "LevelPlaceCache.h"
#include "Route.h"
#include "ServerConfig.h"
#include "ServiceCall.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace server {

/// The game's endpoints: every call of the game's server protocol, from a decoded form to its
/// answer. Calls other than the login must carry the user id and session id of a live session;
/// a refused call changes nothing.
class GameService {
public:
    /// Reads the clock, in s since the epoch; replaceable for tests of session expiry.
    using Clock = std::function<std::int64_t()>;

    GameService(const ServerConfig& config, DatabasePool& pool, Clock clock);

    /// True when `path` is one of the game's endpoints.
    static bool handles(const std::string& path);

    /// Answers one call. Never throws: a failing store gives a status-0 answer.
    Answer handle(const std::string& path, const FormData& form);

    /// Answers a friend-ranking call ("/ranking/level/friend/v1.0") without the calling thread
    /// waiting for the store: `done` gets the answer, at once or on the thread that gets the
    /// read's rows. False, with nothing done, when the call needs more of the store than its
    /// one shared read (a bad parameter, whose session is checked on its own): `handle` answers
    /// it then. Never throws.
    bool rankingLater(const FormData& form, std::function<void(Answer&&)> done);

private:
    /// A call of a logged-in player (user id 0 and no session for the login).
    struct Call : ServiceCall {
        using ServiceCall::ServiceCall;
        std::int64_t userId = 0;
        /// Digest of the session id the call carried.
        std::string sessionHash;
    };
    /// How an endpoint's session is checked.
    enum class SessionCheck {
        /// The login: no session yet.
        None,
        /// A statement of its own before the endpoint's work.
        Before,
        /// By the endpoint, within its own read.
        ByEndpoint,
    };
    using Endpoint = Route<GameService, Call, SessionCheck>;
    static const Endpoint kEndpoints[];

    /// The refusal of a call whose session `rule` refuses (its user id and digest set on
    /// `call` otherwise).
    std::optional<Answer> admit(Call& call, SessionCheck rule);
    bool sessionIsLive(Call& call);
    /// Reads the ranking's level and page; false when one is missing or bad.
    bool rankingParameters(Call& call, std::int64_t& level, std::int64_t& page);
    /// The answer of a ranking call from the rows of its one read.
    Answer rankingAnswer(Call& call, std::int64_t level, std::int64_t page, SqlResult& rows);
    Answer login(Call& call);
    Answer uploadToken(Call& call);
    Answer bindSocial(Call& call);
    Answer askLife(Call& call);
    Answer giveLife(Call& call);
    Answer acceptLives(Call& call);
    Answer lifeAsks(Call& call);
    Answer lifeGifts(Call& call);
    Answer ranking(Call& call);
    Answer uploadScore(Call& call);

    const ServerConfig& m_config;
    DatabasePool& m_pool;
    Clock m_clock;
    LevelPlaceCache m_places;
};

/// `text` cut to at most `maxCharacters` UTF-8 characters (it must be valid UTF-8).
std::string clipCharacters(const std::string& text, std::size_t maxCharacters);

} // namespace server
