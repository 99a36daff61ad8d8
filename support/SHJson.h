#pragma once

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SHSupports {

/// The one lenient JSON helper of the game: every JSON text (recordings, the protected store, the
/// two JSON files, server answers) is parsed and read through it. Parsing never throws, and the
/// typed readers accept what players' files and the server actually send: a string where a
/// number is expected converts as the C library's atoi / strtod would, a boolean read from a
/// string is true when the string is not empty, booleans read as numbers are 0 or 1, and a
/// missing or null member, an array or an object reads as the default (0, false or "").
/// Out-of-range numbers are clamped to the target type.
class SHJson {
public:
    /// Parses a JSON text (comments allowed, nesting depth limited); nullopt when it is not
    /// JSON. When error is given it receives the reader's message on failure.
    static std::optional<Json::Value> parse(std::string_view text, std::string* error = nullptr);

    /// Indented text in the layout of jsoncpp's styled writer, ending in a line feed
    /// (recordings, the protected store). String bytes are written as they are.
    static std::string styledString(const Json::Value& value);
    /// One-line text ending in a line feed, in the layout of jsoncpp's fast writer (files, id
    /// lists). String bytes are written as they are.
    static std::string fastString(const Json::Value& value);

    /// Lenient conversions of one value.
    static int asInt(const Json::Value& value, int defaultValue = 0);
    static unsigned asUInt(const Json::Value& value, unsigned defaultValue = 0);
    static std::int64_t asInt64(const Json::Value& value, std::int64_t defaultValue = 0);
    static double asDouble(const Json::Value& value, double defaultValue = 0.0);
    static float asFloat(const Json::Value& value, float defaultValue = 0.0f);
    static bool asBool(const Json::Value& value, bool defaultValue = false);
    static std::string asString(const Json::Value& value, const std::string& defaultValue = {});

    /// The member of an object, or a null value when value is not an object or has no such
    /// member (never throws, unlike jsoncpp's operator[] on arrays and scalars).
    static const Json::Value& member(const Json::Value& object, std::string_view key);
    /// The element of an array, or a null value when value is not an array or too short.
    static const Json::Value& element(const Json::Value& array, Json::ArrayIndex index);
    /// True when object is an object holding the key with a non-null value.
    static bool hasMember(const Json::Value& object, std::string_view key);

    /// Lenient conversions of an object's member; missing or null members give the default.
    static int getInt(const Json::Value& object, std::string_view key, int defaultValue = 0);
    static unsigned getUInt(const Json::Value& object, std::string_view key,
                            unsigned defaultValue = 0);
    static std::int64_t getInt64(const Json::Value& object, std::string_view key,
                                 std::int64_t defaultValue = 0);
    static double getDouble(const Json::Value& object, std::string_view key,
                            double defaultValue = 0.0);
    static float getFloat(const Json::Value& object, std::string_view key,
                          float defaultValue = 0.0f);
    static bool getBool(const Json::Value& object, std::string_view key, bool defaultValue = false);
    static std::string getString(const Json::Value& object, std::string_view key,
                                 const std::string& defaultValue = {});

    /// A text read as atoi reads it (leading spaces, sign, digits; 0 when there are none),
    /// clamped to the int range instead of overflowing. Stops at an embedded NUL.
    static int textToInt(std::string_view text);
    /// Same as textToInt, for the 64-bit range (atoll).
    static std::int64_t textToInt64(std::string_view text);
    /// A text read as strtod reads it (0 when it holds no number).
    static double textToDouble(std::string_view text);
    /// A double narrowed to float without leaving the float range undefined: values beyond it
    /// become infinities, as the hardware would give.
    static float narrowToFloat(double value);
};

} // namespace SHSupports
