#include "engine/ImageHeader.h"

#include <cstring>

namespace engine {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kPngSizeEnd = 24; // signature, IHDR length and type, width, height

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

unsigned bigEndian16(const std::uint8_t* p) {
    return unsigned(p[0]) << 8 | unsigned(p[1]);
}

std::optional<ImageSize> checked(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > std::uint32_t(kMaxImageSidePixels) ||
        height > std::uint32_t(kMaxImageSidePixels)) {
        return std::nullopt;
    }
    return ImageSize{int(width), int(height)};
}

std::optional<ImageSize> pngSize(const std::uint8_t* data, std::size_t size) {
    if (size < kPngSizeEnd || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return checked(bigEndian32(data + 16), bigEndian32(data + 20));
}

// Start-of-frame markers carry the size; C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding) share the range but are not frames.
bool isStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageSize> jpegSize(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 2; // after the start-of-image marker
    while (i + 1 < size) {
        if (data[i] != 0xFF) {
            return std::nullopt; // not at a marker: the file is broken
        }
        const std::uint8_t marker = data[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        i += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a segment
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return std::nullopt; // image data or its end before any frame header
        }
        if (i + 2 > size) {
            return std::nullopt;
        }
        const unsigned length = bigEndian16(data + i); // includes its own two bytes
        if (length < 2) {
            return std::nullopt;
        }
        if (isStartOfFrame(marker)) {
            // length, precision, height, width
            if (length < 7 || i + 7 > size) {
                return std::nullopt;
            }
            return checked(bigEndian16(data + i + 5), bigEndian16(data + i + 3));
        }
        i += length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> readImageSize(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) {
        return std::nullopt;
    }
    if (size >= sizeof kPngSignature &&
        std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0) {
        return pngSize(data, size);
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        return jpegSize(data, size);
    }
    return std::nullopt;
}

} // namespace engine
