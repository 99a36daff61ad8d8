#pragma once

#include "engine/AheadTask.h"
#include "engine/Geometry.h"
#include "engine/ImageHeader.h"
#include "engine/Ref.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Decoded picture: RGBA8, rows top to bottom, colour premultiplied by alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width × height × 4 bytes

    /// Decodes a PNG or JPEG file through the current image codec. Empty image on failure.
    static Image load(const std::string& fullPath);
    /// Decodes a PNG or JPEG held in memory through the current image codec.
    static Image decode(const std::uint8_t* data, std::size_t size);
    /// Writes the picture as PNG (un-premultiplying alpha) through the current image codec;
    /// false on failure.
    [[nodiscard]] bool savePng(const std::string& fullPath) const;
    bool empty() const { return width <= 0 || height <= 0; }
};

/// How texture coordinates outside 0–1 are treated.
enum class TextureWrap : std::uint8_t { ClampToEdge, Repeat, MirroredRepeat };
/// Sampling filter.
enum class TextureFilter : std::uint8_t { Linear, Nearest };

/// A picture the renderer can draw. Sizes are known without a GPU; the renderer backend uploads
/// the pixels the first time it draws the texture and keeps its own handle in `backendHandle`.
class Texture2D : public Ref {
public:
    /// A texture over decoded pixels (premultiplied). `path` names it in logs and the cache.
    static Texture2D* createWithImage(Image image, const std::string& path = {});
    /// A texture of a picture file whose size its header gave: the pixels are decoded the first
    /// time they are asked for, so a run that never draws (the null renderer) never decodes.
    /// With `ahead`, a worker may have decoded them by then (see `decodeAhead`).
    static Texture2D* createWithFile(const std::string& fullPath, ImageSize size,
                                     std::shared_ptr<AheadTask<Image>> ahead = nullptr);
    /// The decoding of a picture file as a task a worker can run before the texture is drawn.
    static std::shared_ptr<AheadTask<Image>> decodeAhead(const std::string& fullPath);

    /// Full path the texture was loaded from (empty for generated textures).
    const std::string& getPath() const { return m_path; }
    /// Size in pixels.
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    /// Size in points (equals pixels: the game's art is made at design scale).
    Size getContentSize() const { return {float(m_width), float(m_height)}; }
    /// The decoded pixels (kept for uploads after a lost GL context and for tests); a texture
    /// made from a file decodes them here on the first call (empty when that fails).
    const Image& getImage() const;
    /// False while a texture made from a file has not been given its pixels yet (before the
    /// first `getImage`; a worker may have decoded them ahead by then).
    bool isDecoded() const { return m_decoded.load(); }

    void setWrap(TextureWrap s, TextureWrap t) {
        m_wrapS = s;
        m_wrapT = t;
        ++m_parameterVersion;
    }
    TextureWrap getWrapS() const { return m_wrapS; }
    TextureWrap getWrapT() const { return m_wrapT; }
    void setFilter(TextureFilter filter) {
        m_filter = filter;
        ++m_parameterVersion;
    }
    TextureFilter getFilter() const { return m_filter; }
    /// Changes each time wrap or filter change, so a backend knows to re-apply them.
    unsigned getParameterVersion() const { return m_parameterVersion; }
    /// Pictures are stored premultiplied, so this is true for every texture we make.
    bool hasPremultipliedAlpha() const { return true; }

    /// Backend-owned handle (for example the GL texture name); 0 until uploaded.
    std::uintptr_t backendHandle = 0;
    /// Parameter version the backend applied last.
    unsigned backendParameterVersion = 0;

    /// Frees a backend's GPU copy of a texture; the destructor calls it with `backendHandle`
    /// when that is not 0. A renderer backend installs it while it lives (nullptr: none).
    using BackendReleaseHook = void (*)(std::uintptr_t handle);
    static void setBackendReleaseHook(BackendReleaseHook hook) { s_backendReleaseHook = hook; }
    static BackendReleaseHook getBackendReleaseHook() { return s_backendReleaseHook; }

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    // Decoded on demand for textures made from a file; guarded by m_decodeMutex until then.
    mutable Image m_image;
    mutable std::shared_ptr<AheadTask<Image>> m_ahead;
    mutable std::atomic<bool> m_decoded{true};
    mutable std::mutex m_decodeMutex;
    int m_width = 0;
    int m_height = 0;
    std::string m_path;
    TextureWrap m_wrapS = TextureWrap::ClampToEdge;
    TextureWrap m_wrapT = TextureWrap::ClampToEdge;
    TextureFilter m_filter = TextureFilter::Linear;
    unsigned m_parameterVersion = 1;
    // Textures may die on any thread that held the last reference.
    static inline std::atomic<BackendReleaseHook> s_backendReleaseHook{nullptr};
};

} // namespace engine
