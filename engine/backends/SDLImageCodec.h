#pragma once

#include "engine/ImageCodec.h"

namespace engine {

/// Pictures through SDL2_image (PNG and JPEG; needs no video device). The engine's own codec.
/// Decodes on any thread: the image library's formats are set up once, when the codec is made.
class SDLImageCodec : public ImageCodec {
public:
    /// Sets up the PNG and JPEG decoders (the image library would do it lazily on each thread
    /// that decodes first, which is not safe from several threads at once).
    SDLImageCodec();
    Image decode(const std::uint8_t* data, std::size_t size) override;
    [[nodiscard]] bool savePng(const Image& image, const std::string& fullPath) override;
    /// Frees SDL's state of the calling thread (a decode that failed left its error text).
    void threadEnds() override;
};

} // namespace engine
