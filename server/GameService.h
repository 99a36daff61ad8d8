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

    bool sessionIsLive(Call& call);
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
