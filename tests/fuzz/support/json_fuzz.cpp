// Any text given to the JSON helper: it never throws or crashes, every reader answers, and what
// it parsed survives a write and a second parse.
#include "SHJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using SHSupports::SHJson;

namespace {

void readEverything(const Json::Value& value, int depth) {
    (void)SHJson::asInt(value);
    (void)SHJson::asUInt(value);
    (void)SHJson::asInt64(value);
    (void)SHJson::asDouble(value);
    (void)SHJson::asFloat(value);
    (void)SHJson::asBool(value);
    (void)SHJson::asString(value);
    (void)SHJson::getInt(value, "time");
    (void)SHJson::getString(value, "video");
    (void)SHJson::element(value, 0);
    if (depth > 64 || !(value.isArray() || value.isObject())) {
        return;
    }
    for (const Json::Value& child : value) {
        readEverything(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Json::Value> root = SHJson::parse(text);
    if (!root) {
        return 0;
    }
    readEverything(*root, 0);
    const std::optional<Json::Value> again = SHJson::parse(SHJson::fastString(*root));
    const std::optional<Json::Value> styled = SHJson::parse(SHJson::styledString(*root));
    if (!again || !styled) {
        std::abort();
    }
    return 0;
}
