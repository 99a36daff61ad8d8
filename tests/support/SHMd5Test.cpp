/*
 * Checks SHMd5 against known digests, through the one-shot digestOfString and through the append
 * and finish calls that build a digest piece by piece. Finishing or initialising resets the
 * object, so one instance serves several digests in a row.
 */
#include "SHMd5.h"

#include <gtest/gtest.h>

#include <string>

using SHSupports::SHMd5;

TEST(SHMd5Test, DigestsMatchTheRfc1321Suite) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : vectors) {
        EXPECT_EQ(SHMd5::digestOfString(text), hex) << '"' << text << '"';
    }
}

TEST(SHMd5Test, IncrementalDigestMatchesOneShotAndRestartsAfterFinish) {
    const std::string text = "12345678901234567890123456789012345678901234567890123456789012345678"
                             "901234567890";
    SHMd5 md5;
    // Pieces that straddle the 64-byte block boundary.
    md5.md5_append(text.data(), 1);
    // The first two pieces leave 63 bytes waiting; the last, 17 bytes long, completes the 64-byte
    // block with its first byte and leaves 16 for the next.
    md5.md5_append(text.data() + 1, 62);
    // A null pointer is accepted with length 0 and changes nothing.
    md5.md5_append(nullptr, 0);
    md5.md5_append(text.data() + 63, text.size() - 63);
    SHMd5::Digest digest{};
    md5.md5_finish(digest.data());
    EXPECT_EQ(SHMd5::toHex(digest), "57edf4a22be3c955ac49da2e2107b67a");

    // After finish the same object starts afresh; md5_init drops a half-made digest.
    md5.md5_append("junk", 4);
    md5.md5_init();
    md5.md5_append("abc", 3);
    md5.md5_finish(digest.data());
    EXPECT_EQ(SHMd5::toHex(digest), "900150983cd24fb0d6963f7d28e17f72");
    // Nothing was appended since the last finish, so the digest is that of the empty text.
    md5.md5_finish(digest.data());
    EXPECT_EQ(SHMd5::toHex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(SHMd5Test, EveryByteCountsIncludingNulAndHighBytes) {
    // The explicit length keeps the bytes after the NUL; a read that stopped there would see just
    // "a" and the digests would match.
    const std::string withNul("a\0b", 3);
    EXPECT_NE(SHMd5::digestOfString(withNul), SHMd5::digestOfString("a"));
    const std::string high("\xff\x80", 2);
    const std::string hex = SHMd5::digestOfString(high);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
}
