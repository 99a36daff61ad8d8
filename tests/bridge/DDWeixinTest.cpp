/*
 * Follows the answer to a link share from the native callback to the delegate. An answer is held
 * when it arrives and handed over when the next frame runs. It is dropped if a link share is no
 * longer the last request, or if the delegate is gone by then.
 */
#include "BridgeTestSupport.h"

#include <memory>

using bridgetest::BridgeTest;
using bridgetest::runFrame;

namespace {

class ShareListener : public DDWeixinDelegate {
public:
    void shareAppLinkDidFinished(int errorCode, const std::string& message) override {
        answers.emplace_back(errorCode, message);
    }
    std::vector<std::pair<int, std::string>> answers;
};

} // namespace

TEST_F(BridgeTest, LinkShareAnswerReachesTheDelegateOnTheNextFrame) {
    ShareListener dialog;
    DDWeixin::shareAppLink(&dialog, "Velorak", "Try it", "https://velorak.example/app",
                           DDWeixin::kSceneTimeline);
    EXPECT_EQ(DDWeixin::getLastRequestKind(), DDWeixin::kRequestLinkShare);
    // The picture is the last argument and was left out of the call above, so it arrives as an
    // empty string.
    EXPECT_EQ(host.callsTo("shareAppLinkWX").at(0).arguments.back(), "") << "no picture";

    // A null message becomes "", and both answers arrive in the order they came.
    DDNative::nativeWeixinShareAppLinkDidFinished(0, nullptr);
    DDNative::nativeWeixinShareAppLinkDidFinished(-2, "user cancelled");
    EXPECT_TRUE(dialog.answers.empty());
    runFrame();
    EXPECT_EQ(dialog.answers,
              (std::vector<std::pair<int, std::string>>{{0, ""}, {-2, "user cancelled"}}));
}

TEST_F(BridgeTest, ShareAnswerIsDroppedUnlessTheLastRequestWasALinkShare) {
    ShareListener dialog;
    DDNative::nativeWeixinShareAppLinkDidFinished(0, "stray"); // nothing was asked
    runFrame();

    DDWeixin::shareAppLink(&dialog, "t", "x", "u", 1);
    DDWeixin::reset(); // the link share is no longer the last request
    DDNative::nativeWeixinShareAppLinkDidFinished(0, "late");
    runFrame();
    EXPECT_TRUE(dialog.answers.empty());
}

TEST_F(BridgeTest, ShareDelegateThatWentAwayGetsNoAnswer) {
    auto dialog = std::make_unique<ShareListener>();
    DDWeixin::shareAppLink(dialog.get(), "t", "x", "u", 1);
    DDNative::nativeWeixinShareAppLinkDidFinished(0, "");
    // Destroyed between the answer and the frame, so the held answer has no receiver.
    dialog.reset();
    EXPECT_EQ(DDWeixin::getDelegate(), nullptr);
    runFrame();
}
