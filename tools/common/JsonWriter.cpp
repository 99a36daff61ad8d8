/*
 * Appends JSON to one string and works out the commas from a stack with one flag per open bracket.
 * Keys, values and opening brackets go through beforeValue, which decides on the separator, while
 * closing brackets just pop the stack. Scalars are first turned into finished literals, and a
 * jsoncpp tree is walked recursively through the same public calls. Callers balance begins with
 * ends and follow each key with one value.
 */
#include "JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

/// Length of the UTF-8 sequence starting at `at` (1 to 4), or 0 when it is not one: a stray
/// continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a cut-off end.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Range allowed for the second byte; some lead bytes narrow it below.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        // Leads 0xc0 and 0xc1 are left out, as they could only spell values that fit in one byte.
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After 0xe0, a second byte under 0xa0 would be an overlong form; after 0xed, one over
        // 0x9f would be a surrogate (ED A0 80 is U+D800).
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // F0 90 starts at U+10000 and F4 8F ends at U+10FFFF, so these limits shut out overlong
        // forms and values too large.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test must come first: it keeps byte(1) and the loop below inside the text.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

// Kept generic so a float gets a float's digits: 0.1f gives "0.1", where widening it to double
// first would give 0.10000000149011612.
template <typename Real> std::string shortest(Real number) {
    if (!std::isfinite(number)) {
        return "null";
    }
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (written.ec != std::errc()) {
        return "null";
    }
    // to_chars adds no terminating zero, so the end comes from its result. 44 arrives as "44" and
    // leaves as "44.0"; "1e+30" has an exponent and stays.
    std::string text(buffer, written.ptr);
    // A whole number still reads back as a real.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

bool JsonWriter::isText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // Tested before utf8Length, which accepts any byte below 0x80.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
            return false;
        }
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string JsonWriter::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++at;
        } else if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
            ++at;
        } else if (const std::size_t length = utf8Length(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            // Replaces one byte and resumes at the next, so valid text after a broken sequence
            // survives: E2 82 41 gives two replacements and then "A".
            out += "\\ufffd";
            ++at;
        }
    }
    out += '"';
    return out;
}

// A value right after a key takes no comma, since the key has already placed it. At top level the
// stack is empty and nothing is separated.
void JsonWriter::beforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back()) {
            m_text += ',';
        }
        m_first.back() = false;
    }
}

// `text` must already be valid JSON; it is appended unescaped.
JsonWriter& JsonWriter::raw(std::string_view text) {
    beforeValue();
    m_text += text;
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    // The bracket is written before the push because it counts as an element of the enclosing
    // level; the new level must still be marked as empty.
    raw("{");
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    // Popping an empty vector is undefined behaviour, hence the test.
    if (!m_first.empty()) {
        m_first.pop_back();
    }
    m_text += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    raw("[");
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    if (!m_first.empty()) {
        m_first.pop_back();
    }
    m_text += ']';
    return *this;
}

// The key settles the comma for the whole member and clears the level's first flag, so in
// {"a":1,"b":2} the only comma comes from key("b").
JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    m_text += quoted(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    return raw(flag ? "true" : "false");
}

JsonWriter& JsonWriter::value(int number) {
    return raw(std::to_string(number));
}

JsonWriter& JsonWriter::value(long long number) {
    return raw(std::to_string(number));
}

JsonWriter& JsonWriter::value(unsigned long long number) {
    return raw(std::to_string(number));
}

JsonWriter& JsonWriter::value(float number) {
    return raw(shortest(number));
}

JsonWriter& JsonWriter::value(double number) {
    return raw(shortest(number));
}

JsonWriter& JsonWriter::value(std::string_view text) {
    return raw(quoted(text));
}

JsonWriter& JsonWriter::value(std::nullptr_t) {
    return raw("null");
}

JsonWriter& JsonWriter::fixed(double number, int decimals) {
    if (!std::isfinite(number)) {
        return raw("null");
    }
    // The largest double has 309 digits before the point; with sign, point and terminating zero,
    // 88 decimals still fit. snprintf cuts off anything longer.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    return raw(buffer);
}

JsonWriter& JsonWriter::value(const Json::Value& tree) {
    switch (tree.type()) {
    case Json::nullValue:
        return value(nullptr);
    case Json::intValue:
        return value(static_cast<long long>(tree.asInt64()));
    case Json::uintValue:
        return value(static_cast<unsigned long long>(tree.asUInt64()));
    case Json::realValue:
        return value(tree.asDouble());
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Taken as a begin and end pair, so a string with zero bytes inside is written whole.
        tree.getString(&begin, &end);
        return value(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }
    case Json::booleanValue:
        return value(tree.asBool());
    case Json::arrayValue:
        beginArray();
        for (const Json::Value& element : tree) {
            value(element);
        }
        return endArray();
    case Json::objectValue:
        beginObject();
        // An explicit iterator is used because the member's name comes from it, not from the
        // value.
        for (auto member = tree.begin(); member != tree.end(); ++member) {
            key(member.name());
            value(*member);
        }
        return endObject();
    }
    // Reached only for a type outside the cases above; a key before it still gets a value.
    return value(nullptr);
}
