#pragma once

#include "BKDataRcv.h"

class BKNetInterface;

/// Hears the login on the main thread. A failed transfer arrives as a record with status 0.
class BKInterfaceLoginDelegate {
public:
    virtual ~BKInterfaceLoginDelegate() = default;
    /// Transfer progress of the login, 0.0–1.0.
    virtual void loginProgressDidChanged(double /*progress*/, BKNetInterface* /*interface*/) {}
    /// The login answer (status 1) or a failure (any other status).
    virtual void loginDidFinished(const BKDataRcvLogin& record, BKNetInterface* interface) = 0;
};
