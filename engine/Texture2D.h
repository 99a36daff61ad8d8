#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Decoded picture: RGBA8, rows top to bottom, colour premultiplied by alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width × height × 4 bytes

    /// Decodes a PNG or JPEG file (SDL2_image; needs no video device). Empty image on failure.
    static Image load(const std::string& fullPath);
    /// Decodes a PNG or JPEG held in memory.
    static Image decode(const std::uint8_t* data, std::size_t size);
    /// Writes the picture as PNG (un-premultiplying alpha); false on failure.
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

    /// Full path the texture was loaded from (empty for generated textures).
    const std::string& getPath() const { return m_path; }
    /// Size in pixels.
    int getPixelsWide() const { return m_image.width; }
    int getPixelsHigh() const { return m_image.height; }
    /// Size in points (equals pixels: the game's art is made at design scale).
    Size getContentSize() const { return {float(m_image.width), float(m_image.height)}; }
    /// The decoded pixels (kept for uploads after a lost GL context and for tests).
    const Image& getImage() const { return m_image; }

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
    Image m_image;
    std::string m_path;
    TextureWrap m_wrapS = TextureWrap::ClampToEdge;
    TextureWrap m_wrapT = TextureWrap::ClampToEdge;
    TextureFilter m_filter = TextureFilter::Linear;
    unsigned m_parameterVersion = 1;
    // Textures may die on any thread that held the last reference.
    static inline std::atomic<BackendReleaseHook> s_backendReleaseHook{nullptr};
};

} // namespace engine
