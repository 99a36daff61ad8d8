#include "SHJson.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>

namespace SHSupports {

namespace {

// Doubles are clamped before any cast to an integer: an out-of-range cast is undefined and
// jsoncpp's own accessors throw on it.
template <typename Integer> Integer clampDouble(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLow = static_cast<double>(std::numeric_limits<Integer>::min());
    // max() + 1 is a power of two and exact as a double; max() itself may not be.
    constexpr double kHighExclusive =
        static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1) * 2.0;
    if (value <= kLow) {
        return std::numeric_limits<Integer>::min();
    }
    if (value >= kHighExclusive) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

template <typename Integer> Integer clampInt64(std::int64_t value) {
    if (value < static_cast<std::int64_t>(std::numeric_limits<Integer>::min())) {
        return std::numeric_limits<Integer>::min();
    }
    if (static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)) >
        static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

template <typename Integer> Integer clampUInt64(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

// Every integer reader goes through the widest form and clamps once.
template <typename Integer> Integer integerOf(const Json::Value& value, Integer defaultValue) {
    switch (value.type()) {
    case Json::intValue:
        return clampInt64<Integer>(value.asInt64());
    case Json::uintValue:
        return clampUInt64<Integer>(value.asUInt64());
    case Json::realValue:
        return clampDouble<Integer>(value.asDouble());
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    case Json::stringValue:
        return clampInt64<Integer>(SHJson::textToInt64(value.asString()));
    default:
        return defaultValue;
    }
}

bool holdsInfinity(const Json::Value& value) {
    if (value.isArray() || value.isObject()) {
        for (const Json::Value& child : value) {
            if (holdsInfinity(child)) {
                return true;
            }
        }
        return false;
    }
    return value.type() == Json::realValue && std::isinf(value.asDouble());
}

void replaceInfinities(Json::Value& value) {
    if (value.isArray() || value.isObject()) {
        for (Json::Value& child : value) {
            replaceInfinities(child);
        }
    } else if (value.type() == Json::realValue && std::isinf(value.asDouble())) {
        value = std::copysign(DBL_MAX, value.asDouble());
    }
}

// jsoncpp writes an infinite real as 1e+9999, which no JSON reader (jsoncpp's own included)
// reads back: a record holding one, such as an out-of-range float read leniently from a file,
// would be saved as a file the game cannot read again. Infinities are written as the largest
// finite double of their sign instead, which reads back and narrows to the same float. NaN is
// already written as null, which reads as the default.
template <typename Write>
std::string writtenWithFiniteReals(const Json::Value& value, Write write) {
    if (!holdsInfinity(value)) {
        return write(value);
    }
    Json::Value finite = value;
    replaceInfinities(finite);
    return write(finite);
}

} // namespace

std::optional<Json::Value> SHJson::parse(std::string_view text, std::string* error) {
    if (text.empty()) {
        if (error != nullptr) {
            *error = "empty text";
        }
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& exception) {
        // jsoncpp throws when the nesting is deeper than its limit.
        errors = exception.what();
    }
    if (!parsed) {
        if (error != nullptr) {
            *error = errors;
        }
        return std::nullopt;
    }
    return root;
}

// Both writers pass string bytes through as they are. jsoncpp's own styled and fast writers
// escape non-ASCII text and replace bytes that are not UTF-8 by U+FFFD, so a text would not read
// back as it was written: a protected-store value would then fail its digest.
std::string SHJson::styledString(const Json::Value& value) {
    return writtenWithFiniteReals(value, [](const Json::Value& finite) {
        Json::StreamWriterBuilder builder;
        builder["emitUTF8"] = true;
        std::string text = finite.hasComment(Json::commentBefore) ? "\n" : "";
        text += Json::writeString(builder, finite);
        text += '\n';
        return text;
    });
}

std::string SHJson::fastString(const Json::Value& value) {
    return writtenWithFiniteReals(value, [](const Json::Value& finite) {
        Json::StreamWriterBuilder builder;
        builder["emitUTF8"] = true;
        builder["indentation"] = "";
        builder["commentStyle"] = "None";
        std::string text = Json::writeString(builder, finite);
        text += '\n';
        return text;
    });
}

int SHJson::asInt(const Json::Value& value, int defaultValue) {
    return integerOf<int>(value, defaultValue);
}

unsigned SHJson::asUInt(const Json::Value& value, unsigned defaultValue) {
    return integerOf<unsigned>(value, defaultValue);
}

std::int64_t SHJson::asInt64(const Json::Value& value, std::int64_t defaultValue) {
    return integerOf<std::int64_t>(value, defaultValue);
}

double SHJson::asDouble(const Json::Value& value, double defaultValue) {
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return value.asDouble();
    case Json::booleanValue:
        return value.asBool() ? 1.0 : 0.0;
    case Json::stringValue:
        return textToDouble(value.asString());
    default:
        return defaultValue;
    }
}

float SHJson::asFloat(const Json::Value& value, float defaultValue) {
    if (value.isNull() || value.isArray() || value.isObject()) {
        return defaultValue;
    }
    return narrowToFloat(asDouble(value));
}

bool SHJson::asBool(const Json::Value& value, bool defaultValue) {
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return value.asInt64() != 0;
    case Json::uintValue:
        return value.asUInt64() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        return value.getString(&begin, &end) && begin != end;
    }
    default:
        return defaultValue;
    }
}

std::string SHJson::asString(const Json::Value& value, const std::string& defaultValue) {
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asString();
    default:
        return defaultValue;
    }
}

const Json::Value& SHJson::member(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) {
        return Json::Value::nullSingleton();
    }
    const Json::Value* found = object.find(key.data(), key.data() + key.size());
    return found != nullptr ? *found : Json::Value::nullSingleton();
}

const Json::Value& SHJson::element(const Json::Value& array, Json::ArrayIndex index) {
    if (!array.isArray() || index >= array.size()) {
        return Json::Value::nullSingleton();
    }
    return array[index];
}

bool SHJson::hasMember(const Json::Value& object, std::string_view key) {
    return !member(object, key).isNull();
}

int SHJson::getInt(const Json::Value& object, std::string_view key, int defaultValue) {
    return asInt(member(object, key), defaultValue);
}

unsigned SHJson::getUInt(const Json::Value& object, std::string_view key, unsigned defaultValue) {
    return asUInt(member(object, key), defaultValue);
}

std::int64_t SHJson::getInt64(const Json::Value& object, std::string_view key,
                              std::int64_t defaultValue) {
    return asInt64(member(object, key), defaultValue);
}

double SHJson::getDouble(const Json::Value& object, std::string_view key, double defaultValue) {
    return asDouble(member(object, key), defaultValue);
}

float SHJson::getFloat(const Json::Value& object, std::string_view key, float defaultValue) {
    return asFloat(member(object, key), defaultValue);
}

bool SHJson::getBool(const Json::Value& object, std::string_view key, bool defaultValue) {
    return asBool(member(object, key), defaultValue);
}

std::string SHJson::getString(const Json::Value& object, std::string_view key,
                              const std::string& defaultValue) {
    return asString(member(object, key), defaultValue);
}

int SHJson::textToInt(std::string_view text) {
    return clampInt64<int>(textToInt64(text));
}

std::int64_t SHJson::textToInt64(std::string_view text) {
    // A copy gives the terminating NUL strtoll needs; like atoll it stops at an embedded NUL.
    const std::string terminated(text);
    const long long parsed = std::strtoll(terminated.c_str(), nullptr, 10);
    // On overflow strtoll already answers LLONG_MAX / LLONG_MIN: the clamp we want.
    return static_cast<std::int64_t>(parsed);
}

double SHJson::textToDouble(std::string_view text) {
    const std::string terminated(text);
    return std::strtod(terminated.c_str(), nullptr);
}

float SHJson::narrowToFloat(double value) {
    if (value > static_cast<double>(FLT_MAX)) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -static_cast<double>(FLT_MAX)) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace SHSupports
