// The desktop's host services as the game reaches them: through the bridge's wrappers, with the
// answers coming back through DDNative on the next frame.

#include "DesktopHost.h"
#include "DesktopSocial.h"
#include "HostTestSupport.h"
#include "NotificationStore.h"
#include "UrlOpener.h"

#include "BKNetWrapper.h"
#include "DDApplication.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "DDNative.h"
#include "DDSharers.h"
#include "DDWeixin.h"
#include "DDWeixinDelegate.h"
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace hosttest;

namespace {

// Turns each callback it receives into one text line, in order of arrival, so a test can compare
// the whole sequence at once. The prefix tells which call was answered. A finished login is logged
// too, so an unexpected success shows up as a wrong line.
class Answers : public DDFacebookDelegate, public DDWeixinDelegate {
public:
    void fbLoginDidFailed(const std::string& error) override { log.push_back("login: " + error); }
    void fbLoginDidFinish(const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&, double) override {
        log.push_back("login finished");
    }
    void fbGetFriendsDidFailed(const std::string& error) override {
        log.push_back("friends: " + error);
    }
    void fbSendRequstDidFailed(const std::string& error) override {
        log.push_back("request: " + error);
    }
    void shareAppLinkDidFinished(int code, const std::string& message) override {
        log.push_back("share " + std::to_string(code) + ": " + message);
    }
    std::vector<std::string> log;
};

// Joins a real store, opener and host, and replaces only the outermost effects: launching a
// program, showing a toast and asking the exit question are recorded in members. The order of the
// members matters. The host is built from references to the store and the opener, so both are
// declared before it and outlive it, and the opener's launcher writes into launches, declared
// before the opener.
class DesktopHostTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        store.load();
        // Title and text are joined with a bar, so one string checks both; an empty title leaves
        // the bar in front.
        host.setToastHandler([this](const std::string& title, const std::string& text) {
            toasts.push_back(title + "|" + text);
        });
        host.setExitConfirmHandler([this] { ++exitQuestions; });
        Host::install(&host);
    }
    void TearDown() override {
        // One last frame lets answers still waiting for the main thread run while the host is
        // installed.
        runFrame();
        // The host is a member of the fixture and was installed by address, so the pointer has to
        // go before the object does.
        Host::install(nullptr);
        DDWeixin::reset();
        DDNative::reset();
        EngineTest::TearDown();
    }
    // No main loop runs in these tests, so this steps the scheduler by hand; work put off to the
    // next frame happens here and nowhere else.
    static void runFrame() { engine::Director::getInstance()->getScheduler()->update(1.0f / 60); }

    NotificationStore store{platform.writableDirectory() + NotificationStore::kFileName};
    std::vector<std::vector<std::string>> launches;
    // Records the argument list and reports success, so no program is started.
    UrlOpener opener{"xdg-open", [this](const std::vector<std::string>& argv) {
                         launches.push_back(argv);
                         return true;
                     }};
    DesktopHost host{store, opener};
    std::vector<std::string> toasts;
    int exitQuestions = 0;
};

TEST_F(DesktopHostTest, LocalNotificationsArePlannedFromTheClockAndShownWhenDue) {
    // The expected due time is computed from this reading cut to whole seconds, so the reading and
    // the calls below have to fall in the same second.
    const double now = platform.now();
    // The second argument is the id and the third the delay in seconds. 604800 is one week, so
    // this one stays pending through the whole test.
    DDApplication::setLocalNotification("Are you free now?", 1, 604800, 1);
    DDApplication::setLocalNotification("You have just earned a Skip", 3, 60, 1);
    DDApplication::setLocalNotification("Lives are full", 2, 30, 1);
    // Cancelling goes by id and removes the thirty-second entry, which would otherwise show up as
    // a toast at now + 59.
    DDApplication::cancelLocalNotification(2);
    ASSERT_EQ(store.pending().size(), 2u);
    // Index 1 is the sixty-second entry although it is due long before the week-long one, so the
    // list is not sorted by due time.
    EXPECT_EQ(store.pending()[1].dueTime, std::int64_t(now) + 60);

    // The two calls sit on either side of the limit: one second early shows nothing, and the exact
    // due second already counts as due.
    host.deliverDueNotifications(now + 59);
    EXPECT_TRUE(toasts.empty());
    host.deliverDueNotifications(now + 60);
    EXPECT_EQ(toasts, std::vector<std::string>{"|You have just earned a Skip"});
    host.deliverDueNotifications(now + 61);
    EXPECT_EQ(toasts.size(), 1u) << "a notification is shown once";

    // A second store reading the same file sees what a restart would. Only id 1 is left, so both
    // the cancellation and the delivery reached the disk.
    NotificationStore restarted(store.filePath());
    restarted.load();
    ASSERT_EQ(restarted.pending().size(), 1u);
    EXPECT_EQ(restarted.pending()[0].id, 1);
}

TEST_F(DesktopHostTest, SocialNetworkWithoutItsServerAndMessagingAnswerFailed) {
    // Nothing listens where the social network is: the login fails once the connection is
    // refused; the calls that need a login fail on the next frame.
    // Port 1 of loopback: nothing listens there on a test machine.
    BKNetWrapper::setBaseURL("http://127.0.0.1:1");
    // A local object handed out by address, so it has to stay alive until the calls at the end of
    // the test make both classes drop it.
    Answers answers;
    DDFacebook::getFriends(&answers);
    DDFacebook::sendRequest("", "", "", "Send me a life", "", &answers);
    DDWeixin::shareAppLink(&answers, "Velorak", "Ride with me", "https://velorak.example/app",
                           DDWeixin::kSceneTimeline);
    EXPECT_TRUE(answers.log.empty()) << "answers arrive on the main thread's next frame";
    runFrame();
    const std::string noLogin = "not logged in to the desktop social network";
    // The answers come in the order of the calls, all within one frame. The share carries a code
    // as well, -1 for failure.
    EXPECT_EQ(answers.log, (std::vector<std::string>{
                               "friends: " + noLogin, "request: " + noLogin,
                               "share -1: " + std::string(DesktopHost::kUnavailableError)}));
    // The loop below takes an empty log to mean that no answer has come, so the earlier lines must
    // go first.
    answers.log.clear();
    DDFacebook::login(&answers);
    // The refused connection is reported in its own time, so frames are run until the first answer
    // arrives. With a sleep of at least a millisecond after each, 2000 frames allow about two
    // seconds before the test gives up.
    for (int frame = 0; frame < 2000 && answers.log.empty(); ++frame) {
        runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(answers.log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the rest of the message may vary.
    EXPECT_EQ(answers.log[0].rfind("login: the social network did not answer", 0), 0u)
        << answers.log[0];
    EXPECT_FALSE(DDFacebook::isSessionOpen());
    // Support for friend codes does not depend on a session; without a login the code itself is
    // just empty.
    EXPECT_TRUE(DDFacebook::supportsFriendCodes());
    EXPECT_EQ(DDFacebook::getFriendCode(), "");
    EXPECT_FALSE(DDWeixin::isInstalled());
    EXPECT_FALSE(DDWeixin::isTimeLineSupported());
    // TearDown still runs a frame after this object is gone, so neither class may keep its
    // address.
    DDFacebook::forgetDelegate(&answers);
    DDWeixin::forgetDelegate(&answers);
}

TEST_F(DesktopHostTest, SocialFormValuesAreEncoded) {
    // A bare "&" or "=" in a value would be read as the form's own separators, so they become %26
    // and %3D, while a space becomes "+".
    EXPECT_EQ(DesktopSocial::formValue("Rae & co=1"), "Rae+%26+co%3D1");
    EXPECT_EQ(DesktopSocial::formValue("[1,2]"), "%5B1%2C2%5D");
    // Encoding works byte by byte: the three UTF-8 bytes of one character give three escapes, and
    // the four marks after them stay as they are.
    EXPECT_EQ(DesktopSocial::formValue("\xE5\xA5\xBD-_.~"), "%E5%A5%BD-_.~");
}

TEST_F(DesktopHostTest, DeviceIdentityComesFromTheMachineWithoutGivingItAway) {
    // The result has the same shape as the input, 32 hexadecimal digits, so the shape alone would
    // not reveal a machine id passed straight through; the comparison after it does. The same
    // input repeats its result, and a change in the last digit alone gives another.
    const std::string id = DesktopHost::deviceIdForMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_NE(id, "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(id, DesktopHost::deviceIdForMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4"));
    EXPECT_NE(id, DesktopHost::deviceIdForMachineId("3d1219c7c4c5404aaa1f6d2a48adfda5"));
    // An empty machine id stays empty; a value derived from nothing would be the same on every
    // machine that lacks one.
    EXPECT_EQ(DesktopHost::deviceIdForMachineId(""), "");

    const std::string deviceId = DDApplication::getDeviceID();
    EXPECT_TRUE(std::regex_match(deviceId, std::regex("[0-9a-f]{32}"))) << deviceId;
    EXPECT_EQ(DDApplication::getDeviceID(), deviceId);
    EXPECT_EQ(DDApplication::getDeviceMac(), DesktopHost::kStandInMac);
    EXPECT_FALSE(DDApplication::getDeviceName().empty());
    EXPECT_TRUE(std::regex_match(DDApplication::getAppVersion(), std::regex("\\d+\\.\\d+\\.\\d+")));
    EXPECT_GE(DDApplication::getLanguageCode().size(), 2u);
}

TEST_F(DesktopHostTest, UrlsAndTheExitQuestionGoToTheirDesktopServices) {
    DDApplication::openURL("https://velorak.example/app");
    // The file address is refused before the launcher is reached, so only the web address is
    // recorded. That one arrives as a separate argument after the program name, not inside a
    // command string.
    DDApplication::openURL("file:///etc/shadow");
    EXPECT_EQ(launches,
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://velorak.example/app"}}));
    DDSharers::showExitConfirmDlg();
    EXPECT_EQ(exitQuestions, 1);
    // No desktop provider: logged, nothing else.
    DDSharers::shareByEmailWithFile("/tmp/picture.png");
    DDSharers::saveToAlbumWithFile("/tmp/picture.png");
    // Still the one launch from the web address: neither sharing call went through the opener.
    EXPECT_EQ(launches.size(), 1u);
}

} // namespace
