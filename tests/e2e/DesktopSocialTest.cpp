// The desktop social network against the reference server on loopback: two desktop members
// log in, become friends by adding each other's friend code, see each other in their friend
// lists and reach each other with requests.

#include "DesktopSocial.h"
#include "BKNetWrapper.h"
#include "DDFacebook.h"
#include "DDFacebookDelegate.h"
#include "Host.h"

#include "../common/HttpTestSupport.h"
#include "ReferenceServer.h"

#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Hears what the network answers.
class Answers : public DDFacebookDelegate {
public:
    // Only the name goes into the log line, because the id is not known beforehand. The id is kept
    // in socialId, which the next login overwrites, so a test has to copy it between two logins.
    void fbLoginDidFinish(const std::string& uid, const std::string& name, const std::string&,
                          const std::string&, const std::string& token, double expiry) override {
        log.push_back("login " + name);
        socialId = uid;
        hasToken = !token.empty() && expiry > 0;
    }
    void fbLoginDidFailed(const std::string& error) override {
        log.push_back("login failed " + error);
    }
    void fbGetFriendsDidFinish(const std::vector<DDFBFriend>& friends) override {
        // Ids are joined in the order given, with a comma and no space: none gives "friends []",
        // two give "friends [a,b]".
        std::string ids;
        for (const DDFBFriend& f : friends) {
            ids += (ids.empty() ? "" : ",") + f.uid;
        }
        log.push_back("friends [" + ids + "]");
    }
    void fbGetFriendsDidFailed(const std::string& error) override {
        log.push_back("friends failed " + error);
    }
    void fbSendRequstDidFinish(const std::string& result) override {
        log.push_back("sent " + result);
    }
    void fbSendRequstDidFailed(const std::string& error) override {
        log.push_back("send failed " + error);
    }
    void fbAddFriendDidFinish(bool mutual, const std::string& name) override {
        log.push_back(std::string(mutual ? "friends with " : "invited ") + name);
    }
    void fbAddFriendDidFailed(const std::string& error) override {
        log.push_back("add failed " + error);
    }

    // Entries are only ever appended, which lets answerOf recognise a new answer by the growing
    // size.
    std::vector<std::string> log;
    std::string socialId;
    bool hasToken = false;
};

class DesktopSocialTest : public ::testing::Test {
protected:
    // The platform is installed first because the steps after it run on it, and the server's
    // address exists only once it has started. If the start fails, GoogleTest skips the test body
    // but still runs TearDown.
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        m_directory = m_platform.writableDirectory();
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        m_server = std::make_unique<ReferenceServer>(m_directory + "server.db");
        ASSERT_TRUE(m_server->start());
        BKNetWrapper::setBaseURL(m_server->url());
    }
    // The delegate is dropped before the last frames run, so that a late answer finds no way into
    // m_answers. The server stops before its database directory is removed, and the platform
    // pointer is cleared because m_platform dies with the fixture.
    void TearDown() override {
        DDFacebook::forgetDelegate(&m_answers);
        m_ann.reset();
        m_bob.reset();
        httptest::runFrames(3);
        BKNetWrapper::setBaseURL("");
        m_server->stop();
        engine::Director::getInstance()->reset();
        engine::Platform::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    /// Runs `call` with the answers going to the test and waits for the next answer.
    std::string answerOf(const std::function<void()>& call) {
        // The answers go to DDFacebook's current delegate; a call through the null host sets it.
        Host::install(nullptr);
        // This call comes before the size is taken, so a line it logs at once does not count as
        // the answer to `call`.
        DDFacebook::getFriends(&m_answers);
        const std::size_t before = m_answers.log.size();
        call();
        EXPECT_TRUE(httptest::runFramesUntil([&] { return m_answers.log.size() > before; }));
        // After a timeout the empty string makes the caller's comparison fail, and back() is not
        // called on a log that may be empty.
        return m_answers.log.size() > before ? m_answers.log.back() : "";
    }

    static std::unique_ptr<DesktopSocial> member(const std::string& device,
                                                 const std::string& name) {
        // The address is looked up through a callback because m_ann and m_bob are built with the
        // fixture, before SetUp sets the URL. Device and name are captured by copy, as the
        // arguments may be temporaries.
        return std::make_unique<DesktopSocial>([] { return BKNetWrapper::getBaseURL(); },
                                               [device] { return device; },
                                               [name] { return name; });
    }

    engine::NullPlatform m_platform;
    std::string m_directory;
    std::unique_ptr<ReferenceServer> m_server;
    Answers m_answers;
    std::unique_ptr<DesktopSocial> m_ann = member("device-ann", "Ann");
    std::unique_ptr<DesktopSocial> m_bob = member("device-bob", "Bob");
};

TEST_F(DesktopSocialTest, TwoMembersBecomeFriendsByCodeAndReachEachOther) {
    EXPECT_EQ(answerOf([&] { m_ann->getFriends(); }),
              "friends failed not logged in to the desktop social network");
    EXPECT_EQ(answerOf([&] { m_ann->login(); }), "login Ann");
    const std::string annId = m_answers.socialId;
    EXPECT_TRUE(m_answers.hasToken);
    EXPECT_EQ(answerOf([&] { m_bob->login(); }), "login Bob");
    const std::string bobId = m_answers.socialId;
    ASSERT_EQ(m_ann->getFriendCode().size(), 8u);
    ASSERT_EQ(m_bob->getFriendCode().size(), 8u);
    EXPECT_NE(annId, bobId);

    // Nobody to reach yet: the request reaches nobody, as a picker with no choice.
    EXPECT_EQ(answerOf([&] { m_ann->sendRequest("Send me a life", ""); }), "sent []");
    // rfind with position 0 tests the prefix only, so the server's wording of the error stays
    // open.
    EXPECT_EQ(answerOf([&] { m_ann->addFriend("ZZZZ-ZZZZ"); }).rfind("add failed", 0), 0u);
    // Typed with a dash and in lower case, as a player may.
    std::string typed = m_bob->getFriendCode();
    // The size check above makes index 4 valid: "ABCD2345" becomes "ABCD-2345", then "abcd-2345".
    typed.insert(4, "-");
    for (char& c : typed) {
        // std::tolower is undefined for negative values other than EOF, hence the cast through
        // unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(answerOf([&] { m_ann->addFriend(typed); }), "invited Bob");
    EXPECT_EQ(answerOf([&] { m_ann->getFriends(); }), "friends []") << "Bob has not added Ann";
    // The second half makes the friendship mutual, so both lists fill from here on.
    EXPECT_EQ(answerOf([&] { m_bob->addFriend(m_ann->getFriendCode()); }), "friends with Ann");
    EXPECT_EQ(answerOf([&] { m_ann->getFriends(); }), "friends [" + bobId + "]");
    EXPECT_EQ(answerOf([&] { m_bob->getFriends(); }), "friends [" + annId + "]");
    EXPECT_EQ(answerOf([&] { m_ann->sendRequest("I'm out of lives", ""); }),
              "sent [" + bobId + "]");

    // A new run logs in afresh: same member, same code.
    const std::string code = m_ann->getFriendCode();
    // The code was copied above because this assignment destroys the old object. The new one
    // shares only the device and name strings with it, so the matching id and code must come from
    // the server.
    m_ann = member("device-ann", "Ann");
    EXPECT_EQ(answerOf([&] { m_ann->login(); }), "login Ann");
    EXPECT_EQ(m_answers.socialId, annId);
    EXPECT_EQ(m_ann->getFriendCode(), code);
}

} // namespace
