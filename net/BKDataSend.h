#pragma once

#include "engine/Ref.h"

#include <string>

/// The parameters every server request carries, filled by `fillData()`: who the player is and
/// which app build and language speak. A caller makes a record (often on the stack), calls
/// `fillData()`, sets its own fields and hands it to an interface, which builds the request at
/// once; the record is not needed afterwards.
class BKDataSend : public engine::Ref {
public:
    BKDataSend() = default;
    BKDataSend(const BKDataSend& other);
    BKDataSend& operator=(const BKDataSend& other);
    ~BKDataSend() override = default;

    /// Takes the common parameters from the player's record, the last login and the host.
    virtual void fillData();

    /// The player's user id (0 until the first successful login).
    int userid = 0;
    /// Session id of the last login answer; empty before any login.
    std::string sessionid;
    /// App version the host reports.
    std::string version;
    /// Language code the host reports.
    std::string lang;
};

/// The login: the device's identity and the player's default nick name.
class BKDataSendLogin : public BKDataSend {
public:
    /// The common parameters, then the device identity: the host's device id wins; a device id
    /// stored under "SANDBOX_DEVICE_ID" (protected store), then the host's MAC address, stand in
    /// for a host that reports none. `deviceid` and `mac` always carry the same identifier, and
    /// the first non-empty one seen is stored.
    void fillData() override;

    std::string deviceid;
    std::string mac;
    std::string country;
    std::string nickname;

    /// Protected-store key of the remembered device identifier.
    static constexpr const char* kDeviceIdKey = "SANDBOX_DEVICE_ID";
};

/// The push-notification device token.
class BKDataSendUploadToken : public BKDataSend {
public:
    /// The common parameters, the token the account holds and the host's device id.
    void fillData() override;

    std::string token;
    std::string deviceid;
};

/// A best time of one level for the friend ranking.
class BKDataSendScore : public BKDataSend {
public:
    /// Server level number: (scene + 1) × 1000 + (level + 1).
    unsigned lv = 0;
    /// Best time in seconds.
    float score = 0;
};

/// A request for one page of a list.
class BKDataSendPaging : public BKDataSend {
public:
    /// 0-based page.
    unsigned page = 0;
};

/// One page of the friend ranking of a level.
class BKDataSendRanking : public BKDataSendPaging {
public:
    /// Server level number: (scene + 1) × 1000 + (level + 1).
    unsigned lv = 0;
};

/// Asking friends for lives, giving lives or accepting them.
class BKDataSendAskLife : public BKDataSend {
public:
    /// The friend list as sent: a JSON array text of ids.
    std::string uids;
};

/// Binding the player's social-network account.
class BKDataSendBindFacebook : public BKDataSend {
public:
    std::string facebookuid;
    std::string nickname;
    std::string accesstoken;
    /// The player's friends' social-network ids: "[" + ids joined with "," + "]".
    std::string fbuids;
    /// Expiry of the access token as the host reported it.
    double expirationdate = 0;
};
