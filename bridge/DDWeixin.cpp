/*
 * Passes link shares and capability queries to the current host, and remembers one unowned
 * delegate and the kind of the last request. DDNative reads both before it delivers an answer.
 */
#include "DDWeixin.h"

#include "Host.h"

namespace {

// Main-thread state, like DDFacebook's.
DDWeixinDelegate* s_delegate = nullptr;
DDWeixin::RequestKind s_lastRequest = DDWeixin::kRequestNone;

} // namespace

void DDWeixin::shareAppLink(DDWeixinDelegate* delegate, const std::string& title,
                            const std::string& text, const std::string& url, int scene,
                            const std::string& imagePath) {
    // Both are stored before the host call, so its answer is not matched against an earlier
    // request's state.
    s_delegate = delegate;
    s_lastRequest = kRequestLinkShare;
    Host::current().shareAppLinkWX(title, text, url, scene, imagePath);
}

bool DDWeixin::isInstalled() {
    return Host::current().isInstalledWX();
}

bool DDWeixin::isTimeLineSupported() {
    return Host::current().isTimeLineSupportedWX();
}

DDWeixinDelegate* DDWeixin::getDelegate() {
    return s_delegate;
}

DDWeixin::RequestKind DDWeixin::getLastRequestKind() {
    return s_lastRequest;
}

void DDWeixin::forgetDelegate(const DDWeixinDelegate* delegate) {
    // Only the matching pointer is cleared; the request kind stays until reset() or the next
    // share.
    if (s_delegate == delegate) {
        s_delegate = nullptr;
    }
}

void DDWeixin::reset() {
    s_delegate = nullptr;
    s_lastRequest = kRequestNone;
}
