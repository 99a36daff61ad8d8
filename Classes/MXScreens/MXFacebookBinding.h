#pragma once

#include "BKDataSend.h"
#include "BKInterfaceUploadDelegate.h"
#include "DDFacebookDelegate.h"

#include "engine/Ref.h"

#include <string>
#include <vector>

class BKInterfaceUpload;

/// Connects the player's social-network account to the game account, for the screens that
/// offer it (the lobby, the leaderboard, the lives dialog): the host's login, then the player's
/// friends, then the binding sent to the game server with the friends' ids. A screen derives
/// from it, starts the login (`connectAccount`, or `askFriendsOrConnect` where a friend request
/// follows), and hears the end through `accountBindingDidFinish` / `accountBindingDidFail`.
/// Those are called from the host's or the server's answer: a screen changes its nodes only in
/// steps it schedules from there.
class MXFacebookBinding : public DDFacebookDelegate, public BKInterfaceUploadDelegate {
public:
    /// Stored setting, true once a binding has succeeded; the game never clears it.
    static constexpr const char* kFriendListKey = "SANDBOX_ACQUIRE_FBFRIENDLIST";
    /// Stored setting with the player's name on the social network.
    static constexpr const char* kNickKey = "SANDBOX_FACEBOOK_NICK";
    /// Stored setting with the player's picture URL, as the lobby and the lives dialog keep it.
    static constexpr const char* kAvatarKey = "SANDBOX_FACEBOOK_AVARTAR";
    /// Stored setting with the player's picture URL, as the leaderboard keeps it.
    static constexpr const char* kHeadUrlKey = "SANDBOX_FACEBOOK_HEADURL";
    /// Posted by the leaderboard and the lives dialog once bound (the lobby shows the nick).
    static constexpr const char* kLoggedInNotification = "NOTIFICATION_FACEBOOK_LOGGEDIN";
    /// Text key of the "Tips" dialog after a failed login, friend list or binding.
    static constexpr const char* kLoginFailedText =
        "Error occurs while facebook's authorization, please retry.";

    /// True once a binding has succeeded.
    static bool isConnected();
    /// Records a successful binding and writes the stored settings to disk.
    static void markConnected();
    /// True when a friend request can go out without a login first: the host's session is
    /// open and the account is bound.
    static bool canAskFriends();

    /// Fills the binding with the login, keeps the name and the picture URL in the stored
    /// settings, tells the screen (`accountLoggedIn`) and asks the host for the friends.
    void fbLoginDidFinish(const std::string& uid, const std::string& name,
                          const std::string& pictureUrl, const std::string& extra,
                          const std::string& accessToken, double expirationDate) final;
    /// Sends the binding with the friends' ids ("fbuids").
    void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& friends) final;
    /// Status 1: `accountBindingDidFinish`; any other: `accountBindingDidFail`.
    void uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                 BKNetInterface* interface) final;
    void fbLoginDidFailed(const std::string& error) final;
    void fbGetFriendsDidFailed(const std::string& error) final;

protected:
    /// `pictureKey`: the stored setting that keeps the player's picture URL.
    explicit MXFacebookBinding(const char* pictureKey);
    ~MXFacebookBinding() override;
    MXFacebookBinding(const MXFacebookBinding&) = delete;
    MXFacebookBinding& operator=(const MXFacebookBinding&) = delete;

    /// The busy indicator, then the host's login.
    void connectAccount();
    /// The busy indicator, then the host's friend picker with `message` when the account can
    /// ask friends already, or the login that leads there.
    void askFriendsOrConnect(const std::string& message);
    /// The host's friend picker with `message` (the other texts of the request empty).
    void askFriends(const std::string& message);

    /// After the login, before the friends are asked for. Does nothing unless overridden.
    virtual void accountLoggedIn(const std::string& /*name*/, const std::string& /*pictureUrl*/) {}
    /// The server bound the account.
    virtual void accountBindingDidFinish() = 0;
    /// The login, the friend list or the binding failed.
    virtual void accountBindingDidFail() = 0;

private:
    const char* m_pictureKey;
    BKDataSendBindFacebook m_bindRequest;
    engine::RefPtr<BKInterfaceUpload> m_uploadInterface;
};
