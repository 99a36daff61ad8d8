#include "SHUrlEncoding.h"

#include <curl/curl.h>

#include <climits>

namespace SHSupports {

std::string SHUrlEncoding::encoding(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() <= static_cast<std::size_t>(INT_MAX)) {
        // libcurl ignores the handle here; it encodes exactly the bytes outside the unreserved
        // set, with upper-case digits.
        if (char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()))) {
            std::string result(escaped);
            curl_free(escaped);
            return result;
        }
    }
    // Out of memory (or a text too long for the library): encode it ourselves, same rules.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() * 3);
    for (const unsigned char byte : text) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            result += static_cast<char>(byte);
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        }
    }
    return result;
}

} // namespace SHSupports
