/*
 * Feeds a table of texts to the URL encoder and compares each result exactly.
 */
#include "SHUrlEncoding.h"

#include <gtest/gtest.h>

#include <string>

using SHSupports::SHUrlEncoding;

TEST(SHUrlEncodingTest, EncodesEveryByteOutsideTheUnreservedSet) {
    // The NUL case passes its length, 8, because a plain literal would stop at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"1.0 beta", "1.0%20beta"},
        {"a&b=c", "a%26b%3Dc"},
        {"[12,40]\n", "%5B12%2C40%5D%0A"},
        {"100%+/?#", "100%25%2B%2F%3F%23"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"\xc3\xa9\xff", "%C3%A9%FF"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(SHUrlEncoding::encoding(text), encoded) << text;
    }
}
