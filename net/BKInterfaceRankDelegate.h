#pragma once

#include "BKDataRcv.h"

class BKNetInterface;

/// Hears the ranking calls on the main thread.
class BKInterfaceRankDelegate {
public:
    virtual ~BKInterfaceRankDelegate() = default;
    virtual void uploadScoreDidFinished(const BKDataRcv& /*record*/,
                                        BKNetInterface* /*interface*/) {}
    virtual void getRankingDidFinished(const BKDataRcvLevelRanking& /*record*/,
                                       BKNetInterface* /*interface*/) {}
};
