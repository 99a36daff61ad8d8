/*
 * Compares two ways of writing seconds as JSON: from whole microseconds, and from a double divided
 * by a million. The text must be identical, so a caller can switch between the two without
 * changing an answer.
 */
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Times written from their whole microseconds read exactly as the same times written as reals.
TEST(JsonWriter, SecondsFromMicrosecondsMatchTheRealNumberForm) {
    // Covers trailing zeros (61250000 is 61.25) and negative times under a second, where -500000 /
    // 1000000 is 0 in integers and the sign would be lost. The largest entry is below 2^53, so its
    // cast to double is exact.
    const std::int64_t cases[] = {0,
                                  1,
                                  10,
                                  999999,
                                  1000000,
                                  1000001,
                                  61250000,
                                  40100000,
                                  8780000,
                                  1024000000,
                                  123456789,
                                  3599999999,
                                  -1,
                                  -500000,
                                  -61250000,
                                  std::numeric_limits<std::int32_t>::max(),
                                  9000000000000000};
    for (std::int64_t micros : cases) {
        std::string fromInteger;
        // Writing the value twice brings the separator between array elements into the comparison.
        server::JsonWriter(fromInteger).beginArray().secondsValue(micros).secondsValue(micros);
        std::string fromReal;
        server::JsonWriter(fromReal)
            .beginArray()
            .value(static_cast<double>(micros) / 1000000)
            .value(static_cast<double>(micros) / 1000000);
        EXPECT_EQ(fromInteger, fromReal) << micros;
    }
    std::string lowest;
    // Compared with a literal, since a double cannot hold these 19 digits. The lowest value has no
    // positive counterpart in 64 bits, so simply negating it would overflow.
    server::JsonWriter(lowest).secondsValue(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(lowest, "-9223372036854.775808");
}

} // namespace
