#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct Image;

/// Decodes and encodes picture files: the seam between the engine's pictures and an image
/// library. The engine's own codec (engine/backends) is used unless another is installed.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    /// Decodes a PNG or JPEG held in memory into premultiplied RGBA; an empty image when the
    /// bytes are not a picture it can decode.
    virtual Image decode(const std::uint8_t* data, std::size_t size) = 0;
    /// Writes a premultiplied RGBA picture as a PNG file (straight alpha); false on failure.
    [[nodiscard]] virtual bool savePng(const Image& image, const std::string& fullPath) = 0;

    /// Frees what the codec's library keeps for the calling thread; called by a decoding
    /// thread as it ends.
    virtual void threadEnds() {}

    /// The installed codec, or the engine's own.
    static ImageCodec& current();
    /// Installs a codec (nullptr: the engine's own again); the caller keeps ownership.
    static void setCurrent(ImageCodec* codec);
    /// The engine's own codec, defined by its backend.
    static ImageCodec& builtIn();
};

} // namespace engine
