// Server answers as a hostile or broken server might send them, through every record parser.
// Parsing never crashes; an answer that is not a JSON object leaves every record at its
// defaults with status 0; the first hundred of a ranking always come out ordered by time with
// the times that are not numbers last.
#include "BKJsonParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    BKDataRcv result;
    const bool isObject = !BKJsonParser::parseResult(text, result).isNull();
    if (!isObject) {
        check(result.status == 0 && result.msg.empty());
    }

    BKDataRcvLogin login;
    BKJsonParser::parseLogin(text, login);
    check(login.status == result.status && login.msg == result.msg);
    if (!isObject) {
        check(login.sessionId.empty() && login.secondsPerLife == 600 &&
              login.gameInfo.uid == 0 && !login.appVersion.needUp);
    }

    BKDataRcvLifeAsk ask;
    BKJsonParser::parseLifeAsk(text, ask);
    check(isObject || ask.friends.empty());

    BKDataRcvLifeConfirms confirms;
    BKJsonParser::parseLifeConfirms(text, confirms);
    check(isObject || confirms.success == 0);

    BKDataRcvBindFacebook bind;
    BKJsonParser::parseBindFacebook(text, bind);
    check(isObject || bind.newFriends.empty());

    BKDataRcvLevelRanking ranking;
    BKJsonParser::parseRanking(text, ranking);
    check(ranking.status == result.status);
    for (std::size_t i = 1; i < ranking.ranks.size(); ++i) {
        const float before = ranking.ranks[i - 1].time;
        const float after = ranking.ranks[i].time;
        check(std::isnan(after) || (!std::isnan(before) && before <= after));
    }
    return 0;
}
