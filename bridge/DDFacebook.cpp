/*
 * Forwards social-network calls to the current host and keeps one shared, unowned delegate pointer
 * for the answers. Calls that expect an answer store their delegate first, replacing the previous
 * one, so an answer still pending from an earlier call goes to the newer delegate.
 */
#include "DDFacebook.h"

#include "Host.h"

namespace {

// Set and read on the main thread only: answers are delivered through scheduled calls.
DDFacebookDelegate* s_delegate = nullptr;

} // namespace

void DDFacebook::login(DDFacebookDelegate* delegate) {
    // Before the host call: a host may answer at once.
    s_delegate = delegate;
    Host::current().loginFB();
}

void DDFacebook::getFriends(DDFacebookDelegate* delegate) {
    s_delegate = delegate;
    Host::current().getFriendsFB();
}

void DDFacebook::sendRequest(const std::string& to, const std::string& title,
                             const std::string& data, const std::string& message,
                             const std::string& filters, DDFacebookDelegate* delegate) {
    s_delegate = delegate;
    Host::current().sendRequestFB(to, title, data, message, filters);
}

bool DDFacebook::isSessionOpen() {
    return Host::current().isSessionOpenFB();
}

bool DDFacebook::supportsFriendCodes() {
    return Host::current().hasFriendCodesFB();
}

std::string DDFacebook::getFriendCode() {
    return Host::current().getFriendCodeFB();
}

void DDFacebook::addFriendByCode(const std::string& code, DDFacebookDelegate* delegate) {
    s_delegate = delegate;
    Host::current().addFriendByCodeFB(code);
}

DDFacebookDelegate* DDFacebook::getDelegate() {
    return s_delegate;
}

void DDFacebook::forgetDelegate(const DDFacebookDelegate* delegate) {
    // The comparison matters when screens overlap: if B registered after A, destroying A must
    // leave B's pointer in place.
    if (s_delegate == delegate) {
        s_delegate = nullptr;
    }
}
