/*
 * Turns the JSON text of server answers into typed records. Each answer with its own content first
 * goes through parseResult, which fills the common status and message and returns the root object.
 * A null root means the text was unusable, and the parser then returns with the record untouched.
 * Otherwise the members are read one by one, with small helpers for nested objects that several
 * answers share.
 */
#include "BKJsonParser.h"

#include "SHJson.h"

#include <algorithm>
#include <cmath>

using SHSupports::SHJson;

namespace {

/// Friends of an array member ("FRIENDS", "NEW_FRIENDS"); missing, null or not an array: none.
std::vector<BKDataGame> parseFriends(const Json::Value& array) {
    std::vector<BKDataGame> friends;
    if (!array.isArray()) {
        return friends;
    }
    friends.reserve(array.size());
    for (const Json::Value& element : array) {
        // Each element yields one record, in the server's order; only user id and nick name are
        // filled.
        BKDataGame game;
        BKJsonParser::parseGame(element, game);
        friends.push_back(std::move(game));
    }
    return friends;
}

/// Ascending time; a time that is not a number (a "nan" text) sorts last, so the order stays a
/// strict weak ordering whatever the server sends.
bool fasterThan(const BKDataRankWithin100& a, const BKDataRankWithin100& b) {
    // Times 12.5, nan and 9.0 sort as 9.0, 12.5, nan, and two nan times count as equal. A plain
    // comparison would make nan equivalent to every number, which breaks the ordering
    // std::stable_sort requires.
    if (std::isnan(a.time)) {
        return false;
    }
    if (std::isnan(b.time)) {
        return true;
    }
    return a.time < b.time;
}

} // namespace

// On text that is not a JSON object the record keeps what it had, so a fresh one still reports
// status 0, a failure. The null value returned is what callers test for.
Json::Value BKJsonParser::parseResult(std::string_view text, BKDataRcv& record) {
    std::optional<Json::Value> root = SHJson::parse(text);
    if (!root || !root->isObject()) {
        return Json::Value();
    }
    // `result` refers into `root`, so it must be read before the root is moved out at the end.
    const Json::Value& result = SHJson::member(*root, "RESULT");
    record.status = SHJson::getUInt(result, "STATUS");
    record.msg = SHJson::getString(result, "MSG");
    return std::move(*root);
}

void BKJsonParser::parseLogin(std::string_view text, BKDataRcvLogin& record) {
    const Json::Value root = parseResult(text, record);
    if (root.isNull()) {
        return;
    }
    record.sessionId = SHJson::getString(root, "SESSION_ID");
    // The record's current value is the fallback, so an answer without this member keeps the
    // default lifetime.
    record.secondsPerLife = SHJson::getUInt(root, "SYS_LIFETIME_CONF", record.secondsPerLife);
    parseGame(SHJson::member(root, "USER_GAMEINFO"), record.gameInfo);
    parseCharboost(SHJson::member(root, "SYS_CHARTBOOST_CONF"), record.chartboost);
    parseAppVersion(SHJson::member(root, "SYS_APP_VERSION_INFO"), record.appVersion);
}

void BKJsonParser::parseLifeAsk(std::string_view text, BKDataRcvLifeAsk& record) {
    const Json::Value root = parseResult(text, record);
    if (root.isNull()) {
        return;
    }
    // Replaces the whole list, unlike the ranking, which appends to what the record holds.
    record.friends = parseFriends(SHJson::member(root, "FRIENDS"));
}

void BKJsonParser::parseLifeConfirms(std::string_view text, BKDataRcvLifeConfirms& record) {
    const Json::Value root = parseResult(text, record);
    if (root.isNull()) {
        return;
    }
    record.success = SHJson::getUInt(root, "SUCCESS");
}

void BKJsonParser::parseBindFacebook(std::string_view text, BKDataRcvBindFacebook& record) {
    const Json::Value root = parseResult(text, record);
    if (root.isNull()) {
        return;
    }
    record.newFriends = parseFriends(SHJson::member(root, "NEW_FRIENDS"));
}

void BKJsonParser::parseRanking(std::string_view text, BKDataRcvLevelRanking& record) {
    const Json::Value root = parseResult(text, record);
    if (root.isNull()) {
        return;
    }
    parseRankMe(SHJson::member(root, "ME"), record.me);
    parseRankBeyond100(SHJson::member(root, "RANK200"), record.rank200);
    parseRankBeyond100(SHJson::member(root, "RANK300"), record.rank300);
    parseRankBeyond100(SHJson::member(root, "RANK500"), record.rank500);
    record.hasMore = SHJson::getBool(root, "HAS_MORE");
    const Json::Value& ranks = SHJson::member(root, "RANK100");
    if (ranks.isArray()) {
        // Entries are added to those already in the record, so parsing a second page into the same
        // record merges the two.
        record.ranks.reserve(record.ranks.size() + ranks.size());
        for (const Json::Value& element : ranks) {
            BKDataRankWithin100 rank;
            parseRankWithin100(element, rank);
            record.ranks.push_back(std::move(rank));
        }
    }
    // Sorts the whole list, earlier entries included. Being stable, it leaves equal times in the
    // order they arrived.
    std::stable_sort(record.ranks.begin(), record.ranks.end(), fasterThan);
}

void BKJsonParser::parseGame(const Json::Value& value, BKDataGame& game) {
    game.uid = SHJson::getUInt(value, "UID");
    game.nick = SHJson::getString(value, "NICKNAME");
}

// Both current values serve as fallbacks, so a partial configuration changes only the members it
// names.
void BKJsonParser::parseCharboost(const Json::Value& value, BKDataChartboost& chartboost) {
    chartboost.switches = SHJson::getUInt(value, "STAND_ALONE_NUM", chartboost.switches);
    chartboost.frozenSwitches =
        SHJson::getFloat(value, "STAND_ALONE_TIME", chartboost.frozenSwitches);
}

// No current values are passed as fallbacks here, so earlier contents of the record are not kept
// for missing members.
void BKJsonParser::parseAppVersion(const Json::Value& value, BKDataAppVersion& version) {
    version.needUp = SHJson::getBool(value, "NEED_UP");
    version.fup = SHJson::getBool(value, "FUP");
    version.version = SHJson::getString(value, "VERSION");
    version.dlURL = SHJson::getString(value, "DL_URL");
    version.deviceType = SHJson::getUInt(value, "DEVICE_TYPE");
}

void BKJsonParser::parseRankMe(const Json::Value& value, BKDataRankMe& me) {
    me.rank = SHJson::getUInt(value, "RANK");
    me.time = SHJson::getFloat(value, "COINSGEMS");
}

// Serves the places 200, 300 and 500 alike, as their objects share one layout.
void BKJsonParser::parseRankBeyond100(const Json::Value& value, BKDataRankBeyond100& rank) {
    rank.uid = SHJson::getUInt(value, "UID");
    rank.time = SHJson::getFloat(value, "COINSGEMS");
}

void BKJsonParser::parseRankWithin100(const Json::Value& value, BKDataRankWithin100& rank) {
    rank.uid = SHJson::getUInt(value, "UID");
    rank.rank = SHJson::getUInt(value, "RANK");
    rank.time = SHJson::getFloat(value, "COINSGEMS");
    // The nested user object has its own "UID", read separately from the one above; the two are
    // not compared.
    parseGame(SHJson::member(value, "USER_GAMEINFO"), rank.gameInfo);
}
