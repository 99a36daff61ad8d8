#pragma once

#include <string>

class DDFacebookDelegate;

/// The game's calls to the host's social network. The delegate passed to the last login,
/// getFriends or sendRequest is the current one: every answer of the host goes to it, or
/// nowhere when it is null. Main thread only.
class DDFacebook {
public:
    /// Posted on the main thread with a DDString of the host's request data, when not empty.
    static constexpr const char* kRequestNotification = "DDFACEBOOK_NOTIFICATION_REQUEST";

    /// Starts a login; answer: fbLoginDidFinish / fbLoginDidFailed.
    static void login(DDFacebookDelegate* delegate);
    /// Asks for the player's friends; answer: fbGetFriendsDidFinish / fbGetFriendsDidFailed.
    static void getFriends(DDFacebookDelegate* delegate);
    /// Shows the host's friend picker with `message` (the game passes the other texts empty);
    /// answer: fbSendRequstDidFinish / fbSendRequstDidFailed.
    static void sendRequest(const std::string& to, const std::string& title,
                            const std::string& data, const std::string& message,
                            const std::string& filters, DDFacebookDelegate* delegate);
    /// True while a social-network session is open (false without a host).
    static bool isSessionOpen();
    /// True when the host's network adds friends by friend codes.
    static bool supportsFriendCodes();
    /// The player's own friend code; empty before a login.
    static std::string getFriendCode();
    /// Adds a friend by code; answer: fbAddFriendDidFinish / fbAddFriendDidFailed.
    static void addFriendByCode(const std::string& code, DDFacebookDelegate* delegate);

    /// The delegate that receives the host's answers; may be null.
    static DDFacebookDelegate* getDelegate();
    /// Stops sending answers to `delegate` if it is the current one (a delegate calls this
    /// when it goes away).
    static void forgetDelegate(const DDFacebookDelegate* delegate);

    DDFacebook() = delete;
};
