// Language-file parsing: any bytes parse without a crash, and what comes out obeys the format
// (non-empty keys and values without quotes, values without ';', entries within the limit).
#include "SHLanguages.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> table;
    SHLanguages::parseLanguageText(text, table);
    for (const auto& [key, value] : table) {
        if (key.empty() || value.empty() || key.find('"') != std::string::npos ||
            value.find('"') != std::string::npos || key.find(';') != std::string::npos ||
            value.find(';') != std::string::npos ||
            key.size() + value.size() >= SHLanguages::kMaxEntryLength) {
            __builtin_trap();
        }
    }
    // Parsing the same text twice gives the same table.
    std::map<std::string, std::string> again;
    SHLanguages::parseLanguageText(text, again);
    if (again != table) {
        __builtin_trap();
    }
    return 0;
}
