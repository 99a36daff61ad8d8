#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

/// Writes compact JSON straight into a string, for answers built on the hot paths without a
/// document tree. Separators are placed by the writer; the caller opens and closes containers
/// in order and names every member of an object with `key` before its value. Times are whole
/// microseconds, so reals are written with six decimals, trailing zeros cut ("61.25", "0.0").
class JsonWriter {
public:
    /// Appends to `out`.
    explicit JsonWriter(std::string& out) : m_out(out) {}

    /// Opens an object.
    JsonWriter& beginObject();
    /// Closes the innermost object.
    JsonWriter& endObject();
    /// Opens an array.
    JsonWriter& beginArray();
    /// Closes the innermost array.
    JsonWriter& endArray();
    /// Names the next member of the innermost object.
    JsonWriter& key(std::string_view name);

    /// A string value, escaped.
    JsonWriter& value(std::string_view text);
    /// A string value, escaped (keeps a literal from turning into a bool).
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    /// An integer value.
    JsonWriter& value(std::int64_t number);
    /// An unsigned integer value.
    JsonWriter& unsignedValue(std::uint64_t number);
    /// A real value; NaN and infinities are written as null.
    JsonWriter& value(double number);
    /// A boolean value.
    JsonWriter& value(bool flag);
    /// A null value.
    JsonWriter& null();

private:
    // Puts the comma before a value or key that follows another in the same container.
    void separate();
    // Appends the separator, `open` (unless 0), `text` and `close` in one go; `text` and
    // `close` together are short (a number, a literal, a plain short string).
    void token(char open, std::string_view text, std::string_view close);
    // Appends `text` as a quoted string, escaped, then `close` (the closing quote and what
    // follows it).
    void string(std::string_view text, std::string_view close);

    std::string& m_out;
    // True right after a container opened or a key was written: no comma before what follows.
    bool m_fresh = true;
};

} // namespace server
