// Any bytes given to the property-list reader: it never crashes, and whatever it accepts is a
// dictionary whose every value can be read as each kind.
#include "engine/FileUtils.h"
#include "engine/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readEverything(const engine::Value& value, int depth) {
    (void)value.asString();
    (void)value.asInt();
    (void)value.asInt64();
    (void)value.asDouble();
    (void)value.asFloat();
    (void)value.asBool();
    (void)value["element"];
    if (depth > 300) {
        std::abort(); // the reader bounds nesting well below this
    }
    for (const engine::Value& item : value.asValueVector()) {
        readEverything(item, depth + 1);
    }
    for (const auto& [key, member] : value.asValueMap()) {
        readEverything(member, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = engine::FileUtils::valueMapFromPlistData(data, size);
    if (root) {
        readEverything(engine::Value(*root), 0);
    }
    return 0;
}
