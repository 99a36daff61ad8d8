/*
 * Turns a form-encoded request body into one buffer of decoded names and values, then hands out
 * single parameters as text, numbers or id lists. `parse` decodes everything once and records
 * where each name and value lies in `m_text`; the typed readers look a field up with `find` and
 * check its bytes only when asked for it, so a bad value goes unnoticed until something reads it.
 * A typed reader that fails returns no value and puts a message in `error`.
 */
#include "FormData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes one name or value onto the end of `out`; false on a broken "%" escape.
bool decodeComponent(std::string_view in, std::string& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        // Runs without escapes go in whole.
        std::size_t plain = i;
        while (plain < in.size() && in[plain] != '+' && in[plain] != '%') {
            ++plain;
        }
        out.append(in.data() + i, plain - i);
        i = plain;
        if (i == in.size()) {
            break;
        }
        if (in[i] == '+') {
            out.push_back(' ');
            ++i;
            continue;
        }
        // An escape needs two characters after the "%". In "%41" the last one is at index 2,
        // inside the size of 3, and "A" comes out; "%4" has size 2 and is refused before `in[i +
        // 2]` is read.
        if (i + 2 >= in.size()) {
            return false;
        }
        int high = hexValue(in[i + 1]);
        int low = hexValue(in[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 3;
    }
    return true;
}

bool isIdChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.';
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// The lead byte gives the length, each continuation byte adds six bits, and the finished code
// point is then judged. Tabs and line breaks count as control characters, so text of several lines
// is refused; empty text passes.
bool isCleanUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                return false;
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop can read its
        // missing bytes.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // gives 0, below 0x80, and is refused as overlong; E2 82 AC gives 0x20AC, above 0x800, and
        // passes. The last range also refuses the control characters U+0080 to U+009F.
        static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0x80 && code < 0xA0)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<FormData> FormData::parse(std::string_view body, std::string& error) {
    // Fields keep offsets and sizes as 32-bit numbers, so this bound keeps the casts below from
    // losing bits.
    if (body.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "malformed form body: too long";
        return std::nullopt;
    }
    FormData form;
    // Decoding never makes a component longer.
    form.m_text.reserve(body.size());
    std::size_t start = 0;
    // The body is split at "&" before anything is decoded, so an escaped "%26" stays inside its
    // value. `start` may equal the size: an empty body, or one ending in "&", gives a last empty
    // pair that ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            // "a=1&&b=2" and a trailing "&" carry nothing; skipping them is what every form
            // decoder does.
            if (end == body.size()) {
                break;
            }
            continue;
        }
        std::size_t equals = pair.find('=');
        Field field;
        field.nameBegin = static_cast<std::uint32_t>(form.m_text.size());
        // Without a "=", `equals` is npos and the whole pair is a name with an empty value. Only
        // the first "=" splits: "a=b=c" gives "a" the value "b=c".
        const bool nameDecoded = decodeComponent(pair.substr(0, equals), form.m_text);
        field.nameSize = static_cast<std::uint32_t>(form.m_text.size() - field.nameBegin);
        field.valueBegin = static_cast<std::uint32_t>(form.m_text.size());
        if (!nameDecoded || (equals != std::string_view::npos &&
                             !decodeComponent(pair.substr(equals + 1), form.m_text))) {
            error = "malformed form body: broken %-escape";
            return std::nullopt;
        }
        field.valueSize = static_cast<std::uint32_t>(form.m_text.size() - field.valueBegin);
        const std::string_view name = form.nameOf(field);
        if (name.empty()) {
            error = "malformed form body: a parameter without a name";
            return std::nullopt;
        }
        if (field.valueSize > kMaxValueBytes) {
            error = "parameter " + std::string(name.substr(0, 32)) + " is too long";
            return std::nullopt;
        }
        if (form.m_count >= kMaxParameters) {
            error = "malformed form body: too many parameters";
            return std::nullopt;
        }
        // The new field is not counted yet, so `find` compares it with the earlier ones and cannot
        // match it with itself. Names are compared decoded: "a" and "%61" are the same parameter.
        if (form.find(name)) {
            error = "malformed form body: parameter given twice";
            return std::nullopt;
        }
        form.m_fields[form.m_count++] = field;
        if (end == body.size()) {
            break;
        }
    }
    return form;
}

const FormData::Field* FormData::find(std::string_view name) const {
    for (std::size_t i = 0; i < m_count; ++i) {
        if (nameOf(m_fields[i]) == name) {
            return &m_fields[i];
        }
    }
    return nullptr;
}

bool FormData::has(std::string_view name) const {
    return find(name) != nullptr;
}

std::string FormData::raw(std::string_view name) const {
    const Field* field = find(name);
    return field ? std::string(valueOf(*field)) : std::string();
}

std::optional<std::string> FormData::text(std::string_view name, std::size_t maxBytes,
                                          bool required, std::string& error) const {
    std::optional<std::string_view> value = textView(name, maxBytes, required, error);
    if (!value) {
        return std::nullopt;
    }
    return std::string(*value);
}

// The view points into `m_text`, so it is good only while this form lives unchanged. `required`
// refuses an absent parameter, not an empty one; a caller that needs content must check for it.
std::optional<std::string_view> FormData::textView(std::string_view name, std::size_t maxBytes,
                                                   bool required, std::string& error) const {
    const Field* field = find(name);
    if (!field) {
        if (required) {
            error = "missing parameter " + std::string(name);
            return std::nullopt;
        }
        return std::string_view();
    }
    const std::string_view value = valueOf(*field);
    if (value.size() > maxBytes) {
        error = "parameter " + std::string(name) + " is too long";
        return std::nullopt;
    }
    if (!isCleanUtf8(value)) {
        error = "parameter " + std::string(name) + " is not clean UTF-8 text";
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> FormData::unsignedNumber(std::string_view name, std::uint64_t max,
                                                      std::string& error) const {
    const Field* field = find(name);
    if (!field) {
        error = "missing parameter " + std::string(name);
        return std::nullopt;
    }
    const std::string_view digits = valueOf(*field);
    std::uint64_t value = 0;
    // `from_chars` stops at the first character it cannot use, so the end is compared too: "12a"
    // yields 12 but leaves "a" and is refused. A number too big for 64 bits shows in `code`;
    // leading zeros pass, and so does `max` itself.
    auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || code != std::errc() ||
        end != digits.data() + digits.size() || value > max) {
        error =
            "parameter " + std::string(name) + " is not a number from 0 to " + std::to_string(max);
        return std::nullopt;
    }
    return value;
}

std::optional<double> FormData::realNumber(std::string_view name, std::string& error) const {
    const Field* field = find(name);
    if (!field) {
        error = "missing parameter " + std::string(name);
        return std::nullopt;
    }
    const std::string_view text = valueOf(*field);
    double value = 0;
    // from_chars takes no leading "+" and no spaces: the game writes "%f", which has neither.
    auto [end, code] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // `from_chars` reads "inf" and "nan" as numbers, so `isfinite` has to turn them down. "1e999"
    // fails through `code`, and "0x10" stops after the "0" and fails on the end.
    if (text.empty() || code != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        error = "parameter " + std::string(name) + " is not a number";
        return std::nullopt;
    }
    return value;
}

// Scans by hand with one index, `i`, which moves past each piece once it is accepted. Elements are
// kept as text and not parsed as numbers, so 12 and "12" are the same id. A backslash escape
// inside a string is refused, as the backslash is no id character.
std::optional<std::vector<std::string>> FormData::idList(std::string_view name, std::size_t maxIds,
                                                         std::string& error) const {
    const Field* field = find(name);
    if (!field) {
        error = "missing parameter " + std::string(name);
        return std::nullopt;
    }
    const std::string_view text = valueOf(*field);
    const std::string bad = "parameter " + std::string(name) + " is not a JSON array of ids";
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && isJsonSpace(text[i])) {
            ++i;
        }
    };
    skipSpace();
    if (i >= text.size() || text[i] != '[') {
        error = bad;
        return std::nullopt;
    }
    ++i;
    std::vector<std::string> ids;
    std::set<std::string, std::less<>> seen;
    skipSpace();
    if (i < text.size() && text[i] == ']') {
        ++i;
    } else {
        while (true) {
            skipSpace();
            bool quoted = i < text.size() && text[i] == '"';
            if (quoted) {
                ++i;
            }
            std::size_t begin = i;
            while (i < text.size() && isIdChar(text[i])) {
                ++i;
            }
            std::string id(text.substr(begin, i - begin));
            if (quoted) {
                if (i >= text.size() || text[i] != '"') {
                    error = bad;
                    return std::nullopt;
                }
                ++i;
            }
            // An empty id also means a missing element: "[1,]" and "[,1]" get here with no
            // characters read.
            if (id.empty() || id.size() > 64) {
                error = bad;
                return std::nullopt;
            }
            // `seen` takes a copy, which leaves `id` free to be moved into the list. Repeats are
            // dropped before the count, so "[7,7,8]" fits a `maxIds` of 2.
            if (seen.insert(id).second) {
                ids.push_back(std::move(id));
                if (ids.size() > maxIds) {
                    error = "parameter " + std::string(name) + " lists more than " +
                            std::to_string(maxIds) + " ids";
                    return std::nullopt;
                }
            }
            skipSpace();
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == ']') {
                ++i;
                break;
            }
            error = bad;
            return std::nullopt;
        }
    }
    skipSpace();
    // Only white space may follow the "]"; without this test "[1]x" would pass.
    if (i != text.size()) {
        error = bad;
        return std::nullopt;
    }
    return ids;
}

} // namespace server
