#pragma once

#include "DesktopSocial.h"
#include "Host.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class NotificationStore;
class UrlOpener;

/// The host services of the `velorak` desktop program.
///
/// - Device id: the MD5 of the machine id (/etc/machine-id) with the game's own prefix, so the
///   machine id itself never leaves the machine; without one, a random id kept in the writable
///   directory. MAC: the fixed stand-in "02:00:00:00:00:00" that phones give apps nowadays.
/// - Device name: the host name, else $USER. Language and country: from the locale variables.
///   App version: the build's version.
/// - Local notifications: kept in the writable directory (NotificationStore) and shown as a toast
///   once due (`deliverDueNotifications`, once a frame).
/// - openURL: http(s) only, through UrlOpener. Exit confirmation: the exit handler (the host's
///   dialog).
/// - Social network: the desktop social network on the game server (DesktopSocial), friends
///   added by friend codes. Messaging app: not on the desktop, so every share answers "failed"
///   and the availability getters say false. Sharing by mail and the photo album, and ads, log
///   and do nothing.
class DesktopHost : public Host {
public:
    /// Shows a text in the in-game toast (main thread).
    using ToastHandler = std::function<void(const std::string& title, const std::string& text)>;

    /// Error text the game gets for social-network and messaging requests.
    static constexpr const char* kUnavailableError = "not available on the desktop";
    /// Error code of a messaging-app share that could not be made.
    static constexpr int kShareFailedCode = -1;
    /// The MAC every desktop reports (a locally administered address, as phones give apps).
    static constexpr const char* kStandInMac = "02:00:00:00:00:00";

    /// Keeps notifications in `notifications` and opens URLs through `urlOpener` (neither owned;
    /// both must outlive the host).
    DesktopHost(NotificationStore& notifications, UrlOpener& urlOpener);

    /// What `showExitConfirmDlg` does (the host's quit dialog).
    void setExitConfirmHandler(std::function<void()> handler);
    /// Where due notifications are shown.
    void setToastHandler(ToastHandler handler);
    /// Shows (and forgets) the notifications due at `now`, seconds since the Unix epoch.
    void deliverDueNotifications(double now);

    /// The device id for a machine id: 32 lower-case hex digits; empty for an empty machine id.
    static std::string deviceIdForMachineId(std::string_view machineId);
    /// Reads the machine id (systemd's, then D-Bus's file); empty when there is none.
    static std::string readMachineId();

    void loginFB() override;
    void getFriendsFB() override;
    void sendRequestFB(const std::string& to, const std::string& title, const std::string& data,
                       const std::string& message, const std::string& filters) override;
    bool isSessionOpenFB() override { return m_social.isSessionOpen(); }
    bool hasFriendCodesFB() override { return true; }
    std::string getFriendCodeFB() override { return m_social.getFriendCode(); }
    void addFriendByCodeFB(const std::string& code) override;

    void shareAppLinkWX(const std::string& title, const std::string& text, const std::string& url,
                        int scene, const std::string& imagePath) override;
    bool isInstalledWX() override { return false; }
    bool isTimeLineSupportedWX() override { return false; }

    void setLocalNotification(int id, const std::string& title, const std::string& text,
                              int seconds) override;
    void cancelLocalNotification(int id) override;
    void openURL(const std::string& url) override;
    std::string getAppVersion() override;
    std::string getDeviceID() override;
    std::string getDeviceMac() override { return kStandInMac; }
    std::string getLanguageCode() override;
    std::string getCountryCode() override;
    std::string getDeviceName() override;

    void showExitConfirmDlg() override;
    void shareByEmailWithFile(const std::string& path) override;
    void saveToAlbumWithFile(const std::string& path) override;

    void loadAD() override {}
    void showAD(bool) override {}
    void removeAD() override {}
    void showTJ() override {}
    void cacheInterstitial() override {}
    bool hasCachedInterstitial() override { return false; }
    void loadChartBoost() override {}

private:
    NotificationStore& m_notifications;
    UrlOpener& m_urlOpener;
    std::function<void()> m_exitConfirm;
    ToastHandler m_toast;
    std::once_flag m_deviceIdOnce;
    std::string m_deviceId;
    DesktopSocial m_social;
};
