#include "SHBase64.h"

#include <gtest/gtest.h>

#include <string>

using SHSupports::SHBase64;

TEST(SHBase64Test, EncodesTheRfc4648VectorsWithTheWebSafeAlphabet) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // Standard Base64 would give "+/8=" and "+-" would not be valid there.
        {std::string("\xfb\xff", 2), "-_8="},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(SHBase64::base64EncodeWebSafe(bytes), text);
        EXPECT_EQ(SHBase64::base64DecodeWebSafe(text), bytes) << text;
    }
}

TEST(SHBase64Test, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        const std::string text = SHBase64::base64EncodeWebSafe(part.data(), part.size());
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_of("+/"), std::string::npos);
        EXPECT_EQ(SHBase64::base64DecodeWebSafe(text), part);
    }
}

TEST(SHBase64Test, DecoderStopsAtPaddingOrAForeignCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v=Zm9v", "foo"},        // the first "=" ends the input
        {"Zm9vYmFy+Zm9v", "foobar"}, // "+" is not in the alphabet: the end
        {"Zm9v/Zm9v", "foo"},
        {"Zm9v Zm9v", "foo"},
        {"Zm9v\nZm9v", "foo"},
        {std::string("Zm9v\0Zm9v", 9), "foo"},
        {"Zm+9v", "f"},       // two characters before the end: one byte
        {"Zm9vYmE", "fooba"}, // three: two bytes, padding optional
        {"Zm9vY", "foo"},     // a single leftover character gives nothing
        {"Z", ""},
        {"=Zm9v", ""},
        {"\xc3\xa9Zm9v", ""},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(SHBase64::base64DecodeWebSafe(text), bytes) << text;
    }
}
