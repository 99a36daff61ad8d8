#pragma once

#include "SHHttpRequestDelegate.h"

#include "engine/Ref.h"

#include <functional>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace SHSupports {
class SHHttpRequest;
}

/// The desktop's social network, kept by the game server under "/desktop-social/v1.0/": a
/// member per device with a social id, an access token and a friend code; friends are added by
/// code (both sides add the other) and requests go to friends. Every call is an HTTP request on
/// a worker thread whose answer comes back on the main thread, through DDNative's entry points
/// as the phones' social networks answer. The friend picker of a request is the whole friend
/// list: a desktop request goes to every friend.
///
/// The access token stays in memory: each run logs in afresh (the social id and code stay).
class DesktopSocial : public SHSupports::SHHttpRequestDelegate {
public:
    /// `baseUrl` gives the server's address at the time of each call; `deviceId` and
    /// `deviceName` the member's identity.
    DesktopSocial(std::function<std::string()> baseUrl, std::function<std::string()> deviceId,
                  std::function<std::string()> deviceName);
    ~DesktopSocial() override;
    DesktopSocial(const DesktopSocial&) = delete;
    DesktopSocial& operator=(const DesktopSocial&) = delete;

    /// Answer: nativeFbLoginDidFinish / ...Failed.
    void login();
    /// Answer: nativeFbGetFriendsDidFinish / ...Failed.
    void getFriends();
    /// Sends `message` to every friend; answer: nativeFbSendRequstDidFinish with the ids reached.
    void sendRequest(const std::string& message, const std::string& data);
    /// Answer: nativeFbAddFriendDidFinish / ...Failed.
    void addFriend(const std::string& code);

    bool isSessionOpen() const { return !m_accessToken.empty(); }
    const std::string& getFriendCode() const { return m_friendCode; }
    const std::string& getSocialId() const { return m_socialId; }

    void requestDidFinished(SHSupports::SHHttpRequest* request) override;
    void requestDidFailed(SHSupports::SHHttpRequest* request) override;

    /// Path prefix of the network on the game server.
    static constexpr const char* kPathPrefix = "/desktop-social/v1.0/";
    /// Seconds a call may take.
    static constexpr unsigned kTimeoutSeconds = 15;
    /// Form encoding of one value ("+" for spaces, "%XX" for the rest outside A-Z a-z 0-9 -_.~).
    static std::string formValue(const std::string& value);

private:
    /// What to do with an answer whose status is 1, or with the failure's text.
    struct Pending {
        std::function<void(const Json::Value& answer)> done;
        std::function<void(const std::string& error)> failed;
    };
    void call(const std::string& path, std::string form, Pending pending);
    /// The signed-in form fields.
    std::string memberForm() const;

    std::function<std::string()> m_baseUrl;
    std::function<std::string()> m_deviceId;
    std::function<std::string()> m_deviceName;
    std::string m_socialId;
    std::string m_accessToken; // secret: never logged
    std::string m_friendCode;
    std::string m_name;
    std::map<SHSupports::SHHttpRequest*,
             std::pair<engine::RefPtr<SHSupports::SHHttpRequest>, Pending>>
        m_pending;
};
