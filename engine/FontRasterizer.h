#pragma once

#include <string>

namespace engine {

class FontFace;

/// Opens font files for drawing text: the seam between the labels and a glyph rasteriser.
/// The engine's own rasteriser (engine/backends) is used unless another is installed.
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;

    /// The face of a font file at a size in pixels, emboldened when `syntheticBold` (for files
    /// without a bold face). The rasteriser keeps it for the whole run; nullptr (reported once
    /// in the log) when the file cannot be opened.
    virtual FontFace* openFace(const std::string& fontFile, int pixelSize, bool syntheticBold) = 0;

    /// The installed rasteriser, or the engine's own.
    static FontRasterizer& current();
    /// Installs a rasteriser (nullptr: the engine's own again); the caller keeps ownership.
    static void setCurrent(FontRasterizer* rasterizer);
    /// The engine's own rasteriser, defined by its backend.
    static FontRasterizer& builtIn();
};

} // namespace engine
