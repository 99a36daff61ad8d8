#pragma once

#include "engine/FontRasterizer.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace engine {

/// Glyphs through SDL2_ttf: each face is opened once for the whole run (failures too, so a
/// broken file is reported once). The engine's own rasteriser.
class SDLFontRasterizer : public FontRasterizer {
public:
    SDLFontRasterizer();
    ~SDLFontRasterizer() override;
    SDLFontRasterizer(const SDLFontRasterizer&) = delete;
    SDLFontRasterizer& operator=(const SDLFontRasterizer&) = delete;

    FontFace* openFace(const std::string& fontFile, int pixelSize, bool syntheticBold) override;

private:
    std::mutex m_mutex;
    bool m_ttfStarted = false; // this rasteriser holds one TTF_Init
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<FontFace>> m_faces;
};

} // namespace engine
