/*
 * Turns records into JSON values and back, leaving the fields to each record's own `serialize` and
 * `deserialize`. Text goes through `SHJson::parse`, whose empty optional marks a failure, so
 * callers get false or a null value.
 */
#include "CJsonSerializer.h"

#include "SHJson.h"

using SHSupports::SHJson;

Json::Value CJsonSerializer::serialize(const IJsonSerializable* object) {
    if (object == nullptr) {
        return Json::Value(Json::nullValue);
    }
    Json::Value root(Json::objectValue);
    object->serialize(root);
    return root;
}

bool CJsonSerializer::deserialize(IJsonSerializable* object, const std::string& text) {
    if (object == nullptr || text.empty()) {
        return false;
    }
    const std::optional<Json::Value> root = SHJson::parse(text);
    // Checked before the record is called, so a failed parse or a root such as [1,2] cannot leave
    // it half filled.
    if (!root || !root->isObject()) {
        return false;
    }
    object->deserialize(*root);
    return true;
}

Json::Value CJsonSerializer::serialize(const std::vector<unsigned>& values) {
    Json::Value array(Json::arrayValue);
    for (unsigned value : values) {
        array.append(Json::Value(value));
    }
    return array;
}

void CJsonSerializer::deserialize(std::vector<unsigned>& values, const Json::Value& value) {
    values.clear();
    if (!value.isArray()) {
        return;
    }
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        // Each element adds one entry, so positions in `values` match those in the array.
        values.push_back(SHJson::asUInt(value[i]));
    }
}

Json::Value CJsonSerializer::string2JsonObject(const std::string& text) {
    std::optional<Json::Value> value = SHJson::parse(text);
    return value ? std::move(*value) : Json::Value(Json::nullValue);
}
