/*
 * Converts between encoded pictures and the engine's premultiplied RGBA `Image`, through
 * SDL_image. Decoding wraps the caller's bytes in a stream, loads a surface and premultiplies it;
 * saving reverses the premultiplication in a copy and writes that as PNG. Failures come back as an
 * empty image or false.
 */
#include "engine/backends/SDLImageCodec.h"

#include "engine/backends/SDLThreadState.h"

#include "engine/ImageHeader.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <limits>
#include <memory>

namespace engine {

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Takes ownership of `decoded` and frees it on every path; null, an out-of-range size or a failed
// conversion gives an empty image.
Image fromSurface(SDL_Surface* decoded) {
    Image image;
    if (decoded == nullptr) {
        return image;
    }
    SurfacePtr source(decoded, &SDL_FreeSurface);
    if (source->w <= 0 || source->h <= 0 || source->w > kMaxImageSidePixels ||
        source->h > kMaxImageSidePixels) {
        return image;
    }
    // RGBA32 is R, G, B, A in memory order on every machine.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(source.get(), SDL_PIXELFORMAT_RGBA32, 0),
                    &SDL_FreeSurface);
    if (!rgba) {
        return image;
    }
    if (SDL_LockSurface(rgba.get()) != 0) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    image.pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
    const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < image.height; ++y) {
        // Source rows are `pitch` bytes apart, which may be more than width * 4, while the output
        // is tightly packed.
        const std::uint8_t* in = rows + static_cast<std::size_t>(y) * rgba->pitch;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (std::size_t x = 0; x < rowBytes; x += 4) {
            const unsigned alpha = in[x + 3];
            for (int c = 0; c < 3; ++c) {
                // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where
                // plain division would give 100.
                out[x + c] = static_cast<std::uint8_t>((in[x + c] * alpha + 127) / 255);
            }
            out[x + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
    SDL_UnlockSurface(rgba.get());
    return image;
}

} // namespace

SDLImageCodec::SDLImageCodec() {
    constexpr int kFormats = IMG_INIT_PNG | IMG_INIT_JPG;
    // IMG_Init returns the formats that are ready, so both bits are tested. A missing decoder is
    // only logged and the codec is still constructed.
    if ((IMG_Init(kFormats) & kFormats) != kFormats) {
        log("pictures: the PNG or JPEG decoder is missing (%s)", IMG_GetError());
    }
}

Image SDLImageCodec::decode(const std::uint8_t* data, std::size_t size) {
    // SDL_RWFromConstMem takes the size as an int, so a larger buffer is refused before the cast.
    if (data == nullptr || size == 0 ||
        size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    SDL_RWops* memory = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (memory == nullptr) {
        return {};
    }
    // The 1 makes SDL_image close the stream, even when loading fails.
    return fromSurface(IMG_Load_RW(memory, 1));
}

bool SDLImageCodec::savePng(const Image& image, const std::string& fullPath) {
    const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    // The copy below reads `bytes` bytes from `pixels`, so a shorter buffer must be refused first.
    if (image.empty() || image.pixels.size() < bytes) {
        return false;
    }
    // PNG stores straight alpha.
    std::vector<std::uint8_t> straight(image.pixels.begin(),
                                       image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
    for (std::size_t i = 0; i < straight.size(); i += 4) {
        const unsigned alpha = straight[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Undoes the premultiplication with rounding: 101 at alpha 128 gives 25819 / 128 =
            // 201. Alpha 0 has no colour to recover and would divide by zero.
            const unsigned value = alpha == 0 ? 0 : (straight[i + c] * 255u + alpha / 2) / alpha;
            // A channel larger than its alpha would overflow the byte: 200 at alpha 100 gives 510,
            // stored as 255.
            straight[i + c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
        }
    }
    // The surface borrows the memory of `straight` without copying, so the vector must outlive it
    // and stay unresized until the PNG is written.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), image.width,
                                                          image.height, 32, image.width * 4,
                                                          SDL_PIXELFORMAT_RGBA32),
                       &SDL_FreeSurface);
    if (!surface) {
        return false;
    }
    return IMG_SavePNG(surface.get(), fullPath.c_str()) == 0;
}

void SDLImageCodec::threadEnds() {
    releaseSDLThreadState();
}

ImageCodec& ImageCodec::builtIn() {
    // Never destroyed: pictures may still be saved or decoded during static destruction.
    static SDLImageCodec* const codec = new SDLImageCodec;
    return *codec;
}

} // namespace engine
