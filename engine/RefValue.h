#pragma once

#include "engine/Ref.h"
#include "engine/Value.h"

#include <string>

namespace engine {

/// A reference-counted value: an integer, boolean, real, text, array or dictionary (an engine
/// Value) that can travel where an engine object is expected — a menu item's user object, a
/// notification's payload, an entry of an object array. Reads of another kind convert as Value
/// does (never an exception).
class RefValue : public Ref {
public:
    /// A new autoreleased value.
    static RefValue* create(const Value& value);
    static RefValue* createWithInt(int value) { return create(Value(value)); }
    static RefValue* createWithBool(bool value) { return create(Value(value)); }
    static RefValue* createWithString(const std::string& value) { return create(Value(value)); }
    static RefValue* createWithDictionary(ValueMap value) {
        return create(Value(std::move(value)));
    }

    const Value& getValue() const { return m_value; }
    void setValue(const Value& value) { m_value = value; }
    int getIntValue() const { return m_value.asInt(); }
    bool getBoolValue() const { return m_value.asBool(); }
    double getDoubleValue() const { return m_value.asDouble(); }
    std::string getStringValue() const { return m_value.asString(); }
    /// The dictionary (empty when the value is not one).
    const ValueMap& getDictionary() const { return m_value.asValueMap(); }
    /// A dictionary member, or a null value.
    const Value& objectForKey(const std::string& key) const { return m_value[key]; }
    /// Sets a member, turning a non-dictionary value into an empty dictionary first.
    void setObject(const std::string& key, Value value);

    /// Reads a user object or payload as a RefValue (nullptr when it is something else).
    static RefValue* from(Ref* object) { return dynamic_cast<RefValue*>(object); }

protected:
    explicit RefValue(const Value& value) : m_value(value) {}
    ~RefValue() override;

private:
    Value m_value;
};

} // namespace engine
