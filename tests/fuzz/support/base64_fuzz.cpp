// Base64 sample blocks of recordings come from files players can edit: decoding any text is
// safe, and encoding round-trips every byte string.
#include "SHBase64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using SHSupports::SHBase64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = SHBase64::base64DecodeWebSafe(input);
    if (decoded.size() > size / 4 * 3 + 2) {
        std::abort();
    }
    if (SHBase64::base64DecodeWebSafe(SHBase64::base64EncodeWebSafe(decoded)) != decoded) {
        std::abort();
    }
    if (SHBase64::base64DecodeWebSafe(SHBase64::base64EncodeWebSafe(input)) != input) {
        std::abort();
    }
    return 0;
}
