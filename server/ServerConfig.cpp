/*
 * Turns command-line arguments and config file lines into the fields of one `ServerConfig`.
 * `parseArguments` and `readFile` split their input into names and values, and both end in `set`,
 * which checks a value and stores it, so a setting has the same range and message from either
 * source. Settings apply one by one in the order read: a later one overrides an earlier one, and
 * those before a bad one stay applied when false is returned. `compareVersions` stands apart and
 * touches no configuration.
 */
#include "ServerConfig.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace server {

namespace {

// Accepts `text` only when all of it is one number from `min` to `max`, both included: "64"
// passes, while "", " 64", "+64" and "64k" fail. `out` is written on success alone, so a caller
// can pass a live setting and keep its old value on a refusal.
template <typename Number>
bool parseNumber(const std::string& text, Number& out, Number min, Number max) {
    Number value{};
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return false;
    }
    if constexpr (std::is_floating_point_v<Number>) {
        // from_chars also reads "nan", and NaN slips through the range test above because both
        // comparisons with it are false.
        if (!std::isfinite(value)) {
            return false;
        }
    }
    out = value;
    return true;
}

// The '\r' matters for files with Windows line ends, since getline removes only the '\n'. Text of
// blanks alone gives an empty string.
std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool flagValue(const std::string& value, bool& out) {
    if (value == "on" || value == "true" || value == "yes" || value == "1") {
        out = true;
        return true;
    }
    if (value == "off" || value == "false" || value == "no" || value == "0") {
        out = false;
        return true;
    }
    return false;
}

} // namespace

// Walks both texts in step, one part per pass, and stops at the first difference. "1.10" against
// "1.9": 1 equals 1, then 10 is above 9, so the result is 1. A text that runs out supplies zeros,
// which makes "1.2" equal to "1.2.0".
int compareVersions(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        auto part = [](const std::string& text, std::size_t& at) {
            std::size_t end = text.find('.', at);
            if (end == std::string::npos) {
                end = text.size();
            }
            // The 0 stays when the part is empty, does not start with a number or does not fit;
            // otherwise the leading number counts, so "3b" reads as 3.
            long long value = 0;
            std::from_chars(text.data() + at, text.data() + end, value);
            // Steps over the dot or rests at the end of the text, where the next call parses an
            // empty range and yields 0.
            at = end < text.size() ? end + 1 : end;
            return value;
        };
        long long left = part(a, i);
        long long right = part(b, j);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

// Each branch checks before it stores, so a refused value leaves the configuration as it was. A
// new option needs a branch here and an entry in `usage()`; one that may stand without a value
// also needs a case in `parseArguments`.
bool ServerConfig::set(const std::string& name, const std::string& value, std::string& error) {
    auto bad = [&](const std::string& expected) {
        error = "--" + name + ": expected " + expected + ", got \"" + value + "\"";
        return false;
    };
    if (name == "db") {
        db = value;
    } else if (name == "sqlite-synchronous") {
        if (value != "full" && value != "normal") {
            return bad("full or normal");
        }
        sqliteSyncEveryCommit = value == "full";
    } else if (name == "listen") {
        // The last colon splits, so a host that holds colons stays whole: "[::1]:8642" gives host
        // "[::1]" and port 8642. A colon at index 0 would mean an empty host and is refused.
        std::size_t colon = value.rfind(':');
        int listenPort = 0;
        if (colon == std::string::npos || colon == 0 ||
            !parseNumber(value.substr(colon + 1), listenPort, 0, 65535)) {
            return bad("HOST:PORT, as in 127.0.0.1:8642");
        }
        host = value.substr(0, colon);
        port = listenPort;
    } else if (name == "threads") {
        if (!parseNumber(value, threads, 1, 1024)) {
            return bad("a number from 1 to 1024");
        }
    } else if (name == "db-connections") {
        if (!parseNumber(value, dbConnections, 0, 1024)) {
            return bad("a number from 0 to 1024");
        }
    } else if (name == "db-read-trips") {
        if (!parseNumber(value, dbReadTrips, 0, 1024)) {
            return bad("a number from 0 to 1024");
        }
    } else if (name == "session-idle-seconds") {
        // The type is spelled out because the limits are literals of other integer types, from
        // which the template could not deduce a single `Number`.
        if (!parseNumber<std::int64_t>(value, sessionIdleSeconds, 1, 10LL * 365 * 24 * 3600)) {
            return bad("seconds from 1 to ten years");
        }
    } else if (name == "seconds-per-life") {
        if (!parseNumber(value, secondsPerLife, 1, 7 * 24 * 3600)) {
            return bad("seconds from 1 to one week");
        }
    } else if (name == "latest-version") {
        latestVersion = value;
    } else if (name == "minimum-version") {
        minimumVersion = value;
    } else if (name == "download-url") {
        downloadUrl = value;
    } else if (name == "ad-switches") {
        if (!parseNumber(value, adSwitches, 0, 1000000)) {
            return bad("a number from 0 to 1000000");
        }
    } else if (name == "ad-frozen-seconds") {
        if (!parseNumber(value, adFrozenSeconds, 0.0, 1e9)) {
            return bad("seconds, 0 or more");
        }
    } else if (name == "score-floor-fraction") {
        if (!parseNumber(value, scoreFloorFraction, 0.0, 1.0)) {
            return bad("a fraction from 0 to 1");
        }
    } else if (name == "level-floor") {
        // Level and time go to locals first, so the map gains an entry only when both parse:
        // "1001:4.2" sets `levelFloors[1001]` to 4.2, while "1000:4.2" is refused for its level.
        // Repeating a level replaces its floor.
        std::size_t colon = value.find(':');
        std::int64_t lv = 0;
        double seconds = 0;
        if (colon == std::string::npos ||
            !parseNumber<std::int64_t>(value.substr(0, colon), lv, 1001, 9999) ||
            !parseNumber(value.substr(colon + 1), seconds, 0.0, 1024.0)) {
            return bad("LEVEL:SECONDS, as in 1001:4.2");
        }
        levelFloors[lv] = seconds;
    } else if (name == "ranking-page-size") {
        if (!parseNumber(value, rankingPageSize, 1, 100)) {
            return bad("a number from 1 to 100");
        }
    } else if (name == "max-body-bytes") {
        if (!parseNumber<std::size_t>(value, maxBodyBytes, 1024, 16 * 1024 * 1024)) {
            return bad("bytes from 1024 to 16777216");
        }
    } else if (name == "access-log") {
        accessLog = value;
    } else if (name == "accept-unverified-social") {
        if (!flagValue(value, acceptUnverifiedSocial)) {
            return bad("on or off");
        }
    } else if (name == "social-token-seconds") {
        if (!parseNumber<std::int64_t>(value, socialTokenSeconds, 60, 10LL * 365 * 24 * 3600)) {
            return bad("seconds from 60 to ten years");
        }
    } else {
        error = "unknown option --" + name + " (see --help)";
        return false;
    }
    return true;
}

bool ServerConfig::readFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read config file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A comment starts at a '#' anywhere in the line, so a value cannot contain one.
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        line = trim(line);
        if (line.empty()) {
            continue;
        }
        // The first '=' splits, so the value may hold further ones. A flag needs its value here:
        // "accept-unverified-social" alone is refused, "accept-unverified-social = on" is
        // accepted.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected name = value";
            return false;
        }
        std::string name = trim(line.substr(0, equals));
        // "config" is tested before `set` is called, which keeps files from including each other
        // in a loop.
        if (name == "config" || !set(name, trim(line.substr(equals + 1)), error)) {
            if (name == "config") {
                error = "a config file cannot name another";
            }
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

bool ServerConfig::parseArguments(const std::vector<std::string>& arguments, bool& helpWanted,
                                  std::string& error) {
    helpWanted = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Ends the parse at once: options before it are already applied, those after it are not
        // looked at, even if they are wrong.
        if (argument == "--help" || argument == "-h") {
            helpWanted = true;
            return true;
        }
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            error = "unexpected argument \"" + argument + "\" (see --help)";
            return false;
        }
        std::string name = argument.substr(2);
        std::string value;
        std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        } else if (name == "accept-unverified-social") {
            // This flag does not take the next argument, so turning it off needs the joined form
            // `--accept-unverified-social=off`; a separate "off" would be refused as an unexpected
            // argument.
            value = "on";
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like: in "--threads --help" the text
            // "--help" becomes the value and fails the number check.
            value = arguments[++i];
        } else {
            error = "--" + name + " needs a value (see --help)";
            return false;
        }
        if (name == "config") {
            // The file is read at this point of the command line, so it overrides the options
            // before it and yields to those after it.
            if (!readFile(value, error)) {
                return false;
            }
        } else if (!set(name, value, error)) {
            return false;
        }
    }
    return true;
}

// The defaults in this text are typed by hand: change them together with the initialisers of the
// fields.
std::string ServerConfig::usage() {
    return R"(velorak-server: the Velorak game server (login, friend rankings, score upload, lives
between friends, and the desktop social network).

Usage: velorak-server [options]

  --db ADDRESS               the store: sqlite:PATH (default sqlite:velorak.db, created with
                             its schema on first start) or postgresql://USER@HOST:PORT/DB
  --sqlite-synchronous full|normal
                             full (default): every commit is synced to disk; normal: commits
                             survive a crash of the server, the last ones may be lost when
                             the machine fails (faster writes)
  --listen HOST:PORT         where to listen (default 127.0.0.1:8642; port 0 picks a free one)
  --threads N                request threads (default 64): requests that wait for the store
                             run on them (open connections hold none while idle)
  --db-connections N         connections to the store (default: one per thread)
  --db-read-trips N          PostgreSQL: friend-ranking reads of many requests travel to the
                             store together, at most N such trips at once (default 8; 0: each
                             read takes a trip of its own)
  --session-idle-seconds S   a session ends after S seconds without a request (default 2592000)
  --seconds-per-life S       seconds to refill one life, sent at login (default 600)
  --latest-version V         newest app version; older clients are offered an update
  --minimum-version V        oldest app version served; older clients must update
  --download-url URL         where the update is, sent with the version answer
  --ad-switches N            ad pacing sent at login (default 1)
  --ad-frozen-seconds S      ad pacing sent at login (default 1.0)
  --score-floor-fraction F   times below F x the level's three-star limit are refused
                             as impossible (default 0.5)
  --level-floor LV:S         the floor of one level in seconds, replacing the fraction
                             (repeatable), as in 1001:4.2
  --ranking-page-size N      entries per friend-ranking page (default 20)
  --max-body-bytes N         largest request body (default 65536)
  --access-log WHERE         "-" for standard error (default), "off", or a file to append to
  --accept-unverified-social accept social bindings this server cannot verify (only behind a
                             proxy that checks the phone social network's tokens)
  --social-token-seconds S   lifetime of desktop social access tokens (default 5184000)
  --config FILE              read settings from FILE: one "name = value" per line, with the
                             names above without "--"; later options override earlier ones
  --help                     this text

The server stops gracefully on SIGTERM or SIGINT: requests in flight finish first.
It prints "listening on HOST:PORT" on standard output once it serves.
)";
}

} // namespace server
