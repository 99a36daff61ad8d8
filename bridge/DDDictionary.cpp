/*
 * Backs the text-to-text dictionary with an ordered map; lookups return copies, so a stored empty
 * value stays distinct from an absent key.
 */
#include "DDDictionary.h"

#include <utility>

DDDictionary* DDDictionary::create() {
    return engine::autoreleased(new DDDictionary);
}

void DDDictionary::setValue(const std::string& key, std::string value) {
    m_entries[key] = std::move(value);
}

std::optional<std::string> DDDictionary::valueForKey(const std::string& key) const {
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    return found->second;
}
