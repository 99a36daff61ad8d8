/*
 * Plays two or three phones against the server to check how lives are asked for, given and
 * accepted, and how binding a social account makes game friends. Requests for lives name people by
 * social id (fbuids), gifts by player id (fuids), so a social id leads to a player only through a
 * binding. Friendship comes first: without it neither a gift nor a request is stored. The last
 * fixture switches on unverified social ids, which the default configuration refuses.
 */
#include "ServerHarness.h"

namespace servertest {
namespace {

using StoreLives = StoreTest;

// Builds the JSON id list of a request: ids({12, 40}) gives [12,40] and a line feed. A text longer
// than the opening bracket means that an id is already there and a comma is due.
std::string ids(std::initializer_list<std::int64_t> list) {
    std::string text = "[";
    for (std::int64_t id : list) {
        text += (text.size() > 1 ? "," : "") + std::to_string(id);
    }
    // As the game's JSON writer leaves it: with a line feed.
    return text + "]\n";
}

// Keeps the order of the answer. An answer without FRIENDS gives an empty list, so an empty result
// alone does not tell a refusal from a list with no entries.
std::vector<std::int64_t> friendIds(const Reply& reply) {
    std::vector<std::int64_t> list;
    for (const Json::Value& entry : reply.json["FRIENDS"]) {
        list.push_back(entry["UID"].asInt64());
    }
    return list;
}

TEST_F(StoreLives, AskGiveAndAcceptBetweenFriends) {
    auto [anna, ben] = server->friends("Anna", "Ben");
    SocialLogin annaSocial = server->socialLogin("device-Anna", "Anna");
    SocialLogin benSocial = server->socialLogin("device-Ben", "Ben");
    server->bind(anna, annaSocial, {benSocial.socialId});

    // 999 is the social id of nobody here. An unknown id in a request for lives is passed over and
    // the rest still goes out, unlike a gift, where one wrong id refuses the whole list.
    Reply asked = server->call("/friend/asklife/v1.0", anna,
                               {{"fbuids", "[" + benSocial.socialId + ",999]"}});
    ASSERT_EQ(asked.status(), 1) << asked.text;
    Reply requests = server->call("/friend/asklife/received/v1.0", ben);
    ASSERT_EQ(requests.status(), 1);
    EXPECT_EQ(friendIds(requests), std::vector<std::int64_t>{anna.userId});
    EXPECT_EQ(requests.json["FRIENDS"][0]["NICKNAME"].asString(), "Anna");
    // The request shows up only with the one who was asked, not with the one who asks.
    EXPECT_TRUE(friendIds(server->call("/friend/asklife/received/v1.0", anna)).empty());

    ASSERT_EQ(server->call("/friend/givelife/v1.0", ben, {{"fuids", ids({anna.userId})}}).status(),
              1);
    // Giving answers the request.
    EXPECT_TRUE(friendIds(server->call("/friend/asklife/received/v1.0", ben)).empty());
    Reply gifts = server->call("/friend/givelife/list/v1.0", anna);
    EXPECT_EQ(friendIds(gifts), std::vector<std::int64_t>{ben.userId});

    Reply accepted =
        server->call("/friend/givelife/accept/v1.0", anna, {{"fuids", ids({ben.userId, 424242})}});
    ASSERT_EQ(accepted.status(), 1) << accepted.text;
    // SUCCESS counts the gifts taken, not the ids sent: two ids were listed, but only Ben had
    // given something.
    EXPECT_EQ(accepted.json["SUCCESS"].asInt(), 1);
    // A gift is taken once.
    EXPECT_EQ(server->call("/friend/givelife/accept/v1.0", anna, {{"fuids", ids({ben.userId})}})
                  .json["SUCCESS"]
                  .asInt(),
              0);
    EXPECT_TRUE(friendIds(server->call("/friend/givelife/list/v1.0", anna)).empty());
}

TEST_F(StoreLives, LivesGoOnlyToFriends) {
    auto [anna, ben] = server->friends("Anna", "Ben");
    Session carl = server->login("phone-carl", "Carl");
    // In order: a stranger, a friend together with a stranger, the giver herself, and an id
    // without a player. The second list shows that giving is all or nothing, since Ben gets no
    // life either and life_gifts stays empty.
    for (const std::string& list :
         {ids({carl.userId}), ids({ben.userId, carl.userId}), ids({anna.userId}), ids({99999})}) {
        Reply reply = server->call("/friend/givelife/v1.0", anna, {{"fuids", list}});
        EXPECT_EQ(reply.status(), 0) << list;
    }
    EXPECT_EQ(server->rows("life_gifts"), 0);
    // A stranger's social id is no target for a request either.
    SocialLogin carlSocial = server->socialLogin("phone-carl", "Carl");
    // Carl is bound first so that his social id leads to a real player. Otherwise the request
    // below would store nothing merely because the id is unknown, and friendship would not be
    // tested.
    server->bind(carl, carlSocial, {});
    server->call("/friend/asklife/v1.0", anna, {{"fbuids", "[" + carlSocial.socialId + "]"}});
    EXPECT_EQ(server->rows("life_asks"), 0);
    EXPECT_TRUE(friendIds(server->call("/friend/asklife/received/v1.0", carl)).empty());
}

TEST_F(StoreLives, BindingNeedsAValidSocialLoginAndReportsNewFriends) {
    Session anna = server->login("phone-anna", "Anna");
    Session ben = server->login("phone-ben", "Ben");
    SocialLogin annaSocial = server->socialLogin("phone-anna", "Anna Social");
    SocialLogin benSocial = server->socialLogin("phone-ben", "Ben Social");

    SocialLogin forged = annaSocial;
    // The social id is genuine and only the token is wrong, so the refusal must come from checking
    // the two together.
    forged.token = std::string(48, 'f');
    EXPECT_EQ(server->bind(anna, forged, {}).status(), 0);
    // An id that the server's own social login did not issue. It is refused under the default
    // configuration; the fixture with acceptUnverifiedSocial accepts such ids.
    SocialLogin phoneNetwork{"1234567890", "some-token", ""};
    EXPECT_EQ(server->bind(anna, phoneNetwork, {}).status(), 0);
    EXPECT_EQ(server->rows("social_bindings"), 0);

    // Listing someone who never added you back befriends nobody.
    server->social("friends/add", annaSocial, {{"code", benSocial.friendCode}});
    // Both sides are bound and list each other, yet only Anna has added Ben. The lists sent by the
    // phones do not count as consent when social logins are verified.
    ASSERT_EQ(server->bind(ben, benSocial, {annaSocial.socialId}).status(), 1);
    Reply unasked = server->bind(anna, annaSocial, {benSocial.socialId});
    ASSERT_EQ(unasked.status(), 1) << unasked.text;
    EXPECT_EQ(unasked.json["NEW_FRIENDS"].size(), 0u);
    EXPECT_EQ(server->rows("friends"), 0);

    // Once both added each other they are game friends at once; a later binding finds no new
    // ones, and the nick follows the social name.
    server->social("friends/add", benSocial, {{"code", annaSocial.friendCode}});
    // One friendship takes two rows, and they appear when the second add arrives, without another
    // binding. That is why the binding below has nothing new to report.
    EXPECT_EQ(server->rows("friends"), 2);
    Reply again = server->bind(anna, annaSocial, {benSocial.socialId}, "Anna S.");
    EXPECT_EQ(again.json["NEW_FRIENDS"].size(), 0u);
    EXPECT_EQ(server->call("/friend/givelife/v1.0", ben, {{"fuids", ids({anna.userId})}}).status(),
              1);
    Reply gifts = server->call("/friend/givelife/list/v1.0", anna);
    ASSERT_EQ(gifts.json["FRIENDS"].size(), 1u);
    EXPECT_EQ(gifts.json["FRIENDS"][0]["NICKNAME"].asString(), "Ben");
    Reply benBoard =
        server->call("/ranking/level/friend/v1.0", ben, {{"lv", "1001"}, {"page", "0"}});
    EXPECT_EQ(benBoard.status(), 1);
}

TEST_F(StoreLives, BindingReportsFriendsWhoAlreadyPlay) {
    Session anna = server->login("phone-anna", "Anna");
    Session ben = server->login("phone-ben", "Ben");
    SocialLogin annaSocial = server->socialLogin("phone-anna", "Anna");
    SocialLogin benSocial = server->socialLogin("phone-ben", "Ben");
    server->social("friends/add", annaSocial, {{"code", benSocial.friendCode}});
    server->social("friends/add", benSocial, {{"code", annaSocial.friendCode}});
    // Ben binds while Anna has no binding yet, so the friendship can only be completed, and
    // reported as new, by Anna's own binding further down.
    ASSERT_EQ(server->bind(ben, benSocial, {annaSocial.socialId}).status(), 1);
    // A phone lists all of its friends, most of whom do not play: a long list (a body of some
    // 20 KB, well inside the body limit) is read whole.
    std::vector<std::string> listed;
    for (int i = 0; i < 1000; ++i) {
        listed.push_back(std::to_string(7000000000000000LL + i));
    }
    // The one id that matters goes last, behind 1000 ids of 16 digits: a reader that stopped early
    // or dropped the tail would report no new friend.
    listed.push_back(benSocial.socialId);
    Reply bound = server->bind(anna, annaSocial, listed);
    ASSERT_EQ(bound.status(), 1) << bound.text;
    ASSERT_EQ(bound.json["NEW_FRIENDS"].size(), 1u);
    EXPECT_EQ(bound.json["NEW_FRIENDS"][0]["UID"].asInt64(), ben.userId);
    EXPECT_EQ(bound.json["NEW_FRIENDS"][0]["NICKNAME"].asString(), "Ben");
}

class StoreLivesUnverified : public StoreTest {
protected:
    server::ServerConfig configure() override {
        server::ServerConfig config;
        // Set on top of the defaults, so the tests of this fixture differ from the others in this
        // one rule.
        config.acceptUnverifiedSocial = true;
        return config;
    }
};

TEST_F(StoreLivesUnverified, PhoneNetworkIdsAreTakenAsListed) {
    Session anna = server->login("phone-anna", "Anna");
    Session ben = server->login("phone-ben", "Ben");
    SocialLogin annaPhone{"5550001", "token-a", ""};
    SocialLogin benPhone{"5550002", "token-b", ""};
    SocialLogin desktop = server->socialLogin("desk", "Desk");
    // Ben's id is listed before anybody has bound it. The list must be remembered, because the
    // match can only be made when Ben binds and lists Anna in turn.
    ASSERT_EQ(server->bind(anna, annaPhone, {"5550002", desktop.socialId}).status(), 1);
    Reply bound = server->bind(ben, benPhone, {"5550001"});
    ASSERT_EQ(bound.json["NEW_FRIENDS"].size(), 1u);
    EXPECT_EQ(bound.json["NEW_FRIENDS"][0]["UID"].asInt64(), anna.userId);
    // Two rows are the one pair of Anna and Ben. The desktop id that Anna also listed belongs to
    // no bound player and adds none.
    EXPECT_EQ(server->rows("friends"), 2);
}

} // namespace
} // namespace servertest
