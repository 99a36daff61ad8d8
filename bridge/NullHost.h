/*
 * Implements each pure virtual operation of Host with an empty body or an empty answer, so the
 * game can run with no platform behind it. Host::current() falls back to one shared instance while
 * no host is installed, which is why its callers always get a usable reference. The class holds no
 * state, so calls from several threads cannot disturb one another.
 */
#pragma once

#include "Host.h"

/// The host of headless runs, tests and tools, and of a missing host service: every call does
/// nothing, text getters give "" and boolean getters false. Social-network calls never answer.
class NullHost : public Host {
public:
    // The friend-code operations are not overridden, so Host's defaults apply: addFriendByCodeFB
    // still reports a failure through DDNative.
    void loginFB() override {}
    void getFriendsFB() override {}
    void sendRequestFB(const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&) override {}
    bool isSessionOpenFB() override { return false; }

    void shareAppLinkWX(const std::string&, const std::string&, const std::string&, int,
                        const std::string&) override {}
    bool isInstalledWX() override { return false; }
    bool isTimeLineSupportedWX() override { return false; }

    void setLocalNotification(int, const std::string&, const std::string&, int) override {}
    void cancelLocalNotification(int) override {}
    void openURL(const std::string&) override {}
    std::string getAppVersion() override { return {}; }
    std::string getDeviceID() override { return {}; }
    std::string getDeviceMac() override { return {}; }
    std::string getLanguageCode() override { return {}; }
    std::string getCountryCode() override { return {}; }
    std::string getDeviceName() override { return {}; }

    void showExitConfirmDlg() override {}
    void shareByEmailWithFile(const std::string&) override {}
    void saveToAlbumWithFile(const std::string&) override {}

    void loadAD() override {}
    void showAD(bool) override {}
    void removeAD() override {}
    void showTJ() override {}
    void cacheInterstitial() override {}
    // Stays false even after cacheInterstitial().
    bool hasCachedInterstitial() override { return false; }
    void loadChartBoost() override {}
};
