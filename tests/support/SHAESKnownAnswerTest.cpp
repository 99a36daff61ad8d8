// Known answers of the file encryption at the lengths where the padding changes shape, computed
// with the OpenSSL command line on input padded by hand (n = 16 - length % 16 bytes: n - 1 zeros,
// then the byte n), so the vectors do not come from the code under test:
//
//   KEY=$(printf '0123456789abcdefghijklmnopqrstu\0' | xxd -p -c 64)
//   IV=$(printf '1029384756102938' | xxd -p)
//   P='{"motoID":3,"nick":"Ride","x":1}'; T="${P:0:$L}"; n=$((16 - L % 16))
//   { printf '%s' "$T"; head -c $((n - 1)) /dev/zero; printf "\\x$(printf %02x $n)"; } > pad.bin
//   openssl enc -aes-256-cbc -nopad -K $KEY -iv $IV -in pad.bin | xxd -p -c 256

#include "SHAES.h"

#include <gtest/gtest.h>

#include <string>

using SHSupports::SHAES;

namespace {

// 31 characters, the shape of the build's key text: the 32nd key byte is the zero fill.
const std::string kKey = "0123456789abcdefghijklmnopqrstu";
const std::string kIv = "1029384756102938";
const std::string kText = "{\"motoID\":3,\"nick\":\"Ride\",\"x\":1}";

std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0f];
    }
    return hex;
}

std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

struct KnownAnswer {
    std::size_t length; // bytes of kText
    const char* cipherHex;
};

constexpr KnownAnswer kAnswers[] = {
    {0, "a0cae215bb2915e631815b84ced2fe30"},
    {1, "523d63025d89539ebc88a1c11605c7eb"},
    {15, "55e8fa5ed67f47d9445fdc8b44b801d4"},
    {16, "b42b9e4426282541a4364c8a37f5b328223f8f97be2eb25576cfd9dbf05c24c0"},
    {17, "b42b9e4426282541a4364c8a37f5b32825873beaa108f413f421e5d962ae3f1b"},
    {31, "b42b9e4426282541a4364c8a37f5b328ccad384bfbc6f5faedc95d91e8f98650"},
    {32, "b42b9e4426282541a4364c8a37f5b3286d75b20f0cf82c1a6254733af11c2b24"
         "456345e08a2843d865132fcd7e4fc7fb"},
};

} // namespace

TEST(SHAESKnownAnswerTest, EncryptsToTheOpenSslVectorsAndDecryptsThemBack) {
    for (const KnownAnswer& answer : kAnswers) {
        const std::string plain = kText.substr(0, answer.length);
        EXPECT_EQ(toHex(SHAES::encrypt(plain, kKey, kIv)), answer.cipherHex) << answer.length;
        EXPECT_EQ(SHAES::decrypt(fromHex(answer.cipherHex), kKey, kIv), plain) << answer.length;
    }
}
