#pragma once

/// The game's calls to the host's interstitial ads (paced by the game's ad settings). Main
/// thread only.
class DDSpread {
public:
    /// Starts caching an interstitial.
    static void cacheInterstitial();
    /// True when an interstitial is cached (false without a host).
    static bool hasCachedInterstitial();
    /// Shows the cached interstitial.
    static void loadChartBoost();

    DDSpread() = delete;
};
