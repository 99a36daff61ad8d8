#pragma once

#include "BKDataRcv.h"

class BKNetInterface;

/// Hears the uploads of the device token and of the social-network binding on the main thread.
class BKInterfaceUploadDelegate {
public:
    virtual ~BKInterfaceUploadDelegate() = default;
    virtual void uploadTokenDidFinish(const BKDataRcv& /*record*/, BKNetInterface* /*interface*/) {}
    virtual void uploadFacebookDidFinish(const BKDataRcvBindFacebook& /*record*/,
                                         BKNetInterface* /*interface*/) {}
};
