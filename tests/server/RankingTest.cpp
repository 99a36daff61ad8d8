/*
 * Drives score uploads and friend rankings over HTTP and checks which times are kept, who appears
 * on a player's board, how pages divide it and where the group places come from. The helpers
 * upload and ranking send the requests, and board reduces an answer to pairs that can be compared
 * whole. Fixtures that override configure() start the server with other floors or another page
 * size. Most expectations rest on the order of uploads, friendships and bindings within a test, so
 * those steps cannot be swapped freely.
 */
#include "ServerHarness.h"

#include "LevelTable.h"

#include <cmath>

namespace servertest {
namespace {

using StoreRanking = StoreTest;

// The score stays text, so that values such as 1e300 or -5.000000 reach the server exactly as a
// test spells them.
Reply upload(ServerHarness& server, const Session& player, const std::string& lv,
             const std::string& score) {
    return server.call("/ranking/upload/levelscore/v1.0", player, {{"lv", lv}, {"score", score}});
}

// Pages count from zero, and the default asks for the first one.
Reply ranking(ServerHarness& server, const Session& player, const std::string& lv,
              const std::string& page = "0") {
    return server.call("/ranking/level/friend/v1.0", player, {{"lv", lv}, {"page", page}});
}

// A slower time is answered with status 1 as well, so the test has to read the ranking to see what
// was kept: 61.25 survives 62, then gives way to 60.1. The suite name begins with Store, which is
// what the default filter of the PostgreSQL run selects.
TEST_F(StoreRanking, OnlyABetterTimeReplacesTheBest) {
    Session anna = server->login("phone-1", "Anna");
    EXPECT_EQ(upload(*server, anna, "1005", "61.250000").status(), 1);
    EXPECT_EQ(upload(*server, anna, "1005", "62.000000").status(), 1);
    Reply mine = ranking(*server, anna, "1005");
    EXPECT_DOUBLE_EQ(mine.json["ME"]["COINSGEMS"].asDouble(), 61.25);
    EXPECT_EQ(upload(*server, anna, "1005", "60.100000").status(), 1);
    mine = ranking(*server, anna, "1005");
    EXPECT_DOUBLE_EQ(mine.json["ME"]["COINSGEMS"].asDouble(), 60.1);
    // Three accepted uploads leave one row: a better time replaces the old one instead of adding
    // to it.
    EXPECT_EQ(server->rows("scores"), 1);
}

TEST_F(StoreRanking, ImpossibleTimesAndUnknownLevelsAreRefused) {
    Session anna = server->login("phone-1", "Anna");
    // Half the three-star time is the limit for this level. It is tested from both sides, 0.01 s
    // below here and 0.01 s above after the loop.
    const double floor = server::LevelTable::threeStarSeconds(1001) * 0.5;
    struct Case {
        std::string lv;
        std::string score;
    };
    // The first five cases send a bad time for a known level, the other five a plausible time for
    // an unknown level. 1024 seconds is also what an unheld group place shows, so it is refused as
    // a real time.
    const Case cases[] = {
        {"1001", std::to_string(floor - 0.01)},
        {"1001", "0.000000"},
        {"1001", "-5.000000"},
        {"1001", "1024.000000"},
        {"1001", "1e300"},
        {"1000", "30.000000"},
        {"1041", "30.000000"},
        {"2031", "30.000000"},
        {"5001", "30.000000"},
        {"0", "30.000000"},
    };
    for (const Case& c : cases) {
        Reply reply = upload(*server, anna, c.lv, c.score);
        EXPECT_EQ(reply.status(), 0) << c.lv << " " << c.score;
        EXPECT_FALSE(reply.json["RESULT"]["MSG"].asString().empty());
    }
    // Checked before the valid uploads below, which do add rows.
    EXPECT_EQ(server->rows("scores"), 0);
    EXPECT_EQ(upload(*server, anna, "1001", std::to_string(floor + 0.01)).status(), 1);
    // 4030 is still a level and 4031 is not; an unknown level is refused for reading as well as
    // for uploading.
    EXPECT_EQ(upload(*server, anna, "4030", "30.000000").status(), 1);
    EXPECT_EQ(ranking(*server, anna, "4031").status(), 0);
}

TEST_F(StoreRanking, ShowsThePlayerAndTheirFriendsOnly) {
    auto [anna, ben] = server->friends("Anna", "Ben");
    // Carl is a friend of neither. His 30 s is the best time on level 2003, so he would head
    // Anna's board if strangers counted.
    Session carl = server->login("phone-carl", "Carl");
    upload(*server, anna, "2003", "48.000000");
    upload(*server, ben, "2003", "40.100000");
    upload(*server, carl, "2003", "30.000000");
    // A time on another level, used at the end and not to be mixed into the board of 2003.
    upload(*server, ben, "2004", "20.000000");

    Reply board = ranking(*server, anna, "2003");
    ASSERT_EQ(board.status(), 1) << board.text;
    const Json::Value& list = board.json["RANK100"];
    // Ranks count within the circle of friends: Ben has 1 and Anna 2, although Carl is faster than
    // both.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["UID"].asInt64(), ben.userId);
    EXPECT_EQ(list[0]["RANK"].asInt(), 1);
    EXPECT_DOUBLE_EQ(list[0]["COINSGEMS"].asDouble(), 40.1);
    EXPECT_EQ(list[0]["USER_GAMEINFO"]["UID"].asInt64(), ben.userId);
    EXPECT_EQ(list[0]["USER_GAMEINFO"]["NICKNAME"].asString(), "Ben");
    EXPECT_EQ(list[1]["UID"].asInt64(), anna.userId);
    EXPECT_EQ(list[1]["RANK"].asInt(), 2);
    EXPECT_FALSE(board.json["HAS_MORE"].asBool());
    EXPECT_EQ(board.json["ME"]["RANK"].asInt(), 2);
    EXPECT_DOUBLE_EQ(board.json["ME"]["COINSGEMS"].asDouble(), 48.0);

    // A player without friends still sees a board, with just their own time on it.
    Reply lonely = ranking(*server, carl, "2003");
    ASSERT_EQ(lonely.json["RANK100"].size(), 1u);
    EXPECT_EQ(lonely.json["RANK100"][0]["UID"].asInt64(), carl.userId);

    // Anna has no time on 2004, so the one entry is Ben's and her own part reads rank 0 and time
    // 0.
    Reply empty = ranking(*server, anna, "2004");
    EXPECT_EQ(empty.json["RANK100"].size(), 1u);
    EXPECT_EQ(empty.json["ME"]["RANK"].asInt(), 0);
    EXPECT_DOUBLE_EQ(empty.json["ME"]["COINSGEMS"].asDouble(), 0.0);
}

// A ranking page as (nick, time in µs) pairs, best first.
using Board = std::vector<std::pair<std::string, std::int64_t>>;

// Reads the first page only, which is enough for the few players here. It uses EXPECT because the
// fatal ASSERT macros work only in functions that return void.
Board board(ServerHarness& server, const Session& player, const std::string& lv) {
    Reply reply = ranking(server, player, lv);
    EXPECT_EQ(reply.status(), 1) << reply.text;
    Board entries;
    for (const Json::Value& entry : reply.json["RANK100"]) {
        // Rounding to whole microseconds takes out the error of the decimal text's trip through a
        // double, so times can be compared exactly: 40.5 becomes 40500000.
        entries.emplace_back(entry["USER_GAMEINFO"]["NICKNAME"].asString(),
                             std::llround(entry["COINSGEMS"].asDouble() * 1e6));
    }
    return entries;
}

// Times kept before a friendship, friendships made by either path (the desktop network when both
// play, a binding that lists the friend), renames and better times all reach the friends'
// rankings at once.
TEST_F(StoreRanking, FriendsRankingsFollowFriendshipsNicksAndTimes) {
    // One person seen from both sides: the game session and the desktop network login, made with
    // the same device id.
    struct Player {
        Session game;
        SocialLogin social;
    };
    // Binds with an empty friend list, so the two accounts are linked without creating a
    // friendship.
    auto join = [&](const std::string& name) {
        Player player{server->login("phone-" + name, name),
                      server->socialLogin("phone-" + name, name)};
        EXPECT_EQ(server->bind(player.game, player.social, {}).status(), 1);
        return player;
    };
    Player anna = join("Anna");
    Player ben = join("Ben");
    upload(*server, anna.game, "1001", "50.000000");
    upload(*server, ben.game, "1001", "45.000000");
    upload(*server, ben.game, "1002", "30.000000");
    // Ben already has a better time, but he is not a friend yet.
    EXPECT_EQ(board(*server, anna.game, "1001"), (Board{{"Anna", 50'000'000}}));

    // Both play already: the desktop friendship makes them game friends.
    server->social("friends/add", anna.social, {{"code", ben.social.friendCode}});
    server->social("friends/add", ben.social, {{"code", anna.social.friendCode}});
    // No binding and no upload happened since the last look; the two friends/add calls alone bring
    // in Ben's older time.
    EXPECT_EQ(board(*server, anna.game, "1001"),
              (Board{{"Ben", 45'000'000}, {"Anna", 50'000'000}}));
    EXPECT_EQ(board(*server, ben.game, "1001"), (Board{{"Ben", 45'000'000}, {"Anna", 50'000'000}}));

    // Binding again with a nick renames the player. Of the two uploads after it, 40.5 beats 45 and
    // is kept, while 41 comes too late to count.
    ASSERT_EQ(server->bind(ben.game, ben.social, {}, "Benjamin").status(), 1);
    upload(*server, ben.game, "1001", "40.500000");
    upload(*server, ben.game, "1001", "41.000000");
    EXPECT_EQ(board(*server, anna.game, "1001"),
              (Board{{"Benjamin", 40'500'000}, {"Anna", 50'000'000}}));
    // Anna has no time on this level, so Ben's entry stands alone, under his new nick.
    EXPECT_EQ(board(*server, anna.game, "1002"), (Board{{"Benjamin", 30'000'000}}));

    // Carl joins the desktop network's friendship before he plays; his binding then lists Anna.
    SocialLogin carlSocial = server->socialLogin("phone-Carl", "Carl");
    server->social("friends/add", carlSocial, {{"code", anna.social.friendCode}});
    server->social("friends/add", anna.social, {{"code", carlSocial.friendCode}});
    Session carl = server->login("phone-Carl", "Carl");
    upload(*server, carl, "1002", "29.000000");
    // Carl's 29 s would lead, but the friendship on the desktop network does not reach the game
    // until his binding.
    EXPECT_EQ(board(*server, anna.game, "1002"), (Board{{"Benjamin", 30'000'000}}));
    ASSERT_EQ(server->bind(carl, carlSocial, {anna.social.socialId}).json["NEW_FRIENDS"].size(),
              1u);
    EXPECT_EQ(board(*server, anna.game, "1002"),
              (Board{{"Carl", 29'000'000}, {"Benjamin", 30'000'000}}));
    // The new friendship works in both directions: Carl sees Anna's time, uploaded long before it.
    EXPECT_EQ(board(*server, carl, "1001"), (Board{{"Anna", 50'000'000}}));
    // Friends of friends stay out. Ben and Carl both have Anna as a friend, but not each other.
    EXPECT_EQ(board(*server, ben.game, "1002"), (Board{{"Benjamin", 30'000'000}}));
}

// Gives level 1001 a floor of its own and raises the fraction for levels without one. The harness
// overwrites the address, thread and log settings of this config but leaves these two alone.
class StoreRankingFloors : public StoreTest {
protected:
    server::ServerConfig configure() override {
        server::ServerConfig config;
        config.levelFloors[1001] = 20.0;
        config.scoreFloorFraction = 0.9;
        return config;
    }
};

TEST_F(StoreRankingFloors, LevelFloorsAndTheFractionAreConfigurable) {
    Session anna = server->login("phone-1", "Anna");
    const double threeStars = server::LevelTable::threeStarSeconds(1002);
    struct Case {
        const char* lv;
        std::string score;
        int status;
    };
    // The floor itself is allowed: exactly 20 s passes on 1001 and 19.99 does not. Level 1002 has
    // no entry in levelFloors, so 0.9 of its three-star time decides.
    const Case cases[] = {
        {"1001", "19.990000", 0},
        {"1001", "20.000000", 1},
        {"1002", std::to_string(threeStars * 0.9 - 0.01), 0},
        {"1002", std::to_string(threeStars * 0.9 + 0.01), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upload(*server, anna, c.lv, c.score).status(), c.status)
            << c.lv << " " << c.score;
    }
}

// Two entries per page, so that five players are enough for full, partial and empty pages.
class StoreRankingPages : public StoreTest {
protected:
    server::ServerConfig configure() override {
        server::ServerConfig config;
        config.rankingPageSize = 2;
        return config;
    }
};

TEST_F(StoreRankingPages, PagesWalkTheFriendRanking) {
    Session me = server->login("phone-me", "Me");
    SocialLogin mine = server->socialLogin("phone-me", "Me");
    std::vector<std::string> friendIds;
    // The friends F0 to F3 get 20, 21, 22 and 23 seconds. They bind with empty lists; the
    // friendships reach the game when the player binds after the loop and lists all four.
    for (int i = 0; i < 4; ++i) {
        std::string name = "F" + std::to_string(i);
        Session player = server->login("phone-" + name, name);
        SocialLogin theirs = server->socialLogin("phone-" + name, name);
        server->social("friends/add", mine, {{"code", theirs.friendCode}});
        server->social("friends/add", theirs, {{"code", mine.friendCode}});
        ASSERT_EQ(server->bind(player, theirs, {}).status(), 1);
        upload(*server, player, "1010", std::to_string(20 + i) + ".000000");
        friendIds.push_back(theirs.socialId);
    }
    ASSERT_EQ(server->bind(me, mine, friendIds).json["NEW_FRIENDS"].size(), 4u);
    // 21.5 s falls between F1 and F2, which makes the player third of five.
    upload(*server, me, "1010", "21.500000");
    // Five entries in pages of two give 2, 2, 1 and 0. More is reported after 2 and after 4
    // entries, not after the fifth; a page past the end is still a valid answer.
    const int expectedSizes[] = {2, 2, 1, 0};
    const bool expectedMore[] = {true, true, false, false};
    std::vector<std::int64_t> ranks;
    for (int page = 0; page < 4; ++page) {
        Reply reply = ranking(*server, me, "1010", std::to_string(page));
        ASSERT_EQ(reply.status(), 1) << reply.text;
        EXPECT_EQ(reply.json["RANK100"].size(), static_cast<unsigned>(expectedSizes[page]));
        EXPECT_EQ(reply.json["HAS_MORE"].asBool(), expectedMore[page]) << page;
        // The player's own rank does not depend on the page asked for, not even on the empty one.
        EXPECT_EQ(reply.json["ME"]["RANK"].asInt(), 3);
        for (const Json::Value& entry : reply.json["RANK100"]) {
            ranks.push_back(entry["RANK"].asInt64());
        }
    }
    // Joined together, the pages show each rank once, with no gap or repeat at a page boundary.
    EXPECT_EQ(ranks, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(StoreRanking, GroupPlacesComeFromTheWholeLevel) {
    Session me = server->login("phone-me", "Me");
    {
        // 250 strangers with times 10.00, 10.01, ...: written straight into the store.
        server::DatabasePool::Lease lease = server->pool().acquire();
        // All 500 inserts share one transaction, committed before the ranking is asked for.
        server::Transaction transaction(lease.db(), true);
        for (std::int64_t i = 0; i < 250; ++i) {
            lease.db().run("INSERT INTO users (device_id, nick, created_at, last_login) VALUES "
                           "($1, $2, 0, 0)",
                           {"bulk-" + std::to_string(i), "B" + std::to_string(i)});
            // The user's id is looked up by device id, so the row in users has to exist first;
            // without it the SELECT finds nothing and no score is stored.
            lease.db().run("INSERT INTO scores (user_id, level, micros, updated_at) SELECT id, "
                           "3001, $2, 0 FROM users WHERE device_id = $1",
                           {"bulk-" + std::to_string(i), 10'000'000 + i * 10'000});
        }
        transaction.commit();
    }
    Reply reply = ranking(*server, me, "3001");
    ASSERT_EQ(reply.status(), 1) << reply.text;
    // Place 200 belongs to i = 199: 10'000'000 + 199 * 10'000 micros is 11.99 s.
    EXPECT_DOUBLE_EQ(reply.json["RANK200"]["COINSGEMS"].asDouble(), 11.99);
    EXPECT_GT(reply.json["RANK200"]["UID"].asInt64(), 0);
    // Places nobody holds read as the "no time" ceiling.
    for (const char* group : {"RANK300", "RANK500"}) {
        EXPECT_EQ(reply.json[group]["UID"].asInt64(), 0) << group;
        EXPECT_DOUBLE_EQ(reply.json[group]["COINSGEMS"].asDouble(), 1024.0) << group;
    }
    // The player has neither friends nor a time, so the friends' list stays empty despite 250
    // times on the level.
    EXPECT_EQ(reply.json["RANK100"].size(), 0u);
}

} // namespace
} // namespace servertest
