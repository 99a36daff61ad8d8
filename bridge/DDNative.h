#pragma once

#include "engine/Value.h"

#include <functional>

/// The host's calls into the game. Each may come on any thread: it only copies what it gets and
/// schedules the game's work once on the engine's main thread, where it runs at the start of
/// the next frame's scheduler step. Texts are UTF-8; a null text is an absent one.
class DDNative {
public:
    /// Posted on the main thread when the drawing surface was made again after a lost context.
    static constexpr const char* kComeToForegroundEvent = "event_come_to_foreground";

    /// Runs on the main thread with the surface size in pixels.
    using SurfaceHandler = std::function<void(int widthInPixels, int heightInPixels)>;

    /// Login succeeded: DDFacebook's current delegate gets fbLoginDidFinish with absent texts
    /// as empty ones. `accessToken` is a secret and is never logged.
    static void nativeFbLoginDidFinish(const char* uid, const char* name, const char* pictureUrl,
                                       const char* extra, const char* accessToken,
                                       double expirationDate);
    /// Login failed: fbLoginDidFailed(error).
    static void nativeFbLoginDidFailed(const char* error);
    /// The friends list: an array of dictionaries with "bInstalled", "uid" and "devices".
    /// Entries that are not dictionaries or have no uid are left out. fbGetFriendsDidFinish.
    static void nativeFbGetFriendsDidFinish(const engine::ValueVector& friends);
    /// Getting the friends failed: fbGetFriendsDidFailed(error).
    static void nativeFbGetFriendsDidFailed(const char* error);
    /// A request was sent; `result` is a JSON array text of the chosen friends' ids (absent or
    /// empty reads as "[]"): fbSendRequstDidFinish(result).
    static void nativeFbSendRequstDidFinish(const char* result);
    /// Sending a request failed: fbSendRequstDidFailed(error).
    static void nativeFbSendRequstDidFailed(const char* error);
    /// A friend code was added: `mutual` when both sides have now added each other (friends),
    /// false when the other member still has to add the player's code; `name` is theirs.
    static void nativeFbAddFriendDidFinish(bool mutual, const char* name);
    /// Adding a friend code failed; `error` is the host's text.
    static void nativeFbAddFriendDidFailed(const char* error);
    /// A picture was shared: fbSharePictureDidFinish.
    static void nativeFbSharePictureDidFinish();
    /// Sharing a picture failed: fbSharePictureDidFailed(error).
    static void nativeFbSharePictureDidFailed(const char* error);
    /// The app link was shared: fbShareAppLinkDidFinish.
    static void nativeFbShareAppLinkDidFinish();
    /// Sharing the app link failed: fbShareAppLinkDidFailed(error).
    static void nativeFbShareAppLinkDidFailed(const char* error);
    /// A messaging-app share ended (`errorCode` 0: success): DDWeixin's delegate gets
    /// shareAppLinkDidFinished, only while the last request was a link share.
    static void nativeWeixinShareAppLinkDidFinished(int errorCode, const char* message);
    /// The host received social-network request data: posts DDFacebook::kRequestNotification
    /// with a DDString of it, unless it is empty.
    static void nativeDidReceiveFacebookRequestData(const char* text);
    /// The host registered for push notifications: hands the token to
    /// DDApplication::didRegisterForRemoteNotificationsWithDeviceToken. A null token is ignored.
    static void nativeDidRegisterForRemoteNotificationsWithDeviceToken(const char* token);
    /// A remote notification arrived: when `content` is present, posts
    /// DDApplication::kNotification with a DDDictionary of the content and, when present, the
    /// key.
    static void nativeDidReceiveRemoteNotification(const char* content, const char* key);
    /// The host made the drawing surface, `widthInPixels` × `heightInPixels`. The first time
    /// the first-surface handler runs (it starts the game); every later time the re-created
    /// handler runs (drawing state, shaders and textures are made again) and then
    /// kComeToForegroundEvent is posted. A surface without area is ignored.
    static void nativeSurfaceCreated(int widthInPixels, int heightInPixels);

    /// Registers what runs when the surface is made (on the main thread, at start-up).
    static void setSurfaceHandlers(SurfaceHandler firstSurface, SurfaceHandler surfaceRecreated);
    /// Drops the surface handlers and forgets that a surface was made (the game was torn down).
    /// Main thread only.
    static void reset();

    DDNative() = delete;
};
