/*
 * Turns UTF-8 text into white, premultiplied coverage inside an `Image`, using SDL_ttf. `openFace`
 * looks up the font file, pixel size and bold flag in a map, and on a miss starts SDL_ttf if
 * needed and opens the font. The face it returns then measures and draws single lines on its own.
 * Faces stay in the map until the rasteriser is destroyed, so callers borrow the pointer and must
 * not delete it.
 */
#include "engine/backends/SDLFontRasterizer.h"

#include "engine/FontFace.h"
#include "engine/Platform.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine {

namespace {

// Owns its `TTF_Font` and closes it on destruction, so it must die before `TTF_Quit`.
class TTFFace : public FontFace {
public:
    explicit TTFFace(TTF_Font* font) : m_font(font) {}
    ~TTFFace() override { TTF_CloseFont(m_font); }
    TTFFace(const TTFFace&) = delete;
    TTFFace& operator=(const TTFFace&) = delete;

    int lineSkip() const override { return TTF_FontLineSkip(m_font); }
    int height() const override { return TTF_FontHeight(m_font); }

    int textWidth(const std::string& text) override {
        if (text.empty()) {
            return 0;
        }
        int w = 0, h = 0;
        if (TTF_SizeUTF8(m_font, text.c_str(), &w, &h) != 0) {
            return 0;
        }
        return w;
    }

    bool drawLine(const std::string& text, int x, int y, Image& image) override {
        if (text.empty()) {
            return true;
        }
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(m_font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered == nullptr) {
            log("Label: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
            return false;
        }
        // SDL_PIXELFORMAT_RGBA32 puts alpha in the fourth byte of each pixel on any machine, which
        // the `+ 3` below relies on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (rgba == nullptr || SDL_LockSurface(rgba) != 0) {
            // Also reached when the conversion gave null, which SDL_FreeSurface accepts.
            SDL_FreeSurface(rgba);
            return false;
        }
        const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
        for (int row = 0; row < rgba->h; ++row) {
            const int ty = y + row;
            // Clips per row and per column, so `x` and `y` may be negative or the text may overrun
            // the image.
            if (ty < 0 || ty >= image.height) {
                continue;
            }
            for (int col = 0; col < rgba->w; ++col) {
                const int tx = x + col;
                if (tx < 0 || tx >= image.width) {
                    continue;
                }
                const unsigned alpha = pixels[row * rgba->pitch + col * 4 + 3];
                if (alpha == 0) {
                    continue;
                }
                std::uint8_t* dst = &image.pixels[(std::size_t(ty) * image.width + tx) * 4];
                // White, premultiplied: every channel carries the coverage; "over" what is
                // there (the line before may reach into this one).
                for (int c = 0; c < 4; ++c) {
                    // Cannot exceed 255, since a full destination gives alpha + (255 - alpha).
                    // With alpha 128 over 100 it gives 128 + 49 = 177.
                    dst[c] = std::uint8_t(alpha + dst[c] * (255 - alpha) / 255);
                }
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return true;
    }

private:
    TTF_Font* m_font;
};

} // namespace

SDLFontRasterizer::SDLFontRasterizer() = default;

SDLFontRasterizer::~SDLFontRasterizer() {
    // The faces must close their fonts while SDL_ttf is still running; left to the member's own
    // destruction, they would close after `TTF_Quit`.
    m_faces.clear();
    if (m_ttfStarted) {
        TTF_Quit();
    }
}

FontFace* SDLFontRasterizer::openFace(const std::string& fontFile, int pixelSize,
                                      bool syntheticBold) {
    if (fontFile.empty() || pixelSize <= 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto key = std::make_tuple(fontFile, pixelSize, syntheticBold);
    if (const auto found = m_faces.find(key); found != m_faces.end()) {
        return found->second.get();
    }
    std::unique_ptr<FontFace> face;
    if (!m_ttfStarted) {
        // A failed start is tried again when the next new key arrives.
        m_ttfStarted = TTF_Init() == 0;
    }
    if (!m_ttfStarted) {
        log("Label: SDL_ttf could not start: %s", TTF_GetError());
    } else if (TTF_Font* font = TTF_OpenFontIndex(fontFile.c_str(), pixelSize, 0)) {
        if (syntheticBold) {
            TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        }
        face = std::make_unique<TTFFace>(font);
    } else {
        log("Label: cannot open the font \"%s\": %s", fontFile.c_str(), TTF_GetError());
    }
    // A null face is stored too, so a later request for the same key returns null at the lookup
    // without trying again.
    return m_faces.emplace(key, std::move(face)).first->second.get();
}

FontRasterizer& FontRasterizer::builtIn() {
    // Never destroyed: labels may still lay out during static destruction.
    static SDLFontRasterizer* const rasterizer = new SDLFontRasterizer;
    return *rasterizer;
}

} // namespace engine
