#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

/// A property-list value: null, boolean, integer, real, text, array or dictionary. Every scalar
/// reads as text too (the level loader reads numbers that were written as strings and the other
/// way round); reads of the wrong kind give the neutral value, never an exception.
class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Vector, Map };

    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(static_cast<long long>(v)) {}
    Value(long long v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(const char* v) : m_data(std::string(v)) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(ValueVector v) : m_data(std::move(v)) {}
    Value(ValueMap v) : m_data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return getType() == Type::Null; }

    /// Text of a scalar: "true"/"false", integers in decimal, reals with up to 17 significant
    /// digits; "" for null, arrays and dictionaries.
    std::string asString() const;
    /// Integer of a scalar; text is read as atoi does.
    int asInt() const;
    long long asInt64() const;
    /// Real of a scalar; text is read as strtod does.
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    /// Boolean of a scalar; text is true for "true", "yes" or a non-zero number.
    bool asBool() const;

    /// Empty when not an array / dictionary.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    /// Dictionary member or a null value.
    const Value& operator[](const std::string& key) const;

private:
    std::variant<std::monostate, bool, long long, double, std::string, ValueVector, ValueMap>
        m_data;
};

} // namespace engine
