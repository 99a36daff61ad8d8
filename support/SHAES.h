#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace SHSupports {

/// AES-256-CBC of the game's encrypted files. The file format carries its own padding: the
/// plaintext is extended by n = 16 - (length mod 16) bytes (1 to 16), n - 1 zeros and then the
/// byte n; decryption drops it leniently by the last byte alone, so damaged files still give
/// text that the JSON reader then judges.
class SHAES {
public:
    /// Key length in bytes: the key text's first 32 bytes, zero-filled when shorter.
    static constexpr std::size_t kKeyLength = 32;
    /// Block and IV length in bytes: the IV text's first 16 bytes, zero-filled when shorter.
    static constexpr std::size_t kBlockLength = 16;

    /// Pads and encrypts text; the result is a whole number of blocks, at least one.
    static std::string encrypt(std::string_view text, std::string_view keyText,
                               std::string_view iv);
    /// Decrypts the whole blocks of data (a trailing partial block is ignored) and drops the
    /// padding: with the last byte n of the last block, 1 to 15 keeps that block's first 16 - n
    /// bytes, 16 or more keeps none of it, 0 keeps all of it. Data not written with the same key
    /// and IV gives meaningless bytes, never a failure.
    static std::string decrypt(std::string_view data, std::string_view keyText,
                               std::string_view iv);
};

} // namespace SHSupports
