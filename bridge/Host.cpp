#include "Host.h"

#include "DDNative.h"
#include "NullHost.h"

#include <atomic>

namespace {

NullHost& builtInHost() {
    static NullHost host;
    return host;
}

// Atomic so that a host installed on one thread is seen whole by a call on another.
std::atomic<Host*> s_installed{nullptr};

} // namespace

Host::~Host() = default;

void Host::addFriendByCodeFB(const std::string&) {
    DDNative::nativeFbAddFriendDidFailed("Friend codes are not available here.");
}

Host& Host::current() {
    Host* host = s_installed.load(std::memory_order_acquire);
    return host != nullptr ? *host : builtInHost();
}

void Host::install(Host* host) {
    s_installed.store(host, std::memory_order_release);
}
