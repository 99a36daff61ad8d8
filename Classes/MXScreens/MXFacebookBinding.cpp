/*
 * Chains three asynchronous steps, each started by the answer to the one before: the login, the
 * friend list and the upload to the game server. One request object collects the data on the way,
 * the login part first and the friends' ids second, so it is complete only when the friends have
 * arrived. A failure in any of the steps ends in the same failure callback.
 */
#include "MXFacebookBinding.h"

#include "BKInterfaceUpload.h"
#include "DDFacebook.h"
#include "MXUtility.h"
#include "SHLanguages.h"

#include "engine/UserDefault.h"

namespace {
engine::UserDefault* settings() {
    return engine::UserDefault::sharedUserDefault();
}
} // namespace

MXFacebookBinding::MXFacebookBinding(const char* pictureKey)
    : m_pictureKey(pictureKey), m_uploadInterface(BKInterfaceUpload::create()) {}

// Cuts the way back from the host and the upload interface, so that a late answer does not reach a
// destroyed screen.
MXFacebookBinding::~MXFacebookBinding() {
    DDFacebook::forgetDelegate(this);
    m_uploadInterface->setDelegate(nullptr);
}

bool MXFacebookBinding::isConnected() {
    return settings()->getBoolForKey(kFriendListKey, false);
}

void MXFacebookBinding::markConnected() {
    settings()->setBoolForKey(kFriendListKey, true);
    settings()->flush();
}

bool MXFacebookBinding::canAskFriends() {
    return DDFacebook::isSessionOpen() && isConnected();
}

void MXFacebookBinding::connectAccount() {
    MXUtility::showActivity(true,
                            SHLanguages::curLanguages()->valueForString("Please wait a moment..."));
    DDFacebook::login(this);
}

// The message serves only the first branch. The login path does not keep it, so a screen that
// wants the request sent after connecting has to call askFriends itself.
void MXFacebookBinding::askFriendsOrConnect(const std::string& message) {
    MXUtility::showActivity(true,
                            SHLanguages::curLanguages()->valueForString("Please wait a moment..."));
    if (canAskFriends()) {
        askFriends(message);
    } else {
        DDFacebook::login(this);
    }
}

void MXFacebookBinding::askFriends(const std::string& message) {
    DDFacebook::sendRequest("", "", "", message, "", this);
}

void MXFacebookBinding::fbLoginDidFinish(const std::string& uid, const std::string& name,
                                         const std::string& pictureUrl, const std::string&,
                                         const std::string& accessToken, double expirationDate) {
    m_bindRequest.facebookuid = uid;
    m_bindRequest.nickname = name;
    m_bindRequest.accesstoken = accessToken;
    m_bindRequest.expirationdate = expirationDate;
    settings()->setStringForKey(kNickKey, name);
    settings()->setStringForKey(m_pictureKey, pictureUrl);
    // The name and picture are already in the settings when the screen hears of the login, but the
    // binding is still to come.
    accountLoggedIn(name, pictureUrl);
    DDFacebook::getFriends(this);
}

void MXFacebookBinding::fbGetFriendsDidFinish(const std::vector<DDFBFriend>& friends) {
    m_bindRequest.fillData();
    m_bindRequest.fbuids = MXUtility::friendIdList(friends);
    m_uploadInterface->setDelegate(this);
    m_uploadInterface->uploadFacebook(m_bindRequest);
}

// Does not call markConnected, so the stored flag changes only if the screen's own handler does
// that.
void MXFacebookBinding::uploadFacebookDidFinish(const BKDataRcvBindFacebook& record,
                                                BKNetInterface*) {
    if (record.status == 1) {
        accountBindingDidFinish();
    } else {
        accountBindingDidFail();
    }
}

void MXFacebookBinding::fbLoginDidFailed(const std::string&) {
    accountBindingDidFail();
}

void MXFacebookBinding::fbGetFriendsDidFailed(const std::string&) {
    accountBindingDidFail();
}
