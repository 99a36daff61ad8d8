/*
 * Checks that readImageSize finds width and height in the leading bytes of PNG and JPEG data and
 * returns nothing for damaged or foreign input. The first test builds headers byte by byte with
 * small helpers, so that a case can break one detail at a time. The second takes real files and
 * compares the stated size with what Image::load decodes.
 */
#include "engine/ImageHeader.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::ImageSize;
using engine::kMaxImageSidePixels;
using engine::readImageSize;

// Gives 29 bytes: the signature, the chunk length 13, the chunk name, then width and height with
// the highest byte first, and five more. A width of 960 becomes 0, 0, 3, 0xC0.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, const char* chunk = "IHDR") {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    b.reserve(33);
    for (int i = 0; i < 4; ++i) {
        b.push_back(std::uint8_t(chunk[i]));
    }
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(std::uint8_t(v >> shift));
        }
    }
    b.insert(b.end(), {8, 6, 0, 0, 0}); // depth, colour type, methods
    return b;
}

// A JPEG's start, a segment of `marker` with `body`, and so on, as listed.
Bytes jpeg(std::initializer_list<std::pair<std::uint8_t, Bytes>> segments) {
    Bytes b = {0xFF, 0xD8};
    for (const auto& [marker, body] : segments) {
        b.insert(b.end(), {0xFF, marker});
        if (marker == 0xFF) {
            continue; // a fill byte before the next marker
        }
        // The length field counts its own two bytes: the 14 bytes of app0 are announced as 16.
        const std::size_t length = body.size() + 2;
        b.insert(b.end(), {std::uint8_t(length >> 8), std::uint8_t(length)});
        b.insert(b.end(), body.begin(), body.end());
    }
    return b;
}

// precision, height, width, one component
Bytes frame(unsigned width, unsigned height) {
    // Height precedes width in the bytes, the reverse of the arguments: frame(5, 3) starts 8, 0,
    // 3, 0, 5. Unequal sides in the cases make a swap show.
    return {8,
            std::uint8_t(height >> 8),
            std::uint8_t(height),
            std::uint8_t(width >> 8),
            std::uint8_t(width),
            1,
            1,
            0x11,
            0};
}

Bytes readFile(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty vector, because the iterators compare equal at
    // once.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ImageHeaderTest, SizesComeFromPngAndJpegHeadersAndBrokenOnesAreRefused) {
    const Bytes app0 = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // Zeros on purpose of the cases that use it: if this body were taken for a frame, its sides
    // would read as 0 and the 7 by 9 frame after it would be missed.
    const Bytes huffman(20, 0);
    const Bytes png = pngHeader(960, 640);
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<ImageSize> size;
    };
    // The PNG height occupies bytes 20 to 23, so the case cut to 23 bytes lacks just its last one.
    const std::vector<Case> cases = {
        {"png", png, ImageSize{960, 640}},
        {"png cut inside the height", Bytes(png.begin(), png.begin() + 23), std::nullopt},
        {"png whose first chunk is not IHDR", pngHeader(960, 640, "IDAT"), std::nullopt},
        {"png of width 0", pngHeader(0, 640), std::nullopt},
        {"png one pixel too wide", pngHeader(kMaxImageSidePixels + 1, 1), std::nullopt},
        {"png of the largest side", pngHeader(kMaxImageSidePixels, 1),
         ImageSize{kMaxImageSidePixels, 1}},
        {"png with a height above 2^31", pngHeader(1, 0x80000000u), std::nullopt},
        {"baseline jpeg after its metadata", jpeg({{0xE0, app0}, {0xC0, frame(5, 3)}}),
         ImageSize{5, 3}},
        {"progressive jpeg", jpeg({{0xC2, frame(640, 480)}}), ImageSize{640, 480}},
        {"huffman tables share the frame range but are skipped",
         jpeg({{0xC4, huffman}, {0xFF, {}}, {0xC1, frame(7, 9)}}), ImageSize{7, 9}},
        {"image data before any frame", jpeg({{0xDA, huffman}, {0xC0, frame(5, 3)}}), std::nullopt},
        {"frame cut short",
         [] {
             Bytes b = jpeg({{0xC0, frame(5, 3)}});
             // Of the 15 bytes 9 remain, ending right after the height, so the width is missing.
             b.resize(b.size() - 6);
             return b;
         }(),
         std::nullopt},
        {"segment length below its own two bytes", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 1},
         std::nullopt},
        {"jpeg of height 0", jpeg({{0xC0, frame(5, 0)}}), std::nullopt},
        {"garbage between segments",
         [] {
             Bytes b = jpeg({{0xE0, Bytes(4, 0)}});
             b.push_back(0x42);
             return b;
         }(),
         std::nullopt},
        {"neither format", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageSize> size = readImageSize(c.bytes.data(), c.bytes.size());
        // Stops here on a mismatch, since the lines below read c.size, which may be empty.
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
    }
    // 24 bytes would be enough for a PNG's size, so the null pointer itself has to be refused, not
    // the count.
    EXPECT_FALSE(readImageSize(nullptr, 24));
}

TEST(ImageHeaderTest, RealFilesStateTheSizeTheyDecodeTo) {
    const std::filesystem::path jpegFile =
        std::filesystem::path(VELORAK_SOURCE_DIR) / "tests/engine/pictures/red-5x3.jpg";
    // Named after the process: a checkout's suites and its sanitizer build's may run at once.
    const std::string pngFile =
        ::testing::TempDir() + "velorak-image-header-" + std::to_string(::getpid()) + ".png";
    engine::Image picture;
    picture.width = 4;
    // Unequal sides again, and 4 * 7 pixels of four bytes, all 255.
    picture.height = 7;
    picture.pixels.assign(4 * 7 * 4, 255);
    ASSERT_TRUE(picture.savePng(pngFile));
    for (const std::filesystem::path& path : {jpegFile, std::filesystem::path(pngFile)}) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = readFile(path);
        const std::optional<ImageSize> size = readImageSize(bytes.data(), bytes.size());
        const engine::Image decoded = engine::Image::load(path.string());
        ASSERT_TRUE(size.has_value());
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(size->width, decoded.width);
        EXPECT_EQ(size->height, decoded.height);
    }
    std::filesystem::remove(pngFile);
}

} // namespace
