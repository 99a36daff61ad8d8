#pragma once

#include "Host.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/// Host for tests: records every call with its arguments, answers getters with scripted values
/// (NullHost's defaults until scripted) and runs a scripted reaction after a call, which is how a
/// test makes the "host" answer through DDNative, on this thread or another. Safe from any
/// thread.
class RecordingHost : public Host {
public:
    /// One recorded call: the operation's name as in Host ("loginFB", "openURL" …) and its
    /// arguments as text (numbers in decimal, booleans "true"/"false").
    struct Call {
        std::string operation;
        std::vector<std::string> arguments;

        bool operator==(const Call& other) const = default;
    };
    /// Runs after `call` has been recorded, outside the host's lock.
    using Reaction = std::function<void(const Call& call)>;

    /// Every call so far, oldest first.
    std::vector<Call> calls() const;
    /// The calls of one operation, oldest first.
    std::vector<Call> callsTo(const std::string& operation) const;
    /// Number of calls of one operation.
    std::size_t countOf(const std::string& operation) const;
    /// Forgets the recorded calls (scripted values and reactions stay).
    void clearCalls();

    /// Scripts the answer of a text getter ("getDeviceID" …).
    void setText(const std::string& getter, std::string value);
    /// Scripts the answer of a boolean getter ("isSessionOpenFB" …).
    void setFlag(const std::string& getter, bool value);
    /// Runs `reaction` after every call of `operation`; an empty reaction removes it.
    void setReaction(const std::string& operation, Reaction reaction);

    void loginFB() override;
    void getFriendsFB() override;
    void sendRequestFB(const std::string& to, const std::string& title, const std::string& data,
                       const std::string& message, const std::string& filters) override;
    bool isSessionOpenFB() override;

    void shareAppLinkWX(const std::string& title, const std::string& text, const std::string& url,
                        int scene, const std::string& imagePath) override;
    bool isInstalledWX() override;
    bool isTimeLineSupportedWX() override;

    void setLocalNotification(int id, const std::string& title, const std::string& text,
                              int seconds) override;
    void cancelLocalNotification(int id) override;
    void openURL(const std::string& url) override;
    std::string getAppVersion() override;
    std::string getDeviceID() override;
    std::string getDeviceMac() override;
    std::string getLanguageCode() override;
    std::string getCountryCode() override;
    std::string getDeviceName() override;

    void showExitConfirmDlg() override;
    void shareByEmailWithFile(const std::string& path) override;
    void saveToAlbumWithFile(const std::string& path) override;

    void loadAD() override;
    void showAD(bool show) override;
    void removeAD() override;
    void showTJ() override;
    void cacheInterstitial() override;
    bool hasCachedInterstitial() override;
    void loadChartBoost() override;

private:
    void record(Call call);
    std::string text(const char* getter);
    bool flag(const char* getter);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::map<std::string, std::string> m_texts;
    std::map<std::string, bool> m_flags;
    std::map<std::string, Reaction> m_reactions;
};
