/*
 * Checks that BKEpochSetting reads a moment from whichever form the store holds, an integer, a
 * wrapped integer or a double, and that written moments come back unchanged beyond 2038. Each row
 * puts at most one form under the same key and then reads it. The test sets up its own platform
 * and store and takes them down in a fixed order at the end.
 */
#include "BKEpochSetting.h"

#include "engine/Platform.h"
#include "engine/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

struct EpochCase {
    const char* name;
    // A negative integer is taken as a 32-bit value that wrapped, so 2^32 is added: -1 reads as
    // 4294967295.
    std::optional<int> storedInteger;
    // A double out of any usable range, such as 1e300, counts as damage and gives the default.
    std::optional<double> storedDouble;
    // Goes through write first. A moment before the epoch is stored as 1, as the row with -50
    // shows.
    std::optional<long long> written;
    long long expected;
};

TEST(BKEpochSettingTest, ReadsEveryStoredFormAndWritesPast2038) {
    const std::vector<EpochCase> cases = {
        {"absent reads the default", std::nullopt, std::nullopt, std::nullopt, -7},
        {"an integer of today", 1700000000, std::nullopt, std::nullopt, 1700000000},
        {"a 32-bit wrap past 2038", -2147483647 - 1, std::nullopt, std::nullopt, 2147483648LL},
        {"the last wrapped second before 2106", -1, std::nullopt, std::nullopt, 4294967295LL},
        {"a double of today", std::nullopt, 1700000000.0, std::nullopt, 1700000000},
        {"damage reads the default", std::nullopt, 1e300, std::nullopt, -7},
        {"a write of today", std::nullopt, std::nullopt, 1700000000, 1700000000},
        {"a write of the last 32-bit second", std::nullopt, std::nullopt, 2147483647, 2147483647},
        {"a write of 2100", std::nullopt, std::nullopt, 4102444800LL, 4102444800LL},
        {"a write of 2200", std::nullopt, std::nullopt, 7258118400LL, 7258118400LL},
        {"a write before the epoch keeps its first second", std::nullopt, std::nullopt, -50, 1},
    };
    engine::NullPlatform platform;
    engine::Platform::setCurrent(&platform);
    for (const EpochCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::UserDefault* store = engine::UserDefault::sharedUserDefault();
        // The rows share one store, so a value left by the previous row would hide an absent key.
        store->deleteValueForKey("k");
        if (c.storedInteger) {
            store->setIntegerForKey("k", *c.storedInteger);
        }
        if (c.storedDouble) {
            store->setDoubleForKey("k", *c.storedDouble);
        }
        if (c.written) {
            BKEpochSetting::write("k", *c.written);
            // Up to 2038 the key keeps the integer its other readers know.
            if (*c.written > 0 && *c.written <= 2147483647) {
                EXPECT_EQ(store->getIntegerForKey("k"), *c.written);
            }
        }
        EXPECT_EQ(BKEpochSetting::read("k", -7), c.expected);
    }
    // The store is purged while the platform is still current. The platform is a local object, so
    // the global pointer is cleared before it goes away, and its directory is deleted last; a
    // failed deletion is ignored.
    engine::UserDefault::purgeSharedUserDefault();
    engine::Platform::setCurrent(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(platform.writableDirectory(), ignored);
}

} // namespace
