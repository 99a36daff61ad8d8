#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace SHSupports {

/// Base64 with the URL- and filename-safe alphabet of RFC 4648 ("-" and "_" for 62 and 63), as
/// the recorded runs carry their samples.
class SHBase64 {
public:
    /// Encodes bytes; the output is padded with "=" to a multiple of four characters.
    static std::string base64EncodeWebSafe(std::string_view bytes);
    static std::string base64EncodeWebSafe(const void* data, std::size_t length);
    /// Decodes text up to its first "=" or first character outside the alphabet (letters,
    /// digits, "-", "_"), which ends the input; a final group of two or three characters gives
    /// one or two bytes, a single leftover character gives nothing.
    static std::string base64DecodeWebSafe(std::string_view text);
};

} // namespace SHSupports
