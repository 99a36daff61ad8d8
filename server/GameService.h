#pragma once

#include "Answer.h"
#include "DatabasePool.h"
#include "FormData.h"
#include "LevelPlaceCache.h"
#include "ServerConfig.h"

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
    struct Caller {
        std::int64_t userId = 0;
    };

    Answer login(const FormData& form);
    Answer uploadToken(const FormData& form, const Caller& caller);
    Answer bindSocial(const FormData& form, const Caller& caller);
    Answer askLife(const FormData& form, const Caller& caller);
    Answer giveLife(const FormData& form, const Caller& caller);
    Answer acceptLives(const FormData& form, const Caller& caller);
    Answer lifeAsks(const Caller& caller);
    Answer lifeGifts(const Caller& caller);
    Answer ranking(const FormData& form, const Caller& caller);
    Answer uploadScore(const FormData& form, const Caller& caller);

    const ServerConfig& m_config;
    DatabasePool& m_pool;
    Clock m_clock;
    LevelPlaceCache m_places;
};

/// `text` cut to at most `maxCharacters` UTF-8 characters (it must be valid UTF-8).
std::string clipCharacters(const std::string& text, std::size_t maxCharacters);

} // namespace server
