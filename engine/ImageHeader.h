#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

/// Pictures larger than this on a side are refused: no picture of the game comes near it, and a
/// broken header must not make anyone allocate gigabytes.
constexpr int kMaxImageSidePixels = 16384;

/// Width and height of a picture in pixels.
struct ImageSize {
    int width = 0;
    int height = 0;
};

/// The size a PNG (IHDR) or baseline/progressive JPEG (SOF marker) file states in its header,
/// read without decoding anything; nullopt when the bytes are neither, the header is cut short,
/// or a side is 0 or above kMaxImageSidePixels.
std::optional<ImageSize> readImageSize(const std::uint8_t* data, std::size_t size);

} // namespace engine
