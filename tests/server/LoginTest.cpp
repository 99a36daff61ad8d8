/*
 * Checks what a login hands out and how long it stays valid. A device id leads to one player, each
 * login gives that player a fresh session in place of the old one, and later calls must present
 * the matching pair of user id and session id. Idle time is tested by moving the server's clock
 * instead of waiting. The last fixture sets version limits and checks how a login tells a client
 * to update.
 */
#include "ServerHarness.h"

namespace servertest {
namespace {

using StoreLogin = StoreTest;

TEST_F(StoreLogin, NewDeviceGetsAnIdAndTheDeviceName) {
    // An empty Session stands for a phone that has not logged in yet. The unknown field at the end
    // of the list must be ignored, so that clients sending more than the server knows can still
    // log in.
    Reply reply = server->call("/user/login/v1.0", Session{},
                               {{"country", "DE"},
                                {"deviceid", "phone-1"},
                                {"mac", "phone-1"},
                                {"nickname", "Anna's Phone"},
                                {"newerclientfield", "ignored"}});
    ASSERT_EQ(reply.status(), 1) << reply.text;
    EXPECT_EQ(reply.http, 200);
    EXPECT_TRUE(reply.json["RESULT"]["MSG"].isString());
    EXPECT_GT(reply.json["USER_GAMEINFO"]["UID"].asInt64(), 0);
    EXPECT_EQ(reply.json["USER_GAMEINFO"]["NICKNAME"].asString(), "Anna's Phone");
    EXPECT_EQ(reply.json["SESSION_ID"].asString().size(), 32u);
    // The value under the default configuration; the version tests below set secondsPerLife to 900
    // and read that number here.
    EXPECT_EQ(reply.json["SYS_LIFETIME_CONF"].asInt(), 600);
    EXPECT_EQ(reply.json["SYS_CHARTBOOST_CONF"]["STAND_ALONE_NUM"].asInt(), 1);
    EXPECT_DOUBLE_EQ(reply.json["SYS_CHARTBOOST_CONF"]["STAND_ALONE_TIME"].asDouble(), 1.0);
    EXPECT_FALSE(reply.json["SYS_APP_VERSION_INFO"]["NEED_UP"].asBool());
    EXPECT_FALSE(reply.json["SYS_APP_VERSION_INFO"]["FUP"].asBool());
    EXPECT_EQ(reply.json["SYS_APP_VERSION_INFO"]["DEVICE_TYPE"].asInt(), 2);
}

TEST_F(StoreLogin, SameDeviceKeepsItsPlayerAndOnlyTheNewSessionLives) {
    Session first = server->login("phone-1", "Anna");
    Session other = server->login("phone-2", "Ben");
    Session second = server->login("phone-1", "Renamed Phone");
    EXPECT_EQ(second.userId, first.userId);
    EXPECT_NE(other.userId, first.userId);
    // The name sent with a repeated login does not replace the stored nick.
    EXPECT_EQ(second.nick, "Anna");
    EXPECT_NE(second.sessionId, first.sessionId);
    // The new login ended the first session at once, although its idle time was not over.
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", first).status(), 0);
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", second).status(), 1);
    EXPECT_EQ(server->rows("users"), 2);
    // Three logins by two players leave two rows, as a player has one session at a time.
    EXPECT_EQ(server->rows("sessions"), 2);
}

TEST_F(StoreLogin, DeviceIdFallsBackToMacAndNicksAreMadeOrCut) {
    // An empty deviceid counts as absent and mac takes its place. With an empty nickname the nick
    // is made from the player's id, so player 7 would be called Rider 7.
    Reply macOnly = server->call("/user/login/v1.0", Session{},
                                 {{"deviceid", ""}, {"mac", "aa:bb"}, {"nickname", ""}});
    ASSERT_EQ(macOnly.status(), 1) << macOnly.text;
    EXPECT_EQ(macOnly.json["USER_GAMEINFO"]["NICKNAME"].asString(),
              "Rider " + macOnly.json["USER_GAMEINFO"]["UID"].asString());
    // With neither id there is nothing to recognise the phone by, so the login is refused.
    Reply none = server->call("/user/login/v1.0", Session{}, {{"deviceid", ""}, {"mac", ""}});
    EXPECT_EQ(none.status(), 0);
    std::string longName;
    for (int i = 0; i < 40; ++i) {
        longName += "日";
    }
    Session cut = server->login("phone-long", longName);
    // The limit counts characters, not bytes: 40 characters of 3 bytes each are cut to 32, which
    // makes 96 bytes and splits no character.
    EXPECT_EQ(cut.nick.size(), 32u * 3);
}

TEST_F(StoreLogin, SessionsAreRefusedUnlessLiveAndTheirOwn) {
    Session anna = server->login("phone-1", "Anna");
    Session ben = server->login("phone-2", "Ben");
    struct Case {
        const char* what;
        Session session;
    };
    // Anna's and Ben's sessions are both live, so the mixed pairs fail because id and session do
    // not match. The made-up session id has the regular 32 characters, which keeps its length from
    // being the reason.
    const Case cases[] = {
        {"no login yet", Session{0, "", ""}},
        {"empty session id", Session{anna.userId, "", ""}},
        {"someone else's session", Session{anna.userId, ben.sessionId, ""}},
        {"made-up session", Session{anna.userId, std::string(32, 'a'), ""}},
        {"unknown user", Session{anna.userId + 100, anna.sessionId, ""}},
    };
    for (const Case& c : cases) {
        Reply reply = server->call("/ranking/upload/levelscore/v1.0", c.session,
                                   {{"lv", "1001"}, {"score", "30.000000"}});
        EXPECT_EQ(reply.status(), 0) << c.what;
        EXPECT_FALSE(reply.json["RESULT"]["MSG"].asString().empty()) << c.what;
    }
    // The upload itself is well-formed, so an empty table shows that the session is checked before
    // a score is stored.
    EXPECT_EQ(server->rows("scores"), 0);
}

TEST_F(StoreLogin, SessionsEndAfterTheIdleTime) {
    Session anna = server->login("phone-1", "Anna");
    const std::int64_t idle = server->config().sessionIdleSeconds;
    // Each use restarts the idle time.
    server->advance(idle - 10);
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", anna).status(), 1);
    // By the next call 2 * idle - 20 seconds have passed since the login, more than one idle
    // period. The session is alive only because the call in between counted as use.
    server->advance(idle - 10);
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", anna).status(), 1);
    server->advance(idle + 1);
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", anna).status(), 0);
    // An expired session does not lock the player out: logging in again from the same device gives
    // a working one.
    Session again = server->login("phone-1", "Anna");
    EXPECT_EQ(server->call("/friend/givelife/list/v1.0", again).status(), 1);
}

TEST_F(StoreLogin, PushTokenIsKeptPerPlayer) {
    Session anna = server->login("phone-1", "Anna");
    EXPECT_EQ(
        server
            ->call("/user/iospush/create/v1.0", anna, {{"token", "tok-1"}, {"deviceid", "phone-1"}})
            .status(),
        1);
    EXPECT_EQ(
        server
            ->call("/user/iospush/create/v1.0", anna, {{"token", "tok-2"}, {"deviceid", "phone-1"}})
            .status(),
        1);
    // A call without a token is refused, and the row count below shows that it leaves the stored
    // entry in place. The second token added no row either, as a player has one.
    EXPECT_EQ(server->call("/user/iospush/create/v1.0", anna, {{"deviceid", "phone-1"}}).status(),
              0);
    EXPECT_EQ(server->rows("push_tokens"), 1);
}

class StoreLoginVersions : public StoreTest {
protected:
    server::ServerConfig configure() override {
        server::ServerConfig config;
        config.latestVersion = "1.4";
        config.minimumVersion = "1.2";
        // The download address is passed through to the client unchanged, as the check of DL_URL
        // shows.
        config.downloadUrl = "https://example.invalid/velorak";
        config.secondsPerLife = 900;
        return config;
    }
};

TEST_F(StoreLoginVersions, TellsOlderClientsToUpdate) {
    struct Case {
        const char* version;
        bool needUpdate;
        bool forced;
    };
    // Versions compare number by number: 1.10 is newer than 1.4 because 10 > 4, although it sorts
    // first as text. Below 1.4 an update is offered, below 1.2 it is forced; 1.2 itself is still
    // allowed, and 1.1 beta ranks below it like 1.1.
    const Case cases[] = {
        {"1.4", false, false}, {"1.10", false, false}, {"1.3.9", true, false},
        {"1.2", true, false},  {"1.1", true, true},    {"1.1 beta", true, true},
    };
    for (const Case& c : cases) {
        // The whole body is put together here so that version occurs once, with the value of the
        // case; a repeated parameter would refuse the request.
        std::string body = formBody({{"deviceid", "phone"}, {"version", c.version}}) +
                           "&lang=en&devicetype=2&userid=0&sessionid=";
        Reply reply = server->post("/user/login/v1.0", body);
        // Even a client that is forced to update gets a successful login; the flags in the answer
        // carry the demand.
        ASSERT_EQ(reply.status(), 1) << reply.text;
        const Json::Value& info = reply.json["SYS_APP_VERSION_INFO"];
        EXPECT_EQ(info["NEED_UP"].asBool(), c.needUpdate) << c.version;
        EXPECT_EQ(info["FUP"].asBool(), c.forced) << c.version;
        EXPECT_EQ(info["VERSION"].asString(), "1.4");
        EXPECT_EQ(info["DL_URL"].asString(), "https://example.invalid/velorak");
        EXPECT_EQ(reply.json["SYS_LIFETIME_CONF"].asInt(), 900);
    }
}

} // namespace
} // namespace servertest
