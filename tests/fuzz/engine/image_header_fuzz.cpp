// Any bytes as a picture file: the header reader never reads past the bytes and states only
// sizes in range, and the decoder gives either nothing or exactly the picture the header states.
#include "engine/ImageHeader.h"
#include "engine/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

// SDL keeps its error text in a per-thread buffer it allocates once and frees at thread exit,
// which the main thread never reaches.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<engine::ImageSize> stated = engine::readImageSize(data, size);
    if (stated &&
        (stated->width <= 0 || stated->height <= 0 || stated->width > engine::kMaxImageSidePixels ||
         stated->height > engine::kMaxImageSidePixels)) {
        std::abort();
    }
    const engine::Image image = engine::Image::decode(data, size);
    if (!image.empty()) {
        if (!stated || image.width != stated->width || image.height != stated->height ||
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
            std::abort();
        }
    }
    return 0;
}
