// Entries of the protected store sit in the stored settings, where anyone with a settings editor
// can change them: any entry text is either verified or rejected, never a crash, and a stored map
// text of any shape merges safely.
#include "SHUserDefault.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

using SHSupports::SHUserDefault;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> verified = SHUserDefault::verifyEntry(input);
    if (verified && SHUserDefault::verifyEntry(SHUserDefault::makeEntry(*verified)) != verified) {
        std::abort();
    }
    // The input as a value: it round-trips through its entry, and as a map text it merges safely.
    if (SHUserDefault::verifyEntry(SHUserDefault::makeEntry(input)) != std::string(input)) {
        std::abort();
    }
    std::map<int, int> map{{0, 1}};
    SHUserDefault::mergeMapText(input, map);
    if (map.at(0) != 1) {
        std::abort();
    }
    return 0;
}
