#pragma once

#include "engine/Ref.h"

#include <map>
#include <optional>
#include <string>

/// A text-to-text dictionary that can travel as a notification's object, e.g. the remote
/// notification posted as DDApplication::kNotification.
class DDDictionary : public engine::Ref {
public:
    /// An empty, autoreleased dictionary.
    static DDDictionary* create();

    /// Sets `key` to `value`, replacing an earlier value.
    void setValue(const std::string& key, std::string value);
    /// The value of `key`; nothing when the key is absent.
    std::optional<std::string> valueForKey(const std::string& key) const;
    /// Every entry, ordered by key.
    const std::map<std::string, std::string>& entries() const { return m_entries; }

    DDDictionary() = default;

private:
    std::map<std::string, std::string> m_entries;
};
