/*
 * Appends JSON text to m_out piece by piece, placing the commas and escaping strings. A short key
 * is held in m_key until its value comes, so key and value usually reach m_out in a single append;
 * until then m_out lacks that key. m_fresh says that the next item needs no comma before it, which
 * holds just after an opening bracket or a key. Nesting is not checked: the caller must pair each
 * begin with its end and follow each key with one value.
 */
#include "JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace server {

namespace {

// Six decimals hold every whole microsecond exactly.
constexpr int kRealDecimals = 6;

// True for the bytes a JSON string carries as they are.
bool isPlain(char c) {
    // Unsigned, because a signed char would make bytes from 0x80 up negative and so escape UTF-8
    // text; those bytes pass through unchecked.
    const auto byte = static_cast<unsigned char>(c);
    return c != '"' && c != '\\' && byte >= 0x20 && byte != 0x7F;
}

} // namespace

// For text written straight to m_out: the waiting key must go first. No comma follows it, since
// key() left m_fresh true.
void JsonWriter::separate() {
    flushKey();
    if (!m_fresh) {
        m_out.push_back(',');
    }
    m_fresh = false;
}

void JsonWriter::flushKey() {
    if (m_keySize > 0) {
        m_out.append(m_key, m_keySize);
        m_keySize = 0;
    }
}

// Joins the waiting key, a comma if due, and the value on the stack. Sizes are not checked here:
// the key fits kKeyBytes, and the caller must keep comma, open, text and close within kTokenBytes.
void JsonWriter::token(char open, std::string_view text, std::string_view close) {
    char buffer[kKeyBytes + kTokenBytes];
    std::size_t size = m_keySize;
    // Copied with char_traits: an empty view may have no data pointer at all.
    std::char_traits<char>::copy(buffer, m_key, m_keySize);
    m_keySize = 0;
    if (!m_fresh) {
        buffer[size++] = ',';
    }
    if (open != 0) {
        buffer[size++] = open;
    }
    std::char_traits<char>::copy(buffer + size, text.data(), text.size());
    size += text.size();
    std::char_traits<char>::copy(buffer + size, close.data(), close.size());
    size += close.size();
    m_out.append(buffer, size);
    m_fresh = false;
}

JsonWriter& JsonWriter::beginObject() {
    token('{', {}, {});
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    // Goes straight to m_out without flushing a key, so the last key must have its value by now.
    m_out.push_back('}');
    // The closed object is itself an item, so a sibling after it needs a comma.
    m_fresh = false;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    token('[', {}, {});
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    m_out.push_back(']');
    m_fresh = false;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // A short plain name waits for its value, and the two go in together.
    const std::size_t room = name.size() + 4;
    // The 4 bytes are the comma, two quotes and the colon. After {"a":1 the key b is held as ,"b":
    // and a value 2 then appends ,"b":2 at once.
    if (room <= kKeyBytes && std::all_of(name.begin(), name.end(), isPlain)) {
        std::size_t size = 0;
        if (!m_fresh) {
            m_key[size++] = ',';
        }
        m_key[size++] = '"';
        std::char_traits<char>::copy(m_key + size, name.data(), name.size());
        size += name.size();
        m_key[size++] = '"';
        m_key[size++] = ':';
        m_keySize = size;
    } else {
        string(name, "\":");
    }
    m_fresh = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    string(text, "\"");
    return *this;
}

void JsonWriter::string(std::string_view text, std::string_view close) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain = 0;
    while (plain < text.size() && isPlain(text[plain])) {
        ++plain;
    }
    // The 2 bytes are the opening quote and a possible comma.
    if (plain == text.size() && text.size() + close.size() + 2 <= kTokenBytes) {
        token('"', text, close);
        return;
    }
    separate();
    m_out.push_back('"');
    // Starts at 0, not at plain, so the plain prefix is copied with the first run. For a"b the
    // runs are a and b, with \" between them; a long plain text is copied whole after the loop.
    std::size_t run = 0;
    for (std::size_t i = plain; i < text.size(); ++i) {
        if (isPlain(text[i])) {
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        m_out.append(text.substr(run, i - run));
        run = i + 1;
        if (text[i] == '"' || text[i] == '\\') {
            const char escaped[2] = {'\\', text[i]};
            m_out.append(escaped, 2);
        } else {
            const char escaped[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
            m_out.append(escaped, 6);
        }
    }
    m_out.append(text.substr(run));
    m_out.append(close);
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    token(0, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), {});
    return *this;
}

JsonWriter& JsonWriter::unsignedValue(std::uint64_t number) {
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    token(0, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), {});
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    if (!std::isfinite(number)) {
        return null();
    }
    char buffer[64];
    auto [end, code] = std::to_chars(buffer, buffer + sizeof(buffer), number,
                                     std::chars_format::fixed, kRealDecimals);
    // Huge finite numbers do not fit in fixed notation: 1e60 would need 68 characters, so it
    // becomes null.
    if (code != std::errc()) {
        return null();
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Keeps one digit after the point: 1.500000 becomes 1.5 and 2.000000 becomes 2.0.
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') {
        text.remove_suffix(1);
    }
    token(0, text, {});
    return *this;
}

// Integer arithmetic throughout, so no microsecond is lost to rounding: -1050000 gives whole part
// 1 and fraction 050000, written as -1.05.
JsonWriter& JsonWriter::secondsValue(std::int64_t micros) {
    static constexpr std::uint64_t kMicrosPerSecond = 1000000;
    char buffer[40];
    std::size_t size = 0;
    // Unsigned, so the most negative count has a magnitude too.
    std::uint64_t magnitude = static_cast<std::uint64_t>(micros);
    if (micros < 0) {
        buffer[size++] = '-';
        magnitude = ~magnitude + 1;
    }
    char* end =
        std::to_chars(buffer + size, buffer + sizeof(buffer), magnitude / kMicrosPerSecond).ptr;
    size = static_cast<std::size_t>(end - buffer);
    buffer[size++] = '.';
    std::uint64_t fraction = magnitude % kMicrosPerSecond;
    // Six digits, then the trailing zeros cut down to one digit after the point.
    for (std::uint64_t unit = kMicrosPerSecond / 10; unit > 0; unit /= 10) {
        buffer[size++] = static_cast<char>('0' + fraction / unit);
        fraction %= unit;
    }
    while (buffer[size - 1] == '0' && buffer[size - 2] != '.') {
        --size;
    }
    token(0, std::string_view(buffer, size), {});
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    token(0, flag ? "true" : "false", {});
    return *this;
}

JsonWriter& JsonWriter::null() {
    token(0, "null", {});
    return *this;
}

} // namespace server
