/*
 * Tests a key-value store layered on the engine's stored settings. Each value is saved as JSON
 * text holding the value and a salted digest, and a read whose digest does not match gives the
 * caller's default. The tests write through the upper store, then inspect or damage the same entry
 * through the engine store below. Both are shared singletons, so the fixture installs its platform
 * before either is used and purges both after each test.
 */
#include "SHUserDefault.h"
#include "SHMd5.h"
#include "VelorakBuildSettings.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <map>
#include <string>

using SHSupports::SHUserDefault;

namespace {

class SHUserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::setCurrent(&m_platform);
        // Drops an engine store left by earlier code, so the next use creates one under this
        // test's platform.
        engine::UserDefault::purgeSharedUserDefault();
    }
    void TearDown() override {
        // The upper store goes first because its purge flushes to the engine store. The platform
        // stays current until both are gone, and the directory is deleted last.
        SHUserDefault::purgeSharedUserDefault();
        engine::UserDefault::purgeSharedUserDefault();
        engine::Platform::setCurrent(nullptr);
        // With an error code, remove_all reports a failed deletion here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_platform.writableDirectory(), ignored);
    }

    static SHUserDefault* store() { return SHUserDefault::sharedUserDefault(); }
    static engine::UserDefault* engineStore() { return engine::UserDefault::sharedUserDefault(); }

    // Changes the stored "VALUE" of a key by hand, as a player with a settings editor would.
    static void editStoredValue(const char* key, const std::string& value) {
        Json::Value entry;
        Json::Reader reader;
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(reader.parse(engineStore()->getStringForKey(key), entry));
        // CODE keeps the digest of the old value, which is what makes the edit detectable.
        entry["VALUE"] = value;
        engineStore()->setStringForKey(key, entry.toStyledString());
    }

    engine::NullPlatform m_platform;
};

} // namespace

TEST_F(SHUserDefaultTest, IntegerRoundTripsAndAHandEditReadsAsTheDefault) {
    store()->setIntegerForKey("k", 42);
    EXPECT_EQ(store()->getIntegerForKey("k"), 42);
    editStoredValue("k", "43");
    EXPECT_EQ(store()->getIntegerForKey("k"), 0);
    // Getting 9 rather than 43 shows that the edited number is rejected, not merely read as zero.
    EXPECT_EQ(store()->getIntegerForKey("k", 9), 9);
    // The damaged entry stays until the key is written again.
    EXPECT_FALSE(engineStore()->getStringForKey("k").empty());
    store()->setIntegerForKey("k", -5);
    EXPECT_EQ(store()->getIntegerForKey("k"), -5);
}

TEST_F(SHUserDefaultTest, EntryIsStyledJsonWithValueAndSaltedDigest) {
    store()->setStringForKey("SANDBOX_DEVICE_ID", "device-1");
    Json::Value entry;
    Json::Reader reader;
    const std::string stored = engineStore()->getStringForKey("SANDBOX_DEVICE_ID");
    ASSERT_TRUE(reader.parse(stored, entry));
    EXPECT_NE(stored.find('\n'), std::string::npos);
    EXPECT_EQ(entry["VALUE"].asString(), "device-1");
    using SHSupports::SHMd5;
    // The value and the salt are hashed separately, the digests joined in that order, and the
    // joined text hashed again.
    const std::string expected = SHMd5::digestOfString(
        SHMd5::digestOfString("device-1") + SHMd5::digestOfString(velorak::settings::kStoreSalt));
    EXPECT_EQ(entry["CODE"].asString(), expected);
    EXPECT_EQ(SHUserDefault::digist("device-1"), expected);
}

TEST_F(SHUserDefaultTest, TypedValuesUseTheirTextForms) {
    store()->setBoolForKey("on", true);
    store()->setBoolForKey("off", false);
    // Doubles are stored with six decimals, so the seventh digit is rounded away and 0.123457 is
    // read back.
    store()->setDoubleForKey("d", 0.1234567);
    store()->setFloatForKey("f", 2.5f);
    store()->setStringForKey("s", "text with \"quotes\" and \xc3\xa9");
    EXPECT_TRUE(store()->getBoolForKey("on"));
    // The default is the opposite of the stored value, so false can only come from the entry.
    EXPECT_FALSE(store()->getBoolForKey("off", true));
    EXPECT_TRUE(store()->getBoolForKey("missing", true));
    EXPECT_EQ(store()->getValueForKey("d"), "0.123457");
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("d"), 0.123457);
    EXPECT_EQ(store()->getValueForKey("f"), "2.500000");
    EXPECT_FLOAT_EQ(store()->getFloatForKey("f"), 2.5f);
    EXPECT_EQ(store()->getStringForKey("s"), "text with \"quotes\" and \xc3\xa9");

    // A verified text other than "true" is false; a number text reads as atoi does.
    store()->setStringForKey("yes", "yes");
    EXPECT_FALSE(store()->getBoolForKey("yes", true));
    store()->setStringForKey("n", "12abc");
    EXPECT_EQ(store()->getIntegerForKey("n"), 12);
}

TEST_F(SHUserDefaultTest, EmptyTextReadsAsAbsent) {
    store()->setStringForKey("e", "");
    EXPECT_FALSE(engineStore()->getStringForKey("e").empty());
    // The entry exists in the engine store, yet its verified text is empty and the default wins,
    // for text and numbers alike.
    EXPECT_EQ(store()->getStringForKey("e", "default"), "default");
    EXPECT_EQ(store()->getIntegerForKey("e", 3), 3);
}

TEST_F(SHUserDefaultTest, MapsKeepWhatTheCallerAlreadyHolds) {
    store()->setMapForKey("m", {{3, 7}, {10, 2}, {-4, 1}});
    // Key 3 is already held with 1, so the stored 7 does not replace it; keys -4 and 10 are added.
    std::map<int, int> map{{3, 1}};
    store()->getMapForKey("m", map);
    EXPECT_EQ(map, (std::map<int, int>{{-4, 1}, {3, 1}, {10, 2}}));

    std::map<int, int> untouched{{1, 1}};
    store()->getMapForKey("missing", untouched);
    // This entry passes the digest check, but its text is a JSON array and not an object, so the
    // map stays as it was.
    store()->setStringForKey("notMap", "[1,2]");
    store()->getMapForKey("notMap", untouched);
    EXPECT_EQ(untouched, (std::map<int, int>{{1, 1}}));
}

TEST_F(SHUserDefaultTest, ForeignAndBrokenEntriesReadAsAbsent) {
    const char* entries[] = {
        "",
        "not json",
        "[\"VALUE\", \"CODE\"]",
        "{\"VALUE\": \"1\"}",
        "{\"CODE\": \"c4ca4238a0b923820dcc509a6f75849b\"}",
        "{\"VALUE\": null, \"CODE\": null}",
        "{\"VALUE\": \"1\", \"CODE\": \"0\"}",
        "{\"VALUE\": [1], \"CODE\": {}}",
    };
    for (const char* entry : entries) {
        engineStore()->setStringForKey("bad", entry);
        EXPECT_EQ(store()->getIntegerForKey("bad", 77), 77) << entry;
        EXPECT_EQ(store()->getValueForKey("bad"), "") << entry;
    }
    // An entry written by the engine's own stored settings.
    engineStore()->setIntegerForKey("plain", 5);
    EXPECT_EQ(store()->getIntegerForKey("plain", 77), 77);
    // Null keys read as absent and write nothing.
    EXPECT_EQ(store()->getIntegerForKey(nullptr, 6), 6);
    store()->setIntegerForKey(nullptr, 1);
    EXPECT_EQ(SHUserDefault::verifyEntry(SHUserDefault::makeEntry("x")), "x");
}

TEST_F(SHUserDefaultTest, FlushedValuesSurviveAReopen) {
    store()->setIntegerForKey("SANDBOX_KEEP", 1234);
    SHUserDefault::purgeSharedUserDefault(); // flushes
    // Purging the engine store too makes the next read load the saved data instead of finding it
    // in memory.
    engine::UserDefault::purgeSharedUserDefault();
    EXPECT_EQ(store()->getIntegerForKey("SANDBOX_KEEP"), 1234);
}
