// Fuzzes the form decoder and every typed read of its fields.
#include "FormData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built with an explicit length, so zero bytes in the input stay in the body instead of ending
    // it.
    std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<server::FormData> form = server::FormData::parse(body, error);
    if (!form) {
        return 0;
    }
    // Each name goes through every kind of read, so a body like "lv=abc" also reaches the number
    // and id-list readers; results are dropped.
    for (const char* name : {"a", "lv", "score", "fuids", "nickname", ""}) {
        (void)form->text(name, 64, false, error);
        (void)form->unsignedNumber(name, UINT64_MAX, error);
        (void)form->realNumber(name, error);
        (void)form->idList(name, 100, error);
        (void)server::isCleanUtf8(form->raw(name));
    }
    return 0;
}
