/*
 * Reads and decodes picture files and builds textures that may get their pixels late. A texture
 * made from a file starts with only its size and path; the first `getImage` fills in the pixels,
 * from the ahead task if there is one or else from the file, and then marks them decoded. Failures
 * end as an empty image, not an exception raised here.
 */
#include "engine/Texture2D.h"

#include "engine/ImageCodec.h"
#include "engine/Platform.h"

#include <fstream>
#include <iterator>

namespace engine {

Image Image::load(const std::string& fullPath) {
    std::ifstream file(fullPath, std::ios::binary);
    if (!file) {
        return {};
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    // Reaching the end of the file does not set `bad`; only a read error does, and then the
    // partial bytes are dropped.
    if (file.bad()) {
        return {};
    }
    return decode(bytes.data(), bytes.size());
}

Image Image::decode(const std::uint8_t* data, std::size_t size) {
    // The header is checked first, so a broken or huge one costs no allocation.
    const std::optional<ImageSize> stated = readImageSize(data, size);
    if (!stated) {
        return {};
    }
    Image image = ImageCodec::current().decode(data, size);
    // The pixel count must match too, so a non-empty result always holds four bytes for each pixel
    // of the stated size.
    if (image.width != stated->width || image.height != stated->height ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        return {};
    }
    return image;
}

bool Image::savePng(const std::string& fullPath) const {
    if (empty() || pixels.size() < static_cast<std::size_t>(width) * height * 4) {
        return false;
    }
    return ImageCodec::current().savePng(*this, fullPath);
}

Texture2D* Texture2D::createWithImage(Image image, const std::string& path) {
    auto* texture = new Texture2D;
    // The size is copied before the image is moved away.
    texture->m_width = image.width;
    texture->m_height = image.height;
    texture->m_image = std::move(image);
    texture->m_path = path;
    return autoreleased(texture);
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath, ImageSize size,
                                     std::shared_ptr<AheadTask<Image>> ahead) {
    auto* texture = new Texture2D;
    texture->m_width = size.width;
    texture->m_height = size.height;
    texture->m_path = fullPath;
    texture->m_ahead = std::move(ahead);
    // The flag defaults to true for textures with pixels; false sends the first `getImage` to
    // decode.
    texture->m_decoded.store(false);
    return autoreleased(texture);
}

std::shared_ptr<AheadTask<Image>> Texture2D::decodeAhead(const std::string& fullPath) {
    // The path is captured by value, so the task depends on neither the caller's string nor the
    // texture.
    return std::make_shared<AheadTask<Image>>([fullPath] { return Image::load(fullPath); });
}

const Image& Texture2D::getImage() const {
    if (!m_decoded.load()) {
        std::lock_guard<std::mutex> lock(m_decodeMutex);
        // Checked again because another thread may have decoded while this one waited for the
        // lock.
        if (!m_decoded.load()) {
            Image image = m_ahead ? m_ahead->take() : Image::load(m_path);
            m_ahead.reset();
            // A failed decode is 0×0 and lands here too. The flag is still set below, so it is
            // logged once and not retried.
            if (image.width != m_width || image.height != m_height) {
                log("Texture \"%s\" cannot be decoded as the %d×%d picture its header states",
                    m_path.c_str(), m_width, m_height);
                image = Image();
            }
            m_image = std::move(image);
            // Set last: a thread that sees true skips the lock and reads `m_image` directly.
            m_decoded.store(true);
        }
    }
    return m_image;
}

Texture2D::~Texture2D() {
    // The renderer backend frees its GPU copy with the texture.
    if (backendHandle != 0) {
        // Loaded once, so the pointer tested is the one called even if the hook is changed
        // meanwhile.
        if (BackendReleaseHook hook = s_backendReleaseHook.load()) {
            hook(backendHandle);
        }
    }
}

} // namespace engine
