#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

/// Everything an operator can set, with the defaults a community server starts with. Set from
/// the command line (`--name value`) or from a file of `name = value` lines (`--config FILE`),
/// the names being the same in both.
struct ServerConfig {
    /// Store address: "sqlite:PATH" or "postgresql://...".
    std::string db = "sqlite:velorak.db";
    /// SQLite: sync the file on every commit ("full"); "normal" keeps commits through a crash of
    /// the process but may lose the last ones when the machine fails.
    bool sqliteSyncEveryCommit = true;
    /// Address and port to listen on.
    std::string host = "127.0.0.1";
    int port = 8642;
    /// Request threads.
    int threads = 64;
    /// Connections to the store (0: one per request thread).
    int dbConnections = 0;
    /// Trips to a PostgreSQL store that carry shared reads at once (0: reads are not shared).
    int dbReadTrips = 8;
    /// A session ends after this long without a request, in s (30 days).
    std::int64_t sessionIdleSeconds = 30LL * 24 * 3600;
    /// Seconds the game takes to refill one life ("SYS_LIFETIME_CONF").
    int secondsPerLife = 600;
    /// Newest app version; older clients are told an update exists (empty: no update).
    std::string latestVersion;
    /// Oldest app version still served; older clients must update (empty: none).
    std::string minimumVersion;
    /// Where an update is downloaded ("DL_URL").
    std::string downloadUrl;
    /// Ad pacing sent at login: "STAND_ALONE_NUM" and "STAND_ALONE_TIME" (s).
    int adSwitches = 1;
    double adFrozenSeconds = 1.0;
    /// A time below this share of the level's three-star limit is refused as impossible.
    double scoreFloorFraction = 0.5;
    /// Per-level floors in s that replace the share above ("level-floor = 1001:4.2").
    std::map<std::int64_t, double> levelFloors;
    /// Entries per page of a friend ranking.
    int rankingPageSize = 20;
    /// Largest request body, in bytes.
    std::size_t maxBodyBytes = 64 * 1024;
    /// Access log: "-" for standard error, "off", or a file to append to.
    std::string accessLog = "-";
    /// Accept social-account bindings whose ids this server cannot verify (a phone social
    /// network checked by a proxy in front of the server). Off: only the desktop social network's
    /// own ids, with their access tokens, can be bound.
    bool acceptUnverifiedSocial = false;
    /// Lifetime of a desktop social access token, in s (60 days).
    std::int64_t socialTokenSeconds = 60LL * 24 * 3600;

    /// Reads the arguments after the program name. Returns false with a one-line message in
    /// `error` on a bad option; `helpWanted` is set by --help.
    [[nodiscard]] bool parseArguments(const std::vector<std::string>& arguments, bool& helpWanted,
                                      std::string& error);

    /// Applies one setting by its name (without the leading "--").
    [[nodiscard]] bool set(const std::string& name, const std::string& value, std::string& error);

    /// Reads a file of "name = value" lines ("#" starts a comment).
    [[nodiscard]] bool readFile(const std::string& path, std::string& error);

    /// The --help text.
    static std::string usage();
};

/// Compares dotted version texts number by number ("1.10" is newer than "1.9"); a part that is
/// not a number compares as 0. Negative when `a` is older than `b`, 0 when equal.
int compareVersions(const std::string& a, const std::string& b);

} // namespace server
