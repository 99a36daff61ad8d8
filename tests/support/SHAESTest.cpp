/*
 * Checks the AES-256-CBC text encryption against references outside it: a published vector for the
 * cipher, and OpenSSL with its unpadding turned off for the bytes that encryption appends. The
 * remaining tests fix how decryption strips padding, how key text becomes 32 bytes, and what comes
 * back for input that was not encrypted with the same key or is not whole blocks.
 */
#include "SHAES.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

using SHSupports::SHAES;

namespace {

// Takes two digits per byte, and the loop bound drops an odd last digit: "0a1" gives the single
// byte 0x0a.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

const std::string kKey = "0123456789abcdefghijklmnopqrstu"; // 31 characters, as the build uses
const std::string kIv = "1029384756102938";

// The raw blocks under the cipher, without any unpadding, to see the padding bytes.
std::string rawDecrypt(const std::string& data) {
    // The 31 key characters overwrite the front of a zeroed 32-byte buffer, so the last key byte
    // stays zero. AES-256 reads 32 bytes, so the buffer must keep that size.
    std::string key(32, '\0');
    key.replace(0, kKey.size(), kKey);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(kIv.data()));
    // OpenSSL's default unpadding expects every padding byte to hold the padding length. It would
    // reject the zero-filled form or strip the very bytes this helper has to show.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // EVP_DecryptUpdate may need room for one block beyond its input; the surplus is cut off
    // below.
    std::string out(data.size() + 16, '\0');
    int length = 0;
    int finalLength = 0;
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
    EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length,
                        &finalLength);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(length + finalLength));
    return out;
}

} // namespace

TEST(SHAESTest, FirstBlockMatchesTheNistCbcVector) {
    // SP 800-38A F.2.5, CBC-AES256, block 1.
    const std::string key =
        fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string iv = fromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = fromHex("6bc1bee22e409f96e93d7e117393172a");
    const std::string cipher = SHAES::encrypt(plain, key, iv);
    // A whole block of plaintext gets a whole block of padding.
    ASSERT_EQ(cipher.size(), 32u);
    // Only the first block can be compared: the second one here encrypts padding, which the
    // published vector does not have.
    EXPECT_EQ(cipher.substr(0, 16), fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    EXPECT_EQ(SHAES::decrypt(cipher, key, iv), plain);
}

TEST(SHAESTest, PaddingIsZerosThenItsLengthAndRoundTrips) {
    // The lengths sit on and beside block boundaries, where the padding changes most.
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            plain += static_cast<char>('a' + i % 26);
        }
        const std::string cipher = SHAES::encrypt(plain, kKey, kIv);
        // Between 1 and 16, never 0: length 15 gives 1, 16 gives 16, 17 gives 15 and 100 gives 12.
        const std::size_t n = 16 - length % 16;
        ASSERT_EQ(cipher.size(), length + n) << length;
        const std::string raw = rawDecrypt(cipher);
        EXPECT_EQ(raw.substr(0, length), plain);
        // With n = 1 both sides are empty, as the length byte is then the whole padding.
        EXPECT_EQ(raw.substr(length, n - 1), std::string(n - 1, '\0')) << length;
        EXPECT_EQ(static_cast<unsigned char>(raw.back()), n) << length;
        EXPECT_EQ(SHAES::decrypt(cipher, kKey, kIv), plain) << length;
    }
}

TEST(SHAESTest, UnpaddingReadsOnlyTheLastByteOfTheLastBlock) {
    // Two blocks whose last byte is n, encrypted without their padding block: CBC makes the
    // first 32 bytes of the ciphertext exactly those two blocks.
    struct Case {
        unsigned char lastByte;
        std::size_t kept;
    };
    // The last byte says how much to cut, up to one block: 7 keeps 32 - 7 = 25 bytes, 0 keeps all
    // 32, and 17 or 255 cut 16 as if they were 16. The bytes before it are 'x' rather than zeros,
    // so they are evidently not checked.
    for (const Case c : {Case{0, 32}, Case{1, 31}, Case{7, 25}, Case{15, 17}, Case{16, 16},
                         Case{17, 16}, Case{255, 16}}) {
        std::string plain(31, 'x');
        plain += static_cast<char>(c.lastByte);
        const std::string cipher = SHAES::encrypt(plain, kKey, kIv).substr(0, 32);
        const std::string decrypted = SHAES::decrypt(cipher, kKey, kIv);
        EXPECT_EQ(decrypted, plain.substr(0, c.kept)) << int(c.lastByte);
    }
}

TEST(SHAESTest, KeyTextUsesItsFirst32BytesZeroFilled) {
    const std::string plain = "{\"nick\":\"rider\"}";
    const std::string shortKey = "abc";
    // 3 characters plus 29 zeros make the 32 key bytes, so both calls use the same key.
    EXPECT_EQ(SHAES::encrypt(plain, shortKey, kIv),
              SHAES::encrypt(plain, std::string("abc") + std::string(29, '\0'), kIv));
    const std::string longKey = std::string(32, 'k');
    EXPECT_EQ(SHAES::encrypt(plain, longKey + "ignored", kIv), SHAES::encrypt(plain, longKey, kIv));
    // The two IVs differ only in their last character, which is enough to change the ciphertext.
    EXPECT_NE(SHAES::encrypt(plain, kKey, kIv), SHAES::encrypt(plain, kKey, "1029384756102939"));
}

TEST(SHAESTest, ForeignOrDamagedDataGivesBytesNotFailures) {
    const std::string cipher = SHAES::encrypt("{\"lives\":5}", kKey, kIv);
    EXPECT_EQ(SHAES::decrypt("", kKey, kIv), "");
    // Less than one block holds nothing to decrypt, so the result is empty.
    EXPECT_EQ(SHAES::decrypt("short", kKey, kIv), "");
    // A trailing partial block is ignored.
    EXPECT_EQ(SHAES::decrypt(cipher + "xyz", kKey, kIv), "{\"lives\":5}");
    EXPECT_NE(SHAES::decrypt(cipher, "another key", kIv), "{\"lives\":5}");
    // A wrong key yields an arbitrary last byte, so the number of bytes cut is unpredictable and
    // only the upper bound can be checked.
    EXPECT_LE(SHAES::decrypt(cipher, "another key", kIv).size(), cipher.size());
}
