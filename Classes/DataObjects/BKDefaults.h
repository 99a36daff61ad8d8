#pragma once

#include <cstddef>

/// Game-wide constants and the fixed catalogue tables. Table rows are indexed by id − 1; names
/// and descriptions are localisation keys (English texts).
struct BKDefaults {
    /// Lives when full; the refill stops here.
    static constexpr unsigned fullLives = 5;
    /// Seconds per life unless the server says otherwise.
    static constexpr int secondsPerLife = 600;
    /// Skips at the first start.
    static constexpr int initSkips = 1;
    /// Skips earned by time stop here.
    static constexpr int maxSkips = 3;
    /// Seconds to earn one skip: one week.
    static constexpr int secondsPerSkip = 604800;
    /// Delay of the come-back reminder notification, in seconds.
    static constexpr int secondsOpenApp = 604800;
    /// Period of the friends'-lives poll, in seconds.
    static constexpr int secondsPolling = 300;
    /// Lives given for sharing to the messaging app.
    static constexpr unsigned weixinPlusLives = 1;
    /// User id before the first login.
    static constexpr unsigned uid = 0;
    /// Bike chosen at the first start.
    static constexpr unsigned motoID = 1;
    /// Rider chosen at the first start.
    static constexpr unsigned avatarID = 1;
    /// Ad pacing: ended solo rides needed before an interstitial ad.
    static constexpr unsigned switches = 1;
    /// Ad pacing: minimum seconds between two interstitial ads.
    static constexpr float frozenSwitches = 1.0f;

    /// Connect-phase limit of a game-server request, in seconds.
    static constexpr unsigned kServerConnectTimeoutSeconds = 10;
    /// Whole-transfer limit of a game-server request, in seconds.
    static constexpr unsigned kServerTimeoutSeconds = 30;
    /// How long a friend-ranking page is answered from the cache, in seconds.
    static constexpr double kRankingCacheSeconds = 600.0;

    /// Number of bikes in the catalogue (ids 1 … 8).
    static constexpr std::size_t kMotoCount = 8;
    /// Number of riders in the catalogue (ids 1 … 6).
    static constexpr std::size_t kRoleCount = 6;
    /// Values of a bike's configuration row.
    static constexpr std::size_t kMotoCfgCount = 4;

    /// Bike names.
    static constexpr const char* nameMoto[kMotoCount] = {
        "Default Bike", "Super Power Bike", "Super Bike",  "Tiger Bike",
        "Eagle Bike",   "Fire Bike",        "Silver Bike", "Fox Bike",
    };
    /// Bike descriptions; empty for bikes without one.
    static constexpr const char* descriptionMoto[kMotoCount] = {
        "",
        "It's a Hardly damaged Bike with super power",
        "It's a super bike with heavy armor",
        "",
        "",
        "",
        "",
        "",
    };
    /// Bike configuration rows: speed bonus in percent, shield count, a value the ride does not
    /// use, handling bonus in percent.
    static constexpr unsigned cfgMoto[kMotoCount][kMotoCfgCount] = {
        {0, 0, 0, 0}, {0, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    };
    /// Rider names.
    static constexpr const char* nameRole[kRoleCount] = {
        "Jack", "Zomibe", "Ninja", "Hot girl", "Sports Star", "Police",
    };
};
