/*
 * Checks how opening a URL and receiving a push token pass between the game and the host. Calls
 * out are read back from the recording host, while a token sent in through DDNative stays queued
 * until runFrame delivers it to the handler.
 */
#include "BridgeTestSupport.h"

using bridgetest::BridgeTest;
using bridgetest::runFrame;

// The wrapper does not judge the text: checking what may be opened is the host's job.
TEST_F(BridgeTest, OpenURLHandsTheTextOverUnchanged) {
    const std::vector<std::string> urls = {"https://velorak.example/app?a=1&b=2",
                                           "file:///etc/passwd", "http://x/; rm -rf ~", ""};
    for (const std::string& url : urls) {
        DDApplication::openURL(url, false);
        DDApplication::openURL(url, true);
    }
    const auto opened = host.callsTo("openURL");
    ASSERT_EQ(opened.size(), urls.size() * 2);
    // Each URL was opened twice in a row, so urls[1] is found at opened[2] and opened[3]. Only the
    // URL is recorded as an argument, whichever flag was passed.
    for (std::size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(opened[2 * i].arguments, std::vector<std::string>{urls[i]});
        EXPECT_EQ(opened[2 * i + 1].arguments, std::vector<std::string>{urls[i]});
    }
}

TEST_F(BridgeTest, DeviceTokenReachesTheHandlerOnTheMainThreadOnly) {
    std::vector<std::string> received;
    DDApplication::setDeviceTokenHandler(
        [&](const std::string& token) { received.push_back(token); });

    DDNative::nativeDidRegisterForRemoteNotificationsWithDeviceToken("a1b2c3");
    DDNative::nativeDidRegisterForRemoteNotificationsWithDeviceToken(nullptr); // ignored
    EXPECT_TRUE(received.empty());
    // The handler writes to a local vector, and TearDown runs a frame before it clears the
    // handler, so nothing may still be queued when the test body ends.
    runFrame();
    EXPECT_EQ(received, std::vector<std::string>{"a1b2c3"});
    EXPECT_EQ(DDApplication::getDeviceToken(), "a1b2c3");
}

// The host may register for push notifications before the game's receiver exists.
TEST_F(BridgeTest, ATokenThatCameBeforeTheHandlerIsHandedOverOnce) {
    DDApplication::setDeviceTokenHandler(nullptr);
    DDNative::nativeDidRegisterForRemoteNotificationsWithDeviceToken("early-token");
    runFrame();
    EXPECT_EQ(DDApplication::getDeviceToken(), "early-token");

    std::vector<std::string> received;
    DDApplication::setDeviceTokenHandler(
        [&](const std::string& token) { received.push_back(token); });
    EXPECT_TRUE(received.empty()) << "never from inside the registration";
    // The second frame would reveal a repeated delivery of the same token.
    runFrame();
    runFrame();
    EXPECT_EQ(received, std::vector<std::string>{"early-token"});
}
