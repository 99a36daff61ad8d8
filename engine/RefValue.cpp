/*
 * Builds autoreleased values and sets dictionary members in place.
 */
#include "engine/RefValue.h"

namespace engine {

RefValue* RefValue::create(const Value& value) {
    return autoreleased(new RefValue(value));
}

RefValue::~RefValue() = default;

void RefValue::setObject(const std::string& key, Value value) {
    ValueMap members;
    if (m_value.getType() == Value::Type::Map) {
        // Swapping moves the existing members out without copying them; they go back in below.
        members.swap(m_value.asValueMap());
    }
    members[key] = std::move(value);
    m_value = Value(std::move(members));
}

} // namespace engine
