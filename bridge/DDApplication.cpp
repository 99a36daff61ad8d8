#include "DDApplication.h"

#include "Host.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

#include <utility>

namespace {

// Main-thread state: the token arrives through a scheduled call, the handler is set at start-up.
std::string s_deviceToken;
DDApplication::DeviceTokenHandler s_deviceTokenHandler;

} // namespace

void DDApplication::setLocalNotification(const std::string& text, int id, int seconds,
                                         int /*flags*/) {
    // The host takes a title too; the game's notifications have none.
    Host::current().setLocalNotification(id, std::string(), text, seconds);
}

void DDApplication::cancelLocalNotification(int id) {
    Host::current().cancelLocalNotification(id);
}

void DDApplication::openURL(const std::string& url, bool /*inApp*/) {
    Host::current().openURL(url);
}

std::string DDApplication::getAppVersion() {
    return Host::current().getAppVersion();
}
std::string DDApplication::getDeviceID() {
    return Host::current().getDeviceID();
}
std::string DDApplication::getDeviceMac() {
    return Host::current().getDeviceMac();
}
std::string DDApplication::getLanguageCode() {
    return Host::current().getLanguageCode();
}
std::string DDApplication::getCountryCode() {
    return Host::current().getCountryCode();
}
std::string DDApplication::getDeviceName() {
    return Host::current().getDeviceName();
}

void DDApplication::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {
    s_deviceToken = token;
    if (s_deviceTokenHandler) {
        s_deviceTokenHandler(s_deviceToken);
    }
}

const std::string& DDApplication::getDeviceToken() {
    return s_deviceToken;
}

void DDApplication::setDeviceTokenHandler(DeviceTokenHandler handler) {
    s_deviceTokenHandler = std::move(handler);
    if (s_deviceTokenHandler && !s_deviceToken.empty()) {
        // Not from here: the handler is typically registered while its owner is being built.
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([] {
            if (s_deviceTokenHandler) {
                s_deviceTokenHandler(s_deviceToken);
            }
        });
    }
}
