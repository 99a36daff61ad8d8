#pragma once

#include <string>

/// Receives the messaging app's answers on the main thread. The operation does nothing unless
/// overridden; a delegate that goes away stops being DDWeixin's delegate.
class DDWeixinDelegate {
public:
    virtual ~DDWeixinDelegate();

    /// A link share ended: `errorCode` 0 is success; `message` is the host's text, empty when it
    /// gave none.
    virtual void shareAppLinkDidFinished(int /*errorCode*/, const std::string& /*message*/) {}

protected:
    DDWeixinDelegate() = default;
    DDWeixinDelegate(const DDWeixinDelegate&) = default;
    DDWeixinDelegate& operator=(const DDWeixinDelegate&) = default;
};
