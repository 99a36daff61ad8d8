#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// JSON text for the tools' output, written member by member so objects keep the order people
/// read them in. Strings are fully escaped: quote, backslash and every control character (as
/// \u00XX), and bytes that are not UTF-8 become U+FFFD, so the output is always valid JSON
/// whatever a file name or a stored text holds. Floats are written with the fewest digits that
/// read back to the same value, always as reals ("44.0"); infinities and NaN, which JSON cannot
/// hold, are written as null.
///
///     JsonWriter json;
///     json.beginObject().field("frames", 42).key("bike").beginArray().value(1.5f).endArray();
///     json.endObject();
///     std::puts(json.text().c_str());
class JsonWriter {
public:
    /// Opens an object or an array (as a value: after a key, in an array, or at the top); each
    /// is closed by its own end call.
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();

    /// The name of the next member of the open object.
    JsonWriter& key(std::string_view name);

    /// One value.
    JsonWriter& value(bool flag);
    JsonWriter& value(int number);
    JsonWriter& value(long long number);
    JsonWriter& value(unsigned long long number);
    JsonWriter& value(unsigned number) { return value(static_cast<unsigned long long>(number)); }
    JsonWriter& value(long number) { return value(static_cast<long long>(number)); }
    JsonWriter& value(unsigned long number) {
        return value(static_cast<unsigned long long>(number));
    }
    JsonWriter& value(float number);
    JsonWriter& value(double number);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(std::nullptr_t);
    /// A jsoncpp value, written with the same escaping (its members in jsoncpp's order).
    JsonWriter& value(const Json::Value& tree);
    /// A number with exactly `decimals` digits after the point (as the game shows seconds).
    JsonWriter& fixed(double number, int decimals);

    /// `key(name)` and then `value(v)`.
    template <typename T> JsonWriter& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

    /// The text so far; complete once every object and array opened is closed.
    const std::string& text() const { return m_text; }

    /// `text` is text: UTF-8 without control characters other than tab, line feed and
    /// carriage return.
    static bool isText(std::string_view text);

    /// `text` as a JSON string literal, quotes included.
    static std::string quoted(std::string_view text);

private:
    void beforeValue();
    JsonWriter& raw(std::string_view text);

    std::string m_text;
    /// One entry per open object or array: true until its first element is written.
    std::vector<bool> m_first;
    bool m_afterKey = false;
};
