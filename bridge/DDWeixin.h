#pragma once

#include <string>

class DDWeixinDelegate;

/// The game's calls to the messaging app. Keeps one delegate and the kind of the last request;
/// a link-share answer is delivered only while the last request was a link share. Main thread
/// only.
class DDWeixin {
public:
    /// Kinds of the last request.
    enum RequestKind : int { kRequestNone = 0, kRequestLinkShare = 1 };
    /// The scene value that posts to the timeline.
    static constexpr int kSceneTimeline = 1;

    /// Shares a link card with `title`, `text` and `url` to `scene` (kSceneTimeline …);
    /// `imagePath` empty: no picture. Answer: shareAppLinkDidFinished.
    static void shareAppLink(DDWeixinDelegate* delegate, const std::string& title,
                             const std::string& text, const std::string& url, int scene,
                             const std::string& imagePath = {});
    /// True when the messaging app is installed (false without a host).
    static bool isInstalled();
    /// True when the messaging app can post to the timeline (false without a host).
    static bool isTimeLineSupported();

    /// The delegate that receives the answers; may be null.
    static DDWeixinDelegate* getDelegate();
    /// Kind of the last request.
    static RequestKind getLastRequestKind();
    /// Stops sending answers to `delegate` if it is the current one.
    static void forgetDelegate(const DDWeixinDelegate* delegate);
    /// Forgets the delegate and the last request (the host's session with the app ended).
    static void reset();

    DDWeixin() = delete;
};
