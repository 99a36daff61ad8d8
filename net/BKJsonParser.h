#pragma once

#include "BKDataRcv.h"

#include <json/value.h>

#include <string_view>

/// Reads the server's JSON answers into answer records, leniently: a number given as text is
/// read as atoi / strtod would, a member of the wrong kind or a missing one reads as the field's
/// default, and an answer that is not a JSON object leaves the record at its defaults with
/// status 0. Nothing here ever throws or stops the game.
class BKJsonParser {
public:
    /// Parses text and reads "RESULT"'s "STATUS" and "MSG" into record. Returns the document,
    /// or a null value when the text is not a JSON object.
    static Json::Value parseResult(std::string_view text, BKDataRcv& record);

    /// The record parsers of the answers: the result, then their own members.
    static void parseLogin(std::string_view text, BKDataRcvLogin& record);
    static void parseLifeAsk(std::string_view text, BKDataRcvLifeAsk& record);
    static void parseLifeConfirms(std::string_view text, BKDataRcvLifeConfirms& record);
    static void parseBindFacebook(std::string_view text, BKDataRcvBindFacebook& record);
    /// Also sorts the first hundred by time, fastest first.
    static void parseRanking(std::string_view text, BKDataRcvLevelRanking& record);

    /// Readers of one JSON value each.
    static void parseGame(const Json::Value& value, BKDataGame& game);
    static void parseCharboost(const Json::Value& value, BKDataChartboost& chartboost);
    static void parseAppVersion(const Json::Value& value, BKDataAppVersion& version);
    static void parseRankMe(const Json::Value& value, BKDataRankMe& me);
    static void parseRankBeyond100(const Json::Value& value, BKDataRankBeyond100& rank);
    static void parseRankWithin100(const Json::Value& value, BKDataRankWithin100& rank);
};
