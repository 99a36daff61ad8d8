#pragma once

#include <functional>
#include <string>

/// The game's calls to the host app's own services: local notifications, URLs, device identity,
/// and the push-notification token the host hands back. Main thread only.
class DDApplication {
public:
    /// Posted on the main thread when a remote notification arrives; the object is a
    /// DDDictionary with kNotificationContent and, when the host gave one, kNotificationKey.
    static constexpr const char* kNotification = "DDAPPLICATION_NOTIFICATION";
    /// Key of the notification's text in the posted dictionary.
    static constexpr const char* kNotificationContent = "DDAPPLICATION_NOTIFICATION_CONTENT";
    /// Key of the notification's key (the host's own tag) in the posted dictionary.
    static constexpr const char* kNotificationKey = "DDAPPLICATION_NOTIFICATION_KEY";

    /// Receives the push-notification device token on the main thread.
    using DeviceTokenHandler = std::function<void(const std::string& token)>;

    /// Plans local notification `id` to show `text` in `seconds` whole seconds, replacing one
    /// with the same id. `flags` is always 1 in the game; the host does not take it.
    static void setLocalNotification(const std::string& text, int id, int seconds, int flags);
    /// Drops planned local notification `id`.
    static void cancelLocalNotification(int id);
    /// Asks the host to open `url`; `inApp` is kept for the callers and not passed on. The host
    /// checks what it opens.
    static void openURL(const std::string& url, bool inApp = false);

    /// Version of the app ("" without a host).
    static std::string getAppVersion();
    /// Stable identifier of the device ("" without a host).
    static std::string getDeviceID();
    /// Hardware address of the device ("" without a host).
    static std::string getDeviceMac();
    /// Two-letter language code of the system ("" without a host).
    static std::string getLanguageCode();
    /// Two-letter country code of the system ("" without a host).
    static std::string getCountryCode();
    /// Name of the device ("" without a host).
    static std::string getDeviceName();

    /// The host registered for push notifications: keeps the token and hands it to the
    /// registered handler. Called on the main thread (DDNative schedules it there).
    static void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
    /// The last device token the host gave; empty until then.
    static const std::string& getDeviceToken();
    /// Registers the game's receiver of the token (the account singleton, at start-up). A token
    /// that arrived before is handed to it once, at the next frame.
    static void setDeviceTokenHandler(DeviceTokenHandler handler);

    DDApplication() = delete;
};
