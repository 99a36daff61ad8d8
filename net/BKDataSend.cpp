/*
 * Gathers request parameters from the player's record, the last login and the host at the moment
 * of the call. Overrides run the base version first, then add their own fields. The login also
 * settles on one device identifier and remembers it.
 */
#include "BKDataSend.h"

#include "BKDataGame.h"
#include "BKDataShare.h"
#include "DDApplication.h"
#include "SHUserDefault.h"

BKDataSend::BKDataSend(const BKDataSend& other)
    : engine::Ref(), userid(other.userid), sessionid(other.sessionid), version(other.version),
      lang(other.lang) {}

BKDataSend& BKDataSend::operator=(const BKDataSend& other) {
    userid = other.userid;
    sessionid = other.sessionid;
    version = other.version;
    lang = other.lang;
    return *this;
}

void BKDataSend::fillData() {
    userid = static_cast<int>(BKDataGame::shareGame()->uid);
    sessionid = BKDataShare::shareData()->getLoginInfo().sessionId;
    version = DDApplication::getAppVersion();
    lang = DDApplication::getLanguageCode();
}

void BKDataSendLogin::fillData() {
    BKDataSend::fillData();
    SHSupports::SHUserDefault* store = SHSupports::SHUserDefault::sharedUserDefault();
    const std::string storedId = store->getStringForKey(kDeviceIdKey);
    nickname = DDApplication::getDeviceName();
    country = DDApplication::getCountryCode();
    deviceid = DDApplication::getDeviceID();
    // With a host id "A" both fields end as "A"; with no host id and "B" stored, both end as "B".
    mac = storedId.empty() ? DDApplication::getDeviceMac() : storedId;
    if (deviceid.empty() && !mac.empty()) {
        deviceid = mac;
    }
    mac = deviceid;
    // Written only while nothing is stored, so a later, different host id does not replace it.
    if (storedId.empty() && !mac.empty()) {
        store->setStringForKey(kDeviceIdKey, mac);
        store->flush();
    }
}

void BKDataSendUploadToken::fillData() {
    BKDataSend::fillData();
    token = BKDataShare::shareData()->getDeviceToken();
    deviceid = DDApplication::getDeviceID();
}
