#pragma once

#include "BKDataRcv.h"

class BKNetInterface;

/// Hears the lives calls on the main thread.
class BKInterfaceLifeDelegate {
public:
    virtual ~BKInterfaceLifeDelegate() = default;
    virtual void askLifeDidFinish(const BKDataRcv& /*record*/, BKNetInterface* /*interface*/) {}
    virtual void sendLifeDidFinish(const BKDataRcv& /*record*/, BKNetInterface* /*interface*/) {}
    virtual void confirmLifeDidFinish(const BKDataRcvLifeConfirms& /*record*/,
                                      BKNetInterface* /*interface*/) {}
    /// Friends who asked the player for a life.
    virtual void lifeRequestsDidFinish(const BKDataRcvLifeAsk& /*record*/,
                                       BKNetInterface* /*interface*/) {}
    /// Friends who gave the player a life.
    virtual void lifeReceivesDidFinish(const BKDataRcvLifeAsk& /*record*/,
                                       BKNetInterface* /*interface*/) {}
};
