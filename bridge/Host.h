#pragma once

#include <string>

/// The services of the app that runs the game: social network, messaging app, notifications,
/// device identity, URLs, sharing and ads. The DD* wrappers are the only callers; a host (the
/// desktop program, a mobile app, NullHost, RecordingHost) implements every operation. Calls come
/// from the engine's main thread; answers go back through DDNative's entry points, from any
/// thread. Texts are UTF-8.
class Host {
public:
    virtual ~Host();

    // Social network

    /// Starts a login; the answer comes back as DDNative::nativeFbLoginDidFinish / ...Failed.
    virtual void loginFB() = 0;
    /// Asks for the player's friends; answer: nativeFbGetFriendsDidFinish / ...Failed.
    virtual void getFriendsFB() = 0;
    /// Shows the friend picker with `message`; the other texts go to the request dialog as they
    /// are (the game leaves them empty). Answer: nativeFbSendRequstDidFinish / ...Failed.
    virtual void sendRequestFB(const std::string& to, const std::string& title,
                               const std::string& data, const std::string& message,
                               const std::string& filters) = 0;
    /// True while a social-network session is open.
    virtual bool isSessionOpenFB() = 0;
    /// True when friends are added by short friend codes (the desktop network); the phones'
    /// networks have their own friend lists and keep the default.
    virtual bool hasFriendCodesFB() { return false; }
    /// The player's own friend code; empty before a login or without friend codes.
    virtual std::string getFriendCodeFB() { return {}; }
    /// Adds the member with `code`; answer: nativeFbAddFriendDidFinish / ...Failed.
    virtual void addFriendByCodeFB(const std::string& code);

    // Messaging app

    /// Shares a link card. `scene` 1 is the timeline; `imagePath` empty means no picture.
    /// Answer: nativeWeixinShareAppLinkDidFinished.
    virtual void shareAppLinkWX(const std::string& title, const std::string& text,
                                const std::string& url, int scene,
                                const std::string& imagePath) = 0;
    /// True when the messaging app is installed.
    virtual bool isInstalledWX() = 0;
    /// True when the installed messaging app can post to the timeline.
    virtual bool isTimeLineSupportedWX() = 0;

    // Application

    /// Plans local notification `id` to show `text` in `seconds` whole seconds, replacing a
    /// planned one with the same id.
    virtual void setLocalNotification(int id, const std::string& title, const std::string& text,
                                      int seconds) = 0;
    /// Drops planned local notification `id` (nothing when none is planned).
    virtual void cancelLocalNotification(int id) = 0;
    /// Opens `url` outside the game. The text may come from the server: the host decides what it
    /// is willing to open.
    virtual void openURL(const std::string& url) = 0;
    /// Version of the app as shown to players, e.g. "1.2.0".
    virtual std::string getAppVersion() = 0;
    /// Stable identifier of this device.
    virtual std::string getDeviceID() = 0;
    /// Hardware address of this device (the server's fallback identity).
    virtual std::string getDeviceMac() = 0;
    /// Two-letter language code of the system, e.g. "en".
    virtual std::string getLanguageCode() = 0;
    /// Two-letter country code of the system, e.g. "US".
    virtual std::string getCountryCode() = 0;
    /// Name the player gave this device (the default nick name).
    virtual std::string getDeviceName() = 0;

    // Sharing

    /// Asks the player whether to quit the app.
    virtual void showExitConfirmDlg() = 0;
    /// Opens the e-mail composer with the file at `path` attached (empty: no attachment).
    virtual void shareByEmailWithFile(const std::string& path) = 0;
    /// Saves the picture at `path` to the photo album.
    virtual void saveToAlbumWithFile(const std::string& path) = 0;

    // Ads

    /// Loads the banner and offer-wall ads.
    virtual void loadAD() = 0;
    /// Shows (true) or hides (false) the banner.
    virtual void showAD(bool show) = 0;
    /// Removes the banner for good.
    virtual void removeAD() = 0;
    /// Shows the offer wall.
    virtual void showTJ() = 0;
    /// Starts caching an interstitial ad.
    virtual void cacheInterstitial() = 0;
    /// True when an interstitial is cached and can be shown at once.
    virtual bool hasCachedInterstitial() = 0;
    /// Shows the cached interstitial.
    virtual void loadChartBoost() = 0;

    /// The installed host; a NullHost until a host installs itself. Safe from any thread.
    static Host& current();
    /// Installs a host (not owned; it must outlive its installation); nullptr goes back to the
    /// built-in NullHost.
    static void install(Host* host);

protected:
    Host() = default;
    Host(const Host&) = default;
    Host& operator=(const Host&) = default;
};
