/*
 * Carries the game's host requests to the objects that do the work: social calls go to the social
 * object, reminders to the notification store, links to the URL opener, and toasts and the exit
 * question to handlers set from outside. The device id is worked out at its first request, from
 * the machine id or else from a stored random one, and then kept. Reminders take two steps:
 * scheduling stores a due time in whole seconds, and a later delivery call takes out and shows
 * what is due.
 */
#include "DesktopHost.h"

#include "BKNetWrapper.h"
#include "DDNative.h"
#include "NotificationStore.h"
#include "SHMd5.h"
#include "SystemLocale.h"
#include "UrlOpener.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <unistd.h>
#include <utility>

#ifndef VELORAK_APP_VERSION
#error "VELORAK_APP_VERSION is set by the build (the project's version)"
#endif

namespace {

// Kept apart from other programs' ids: the same machine gives another app another id.
constexpr std::string_view kDeviceIdPrefix = "velorak-device:";
constexpr const char* kDeviceIdFile = "device-id";
constexpr std::size_t kDeviceIdLength = 32; // hex digits
constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

std::string trimmed(std::string text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    // Blank text must leave here: substr would throw std::out_of_range for a start of npos.
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: " ab\n" has begin 1 and end 2, so two
    // characters are taken.
    return text.substr(begin, end - begin + 1);
}

// Upper-case digits are refused too; the caller then makes a new id.
bool isDeviceId(const std::string& text) {
    if (text.size() != kDeviceIdLength) {
        return false;
    }
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A machine without a machine id (some containers) still needs an id that stays the same from
// one run to the next: a random one, kept in the writable directory.
std::string storedRandomDeviceId() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kDeviceIdFile;
    // A missing file, or one whose text fails the check, falls through to a fresh id written to
    // the same path.
    if (const std::optional<std::string> stored = files->getStringFromFile(path)) {
        if (std::string id = trimmed(*stored); isDeviceId(id)) {
            return id;
        }
    }
    std::random_device random;
    std::string seed;
    for (int i = 0; i < 8; ++i) {
        seed += std::to_string(random());
    }
    std::string id = SHSupports::SHMd5::digestOfString(seed);
    // The line end is cut off again by trimmed() on the next run. A failed write still returns the
    // id, so this run can go on with it.
    if (!files->writeStringToFile(id + "\n", path, true)) {
        engine::log("host: could not keep the device id in %s; it changes with every run",
                    path.c_str());
    }
    return id;
}

} // namespace

// m_social gets functions, not values. Two of them capture `this`, so they hold only while this
// object lives. m_social is declared last, so the members behind getDeviceID are built before it
// and destroyed after it.
DesktopHost::DesktopHost(NotificationStore& notifications, UrlOpener& urlOpener)
    : m_notifications(notifications), m_urlOpener(urlOpener),
      m_social([] { return BKNetWrapper::getBaseURL(); }, [this] { return getDeviceID(); },
               [this] { return getDeviceName(); }) {}

void DesktopHost::setExitConfirmHandler(std::function<void()> handler) {
    m_exitConfirm = std::move(handler);
}

void DesktopHost::setToastHandler(ToastHandler handler) {
    m_toast = std::move(handler);
}

void DesktopHost::deliverDueNotifications(double now) {
    // NaN and infinity have no integer value, so the cast below would be undefined for them.
    if (m_notifications.pending().empty() || !std::isfinite(now)) {
        return;
    }
    for (const NotificationStore::Notification& due :
         m_notifications.takeDue(static_cast<std::int64_t>(std::floor(now)))) {
        engine::log("notification %d is due: %s", due.id, due.text.c_str());
        if (m_toast) {
            m_toast(due.title, due.text);
        }
    }
}

std::string DesktopHost::deviceIdForMachineId(std::string_view machineId) {
    // Hashing the prefix alone would give one shared id to all machines without a machine id. The
    // empty result tells getDeviceID to use the stored random id.
    if (machineId.empty()) {
        return {};
    }
    std::string text(kDeviceIdPrefix);
    text += machineId;
    return SHSupports::SHMd5::digestOfString(text);
}

std::string DesktopHost::readMachineId() {
    for (const char* path : kMachineIdFiles) {
        if (const std::optional<std::string> text =
                engine::FileUtils::getInstance()->getStringFromFile(path)) {
            if (std::string id = trimmed(*text); !id.empty()) {
                return id;
            }
        }
    }
    return {};
}

// --- Social network and messaging: no desktop provider yet -------------------------------------

void DesktopHost::loginFB() {
    m_social.login();
}

void DesktopHost::getFriendsFB() {
    m_social.getFriends();
}

void DesktopHost::sendRequestFB(const std::string&, const std::string&, const std::string& data,
                                const std::string& message, const std::string&) {
    // Message and data swap places here; the other three parameters are ignored.
    m_social.sendRequest(message, data);
}

void DesktopHost::addFriendByCodeFB(const std::string& code) {
    m_social.addFriend(code);
}

void DesktopHost::shareAppLinkWX(const std::string&, const std::string&, const std::string&, int,
                                 const std::string&) {
    engine::log("host: sharing to the messaging app is %s", kUnavailableError);
    DDNative::nativeWeixinShareAppLinkDidFinished(kShareFailedCode, kUnavailableError);
}

// --- Application --------------------------------------------------------------------------------

void DesktopHost::setLocalNotification(int id, const std::string& title, const std::string& text,
                                       int seconds) {
    // Rounded down as in deliverDueNotifications: at 100.7 a delay of 5 gives a due time of 105.
    const auto now = static_cast<std::int64_t>(std::floor(engine::Platform::current().now()));
    // A negative delay is in the past: due at once.
    const std::int64_t due = now + std::max(seconds, 0);
    m_notifications.schedule(id, title, text, due);
}

void DesktopHost::cancelLocalNotification(int id) {
    m_notifications.cancel(id);
}

void DesktopHost::openURL(const std::string& url) {
    m_urlOpener.open(url);
}

std::string DesktopHost::getAppVersion() {
    return VELORAK_APP_VERSION;
}

std::string DesktopHost::getDeviceID() {
    // Callers arriving during the first computation wait for it; afterwards m_deviceId is not
    // written again, so it can be read without a lock.
    std::call_once(m_deviceIdOnce, [this] {
        m_deviceId = deviceIdForMachineId(readMachineId());
        if (m_deviceId.empty()) {
            m_deviceId = storedRandomDeviceId();
        }
    });
    return m_deviceId;
}

std::string DesktopHost::getLanguageCode() {
    return SystemLocale::fromEnvironment().language;
}

std::string DesktopHost::getCountryCode() {
    return SystemLocale::fromEnvironment().country;
}

std::string DesktopHost::getDeviceName() {
    char name[256] = {};
    // The array starts zeroed and its last byte is withheld from the call, so even a cut-off name
    // ends in a zero.
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') {
        return name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

// --- Sharing ------------------------------------------------------------------------------------

void DesktopHost::showExitConfirmDlg() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_exitConfirm) {
        m_exitConfirm();
    }
}

void DesktopHost::shareByEmailWithFile(const std::string&) {
    engine::log("host: sharing by e-mail is %s", kUnavailableError);
}

void DesktopHost::saveToAlbumWithFile(const std::string&) {
    engine::log("host: saving to the photo album is %s", kUnavailableError);
}
