/*
 * Checks the request bodies that BKNetWrapper builds and the send records behind them. Most tests
 * fill a record by hand or with fillData(), then compare the exact encoded text, so both field
 * order and escaping count. One test instead sends a request through BKInterfaceLife and compares
 * the form as the loopback server decoded it. The device and language texts expected here are
 * those the fixture's SetUp() gives the recording host.
 */
#include "NetTestFixture.h"

#include "BKDefaults.h"
#include "BKNetTransformLife.h"
#include "SHJson.h"

#include <functional>
#include <map>

using httptest::runFramesUntil;

namespace {

class BKNetWrapperTest : public NetTest {};

TEST_F(BKNetWrapperTest, CommonParametersComeFromTheAccountAndTheHost) {
    logIn(42);
    BKDataSend send;
    send.fillData();
    // The version's space is encoded; before any login the session id is empty.
    EXPECT_EQ(BKNetWrapper::commonParameters(send),
              "lang=en&devicetype=2&userid=42&sessionid=&version=1.0%20beta");
}

TEST_F(BKNetWrapperTest, AnEmptyBodyIsExactlyTheCommonParameters) {
    BKDataSend send;
    send.fillData();
    engine::RefPtr<SHSupports::SHHttpRequest> request(
        BKNetWrapper::createPostRequest("/p", send, "", nullptr, 3));
    ASSERT_TRUE(request);
    // An empty body adds no separator of its own, so the post data neither starts nor ends with a
    // stray "&".
    EXPECT_EQ(request->getPostData(), BKNetWrapper::commonParameters(send));
    EXPECT_EQ(request->getRequestURL(), m_server.url() + "/p");
    EXPECT_EQ(request->getTag(), 3);
    EXPECT_TRUE(request->getIsPostMethod());
    EXPECT_FALSE(request->getIsCacheResult());
    // A stalled server cannot keep a request running for ever.
    EXPECT_EQ(request->getConnectTimeout(), BKDefaults::kServerConnectTimeoutSeconds);
    EXPECT_EQ(request->getTimeout(), BKDefaults::kServerTimeoutSeconds);

    engine::RefPtr<SHSupports::SHHttpRequest> withBody(
        BKNetWrapper::createPostRequest("/p", send, "lv=1001&page=0", nullptr, 0));
    // A body goes first and a single "&" joins it to the common parameters: lv=1001&page=0&lang=en
    // and so on.
    EXPECT_EQ(withBody->getPostData(), "lv=1001&page=0&" + BKNetWrapper::commonParameters(send));
}

TEST_F(BKNetWrapperTest, EveryEndpointBody) {
    BKDataSendLogin login;
    login.country = "CN";
    login.deviceid = "d 1";
    login.mac = "d 1";
    login.nickname = "Ann & Bo";
    BKDataSendUploadToken token;
    // A bare "+" in a form reads back as a space, so it has to travel as %2B for the token to
    // survive.
    token.token = "ab+cd";
    token.deviceid = "d1";
    BKDataSendBindFacebook bind;
    bind.facebookuid = "100";
    bind.accesstoken = "tok=1";
    // Numbers are written with six decimals. 1.5, like the score 61.25 below, is exact in binary,
    // so its text has no rounding noise.
    bind.expirationdate = 1.5;
    bind.fbuids = "[1,2]";
    bind.nickname = "Ann";
    BKDataSendAskLife ask;
    // The line break is part of the value, as in the text SHJson::fastString() gives, and is
    // encoded as %0A.
    ask.uids = "[12,40]\n";
    BKDataSendRanking ranking;
    ranking.lv = 1005;
    ranking.page = 2;
    BKDataSendScore score;
    score.lv = 1005;
    score.score = 61.25f;
    // The same ask record serves two endpoints that differ in the parameter name: askLifeBody()
    // writes fbuids, giveLifeBody() writes fuids.
    const std::pair<std::string, std::string> cases[] = {
        {BKNetWrapper::loginBody(login),
         "country=CN&deviceid=d%201&mac=d%201&nickname=Ann%20%26%20Bo"},
        {BKNetWrapper::uploadTokenBody(token), "token=ab%2Bcd&deviceid=d1"},
        {BKNetWrapper::bindFacebookBody(bind),
         "facebookuid=100&accesstoken=tok%3D1&expirationdate=1.500000&fbuids=%5B1%2C2%5D&"
         "nickname=Ann"},
        {BKNetWrapper::askLifeBody(ask), "fbuids=%5B12%2C40%5D%0A"},
        {BKNetWrapper::giveLifeBody(ask), "fuids=%5B12%2C40%5D%0A"},
        {BKNetWrapper::rankingBody(ranking), "lv=1005&page=2"},
        {BKNetWrapper::uploadScoreBody(score), "lv=1005&score=61.250000"},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(body, expected);
    }
}

// Hostile values (a session id from a hostile network, a language code) cannot add or replace a
// parameter: the server's form decoding gives back exactly what the game holds.
TEST_F(BKNetWrapperTest, ValuesReachTheServerExactlyAsTheGameHoldsThem) {
    logIn(7);
    m_host.setText("getLanguageCode", "en&userid=1");
    m_server.setAnswer(BKNetWrapper::kPathSendLife, 200, "{\"RESULT\":{\"STATUS\":1}}");
    BKDataSendAskLife send;
    send.fillData();
    // Set after fillData(), so nothing that call writes can replace it. The "%41" shows a second
    // decoding, which would turn it into "A".
    send.sessionid = "s=1&devicetype=9 %41";
    Json::Value ids(Json::arrayValue);
    ids.append(12u);
    send.uids = SHSupports::SHJson::fastString(ids);
    // Declared before the interface, so the local reference to the interface is released before
    // the delegate is destroyed.
    RecordingNetDelegate delegate;
    engine::RefPtr<BKInterfaceLife> life(BKInterfaceLife::create());
    life->setDelegate(&delegate);
    life->sendLife(send);
    ASSERT_TRUE(runFramesUntil([&] { return !delegate.calls.empty(); }));
    const auto received = m_server.received();
    ASSERT_EQ(received.size(), 1u);
    // A multimap keeps repeated names, so a second userid or devicetype slipped in by a value
    // would make the comparison fail; the order of different names does not matter.
    const std::multimap<std::string, std::string> expected = {
        {"fuids", "[12]\n"},
        {"lang", "en&userid=1"},
        {"devicetype", "2"},
        {"userid", "7"},
        {"sessionid", "s=1&devicetype=9 %41"},
        {"version", "1.0 beta"},
    };
    EXPECT_EQ(received[0].form, expected);
    EXPECT_EQ(received[0].path, BKNetWrapper::kPathSendLife);
}

// One row: what the host and the store hold before fillData(), then the id the record must carry
// and what the store must hold afterwards.
struct DeviceCase {
    const char* name;
    const char* hostId;
    const char* hostMac;
    const char* stored;
    const char* deviceid;
    const char* storedAfter;
};

TEST_F(BKNetWrapperTest, LoginDeviceIdentity) {
    // The order of choice is host id, stored id, MAC. A chosen id is stored only where nothing was
    // stored: in the first row the record gets "dev" while the store keeps "old".
    const DeviceCase cases[] = {
        {"host id wins over everything", "dev", "mac", "old", "dev", "old"},
        {"host id, nothing stored: remembered", "dev", "mac", "", "dev", "dev"},
        {"no host id: the stored id", "", "mac", "old", "old", "old"},
        {"no host id, nothing stored: the MAC, remembered", "", "mac", "", "mac", "mac"},
        {"nothing at all", "", "", "", "", ""},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHSupports::SHUserDefault* store = SHSupports::SHUserDefault::sharedUserDefault();
        // Written for every row, so an id remembered by the row before cannot leak into this one.
        store->setStringForKey(BKDataSendLogin::kDeviceIdKey, c.stored);
        m_host.setText("getDeviceID", c.hostId);
        m_host.setText("getDeviceMac", c.hostMac);
        BKDataSendLogin login;
        login.fillData();
        EXPECT_EQ(login.deviceid, c.deviceid);
        // The mac field repeats the chosen id, not the host's MAC: the first row expects "dev"
        // although the host reports "mac".
        EXPECT_EQ(login.mac, c.deviceid);
        EXPECT_EQ(login.nickname, "My Phone");
        EXPECT_EQ(login.country, "CN");
        EXPECT_EQ(store->getStringForKey(BKDataSendLogin::kDeviceIdKey), c.storedAfter);
    }
}

TEST_F(BKNetWrapperTest, TheTokenRecordCarriesTheHostsDeviceId) {
    BKDataSendUploadToken token;
    token.fillData();
    EXPECT_EQ(token.deviceid, "device-1");
    EXPECT_EQ(token.token, BKDataShare::shareData()->getDeviceToken());
}

} // namespace
