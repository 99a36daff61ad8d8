#pragma once

#include <json/value.h>

/// A record that can be written to and read from a JSON object.
class IJsonSerializable {
public:
    virtual ~IJsonSerializable() = default;
    /// Writes the record's members into the JSON object `root`.
    virtual void serialize(Json::Value& root) const = 0;
    /// Reads the record's members from `root`; missing or unreadable members get their defaults.
    virtual void deserialize(const Json::Value& root) = 0;
};
