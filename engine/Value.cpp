#include "engine/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <strings.h>

namespace engine {

namespace {

const Value& nullValue() {
    static const Value value;
    return value;
}

// Reals beyond the integer range clamp instead of overflowing (the conversion would be undefined).
template <typename Int> Int clampedFromReal(double v) {
    // NaN fails both range comparisons below, so without this test it would reach the cast.
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= kLow) {
        return std::numeric_limits<Int>::min();
    }
    // For long long the maximum, 2^63 - 1, rounds up to 2^63 as a double. Comparing with >= also
    // stops 2^63 itself, which the cast could not represent.
    if (v >= kHigh) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(v);
}

// atoi's reading (leading blanks, sign, digits, anything after ignored) without its undefined
// behaviour on overflow: strtoll clamps to the range.
long long integerFromText(const std::string& text) {
    // Text without leading digits gives 0, and reading stops at a decimal point or exponent: "3.9"
    // gives 3 and "1e3" gives 1.
    return std::strtoll(text.c_str(), nullptr, 10);
}

} // namespace

std::string Value::asString() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(m_data) ? "true" : "false";
    case Type::Integer:
        return std::to_string(std::get<long long>(m_data));
    case Type::Real: {
        // The shortest text that reads back to the same double (at most 17 significant digits).
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(m_data));
        return std::string(buffer, result.ptr);
    }
    case Type::String:
        return std::get<std::string>(m_data);
    default:
        return {};
    }
}

// Narrows the 64-bit reading, so every kind shares its conversion rules and then clamps: a real of
// 3e9 becomes 3000000000 and then INT_MAX.
int Value::asInt() const {
    const long long v = asInt64();
    if (v < INT_MIN) {
        return INT_MIN;
    }
    if (v > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(v);
}

long long Value::asInt64() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Integer:
        return std::get<long long>(m_data);
    case Type::Real:
        return clampedFromReal<long long>(std::get<double>(m_data));
    case Type::String:
        return integerFromText(std::get<std::string>(m_data));
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(m_data) ? 1.0 : 0.0;
    case Type::Integer:
        // Above 2^53 not every integer has an exact double: 9007199254740993 reads as
        // 9007199254740992.
        return static_cast<double>(std::get<long long>(m_data));
    case Type::Real:
        return std::get<double>(m_data);
    case Type::String:
        return std::strtod(std::get<std::string>(m_data).c_str(), nullptr);
    default:
        return 0.0;
    }
}

bool Value::asBool() const {
    switch (getType()) {
    case Type::Boolean:
        return std::get<bool>(m_data);
    case Type::Integer:
        return std::get<long long>(m_data) != 0;
    case Type::Real:
        return std::get<double>(m_data) != 0.0;
    case Type::String: {
        const std::string& text = std::get<std::string>(m_data);
        if (strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "yes") == 0) {
            return true;
        }
        // "no" and "false" need no case of their own: they hold no leading number, so strtod gives
        // 0. "0.5" counts as true.
        const double number = std::strtod(text.c_str(), nullptr);
        return number != 0.0 && !std::isnan(number);
    }
    default:
        return false;
    }
}

const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    const auto* vector = std::get_if<ValueVector>(&m_data);
    return vector != nullptr ? *vector : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    const auto* map = std::get_if<ValueMap>(&m_data);
    return map != nullptr ? *map : empty;
}

ValueVector& Value::asValueVector() {
    if (auto* vector = std::get_if<ValueVector>(&m_data)) {
        return *vector;
    }
    // Careful: callers may write through the reference; a fresh scratch each time keeps one
    // wrong-kind access from leaking into the next.
    thread_local ValueVector scratch;
    // This empties whatever an earlier wrong-kind call on the same thread returned, even one made
    // on another Value, so such a reference must not be kept.
    scratch.clear();
    return scratch;
}

ValueMap& Value::asValueMap() {
    if (auto* map = std::get_if<ValueMap>(&m_data)) {
        return *map;
    }
    // Writes to this map never reach the Value itself, which keeps its kind and contents.
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const Value& Value::operator[](const std::string& key) const {
    const auto* map = std::get_if<ValueMap>(&m_data);
    if (map == nullptr) {
        return nullValue();
    }
    // Looking up with find leaves the map unchanged when the key is missing. Lookups can be
    // chained: if "a" is absent, v["a"]["b"] still ends at the shared value.
    const auto found = map->find(key);
    return found != map->end() ? found->second : nullValue();
}

} // namespace engine
