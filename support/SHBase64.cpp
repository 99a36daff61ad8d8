/*
 * Converts between bytes and web-safe Base64 text, three bytes to four characters at a time.
 * Encoding indexes the alphabet directly, and decoding uses the inverse table built from that same
 * alphabet, so the two cannot drift apart. Neither direction reports an error: decoding returns
 * whatever it had gathered when the input ended.
 */
#include "SHBase64.h"

#include <array>
#include <cstdint>

namespace SHSupports {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::int8_t kNotInAlphabet = -1;

// Evaluated at compile time for kDecodeTable. Every entry starts as "not in the alphabet" because
// 0 is a real value, that of 'A'.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) {
        entry = kNotInAlphabet;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kDecodeTable = makeDecodeTable();

} // namespace

std::string SHBase64::base64EncodeWebSafe(std::string_view bytes) {
    return base64EncodeWebSafe(bytes.data(), bytes.size());
}

std::string SHBase64::base64EncodeWebSafe(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        // The missing low bytes count as zero bits. The single byte 0x4D gives sextets 19 and 16,
        // written "TQ==".
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string SHBase64::base64DecodeWebSafe(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        // The cast matters where char is signed: a byte above 127 would otherwise be a negative
        // index.
        const std::int8_t sextet = kDecodeTable[static_cast<unsigned char>(c)];
        if (sextet == kNotInAlphabet) {
            break; // "=" and every foreign character end the input
        }
        group = (group << 6) | static_cast<std::uint32_t>(sextet);
        if (++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xff);
            bytes += static_cast<char>((group >> 8) & 0xff);
            bytes += static_cast<char>(group & 0xff);
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of filler.
    // "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 0x4D again.
    if (count == 2) {
        bytes += static_cast<char>((group >> 4) & 0xff);
    } else if (count == 3) {
        bytes += static_cast<char>((group >> 10) & 0xff);
        bytes += static_cast<char>((group >> 2) & 0xff);
    }
    return bytes;
}

} // namespace SHSupports
