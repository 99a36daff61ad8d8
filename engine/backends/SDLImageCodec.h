#pragma once

#include "engine/ImageCodec.h"

namespace engine {

/// Pictures through SDL2_image (PNG and JPEG; needs no video device). The engine's own codec.
class SDLImageCodec : public ImageCodec {
public:
    Image decode(const std::uint8_t* data, std::size_t size) override;
    [[nodiscard]] bool savePng(const Image& image, const std::string& fullPath) override;
};

} // namespace engine
