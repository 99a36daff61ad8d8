#include "JsonWriter.h"

#include <charconv>
#include <cmath>

namespace server {

namespace {

// Six decimals hold every whole microsecond exactly.
constexpr int kRealDecimals = 6;

} // namespace

void JsonWriter::separate() {
    if (!m_fresh) {
        m_out.push_back(',');
    }
    m_fresh = false;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    m_out.push_back('{');
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    m_out.push_back('}');
    m_fresh = false;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    m_out.push_back('[');
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    m_out.push_back(']');
    m_fresh = false;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    value(name);
    m_out.push_back(':');
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    separate();
    m_out.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool quote = text[i] == '"' || text[i] == '\\';
        if (!quote && byte >= 0x20 && byte != 0x7F) {
            continue;
        }
        m_out.append(text.substr(plain, i - plain));
        plain = i + 1;
        if (quote) {
            m_out.push_back('\\');
            m_out.push_back(text[i]);
        } else {
            m_out += "\\u00";
            m_out.push_back(kHex[byte >> 4]);
            m_out.push_back(kHex[byte & 0x0F]);
        }
    }
    m_out.append(text.substr(plain));
    m_out.push_back('"');
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    m_out.append(buffer, static_cast<std::size_t>(end - buffer));
    return *this;
}

JsonWriter& JsonWriter::unsignedValue(std::uint64_t number) {
    separate();
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    m_out.append(buffer, static_cast<std::size_t>(end - buffer));
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    if (!std::isfinite(number)) {
        return null();
    }
    separate();
    char buffer[64];
    auto [end, code] = std::to_chars(buffer, buffer + sizeof(buffer), number,
                                     std::chars_format::fixed, kRealDecimals);
    if (code != std::errc()) {
        m_out += "null";
        return *this;
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') {
        text.remove_suffix(1);
    }
    m_out.append(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    m_out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    m_out += "null";
    return *this;
}

} // namespace server
