#pragma once

#include <cstddef>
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
    /// A time of `micros` whole microseconds, in seconds as `value(double)` writes them
    /// ("61.25", "0.0"), worked out from the integer (no real number formatted).
    JsonWriter& secondsValue(std::int64_t micros);
    /// A boolean value.
    JsonWriter& value(bool flag);
    /// A null value.
    JsonWriter& null();

    /// Room for one short token (a number, a literal, a short plain string and its quotes), in
    /// bytes.
    static constexpr std::size_t kTokenBytes = 128;
    /// Room for a waiting member name with its quotes, colon and comma, in bytes.
    static constexpr std::size_t kKeyBytes = 64;

private:
    // Writes the waiting member name, then the comma before a value or key that follows another
    // in the same container.
    void separate();
    // Writes the waiting member name, if any.
    void flushKey();
    // Appends the waiting member name, the separator, `open` (unless 0), `text` and `close` in
    // one go; `text` and `close` together take at most `kTokenBytes - 2` bytes.
    void token(char open, std::string_view text, std::string_view close);
    // Appends `text` as a quoted string, escaped, then `close` (the closing quote and what
    // follows it).
    void string(std::string_view text, std::string_view close);

    std::string& m_out;
    // True right after a container opened or a key was written: no comma before what follows.
    bool m_fresh = true;
    // A member name written by `key` that waits for its value: the two go in with one append.
    char m_key[kKeyBytes]{};
    std::size_t m_keySize = 0;
};

} // namespace server
