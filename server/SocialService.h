#pragma once

#include "Answer.h"
#include "DatabasePool.h"
#include "FormData.h"
#include "Route.h"
#include "ServerConfig.h"
#include "ServiceCall.h"
#include "SocialStore.h"

#include <cstdint>
#include <functional>
#include <string>

namespace server {

/// The desktop social network: what a phone's social network gives the game (a login with an
/// id and access token, a friend list, app requests between friends), for players on desktops.
/// Its calls live under `kPrefix`, apart from the game's protocol; every call but the login
/// carries "socialid" and "accesstoken".
class SocialService {
public:
    /// Path prefix of every call.
    static constexpr const char* kPrefix = "/desktop-social/v1.0/";

    /// Reads the clock, in s since the epoch.
    using Clock = std::function<std::int64_t()>;

    SocialService(const ServerConfig& config, DatabasePool& pool, Clock clock);

    /// True when `path` is one of the network's calls.
    static bool handles(const std::string& path);

    /// Answers one call. Never throws: a failing store gives a status-0 answer.
    Answer handle(const std::string& path, const FormData& form);

private:
    /// A call of a member (no member yet for the login).
    struct Call : ServiceCall {
        using ServiceCall::ServiceCall;
        SocialAccount me;
    };
    /// Whom a call needs.
    enum class Caller {
        /// The login: nobody yet.
        Anyone,
        /// A member with a live access token.
        Member,
    };
    /// Paths after `kPrefix`.
    using Endpoint = Route<SocialService, Call, Caller>;
    static const Endpoint kEndpoints[];
    static const Endpoint* endpoint(const std::string& path);

    Answer login(Call& call);
    Answer friends(Call& call);
    Answer addFriend(Call& call);
    Answer sendRequest(Call& call);
    Answer requests(Call& call);
    Answer deleteRequests(Call& call);

    const ServerConfig& m_config;
    DatabasePool& m_pool;
    Clock m_clock;
};

} // namespace server
