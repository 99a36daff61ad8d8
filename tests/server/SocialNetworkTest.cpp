/*
 * Runs the desktop social network's calls over HTTP against a real server, which the fixture
 * starts on a fresh store for every test. A device login yields an id, a token and a friend code.
 * The token identifies the caller in later calls, the codes build friendships, and a friendship
 * decides who receives a request. Answers are checked by their status, 1 for accepted and 0 for
 * refused, and then by their JSON fields. The store starts empty, so lists can be compared with
 * exact sizes.
 */
#include "ServerHarness.h"

namespace servertest {
namespace {

using StoreSocial = StoreTest;

TEST_F(StoreSocial, LoginIsPerDeviceWithANewTokenEachTime) {
    SocialLogin first = server->socialLogin("desk-1", "Anna");
    SocialLogin again = server->socialLogin("desk-1", "Anna");
    SocialLogin other = server->socialLogin("desk-2", "");
    EXPECT_EQ(first.socialId, again.socialId);
    EXPECT_EQ(first.friendCode, again.friendCode);
    EXPECT_NE(first.token, again.token);
    EXPECT_NE(first.socialId, other.socialId);
    EXPECT_EQ(first.friendCode.size(), 8u);
    // Both logins came from the same device, and the later one replaced the token, so the earlier
    // token is refused from then on.
    EXPECT_EQ(server->social("friends", first).status(), 0);
    EXPECT_EQ(server->social("friends", again).status(), 1);
    // A login with an empty name still works, and the friends answer carries the caller's own
    // code.
    Reply named = server->social("friends", other);
    EXPECT_EQ(named.json["FRIEND_CODE"].asString(), other.friendCode);
    // This form has a name but no device, so there is nothing to tie the login to and it is
    // refused.
    EXPECT_EQ(server->post("/desktop-social/v1.0/login", "name=x").status(), 0);
}

TEST_F(StoreSocial, TokensExpire) {
    SocialLogin member = server->socialLogin("desk-1", "Anna");
    // One second past the configured lifetime, reached by moving the server's clock, so the test
    // neither sleeps nor depends on how the exact last second is treated.
    server->advance(server->config().socialTokenSeconds + 1);
    EXPECT_EQ(server->social("friends", member).status(), 0);
}

TEST_F(StoreSocial, FriendsMustAddEachOther) {
    SocialLogin anna = server->socialLogin("desk-1", "Anna");
    SocialLogin ben = server->socialLogin("desk-2", "Ben");
    struct Step {
        const SocialLogin* who;
        std::string code;
        int status;
        const char* state;
    };
    // Ben's code as a player might type it: a code ABCDEFGH is sent as "abcd-efgh" and must still
    // find him. The cast to unsigned char is needed because std::tolower is undefined for negative
    // values.
    std::string lower;
    for (char c : ben.friendCode) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // The order matters, since the steps build on one store: an unmatched code and one's own code
    // are refused, Anna's invitation stays an invitation when repeated, Ben's add completes the
    // friendship, and repeating that changes nothing.
    const Step steps[] = {
        {&anna, "ZZZZ-ZZZZ", 0, ""},
        {&anna, anna.friendCode, 0, ""},
        {&anna, lower.substr(0, 4) + "-" + lower.substr(4), 1, "invited"},
        {&anna, ben.friendCode, 1, "invited"},
        {&ben, anna.friendCode, 1, "friends"},
        {&ben, anna.friendCode, 1, "friends"},
    };
    for (const Step& step : steps) {
        Reply reply = server->social("friends/add", *step.who, {{"code", step.code}});
        EXPECT_EQ(reply.status(), step.status) << step.code << " " << reply.text;
        if (step.status == 1) {
            EXPECT_EQ(reply.json["STATE"].asString(), step.state) << step.code;
        }
        if (std::string(step.state) == "invited") {
            Reply pending = server->social("friends", ben);
            // Checked after both of Anna's adds, so a repeated invitation must not appear twice.
            // The assertion ends the test before element 0 is read from an empty list.
            ASSERT_EQ(pending.json["INVITES"].size(), 1u);
            EXPECT_EQ(pending.json["INVITES"][0]["SOCIAL_ID"].asString(), anna.socialId);
            EXPECT_EQ(pending.json["INVITES"][0]["FRIEND_CODE"].asString(), anna.friendCode);
            EXPECT_EQ(pending.json["FRIENDS"].size(), 0u);
        }
    }
    // The friendship shows on both sides, and the invitation that led to it is gone.
    for (const SocialLogin* who : {&anna, &ben}) {
        Reply list = server->social("friends", *who);
        ASSERT_EQ(list.json["FRIENDS"].size(), 1u);
        EXPECT_EQ(list.json["INVITES"].size(), 0u);
        EXPECT_EQ(list.json["FRIENDS"][0]["SOCIAL_ID"].asString(),
                  who == &anna ? ben.socialId : anna.socialId);
    }
}

TEST_F(StoreSocial, RequestsReachFriendsOnly) {
    SocialLogin anna = server->socialLogin("desk-1", "Anna");
    SocialLogin ben = server->socialLogin("desk-2", "Ben");
    SocialLogin carl = server->socialLogin("desk-3", "Carl");
    // Both adds are needed for a friendship; Carl adds nobody and stays a stranger to Anna.
    server->social("friends/add", anna, {{"code", ben.friendCode}});
    server->social("friends/add", ben, {{"code", anna.friendCode}});
    // The receivers travel as the text of a JSON array. Of the three ids only Ben's belongs to a
    // friend, so the call succeeds and lists just him in TO, leaving the others out without an
    // error.
    Reply sent = server->social("requests/send", anna,
                                {{"to", "[" + ben.socialId + "," + carl.socialId + ",77]"},
                                 {"message", "I'm out of lives, could you please send me one?"},
                                 {"data", "life"}});
    ASSERT_EQ(sent.status(), 1) << sent.text;
    ASSERT_EQ(sent.json["TO"].size(), 1u);
    EXPECT_EQ(sent.json["TO"][0].asString(), ben.socialId);
    EXPECT_EQ(server->social("requests", carl).json["REQUESTS"].size(), 0u);
    Reply inbox = server->social("requests", ben);
    ASSERT_EQ(inbox.json["REQUESTS"].size(), 1u);
    const Json::Value& request = inbox.json["REQUESTS"][0];
    EXPECT_EQ(request["FROM"].asString(), anna.socialId);
    EXPECT_EQ(request["NAME"].asString(), "Anna");
    EXPECT_EQ(request["MESSAGE"].asString(), "I'm out of lives, could you please send me one?");
    EXPECT_EQ(request["DATA"].asString(), "life");
    std::string id = "[" + request["ID"].asString() + "]";
    // Only the receiver can delete it.
    EXPECT_EQ(server->social("requests/delete", anna, {{"ids", id}}).json["DELETED"].asInt(), 0);
    // A count of 1 also proves that Anna's attempt left the request in place.
    EXPECT_EQ(server->social("requests/delete", ben, {{"ids", id}}).json["DELETED"].asInt(), 1);
    EXPECT_EQ(server->social("requests", ben).json["REQUESTS"].size(), 0u);
}

} // namespace
} // namespace servertest
