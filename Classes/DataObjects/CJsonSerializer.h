#pragma once

#include "IJsonSerializable.h"

#include <json/value.h>

#include <string>
#include <vector>

/// Converts records to and from JSON values and texts. Reading is lenient and never throws.
class CJsonSerializer {
public:
    /// A JSON object filled by the record's `serialize`; a null value for a null record.
    static Json::Value serialize(const IJsonSerializable* object);
    /// Parses `text` and fills the record from it. False for a null record, an empty text, a
    /// text that is not JSON or JSON whose root is not an object; the record is then untouched.
    [[nodiscard]] static bool deserialize(IJsonSerializable* object, const std::string& text);

    /// A JSON array of the numbers, in order ([] when empty).
    static Json::Value serialize(const std::vector<unsigned>& values);
    /// Clears `values` and appends every element of the array `value`, read as unsigned numbers;
    /// anything but an array leaves `values` empty.
    static void deserialize(std::vector<unsigned>& values, const Json::Value& value);

    /// The value of a JSON text; a null value when it does not parse.
    static Json::Value string2JsonObject(const std::string& text);
};
