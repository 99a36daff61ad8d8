#pragma once

#include "BKDataChartboost.h"
#include "BKDataGame.h"
#include "BKDefaults.h"

#include "engine/Ref.h"

#include <string>
#include <vector>

/// The part every server answer starts with: "RESULT": {"STATUS": …, "MSG": …}. Status 1 means
/// success; anything else, including the 0 of a failed transfer or an unreadable answer, is a
/// failure that the caller decides how to show.
class BKDataRcv : public engine::Ref {
public:
    BKDataRcv() = default;
    BKDataRcv(const BKDataRcv& other);
    BKDataRcv& operator=(const BKDataRcv& other);
    ~BKDataRcv() override = default;

    /// The server's status; 1 = success.
    unsigned status = 0;
    /// The server's message.
    std::string msg;
};

/// Whether a newer app exists, from the login answer's "SYS_APP_VERSION_INFO".
struct BKDataAppVersion {
    /// "NEED_UP": a newer version exists.
    bool needUp = false;
    /// "FUP": the update is forced.
    bool fup = false;
    /// "VERSION": the newer version's name.
    std::string version;
    /// "DL_URL": where to get the update.
    std::string dlURL;
    /// "DEVICE_TYPE".
    unsigned deviceType = 0;
};

/// The login answer.
class BKDataRcvLogin : public BKDataRcv {
public:
    /// "SESSION_ID": goes into every later request.
    std::string sessionId;
    /// "SYS_LIFETIME_CONF": seconds per life.
    unsigned secondsPerLife = static_cast<unsigned>(BKDefaults::secondsPerLife);
    /// "USER_GAMEINFO": user id ("UID") and nick name ("NICKNAME"); the rest stays at the
    /// defaults of a new record.
    BKDataGame gameInfo;
    /// "SYS_CHARTBOOST_CONF": ad pacing ("STAND_ALONE_NUM", "STAND_ALONE_TIME").
    BKDataChartboost chartboost;
    /// "SYS_APP_VERSION_INFO".
    BKDataAppVersion appVersion;
};

/// The friends of a life poll (requests received, or lives received): "FRIENDS".
class BKDataRcvLifeAsk : public BKDataRcv {
public:
    /// One record per friend, with user id and nick name.
    std::vector<BKDataGame> friends;
};

/// The answer to accepting lives.
class BKDataRcvLifeConfirms : public BKDataRcv {
public:
    /// "SUCCESS".
    unsigned success = 0;
};

/// The answer to binding the social-network account.
class BKDataRcvBindFacebook : public BKDataRcv {
public:
    /// "NEW_FRIENDS": friends who play and are new to the player.
    std::vector<BKDataGame> newFriends;
};

/// The player's own place in a level's ranking ("ME").
struct BKDataRankMe {
    /// "RANK".
    unsigned rank = 0;
    /// "COINSGEMS": best time in seconds.
    float time = 0;
};

/// The time at one place beyond the first hundred of a level's whole ranking ("RANK200" …).
struct BKDataRankBeyond100 {
    /// "UID".
    unsigned uid = 0;
    /// "COINSGEMS": best time in seconds.
    float time = 0;
};

/// One friend of the first hundred ("RANK100" elements).
struct BKDataRankWithin100 {
    /// "UID".
    unsigned uid = 0;
    /// "RANK".
    unsigned rank = 0;
    /// "COINSGEMS": best time in seconds.
    float time = 0;
    /// "USER_GAMEINFO": user id and nick name.
    BKDataGame gameInfo;
};

/// One page of the friend ranking of a level.
class BKDataRcvLevelRanking : public BKDataRcv {
public:
    /// "HAS_MORE": another page exists.
    bool hasMore = false;
    BKDataRankMe me;
    BKDataRankBeyond100 rank200;
    BKDataRankBeyond100 rank300;
    BKDataRankBeyond100 rank500;
    /// "RANK100", fastest time first.
    std::vector<BKDataRankWithin100> ranks;
};
