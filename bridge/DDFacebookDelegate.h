#pragma once

#include "DDFBFriend.h"

#include <string>
#include <vector>

/// Receives the host's social-network answers on the main thread. Every operation does nothing
/// unless overridden. A delegate that goes away stops being DDFacebook's current delegate, so a
/// late answer never reaches a destroyed screen.
class DDFacebookDelegate {
public:
    virtual ~DDFacebookDelegate();

    /// A score was shared.
    virtual void fbShareScoreDidFinish() {}
    /// Sharing a score failed; `error` is the host's text.
    virtual void fbShareScoreDidFailed(const std::string& /*error*/) {}
    /// Sharing a picture failed; `error` is the host's text.
    virtual void fbSharePictureDidFailed(const std::string& /*error*/) {}
    /// A picture was shared.
    virtual void fbSharePictureDidFinish() {}
    /// Sharing the app link failed; `error` is the host's text.
    virtual void fbShareAppLinkDidFailed(const std::string& /*error*/) {}
    /// The app link was shared.
    virtual void fbShareAppLinkDidFinish() {}
    /// A friend request was sent; `result` is a JSON array text of the chosen friends' ids,
    /// "[]" when the player chose none.
    virtual void fbSendRequstDidFinish(const std::string& /*result*/) {}
    /// Sending a friend request failed; `error` is the host's text.
    virtual void fbSendRequstDidFailed(const std::string& /*error*/) {}
    /// A friend code was added; `mutual` when the two are friends now, false while the other
    /// member has yet to add the player's code.
    virtual void fbAddFriendDidFinish(bool /*mutual*/, const std::string& /*name*/) {}
    /// Adding a friend code failed; `error` is the host's text.
    virtual void fbAddFriendDidFailed(const std::string& /*error*/) {}
    /// Getting the friends failed; `error` is the host's text.
    virtual void fbGetFriendsDidFailed(const std::string& /*error*/) {}
    /// The player's friends.
    virtual void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& /*friends*/) {}
    /// The login failed; `error` is the host's text.
    virtual void fbLoginDidFailed(const std::string& /*error*/) {}
    /// The player logged in. Texts the host did not give are empty. `accessToken` is a secret:
    /// it goes to the game server and nowhere else (never to a log). `expirationDate` is the
    /// token's expiry as the host gives it.
    virtual void fbLoginDidFinish(const std::string& /*uid*/, const std::string& /*name*/,
                                  const std::string& /*pictureUrl*/, const std::string& /*extra*/,
                                  const std::string& /*accessToken*/, double /*expirationDate*/) {}

protected:
    DDFacebookDelegate() = default;
    DDFacebookDelegate(const DDFacebookDelegate&) = default;
    DDFacebookDelegate& operator=(const DDFacebookDelegate&) = default;
};
