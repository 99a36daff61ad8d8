/*
 * Checks the static wrapper classes against the host behind them, in both directions. A table of
 * calls compares what a recording host receives, and scripted answers show that getters return the
 * host's values. The tests outside the fixture install hosts themselves, since the current host is
 * shared by the whole process. They cover the fallback used when null is installed and the switch
 * from one host to another.
 */
#include "BridgeTestSupport.h"

#include <functional>

using bridgetest::BridgeTest;

namespace {

// One row of the table: the wrapper call to make and the single host call it must cause.
struct PassThroughCase {
    const char* label;
    std::function<void()> call;
    // Arguments are compared as text, so the number 1 is expected as "1" and false as "false".
    RecordingHost::Call expected;
};

} // namespace

// Every wrapper operation reaches the host once, with the arguments in the host's order.
TEST_F(BridgeTest, EveryWrapperOperationReachesTheHostWithItsArguments) {
    // The wrapper's argument order is not always the host's. setLocalNotification(text, 3, 604800,
    // 1) must arrive as "3", "", text, "604800": the number 3 moves to the front, an empty text
    // follows it, and the final 1 is not passed on. In the same way openURL passes on the address
    // but not its flag, and shareByEmailWithFile called without a file sends "".
    const std::vector<PassThroughCase> cases = {
        {"login", [] { DDFacebook::login(nullptr); }, {"loginFB", {}}},
        {"getFriends", [] { DDFacebook::getFriends(nullptr); }, {"getFriendsFB", {}}},
        {"sendRequest",
         [] { DDFacebook::sendRequest("a", "b", "c", "Try it", "e", nullptr); },
         {"sendRequestFB", {"a", "b", "c", "Try it", "e"}}},
        {"isSessionOpen", [] { (void)DDFacebook::isSessionOpen(); }, {"isSessionOpenFB", {}}},
        {"shareAppLink",
         [] { DDWeixin::shareAppLink(nullptr, "T", "x", "https://s/app", 1, "pic.png"); },
         {"shareAppLinkWX", {"T", "x", "https://s/app", "1", "pic.png"}}},
        {"isInstalled", [] { (void)DDWeixin::isInstalled(); }, {"isInstalledWX", {}}},
        {"isTimeLineSupported",
         [] { (void)DDWeixin::isTimeLineSupported(); },
         {"isTimeLineSupportedWX", {}}},
        {"setLocalNotification",
         [] { DDApplication::setLocalNotification("You have just earned a Skip", 3, 604800, 1); },
         {"setLocalNotification", {"3", "", "You have just earned a Skip", "604800"}}},
        {"cancelLocalNotification",
         [] { DDApplication::cancelLocalNotification(2); },
         {"cancelLocalNotification", {"2"}}},
        {"openURL",
         [] { DDApplication::openURL("https://velorak.example/app", false); },
         {"openURL", {"https://velorak.example/app"}}},
        {"getAppVersion", [] { (void)DDApplication::getAppVersion(); }, {"getAppVersion", {}}},
        {"getDeviceID", [] { (void)DDApplication::getDeviceID(); }, {"getDeviceID", {}}},
        {"getDeviceMac", [] { (void)DDApplication::getDeviceMac(); }, {"getDeviceMac", {}}},
        {"getLanguageCode",
         [] { (void)DDApplication::getLanguageCode(); },
         {"getLanguageCode", {}}},
        {"getCountryCode", [] { (void)DDApplication::getCountryCode(); }, {"getCountryCode", {}}},
        {"getDeviceName", [] { (void)DDApplication::getDeviceName(); }, {"getDeviceName", {}}},
        {"showExitConfirmDlg", [] { DDSharers::showExitConfirmDlg(); }, {"showExitConfirmDlg", {}}},
        {"shareByEmailWithFile",
         [] { DDSharers::shareByEmailWithFile(); },
         {"shareByEmailWithFile", {""}}},
        {"saveToAlbumWithFile",
         [] { DDSharers::saveToAlbumWithFile("/tmp/shot.png"); },
         {"saveToAlbumWithFile", {"/tmp/shot.png"}}},
        {"loadAD", [] { DDAD::loadAD(); }, {"loadAD", {}}},
        {"showAD", [] { DDAD::showAD(false); }, {"showAD", {"false"}}},
        {"removeAD", [] { DDAD::removeAD(); }, {"removeAD", {}}},
        {"showTJ", [] { DDAD::showTJ(); }, {"showTJ", {}}},
        {"cacheInterstitial", [] { DDSpread::cacheInterstitial(); }, {"cacheInterstitial", {}}},
        {"hasCachedInterstitial",
         [] { (void)DDSpread::hasCachedInterstitial(); },
         {"hasCachedInterstitial", {}}},
        {"loadChartBoost", [] { DDSpread::loadChartBoost(); }, {"loadChartBoost", {}}},
    };
    for (const PassThroughCase& testCase : cases) {
        // The rows share one expectation, so the label tells which of them failed.
        SCOPED_TRACE(testCase.label);
        // Starting from an empty record lets the comparison below cover the whole list: a missing
        // call, an extra one or a repeated one fails the row.
        host.clearCalls();
        testCase.call();
        EXPECT_EQ(host.calls(), std::vector<RecordingHost::Call>{testCase.expected});
    }
}

TEST_F(BridgeTest, AdOperationsThatAreNotHostCallsDoNothing) {
    DDAD::centerAD();
    DDAD::changeTotalMoney(250);
    // Holds only if the fixture itself leaves no calls on the record before the test body starts.
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(BridgeTest, GettersAnswerWhatTheHostAnswers) {
    // Answers are scripted under the host's operation names. The texts all differ, so a getter
    // wired to the wrong host call would return another one's text and fail.
    host.setText("getAppVersion", "1.4.2");
    host.setText("getDeviceID", "d3adb33f");
    host.setText("getDeviceMac", "02:00:00:00:00:00");
    host.setText("getLanguageCode", "zh");
    host.setText("getCountryCode", "CN");
    host.setText("getDeviceName", "Mia's tablet");
    // The flags are scripted as true because an unscripted flag is false; a true result must
    // therefore come from the host. The keys carry the host's suffixes, such as isSessionOpenFB
    // for DDFacebook::isSessionOpen.
    host.setFlag("isSessionOpenFB", true);
    host.setFlag("isInstalledWX", true);
    host.setFlag("isTimeLineSupportedWX", true);
    host.setFlag("hasCachedInterstitial", true);

    EXPECT_EQ(DDApplication::getAppVersion(), "1.4.2");
    EXPECT_EQ(DDApplication::getDeviceID(), "d3adb33f");
    EXPECT_EQ(DDApplication::getDeviceMac(), "02:00:00:00:00:00");
    EXPECT_EQ(DDApplication::getLanguageCode(), "zh");
    EXPECT_EQ(DDApplication::getCountryCode(), "CN");
    EXPECT_EQ(DDApplication::getDeviceName(), "Mia's tablet");
    EXPECT_TRUE(DDFacebook::isSessionOpen());
    EXPECT_TRUE(DDWeixin::isInstalled());
    EXPECT_TRUE(DDWeixin::isTimeLineSupported());
    EXPECT_TRUE(DDSpread::hasCachedInterstitial());
}

// Without a host every call does nothing: empty texts, false flags, no crash.
TEST(HostDefaults, WithoutAHostTextsAreEmptyAndFlagsFalse) {
    // This test has no fixture, so it clears whatever host an earlier test may have left
    // installed.
    Host::install(nullptr);
    // Installing null still leaves a real object to call. The pointer cast gives null if that
    // object is of another type.
    EXPECT_NE(dynamic_cast<NullHost*>(&Host::current()), nullptr);

    EXPECT_EQ(DDApplication::getAppVersion(), "");
    EXPECT_EQ(DDApplication::getDeviceID(), "");
    EXPECT_EQ(DDApplication::getDeviceMac(), "");
    EXPECT_EQ(DDApplication::getLanguageCode(), "");
    EXPECT_EQ(DDApplication::getCountryCode(), "");
    EXPECT_EQ(DDApplication::getDeviceName(), "");
    EXPECT_FALSE(DDFacebook::isSessionOpen());
    EXPECT_FALSE(DDWeixin::isInstalled());
    EXPECT_FALSE(DDWeixin::isTimeLineSupported());
    EXPECT_FALSE(DDSpread::hasCachedInterstitial());

    // Nothing is compared from here on; getting through these calls without a crash is the check.
    DDFacebook::login(nullptr);
    DDFacebook::sendRequest("", "", "", "m", "", nullptr);
    DDWeixin::shareAppLink(nullptr, "t", "x", "u", 1);
    DDApplication::setLocalNotification("t", 1, 604800, 1);
    DDApplication::cancelLocalNotification(1);
    DDApplication::openURL("https://velorak.example/app");
    DDSharers::showExitConfirmDlg();
    DDSharers::saveToAlbumWithFile("x.png");
    DDAD::loadAD();
    DDAD::showAD(true);
    DDSpread::loadChartBoost();
    DDWeixin::reset();
}

TEST(HostDefaults, InstallingReplacesTheHostAndNullGoesBack) {
    RecordingHost first;
    RecordingHost second;
    Host::install(&first);
    DDAD::loadAD();
    Host::install(&second);
    DDAD::removeAD();
    // Besides testing the way back, this must come before the two recorders go out of scope, or
    // the current host would be a destroyed object.
    Host::install(nullptr);
    DDAD::showTJ();

    // Whole lists are compared, so this also shows that showTJ reached neither recorder and that
    // no call went to both.
    EXPECT_EQ(first.calls(), (std::vector<RecordingHost::Call>{{"loadAD", {}}}));
    EXPECT_EQ(second.calls(), (std::vector<RecordingHost::Call>{{"removeAD", {}}}));
}
