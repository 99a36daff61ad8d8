/*
 * Carries the host's callbacks from whatever thread they come on to the engine's main thread. A
 * receiver copies its arguments into a lambda and queues it; the queued work then calls the
 * current delegate, DDApplication or a surface handler, or posts a notification. Unusable input is
 * dropped or normalised before queueing. The surface handlers and their flag are touched only on
 * the main thread, which is why they have no lock.
 */
#include "DDNative.h"

#include "DDApplication.h"
#include "DDDictionary.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "DDString.h"
#include "DDWeixin.h"
#include "DDWeixinDelegate.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Main-thread state: read and written only inside scheduled work and the main-thread set-up.
DDNative::SurfaceHandler s_firstSurface;
DDNative::SurfaceHandler s_surfaceRecreated;
// Tells the first surface from a re-created one; only reset() turns it back to false.
bool s_surfaceMade = false;

// Gives queued work its own copy, so it does not depend on the host's pointer after the receiver
// returns. Null becomes "" because building a std::string from a null pointer is undefined.
std::string textOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The one way out of a receiver: the engine's queue is safe from any thread.
void onMainThread(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(work));
}

// The delegate is looked up when the work runs, not when the answer arrives: it may have changed
// or gone away in between.
template <typename Call> void toFacebookDelegate(Call call) {
    onMainThread([call = std::move(call)] {
        if (DDFacebookDelegate* delegate = DDFacebook::getDelegate()) {
            call(*delegate);
        }
    });
}

// Runs on the host's calling thread, while the receiver's lambda capture is being initialised. For
// example, a map with uid "7", a plain number and a map with uid "" yield one friend, "7". The
// order is kept and duplicate uids are not merged.
std::vector<DDFBFriend> friendsOf(const engine::ValueVector& entries) {
    std::vector<DDFBFriend> friends;
    friends.reserve(entries.size());
    for (const engine::Value& entry : entries) {
        if (entry.getType() != engine::Value::Type::Map) {
            continue;
        }
        DDFBFriend friendRecord;
        friendRecord.uid = entry["uid"].asString();
        if (friendRecord.uid.empty()) {
            continue;
        }
        friendRecord.installed = entry["bInstalled"].asBool();
        friendRecord.devices = entry["devices"];
        friends.push_back(std::move(friendRecord));
    }
    return friends;
}

// Posts with the object alive for the whole post; observers that keep it retain it.
void post(const char* name, engine::Ref* object) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
    // Gives up the reference that `new` gave the caller, so pass a freshly made object. One from
    // create() already has a release due from the autorelease pool and would get one too many.
    if (object != nullptr) {
        object->release();
    }
}

} // namespace

void DDNative::nativeFbLoginDidFinish(const char* uid, const char* name, const char* pictureUrl,
                                      const char* extra, const char* accessToken,
                                      double expirationDate) {
    // These captures replace the pointer parameters with owned strings of the same names. A plain
    // capture of `uid` would store just the pointer, which may be stale when the work runs.
    toFacebookDelegate([uid = textOf(uid), name = textOf(name), pictureUrl = textOf(pictureUrl),
                        extra = textOf(extra), accessToken = textOf(accessToken),
                        expirationDate](DDFacebookDelegate& delegate) {
        delegate.fbLoginDidFinish(uid, name, pictureUrl, extra, accessToken, expirationDate);
    });
}

void DDNative::nativeFbLoginDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbLoginDidFailed(error);
    });
}

void DDNative::nativeFbGetFriendsDidFinish(const engine::ValueVector& friends) {
    toFacebookDelegate([friends = friendsOf(friends)](DDFacebookDelegate& delegate) {
        delegate.fbGetFriendsDidFinish(friends);
    });
}

void DDNative::nativeFbGetFriendsDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbGetFriendsDidFailed(error);
    });
}

void DDNative::nativeFbSendRequstDidFinish(const char* result) {
    // The game tells "nobody chosen" by the exact text "[]"; a host that sends nothing means
    // the same, and must not turn into a request to an empty list of friends.
    std::string chosen = textOf(result);
    // Null has become "" by now, so one test covers both: each gives "[]", while a text such as
    // ["12"] passes unchanged.
    if (chosen.empty()) {
        chosen = "[]";
    }
    toFacebookDelegate([chosen = std::move(chosen)](DDFacebookDelegate& delegate) {
        delegate.fbSendRequstDidFinish(chosen);
    });
}

void DDNative::nativeFbSendRequstDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbSendRequstDidFailed(error);
    });
}

void DDNative::nativeFbAddFriendDidFinish(bool mutual, const char* name) {
    toFacebookDelegate([mutual, name = textOf(name)](DDFacebookDelegate& delegate) {
        delegate.fbAddFriendDidFinish(mutual, name);
    });
}

void DDNative::nativeFbAddFriendDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbAddFriendDidFailed(error);
    });
}

void DDNative::nativeFbSharePictureDidFinish() {
    toFacebookDelegate([](DDFacebookDelegate& delegate) { delegate.fbSharePictureDidFinish(); });
}

void DDNative::nativeFbSharePictureDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbSharePictureDidFailed(error);
    });
}

void DDNative::nativeFbShareAppLinkDidFinish() {
    toFacebookDelegate([](DDFacebookDelegate& delegate) { delegate.fbShareAppLinkDidFinish(); });
}

void DDNative::nativeFbShareAppLinkDidFailed(const char* error) {
    toFacebookDelegate([error = textOf(error)](DDFacebookDelegate& delegate) {
        delegate.fbShareAppLinkDidFailed(error);
    });
}

void DDNative::nativeWeixinShareAppLinkDidFinished(int errorCode, const char* message) {
    onMainThread([errorCode, message = textOf(message)] {
        // Both checks are made when the work runs, so a forgetDelegate() or reset() that happens
        // after the host's answer still suppresses it.
        DDWeixinDelegate* delegate = DDWeixin::getDelegate();
        if (delegate != nullptr && DDWeixin::getLastRequestKind() == DDWeixin::kRequestLinkShare) {
            delegate->shareAppLinkDidFinished(errorCode, message);
        }
    });
}

void DDNative::nativeDidReceiveFacebookRequestData(const char* text) {
    std::string data = textOf(text);
    if (data.empty()) {
        return;
    }
    onMainThread(
        [data = std::move(data)] { post(DDFacebook::kRequestNotification, new DDString(data)); });
}

void DDNative::nativeDidRegisterForRemoteNotificationsWithDeviceToken(const char* token) {
    // Only null stops here; an empty token is passed on, and DDApplication stores it and calls its
    // handler with it.
    if (token == nullptr) {
        return;
    }
    onMainThread([token = std::string(token)] {
        DDApplication::didRegisterForRemoteNotificationsWithDeviceToken(token);
    });
}

void DDNative::nativeDidReceiveRemoteNotification(const char* content, const char* key) {
    if (content == nullptr) {
        return;
    }
    // `hasKey` is recorded separately because textOf() turns a null key into "". Without it an
    // absent key and an empty one would look alike; an empty key is still put in the dictionary.
    onMainThread([content = std::string(content), hasKey = key != nullptr, key = textOf(key)] {
        auto* dictionary = new DDDictionary;
        dictionary->setValue(DDApplication::kNotificationContent, content);
        if (hasKey) {
            dictionary->setValue(DDApplication::kNotificationKey, key);
        }
        post(DDApplication::kNotification, dictionary);
    });
}

void DDNative::nativeSurfaceCreated(int widthInPixels, int heightInPixels) {
    // Rejected before queueing, so such a surface does not use up the first-time branch: 0 × 0
    // followed by 1080 × 1920 still runs the first-surface handler, with 1080 × 1920.
    if (widthInPixels <= 0 || heightInPixels <= 0) {
        return;
    }
    onMainThread([widthInPixels, heightInPixels] {
        if (!s_surfaceMade) {
            // Set whether or not a handler is registered, so setSurfaceHandlers() has to come
            // before this work runs. Otherwise the next surface already counts as a re-created
            // one.
            s_surfaceMade = true;
            if (s_firstSurface) {
                s_firstSurface(widthInPixels, heightInPixels);
            }
            return;
        }
        if (s_surfaceRecreated) {
            s_surfaceRecreated(widthInPixels, heightInPixels);
        }
        // Posted after the handler, so observers find the drawing state already made again.
        post(kComeToForegroundEvent, nullptr);
    });
}

void DDNative::setSurfaceHandlers(SurfaceHandler firstSurface, SurfaceHandler surfaceRecreated) {
    s_firstSurface = std::move(firstSurface);
    s_surfaceRecreated = std::move(surfaceRecreated);
}

void DDNative::reset() {
    // Clearing the handlers also destroys whatever they captured. The next surface counts as the
    // first again, so a new start needs setSurfaceHandlers() before it arrives.
    s_firstSurface = nullptr;
    s_surfaceRecreated = nullptr;
    s_surfaceMade = false;
}
