/*
 * Feeds literal server answers to BKJsonParser and checks the records it fills. Each parse call
 * takes the text and a record by reference, and the tests compare the record's fields with what
 * the text holds or, where a part is missing or has the wrong type, with the fallback. The answers
 * mix numbers, numbers written as text and misplaced types, because the parser has to turn all of
 * them into usable fields. No request is sent here.
 */
#include "NetTestFixture.h"

#include "BKJsonParser.h"

namespace {

class BKJsonParserTest : public NetTest {};

TEST_F(BKJsonParserTest, TheResultReadsLenientlyAndBrokenAnswersGiveStatusZero) {
    // STATUS may be a number written as text, so "12" gives 12, and MSG may be a number, so 5
    // gives "5". The text "abc", a list or an object falls back to 0 or an empty message, and a
    // RESULT that is itself a list counts as one without fields.
    struct Case {
        const char* text;
        unsigned status;
        const char* msg;
        // Whether parseResult returns a non-null value. An object does, even an empty one; a
        // top-level list or string gives null although it is valid JSON, and so does text that
        // cannot be parsed.
        bool root;
    } cases[] = {
        {R"({"RESULT":{"STATUS":1,"MSG":"ok"}})", 1, "ok", true},
        {R"({"RESULT":{"STATUS":"12","MSG":5}})", 12, "5", true},
        {R"({"RESULT":{"STATUS":"abc"}})", 0, "", true},
        {R"({"RESULT":{"STATUS":[1],"MSG":{"a":1}}})", 0, "", true},
        {R"({"RESULT":[1,2]})", 0, "", true},
        {R"({/* comment */ "RESULT":{"STATUS":1}})", 1, "", true},
        {R"({})", 0, "", true},
        {R"([{"RESULT":{"STATUS":1}}])", 0, "", false},
        {R"("RESULT")", 0, "", false},
        {R"({"RESULT":{"STATUS":1})", 0, "", false},
        {"<html>502 Bad Gateway</html>", 0, "", false},
        {"", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BKDataRcv record;
        // Filled beforehand so that a fallback has to be written, not just left alone: for {} the
        // 9 must become 0 and "stale" must become empty.
        record.msg = "stale";
        record.status = 9;
        const Json::Value root = BKJsonParser::parseResult(c.text, record);
        EXPECT_EQ(!root.isNull(), c.root);
        if (c.root) {
            EXPECT_EQ(record.status, c.status);
            EXPECT_EQ(record.msg, c.msg);
        }
    }
}

TEST_F(BKJsonParserTest, LoginAnswer) {
    // The numbers arrive partly as text here: "900", "77" and "2.5" must read the same as plain
    // numbers would.
    BKDataRcvLogin record;
    BKJsonParser::parseLogin(R"({"RESULT":{"STATUS":1,"MSG":""},"SESSION_ID":"abc",
        "SYS_LIFETIME_CONF":"900",
        "USER_GAMEINFO":{"UID":"77","NICKNAME":"Ann","LIVES":1},
        "SYS_CHARTBOOST_CONF":{"STAND_ALONE_NUM":3,"STAND_ALONE_TIME":"2.5"},
        "SYS_APP_VERSION_INFO":{"NEED_UP":1,"FUP":"","VERSION":"2.0",
                                "DL_URL":"https://velorak.example/app","DEVICE_TYPE":2}})",
                             record);
    EXPECT_EQ(record.status, 1u);
    EXPECT_EQ(record.sessionId, "abc");
    EXPECT_EQ(record.secondsPerLife, 900u);
    EXPECT_EQ(record.gameInfo.uid, 77u);
    EXPECT_EQ(record.gameInfo.nick, "Ann");
    EXPECT_EQ(record.gameInfo.lives, 5u); // not the server's: the new record's default
    EXPECT_EQ(record.chartboost.switches, 3u);
    EXPECT_FLOAT_EQ(record.chartboost.frozenSwitches, 2.5f);
    EXPECT_TRUE(record.appVersion.needUp);
    EXPECT_FALSE(record.appVersion.fup); // an empty text is false
    EXPECT_EQ(record.appVersion.version, "2.0");
    EXPECT_EQ(record.appVersion.dlURL, "https://velorak.example/app");
    EXPECT_EQ(record.appVersion.deviceType, 2u);

    // With whole sections left out, the fields keep the defaults of a new record, such as 1 for
    // both chartboost values.
    BKDataRcvLogin bare;
    BKJsonParser::parseLogin(R"({"RESULT":{"STATUS":1},"SYS_LIFETIME_CONF":0})", bare);
    EXPECT_EQ(bare.secondsPerLife, 0u); // an explicit 0 is the server's to send
    EXPECT_EQ(bare.sessionId, "");
    EXPECT_EQ(bare.chartboost.switches, 1u);
    EXPECT_FLOAT_EQ(bare.chartboost.frozenSwitches, 1.0f);
    EXPECT_FALSE(bare.appVersion.needUp);

    // Text that is not JSON leaves the lifetime at its default of 600, unlike the explicit 0
    // above, and the status at 0.
    BKDataRcvLogin broken;
    BKJsonParser::parseLogin("not json", broken);
    EXPECT_EQ(broken.status, 0u);
    EXPECT_EQ(broken.secondsPerLife, 600u);
}

TEST_F(BKJsonParserTest, FriendListsOfThePollsAndTheBinding) {
    struct Case {
        const char* text;
        // Expected uid and nickname pairs. A FRIENDS value that is not a list gives no friends,
        // but inside a list each element gives one entry: [7,"x",null] yields three with uid 0 and
        // no name.
        std::vector<std::pair<unsigned, std::string>> friends;
        unsigned status;
    } cases[] = {
        {R"({"RESULT":{"STATUS":1},"FRIENDS":[{"UID":3,"NICKNAME":"A"},{"UID":"4"}]})",
         {{3, "A"}, {4, ""}},
         1},
        {R"({"RESULT":{"STATUS":1}})", {}, 1},
        {R"({"RESULT":{"STATUS":1},"FRIENDS":null})", {}, 1},
        {R"({"RESULT":{"STATUS":1},"FRIENDS":{"UID":3}})", {}, 1},
        {R"({"RESULT":{"STATUS":1},"FRIENDS":[7,"x",null]})", {{0, ""}, {0, ""}, {0, ""}}, 1},
        {R"([1])", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BKDataRcvLifeAsk ask;
        BKJsonParser::parseLifeAsk(c.text, ask);
        std::string bindText = c.text;
        // Both parsers read the same list under different keys, so one table serves both. The 9
        // characters replaced are the seven letters of FRIENDS and their two quotes; rows without
        // the key stay as they are.
        if (const auto at = bindText.find("\"FRIENDS\""); at != std::string::npos) {
            bindText.replace(at, 9, "\"NEW_FRIENDS\"");
        }
        BKDataRcvBindFacebook bind;
        BKJsonParser::parseBindFacebook(bindText, bind);
        for (const auto* friends : {&ask.friends, &bind.newFriends}) {
            // Has to stop the test on a mismatch, since the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(friends->size(), c.friends.size());
            for (std::size_t i = 0; i < c.friends.size(); ++i) {
                EXPECT_EQ((*friends)[i].uid, c.friends[i].first);
                EXPECT_EQ((*friends)[i].nick, c.friends[i].second);
            }
        }
        EXPECT_EQ(ask.status, c.status);
        EXPECT_EQ(bind.status, c.status);
    }
}

TEST_F(BKJsonParserTest, LifeConfirmation) {
    BKDataRcvLifeConfirms record;
    BKJsonParser::parseLifeConfirms(R"({"RESULT":{"STATUS":1},"SUCCESS":"2"})", record);
    EXPECT_EQ(record.success, 2u);
    BKDataRcvLifeConfirms missing;
    BKJsonParser::parseLifeConfirms(R"({"RESULT":{"STATUS":1}})", missing);
    EXPECT_EQ(missing.success, 0u);
}

TEST_F(BKJsonParserTest, RankingFillsEveryPartAndSortsByTime) {
    BKDataRcvLevelRanking record;
    // COINSGEMS ends up in the time field. The rows come as 55.2, 40.1 and 48.0 and must leave as
    // 40.1, 48.0 and 55.2, the middle one having been sent as text.
    BKJsonParser::parseRanking(R"({"RESULT":{"STATUS":1},"HAS_MORE":true,
        "ME":{"RANK":2,"COINSGEMS":"48.0"},
        "RANK200":{"UID":200,"COINSGEMS":61.5},
        "RANK300":{"UID":300,"COINSGEMS":70.25},
        "RANK500":{"UID":500,"COINSGEMS":88},
        "RANK100":[
          {"UID":1,"RANK":3,"COINSGEMS":55.2,"USER_GAMEINFO":{"UID":1,"NICKNAME":"slow"}},
          {"UID":2,"RANK":1,"COINSGEMS":40.1,"USER_GAMEINFO":{"UID":2,"NICKNAME":"fast"}},
          {"UID":3,"RANK":2,"COINSGEMS":"48.0","USER_GAMEINFO":{"UID":3,"NICKNAME":"mid"}}]})",
                               record);
    EXPECT_EQ(record.status, 1u);
    EXPECT_TRUE(record.hasMore);
    EXPECT_EQ(record.me.rank, 2u);
    EXPECT_FLOAT_EQ(record.me.time, 48.0f);
    EXPECT_EQ(record.rank200.uid, 200u);
    EXPECT_FLOAT_EQ(record.rank200.time, 61.5f);
    EXPECT_EQ(record.rank300.uid, 300u);
    EXPECT_FLOAT_EQ(record.rank300.time, 70.25f);
    EXPECT_EQ(record.rank500.uid, 500u);
    EXPECT_FLOAT_EQ(record.rank500.time, 88.0f);
    ASSERT_EQ(record.ranks.size(), 3u);
    const float times[] = {40.1f, 48.0f, 55.2f};
    const char* nicks[] = {"fast", "mid", "slow"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(record.ranks[i].time, times[i]);
        EXPECT_EQ(record.ranks[i].gameInfo.nick, nicks[i]);
        // The outer and the nested uid still agree after sorting, so a row moves as a whole
        // together with its player.
        EXPECT_EQ(record.ranks[i].uid, record.ranks[i].gameInfo.uid);
    }
}

// Times the server may send that are not plain numbers still give a well-defined order: those
// that are not numbers at all go last.
TEST_F(BKJsonParserTest, RankingOrderSurvivesTimesThatAreNotNumbers) {
    BKDataRcvLevelRanking record;
    BKJsonParser::parseRanking(R"({"RESULT":{"STATUS":1},"RANK100":[
        {"UID":1,"COINSGEMS":"nan"},{"UID":2,"COINSGEMS":9},{"UID":3,"COINSGEMS":[1]},
        {"UID":4,"COINSGEMS":"1e999"},{"UID":5,"COINSGEMS":"nan"},{"UID":6,"COINSGEMS":-3}]})",
                               record);
    // Uids are collected instead of times, because a NaN is not equal even to itself and could not
    // be compared. No row has a RANK, so only the times can set the order.
    std::vector<unsigned> order;
    for (const auto& rank : record.ranks) {
        order.push_back(rank.uid);
    }
    // -3 comes first; the list [1] lands between -3 and 9, which fits a time of 0; "1e999" follows
    // 9; the two "nan" rows go last, in the order they were sent.
    EXPECT_EQ(order, (std::vector<unsigned>{6, 3, 2, 4, 1, 5}));
}

} // namespace
