/*
 * Forwards the interstitial calls to the current host, asking it afresh whether one is cached.
 */
#include "DDSpread.h"

#include "Host.h"

void DDSpread::cacheInterstitial() {
    Host::current().cacheInterstitial();
}

bool DDSpread::hasCachedInterstitial() {
    return Host::current().hasCachedInterstitial();
}

void DDSpread::loadChartBoost() {
    Host::current().loadChartBoost();
}
